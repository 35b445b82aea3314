// The command table and its handlers.
#include <optional>
#include <string>

#include "store/documents/batch_text.hpp"
#include "store/engine/build.hpp"
#include "store/engine/frame_writer.hpp"
#include "store/engine/plan.hpp"
#include "store/store.hpp"

namespace ostrel::store {

namespace {

using json::Value;
using Response = std::expected<std::string, StoreError>;

// This is the reply for every command that changes state and has nothing else to return.
constexpr std::string_view OK = "{\"ok\":true}";

// The last occurrence of a key wins.
const Value* field(const Value& object, std::string_view key) {
    const Value* found = nullptr;
    for (const json::Member m : object.members())
        if (m.key.as_string() == key) found = m.value;
    return found;
}

// Only the field's presence is checked here; its type is left to the reader that parses it.
std::expected<const Value*, StoreError> required(const Value& cmd, std::string_view key) {
    const Value* v = field(cmd, key);
    if (!v) return std::unexpected(StoreError::bad_spec("missing field \"" + std::string(key) + "\""));
    return v;
}

std::expected<std::string, StoreError> read_symbol(const Value& cmd) {
    const Value* v = field(cmd, "symbol");
    // A symbol that is present but not a string is rejected the same way as a missing one.
    if (!v || !v->is_string()) return std::unexpected(StoreError::bad_spec("missing string field \"symbol\""));
    return std::string(v->as_string());
}

// `requested` is the `format` field when it is a string.
std::expected<OutputFormat, StoreError> resolve_format(std::optional<std::string_view> requested,
                                                       const FeatureSpec& spec) {
    // The spec's own format applies unless an explicit request overrides it, and only "json" and
    // "csv" are accepted as requests.
    OutputFormat format = spec.output;
    if (requested) {
        if (*requested == "json") format = OutputFormat::Json;
        else if (*requested == "csv") format = OutputFormat::Csv;
        else return std::unexpected(StoreError::output("unsupported format over FFI: " + std::string(*requested)));
    }
    // Arrow and Parquet are refused even when they come from the spec, because this path only
    // writes text.
    if (format == OutputFormat::Arrow || format == OutputFormat::Parquet)
        return std::unexpected(StoreError::output("use CLI/native API for parquet"));
    return format;
}

std::expected<OutputFormat, StoreError> resolve_format(const Value& cmd, const FeatureSpec& spec) {
    const Value* v = field(cmd, "format");
    // A format field that is not a string counts as absent, so the spec's format applies.
    return resolve_format(v && v->is_string() ? std::optional(v->as_string()) : std::nullopt, spec);
}

Response build_and_write(const FeatureSpec& spec, const SeriesMap& series, OutputFormat format) {
    auto frame = build(spec, series);
    if (!frame) return std::unexpected(std::move(frame.error()));
    // Any format other than CSV that reaches this point is written as JSON.
    return format == OutputFormat::Csv ? write_csv(*frame) : write_json(*frame);
}

// The version text is inserted into the JSON as it is, without escaping.
Response cmd_version(Store&, const Value&) { return "{\"version\":\"" + std::string(VERSION) + "\"}"; }

Response cmd_push(Store& store, const Value& cmd) {
    auto symbol = read_symbol(cmd);
    if (!symbol) return std::unexpected(std::move(symbol.error()));
    auto candle_field = required(cmd, "candle");
    if (!candle_field) return std::unexpected(std::move(candle_field.error()));
    auto candle = read_candle(**candle_field);
    if (!candle) return std::unexpected(StoreError::parse(std::move(candle.error())));
    std::optional<StepFeeds> feeds;
    // A null `feeds` field is treated the same as no field, which passes a null pointer to the
    // push.
    if (const Value* f = field(cmd, "feeds"); f && !f->is_null()) {
        auto read = read_step_feeds(*f);
        if (!read) return std::unexpected(StoreError::parse(std::move(read.error())));
        feeds = std::move(*read);
    }
    store.push(*symbol, *candle, feeds ? &*feeds : nullptr);
    return std::string(OK);
}

Response cmd_push_batch(Store& store, const Value& cmd) {
    auto symbol = read_symbol(cmd);
    if (!symbol) return std::unexpected(std::move(symbol.error()));
    auto candles_field = required(cmd, "candles");
    if (!candles_field) return std::unexpected(std::move(candles_field.error()));
    auto candles = read_candles(**candles_field);
    if (!candles) return std::unexpected(StoreError::parse(std::move(candles.error())));
    // Batch candles carry no feeds.
    store.push_candles(*symbol, std::move(*candles));
    return std::string(OK);
}

Response cmd_build(Store& store, const Value& cmd) {
    auto format = resolve_format(cmd, store.spec());
    if (!format) return std::unexpected(std::move(format.error()));
    return build_and_write(store.spec(), store.series(), *format);
}

Response cmd_build_batch(Store& store, const Value& cmd) {
    auto data_field = required(cmd, "data");
    if (!data_field) return std::unexpected(std::move(data_field.error()));
    // The batch data is used in place of the stored series, so the store's data is not changed.
    auto data = read_series_map(**data_field);
    if (!data) return std::unexpected(StoreError::parse(std::move(data.error())));
    auto format = resolve_format(cmd, store.spec());
    if (!format) return std::unexpected(std::move(format.error()));
    return build_and_write(store.spec(), *data, *format);
}

Response cmd_labels(Store& store, const Value&) {
    auto frame = build(store.spec(), store.series());
    if (!frame) return std::unexpected(std::move(frame.error()));
    // As many leading columns are dropped as the spec has features, so only the columns after them
    // are written.
    drop_leading_columns(*frame, store.spec().features.size());
    return write_json(*frame);
}

Response cmd_reset(Store& store, const Value&) {
    store.reset();
    return std::string(OK);
}

Response cmd_set_spec(Store& store, const Value& cmd) {
    auto spec_field = required(cmd, "spec");
    if (!spec_field) return std::unexpected(std::move(spec_field.error()));
    auto spec = read_spec_value(**spec_field);
    if (!spec) return std::unexpected(std::move(spec.error()));
    // The spec is parsed and checked before it is installed, so a rejected spec leaves the current
    // one in place.
    if (auto e = check_spec(*spec)) return std::unexpected(std::move(*e));
    store.replace_spec(std::move(*spec));
    return std::string(OK);
}

// The same two commands read straight from their text (the values are those of the document
// path, and a command in this shape cannot fail before its handler's last step).
Response run_batch(Store& store, BatchCommand& cmd) {
    if (cmd.cmd == "push_batch") {
        store.push_candles(std::string(*cmd.symbol), std::move(*cmd.candles));
        return std::string(OK);
    }
    // The optional format here follows the same rules as the `format` field on the document path.
    auto format = resolve_format(cmd.format, store.spec());
    if (!format) return std::unexpected(std::move(format.error()));
    return build_and_write(store.spec(), *cmd.data, *format);
}

struct Command {
    std::string_view name;
    // Every handler takes the store and the parsed root object.
    Response (*handler)(Store&, const Value&);
};

// Names are searched in table order, and each name appears once.
constexpr Command commands[] = {
    {"version", cmd_version}, {"push", cmd_push},     {"push_batch", cmd_push_batch}, {"build", cmd_build},
    {"build_batch", cmd_build_batch}, {"labels", cmd_labels}, {"reset", cmd_reset},   {"set_spec", cmd_set_spec},
};

}  // namespace

std::expected<std::string, StoreError> Store::command(std::string_view text) {
    // The fast batch reader is tried first; any text it does not recognise falls through to a full
    // JSON parse.
    if (auto batch = read_batch_command(text)) return run_batch(*this, *batch);
    json::ParseResult parsed = json::parse(text);
    if (parsed.error) return std::unexpected(StoreError::parse(parsed.error->text()));
    const Value& root = *parsed.document.root();
    // A root that is not an object is reported as a missing "cmd".
    const Value* name = root.is_object() ? field(root, "cmd") : nullptr;
    if (!name || !name->is_string()) return std::unexpected(StoreError::bad_spec("missing \"cmd\""));
    for (const Command& c : commands)
        if (c.name == name->as_string()) return c.handler(*this, root);
    // The reported name is the one the caller sent.
    return std::unexpected(StoreError::bad_spec("unknown cmd: " + std::string(name->as_string())));
}

}  // namespace ostrel::store
