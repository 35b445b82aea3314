// The documents: the first byte picks the reading, the rest is the text.
//   0  the spec text as the constructor reads it, then its check
//   1  the spec as "set_spec" reads a parsed value, then its check
//   2  a candle, 3 an array of candles, 4 step feeds, 5 one symbol's batch document,
//   6 the "data" map of "build_batch", 7 the JSON reader alone,
//   8 the body of a stream snapshot (after its header) restored over a spec with every feed
//
// Findings besides crashes: a reader error without a position inside the text, a position-less
// conversion message with one, a spec that the text reading accepts but the value reading does
// not (or reads otherwise), a reading that differs when repeated, a restored stream whose own
// snapshot does not restore to the same snapshot.
#include <string>
#include <string_view>

#include "fuzz/fuzz_driver.hpp"
#include "fuzz/store_fingerprint.hpp"
#include "store/documents/input_documents.hpp"
#include "store/engine/plan.hpp"
#include "store/engine/stream.hpp"
#include "store/json/json_reader.hpp"

namespace {

using namespace ostrel;
using namespace ostrel::store;
using ostrel::fuzz::check;

// Strips trailing digits and then `word`; false when either is missing.
bool strip(std::string_view& text, std::string_view word) {
    const std::size_t last = text.find_last_not_of("0123456789");
    if (last == std::string_view::npos || last + 1 == text.size()) return false;
    text = text.substr(0, last + 1);
    if (!text.ends_with(word)) return false;
    text.remove_suffix(word.size());
    return true;
}

// "... at line L column C": a message ending in its position (quoted user text cannot end there).
bool has_position(std::string_view text) { return strip(text, " column ") && strip(text, " at line "); }

void check_reader_error(std::string_view text, const json::Error& e) {
    check(e.offset <= text.size(), "a reader error beyond the text");
    check(e.position == json::position_at(text, e.offset), "a reader position that is not its offset's");
    check(e.position.line >= 1, "a reader error on line 0");
    check(has_position(e.text()), "a reader error without its position");
}

void read_spec(std::string_view text) {
    auto from_text = read_spec_text(text);
    if (!from_text) {
        check(from_text.error().text().starts_with("parse: "), "a spec text error that is not a parse error");
        check(has_position(from_text.error().text()), "a spec text error without a position");
        return;
    }
    (void)check_spec(*from_text);
    // The text reading is the stricter one (repeated keys, null enumerations): what it accepts,
    // the reading of the same value accepts as the same spec.
    const json::ParseResult parsed = json::parse(text);
    check(!parsed.error, "a spec text that reads as a spec but not as JSON");
    auto from_value = read_spec_value(*parsed.document.root());
    check(from_value.has_value(), "a spec text accepted whose value is rejected");
    check(fuzz::spec_fingerprint(*from_value) == fuzz::spec_fingerprint(*from_text),
          "a spec that reads otherwise from its value");
}

template <class Read>
void read_value(std::string_view text, Read read) {
    const json::ParseResult parsed = json::parse(text);
    if (parsed.error) {
        check_reader_error(text, *parsed.error);
        return;
    }
    const json::Value& root = *parsed.document.root();
    auto first = read(root);
    auto second = read(root);
    check(first.has_value() == second.has_value(), "a document that reads differently twice");
    if (!first) {
        check(!has_position(first.error()) && first.error() == second.error(),
              "a conversion message with a position, or unstable");
        check(!first.error().empty(), "an empty conversion message");
    }
}

// Reads every feed, and named outputs.
constexpr std::string_view STREAM_SPEC =
    R"({"universe":["A"],"features":[{"kind":"price","field":"close"},{"kind":"indicator","name":"Sma","params":[2]},)"
    R"({"kind":"indicator","name":"BollingerBands","params":[2,2],"field":"lower"},)"
    R"({"kind":"indicator","name":"Beta","params":[2]},{"kind":"indicator","name":"FundingRate"},)"
    R"({"kind":"indicator","name":"Microprice"},{"kind":"indicator","name":"SignedVolume"},)"
    R"({"kind":"microstructure","metric":"KylesLambda","params":[2]},{"kind":"indicator","name":"AdvanceDecline"}]})";

void restore_snapshot(std::string_view body) {
    static const FeatureSpec spec = *read_spec_text(STREAM_SPEC);
    static const Plan plan = *make_plan(spec);
    // The header of an empty stream's snapshot, less its symbol count, then the input.
    std::string bytes = *Stream(spec, plan, true).snapshot(STREAM_SPEC);
    bytes.resize(bytes.size() - 8);
    bytes.append(body);
    auto restored = Stream::restore(spec, plan, STREAM_SPEC, bytes);
    if (!restored) {
        check(restored.error().text().starts_with("data: "), "a snapshot error that is not a data error");
        return;
    }
    // Restoring normalises (flags, sides, symbol order); once normalised, a snapshot is a fixed point.
    const std::string once = *restored->snapshot(STREAM_SPEC);
    auto again = Stream::restore(spec, plan, STREAM_SPEC, once);
    check(again.has_value() && *again->snapshot(STREAM_SPEC) == once, "a snapshot that does not restore to itself");
}

}  // namespace

void fuzz_one(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 9) {
        case 0: read_spec(text); break;
        case 1:
            read_value(text, [](const json::Value& v) -> std::expected<int, std::string> {
                auto spec = read_spec_value(v);
                if (!spec) return std::unexpected(spec.error().detail);
                (void)check_spec(*spec);
                return 0;
            });
            break;
        case 2: read_value(text, read_candle); break;
        case 3: read_value(text, read_candles); break;
        case 4: read_value(text, read_step_feeds); break;
        case 5: read_value(text, read_symbol_input); break;
        case 6: read_value(text, read_series_map); break;
        case 8: restore_snapshot(text); break;
        default: {
            const json::ParseResult parsed = json::parse(text);
            if (parsed.error) check_reader_error(text, *parsed.error);
            else check(parsed.document.root() != nullptr, "a complete reading without a value");
            break;
        }
    }
}
