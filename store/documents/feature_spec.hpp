/*
 * Describes a feature-building request as plain data: the symbols, the features (indicator, raw
 * price field or microstructure metric), the labels, and how output rows are windowed, scaled and
 * filtered. Two readers build it, one from text and one from an already parsed JSON value.
 */
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "store/json/json_reader.hpp"
#include "store/store_error.hpp"

namespace ostrel::store {

enum class OutputFormat : std::uint8_t { Json, Csv, Arrow, Parquet };
enum class ScalingMode : std::uint8_t { ZScore, MinMax };
enum class WarmupPolicy : std::uint8_t { Nan, Skip };
enum class PriceField : std::uint8_t { Open, High, Low, Close, Volume };

std::string_view name_of(OutputFormat f);
std::string_view name_of(PriceField f);

struct IndicatorFeature {
    std::string name;
    std::vector<double> params;
    std::optional<std::string> field;
};
struct PriceFeature {
    PriceField field = PriceField::Close;
};
struct MicrostructureFeature {
    std::string metric;
    std::vector<double> params;
};
using Feature = std::variant<IndicatorFeature, PriceFeature, MicrostructureFeature>;

struct ForwardReturnLabel {
    std::uint64_t horizon = 0;
    bool log = false;
};
struct TripleBarrierLabel {
    std::uint64_t horizon = 0;
    double up = 0.0;
    double down = 0.0;
};
using Label = std::variant<ForwardReturnLabel, TripleBarrierLabel>;

struct FeatureSpec {
    std::vector<std::string> universe;
    std::optional<std::string> timeframe;
    std::vector<Feature> features;
    std::vector<Label> labels;
    // When set, caps each symbol's rows at this many, the latest ones; e.g. 500 steps with window
    // 100 keep steps 400..499 under Nan, or the last 100 complete steps under Skip.
    std::optional<std::uint64_t> window;
    OutputFormat output = OutputFormat::Json;
    std::optional<ScalingMode> scaling;
    // Nan keeps every step as it is; Skip keeps only the steps where no feature value is NaN,
    // before the window applies.
    WarmupPolicy warmup = WarmupPolicy::Nan;
};

// The constructor's reading: positions in every message, repeated keys rejected.
std::expected<FeatureSpec, StoreError> read_spec_text(std::string_view text);
// The reading of a parsed command's field: no positions, the last repeated key wins.
std::expected<FeatureSpec, StoreError> read_spec_value(const json::Value& value);

}  // namespace ostrel::store
