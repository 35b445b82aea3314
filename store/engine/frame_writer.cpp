/*
 * Renders a feature frame as JSON or CSV text. Rows run through the frame's symbols in order, and
 * a running row number r indexes ts and the column-major values at data[c * rows + r]. So ts must
 * hold one stamp per row, and the symbols' row counts must add up to rows. Both writers reserve
 * room once per row in a TextBuffer, write through a raw pointer and then advance it. Non-finite
 * values become null in JSON and an empty field in CSV.
 */
#include "store/engine/frame_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "store/engine/number_text.hpp"
#include "store/json/json_writer.hpp"

namespace ostrel::store {

namespace {

// A text written through a raw pointer: each row asks once for room for its longest form,
// so values go in without a per-byte size check, and growth never zero-fills.
class TextBuffer {
 public:
    // The estimate only presizes the text; room() grows it whenever a request does not fit.
    explicit TextBuffer(std::size_t estimate) { grow(estimate); }

    char* room(std::size_t n) {
        // A caller may write up to n bytes from the returned pointer and must then pass the end of
        // what it wrote to advance_to.
        if (static_cast<std::size_t>(end_ - p_) < n) grow(n);
        return p_;
    }
    void advance_to(char* p) { p_ = p; }
    void append(std::string_view s) {
        std::memcpy(room(s.size()), s.data(), s.size());
        p_ += s.size();
    }
    void append(char c) { *room(1) = c, ++p_; }

    std::string take() {
        text_.resize(static_cast<std::size_t>(p_ - text_.data()));
        return std::move(text_);
    }

 private:
    void grow(std::size_t n) {
        const std::size_t used = static_cast<std::size_t>(p_ - text_.data());
        // Doubling keeps growth amortised; used + n covers a request larger than the doubled size.
        const std::size_t size = std::max(text_.size() * 2, used + n);
        // The new bytes are left unwritten: they are written before take() or cut off by it.
        text_.resize_and_overwrite(size, [](char*, std::size_t k) { return k; });
        // The pointers are rebuilt from the offset because resizing may move the text.
        p_ = text_.data() + used;
        end_ = text_.data() + text_.size();
    }

    std::string text_;
    char* p_ = text_.data();
    char* end_ = p_;
};

// An int64 takes at most 20 characters, well inside the 24 bytes assumed here.
char* put_int(char* p, std::int64_t v) { return std::to_chars(p, p + 24, v).ptr; }

// RFC 4180: a field holding a comma, quote, CR or LF is quoted with inner quotes doubled.
void append_csv_field(std::string& out, std::string_view field) {
    // For example, a,b is written as "a,b" and a"b as "a""b".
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

// Room for one row of values, each with its separator.
std::size_t row_room(std::size_t width) { return 8 + width * (max_number_text + 1); }

}  // namespace

std::string write_json(const FeatureFrame& frame) {
    const std::size_t width = width_of(frame);
    TextBuffer out(64 + frame.rows * (48 + width * 14));
    std::string head = "{\"columns\":[";
    for (std::size_t c = 0; c < width; ++c) {
        if (c) head += ',';
        json::append_string(head, frame.columns[c]);
    }
    head += "],\"index\":[";
    out.append(head);
    std::size_t r = 0;
    std::string prefix;
    for (const FrameSymbol& s : frame.symbols) {
        prefix = "{\"symbol\":";
        json::append_string(prefix, s.symbol);
        prefix += ",\"ts\":";
        for (std::size_t k = 0; k < s.rows; ++k, ++r) {
            // Room for the comma, the prefix, the stamp's digits and the closing brace.
            char* p = out.room(prefix.size() + 32);
            if (r) *p++ = ',';
            std::memcpy(p, prefix.data(), prefix.size());
            p = put_int(p + prefix.size(), frame.ts[r]);
            *p++ = '}';
            out.advance_to(p);
        }
    }
    out.append("],\"data\":[");
    const double* data = frame.data.data();
    const std::size_t rows = frame.rows;
    for (std::size_t r = 0; r < rows; ++r) {
        char* p = out.room(row_room(width));
        if (r) *p++ = ',';
        *p++ = '[';
        for (std::size_t c = 0; c < width; ++c) {
            if (c) *p++ = ',';
            char* end = write_number_text(p, data[c * rows + r]);
            // write_number_text writes nothing for a non-finite value, which JSON shows as null.
            if (end == p) {
                std::memcpy(p, "null", 4);
                end = p + 4;
            }
            p = end;
        }
        *p++ = ']';
        out.advance_to(p);
    }
    // Nine bytes of text, up to 20 digits and the brace fit in 40.
    char* p = out.room(40);
    std::memcpy(p, "],\"rows\":", 9);
    p = put_int(p + 9, static_cast<std::int64_t>(rows));
    *p++ = '}';
    out.advance_to(p);
    return out.take();
}

std::string write_csv(const FeatureFrame& frame) {
    const std::size_t width = width_of(frame);
    TextBuffer out(64 + frame.rows * (32 + width * 13));
    std::string head = "symbol,ts";
    for (const std::string& name : frame.columns) {
        head += ',';
        append_csv_field(head, name);
    }
    head += '\n';
    out.append(head);
    const double* data = frame.data.data();
    const std::size_t rows = frame.rows;
    std::size_t r = 0;
    std::string symbol;
    for (const FrameSymbol& s : frame.symbols) {
        symbol.clear();
        append_csv_field(symbol, s.symbol);
        symbol += ',';
        for (std::size_t k = 0; k < s.rows; ++k, ++r) {
            // Room for the symbol prefix, the stamp, every value with its comma, and the newline.
            char* p = out.room(symbol.size() + 32 + row_room(width));
            std::memcpy(p, symbol.data(), symbol.size());
            p = put_int(p + symbol.size(), frame.ts[r]);
            for (std::size_t c = 0; c < width; ++c) {
                *p++ = ',';
                // A non-finite value leaves its field empty, as in 1.5,,2.
                p = write_number_text(p, data[c * rows + r]);
            }
            *p++ = '\n';
            out.advance_to(p);
        }
    }
    return out.take();
}

}  // namespace ostrel::store
