#include "store/engine/frame_writer.hpp"

#include <charconv>

#include "store/engine/number_text.hpp"
#include "store/json/json_writer.hpp"

namespace ostrel::store {

namespace {

void append_int(std::string& out, std::int64_t v) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

// RFC 4180: a field holding a comma, quote, CR or LF is quoted with inner quotes doubled.
void append_csv_field(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::size_t width_of(const FeatureFrame& f) { return f.columns.size(); }

}  // namespace

std::string write_json(const FeatureFrame& frame) {
    const std::size_t width = width_of(frame);
    std::string out;
    out.reserve(64 + frame.rows * (32 + width * 12));
    out += "{\"columns\":[";
    for (std::size_t c = 0; c < width; ++c) {
        if (c) out += ',';
        json::append_string(out, frame.columns[c]);
    }
    out += "],\"index\":[";
    std::size_t r = 0;
    std::string symbol;
    for (const FrameSymbol& s : frame.symbols) {
        symbol.clear();
        json::append_string(symbol, s.symbol);
        for (std::size_t k = 0; k < s.rows; ++k, ++r) {
            if (r) out += ',';
            out += "{\"symbol\":";
            out += symbol;
            out += ",\"ts\":";
            append_int(out, frame.ts[r]);
            out += '}';
        }
    }
    out += "],\"data\":[";
    for (std::size_t r = 0; r < frame.rows; ++r) {
        if (r) out += ',';
        out += '[';
        for (std::size_t c = 0; c < width; ++c) {
            if (c) out += ',';
            if (!append_number_text(out, frame.data[c * frame.rows + r])) out += "null";
        }
        out += ']';
    }
    out += "],\"rows\":";
    append_int(out, static_cast<std::int64_t>(frame.rows));
    out += '}';
    return out;
}

std::string write_csv(const FeatureFrame& frame) {
    const std::size_t width = width_of(frame);
    std::string out;
    out.reserve(64 + frame.rows * (24 + width * 12));
    out += "symbol,ts";
    for (const std::string& name : frame.columns) {
        out += ',';
        append_csv_field(out, name);
    }
    out += '\n';
    std::size_t r = 0;
    std::string symbol;
    for (const FrameSymbol& s : frame.symbols) {
        symbol.clear();
        append_csv_field(symbol, s.symbol);
        for (std::size_t k = 0; k < s.rows; ++k, ++r) {
            out += symbol;
            out += ',';
            append_int(out, frame.ts[r]);
            for (std::size_t c = 0; c < width; ++c) {
                out += ',';
                append_number_text(out, frame.data[c * frame.rows + r]);
            }
            out += '\n';
        }
    }
    return out;
}

}  // namespace ostrel::store
