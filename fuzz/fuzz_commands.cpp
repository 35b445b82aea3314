// The command interface as a whole: the first line of an input is the spec text (a default spec
// stands in when it fails), every further line one command into the same store.
//
// Findings besides crashes: a failed command, or any "version", "build", "build_batch" or
// "labels", that changes the store; a build whose second run gives another text; a JSON frame
// our own reader rejects; an error text of no known kind; a twin store, given every command with
// an unread key in front (which no command reads, but which leaves the plain shape that
// "push_batch" and "build_batch" are read in straight from the text), answering otherwise or
// ending in another state.
#include <string>
#include <string_view>
#include <utility>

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

constexpr std::string_view UNREAD = "\"unread\":0";

// The command with an unread key first in its top-level object; the text itself when it does not
// start with an object.
std::string with_unread_key(std::string_view line) {
    const std::size_t open = line.find_first_not_of(" \t\r");
    if (open == std::string_view::npos || line[open] != '{') return std::string(line);
    const std::size_t next = line.find_first_not_of(" \t\r", open + 1);
    if (next == std::string_view::npos) return std::string(line);  // the text ends in the object
    const bool empty = line[next] == '}';
    return std::string(line.substr(0, open + 1)) + std::string(UNREAD) + (empty ? "" : ",") +
           std::string(line.substr(open + 1));
}

// An error text without its position, and the column (0 without one).
std::pair<std::string_view, std::size_t> split_position(std::string_view text) {
    const std::size_t at = text.rfind(" at line 1 column ");
    if (at == std::string_view::npos || !text.starts_with("parse: ")) return {text, 0};
    std::size_t column = 0;
    for (char c : text.substr(at + 18)) {
        if (c < '0' || c > '9') return {text, 0};
        column = column * 10 + static_cast<std::size_t>(c - '0');
    }
    return {text.substr(0, at), column};
}

void run_twin(Store& twin, std::string_view line, const std::expected<std::string, StoreError>& answer) {
    const std::string other = with_unread_key(line);
    const auto twin_answer = twin.command(other);
    check(answer.has_value() == twin_answer.has_value(), "the unread key changes whether a command succeeds");
    if (answer) {
        check(*answer == *twin_answer, "the unread key changes a response");
        return;
    }
    // A reader error stops at the same byte, moved by the inserted key (or not moved, before it).
    const std::string error = answer.error().text(), twin_error = twin_answer.error().text();
    const auto [text, column] = split_position(error);
    const auto [twin_text, twin_column] = split_position(twin_error);
    check(text == twin_text, "the unread key changes an error");
    const std::size_t shift = other.size() - line.size();
    check(column == twin_column || column + shift == twin_column, "the unread key moves an error elsewhere");
}

void run_command(Store& store, Store& twin, std::string_view line) {
    const std::string before = fingerprint(store);
    const std::string name = command_name(line);
    auto response = store.command(line);
    run_twin(twin, line, response);
    check(fingerprint(twin) == fingerprint(store), "the unread key leads to another state");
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
    Store twin = store;
    if (eol == std::string_view::npos) return;
    std::string_view rest = input.substr(eol + 1);
    // A bound on the commands keeps every input fast (builds rerun per build command).
    for (int commands = 0; !rest.empty() && commands < 64; ++commands) {
        const std::size_t end = rest.find('\n');
        run_command(store, twin, rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
}
