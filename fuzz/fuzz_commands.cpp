// The command interface as a whole: the first line of an input is the spec text (a default spec
// stands in when it fails), every further line one command into the same store.
//
// Findings besides crashes: a failed command, or any "version", "build", "build_batch" or
// "labels", that changes the store; a build whose second run gives another text; a JSON frame
// our own reader rejects; an error text of no known kind.
#include <string>
#include <string_view>

#include "fuzz/fuzz_driver.hpp"
#include "fuzz/store_fingerprint.hpp"
#include "store/json/json_reader.hpp"
#include "store/store.hpp"

namespace {

using namespace ostrel;
using namespace ostrel::store;
using ostrel::fuzz::check;
using ostrel::fuzz::fingerprint;

// Candle-based features with labels, a window and scaling, so that commands reach the build
// without the spec line having to be right first.
constexpr std::string_view DEFAULT_SPEC =
    R"({"universe":["A","B"],"features":[{"kind":"price","field":"close"},)"
    R"({"kind":"indicator","name":"Sma","params":[3]},{"kind":"indicator","name":"Rsi","params":[2]},)"
    R"({"kind":"indicator","name":"BollingerBands","params":[3,2],"field":"lower"},)"
    R"({"kind":"indicator","name":"Atr","params":[2]}],)"
    R"("labels":[{"kind":"forward_return","horizon":1},{"kind":"triple_barrier","horizon":2,"up":0.01,"down":0.01}],)"
    R"("window":50,"scaling":"z_score","warmup":"nan"})";

bool known_error(const std::string& text) {
    for (std::string_view prefix : {"parse: ", "bad spec: ", "unknown indicator: ", "data: ", "output: "})
        if (text.starts_with(prefix)) return true;
    return text.ends_with(" feed, which this build does not supply");
}

// The command's name as the dispatcher reads it, or empty.
std::string command_name(std::string_view line) {
    const json::ParseResult parsed = json::parse(line);
    if (parsed.error || !parsed.document.root()->is_object()) return {};
    const json::Value* cmd = parsed.document.root()->find("cmd");
    return cmd && cmd->is_string() ? std::string(cmd->as_string()) : std::string();
}

bool read_only(std::string_view name) {
    return name == "version" || name == "build" || name == "build_batch" || name == "labels";
}

void run_command(Store& store, std::string_view line) {
    const std::string before = fingerprint(store);
    const std::string name = command_name(line);
    auto response = store.command(line);
    if (!response) {
        check(known_error(response.error().text()), "an error text of no known kind");
        check(fingerprint(store) == before, "a failed command changed the store");
        return;
    }
    if (read_only(name)) check(fingerprint(store) == before, "a read-only command changed the store");
    if (name == "build" || name == "build_batch" || name == "labels") {
        auto again = store.command(line);
        check(again && *again == *response, "a build gave another text when run again");
        if (response->starts_with("{"))
            check(!json::parse(*response).error, "a JSON frame that does not read back");
    }
}

}  // namespace

void fuzz_one(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t eol = input.find('\n');
    const std::string_view spec_line = input.substr(0, eol);
    auto made = Store::from_spec_text(spec_line);
    if (!made) {
        check(made.error().text().starts_with("parse: ") || made.error().text().starts_with("bad spec: ") ||
                  made.error().text().starts_with("unknown indicator: "),
              "a spec error of no known kind");
        made = Store::from_spec_text(DEFAULT_SPEC);
        check(made.has_value(), "the default spec fails");
    }
    Store store = std::move(*made);
    if (eol == std::string_view::npos) return;
    std::string_view rest = input.substr(eol + 1);
    // A bound on the commands keeps every input fast (builds rerun per build command).
    for (int commands = 0; !rest.empty() && commands < 64; ++commands) {
        const std::size_t end = rest.find('\n');
        run_command(store, rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
}
