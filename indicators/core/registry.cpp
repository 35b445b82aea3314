/*
 * Builds an indicator from a catalogue name and raw numeric parameters. The name is looked up,
 * each leading value is checked against the kind its entry declares and packed into Params, and
 * the entry's factory builds the indicator, which then gets the entry's output names. Each failure
 * becomes a RegistryError, and input_class maps a name's input kind to a number.
 */
#include "indicators/core/registry.hpp"

#include <cmath>
#include <string>

#include "indicators/core/catalogue.hpp"
#include "indicators/core/number_text.hpp"

namespace ostrel {
namespace {

// A value counts as whole when it lies within this distance of its truncation: 3.0 passes, 3.5 is
// off by 0.5 and fails, and -2.5 truncates toward zero to -2, also off by 0.5.
constexpr double WHOLE_TOLERANCE = 2.220446049250313e-16;

bool is_whole(double v) { return std::fabs(v - std::trunc(v)) <= WHOLE_TOLERANCE; }

RegistryError invalid(std::string_view name, std::string detail) {
    return {RegistryError::Kind::InvalidParameters, std::string(name), std::move(detail)};
}

// The message names the position, the kind expected and the value as shortest_positional writes
// it.
std::string got(std::size_t i, const char* what, double v) {
    return "parameter #" + std::to_string(i) + " must be " + what + ", got " + shortest_positional(v);
}

// Checks and converts one position; returns the failure message, empty on success.
std::string convert(ParamKind kind, std::size_t i, std::span<const double> values, Params& out) {
    if (values.size() <= i) return "missing parameter #" + std::to_string(i);
    const double v = values[i];
    if (!std::isfinite(v)) return "parameter #" + std::to_string(i) + " must be finite";
    switch (kind) {
        case ParamKind::Count:
            // NaN was rejected above, so this refuses 0, negatives and fractions such as 2.5.
            if (!(v > 0.0) || !is_whole(v)) return got(i, "a positive integer", v);
            // 2^64 and above saturate; the cast would be undefined there.
            out.set_count(i, v >= 18446744073709551616.0 ? UINT64_MAX : static_cast<std::uint64_t>(v));
            break;
        case ParamKind::Float: out.set_real(i, v); break;
        case ParamKind::Int32:
            // Both bounds are inclusive, so -2147483648 and 2147483647 convert and 2147483648 does
            // not.
            if (!is_whole(v) || v > 2147483647.0 || v < -2147483648.0) return got(i, "an i32", v);
            out.set_i32(i, static_cast<std::int32_t>(v));
            break;
        case ParamKind::UInt32:
            if (v < 0.0 || v > 4294967295.0 || !is_whole(v)) return got(i, "a u32", v);
            out.set_u32(i, static_cast<std::uint32_t>(v));
            break;
    }
    return {};
}

}  // namespace

std::expected<Params, std::string> convert_parameters(std::span<const ParamKind> kinds,
                                                    std::span<const double> values) {
    Params converted;
    // Only the first kinds.size() values are read, extra values are ignored, and the first bad
    // position ends the loop.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        std::string message = convert(kinds[i], i, values, converted);
        if (!message.empty()) return std::unexpected(std::move(message));
    }
    return converted;
}

std::string RegistryError::display() const {
    if (kind == Kind::UnknownIndicatorType) return "unknown indicator type: " + name;
    return "invalid parameters for indicator " + name + ": " + detail;
}

std::expected<std::unique_ptr<Indicator>, RegistryError> create_indicator(std::string_view name,
                                                                           std::span<const double> params) {
    const CatalogueEntry* entry = find_creatable(name);
    // An unknown name keeps the name as received and an empty detail.
    if (!entry)
        return std::unexpected(RegistryError{RegistryError::Kind::UnknownIndicatorType, std::string(name), {}});

    auto converted = convert_parameters(entry->params, params);
    if (!converted) return std::unexpected(invalid(entry->name, std::move(converted.error())));

    FactoryResult made = entry->factory(*converted);
    if (!made) return std::unexpected(invalid(entry->name, made.error().display()));
    (*made)->set_output_names(entry->outputs);
    return std::move(*made);
}

std::uint8_t input_class(std::string_view name) {
    const CatalogueEntry* entry = find_entry(name);
    // Names with no entry give 255, and input kinds not listed below, such as Close, give 0.
    if (!entry) return 255;
    switch (entry->input) {
        case InputKind::Trades: return 1;
        case InputKind::OrderBook: return 2;
        case InputKind::Microstructure: return 3;
        case InputKind::Derivatives: return 4;
        case InputKind::CrossSection: return 5;
        default: return 0;
    }
}

}  // namespace ostrel
