#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "indicators/core/catalogue.hpp"
#include "store/documents/feature_spec.hpp"
#include "store/store_error.hpp"

namespace ostrel::store {

// One distinct indicator of a spec: features share it only when name and parameter values are
// identical (key texts saturate and would merge different parameters).
struct Evaluator {
    std::string_view name;              // as the first feature using it spells it
    const std::vector<double>* params;  // that feature's parameters
    const CatalogueEntry* entry;        // the row it creates (aliases resolved)
    bool primary_used = false;
    std::vector<bool> output_used;      // per named output of the row
};

// Where a feature's value comes from.
struct Source {
    enum class Kind : std::uint8_t { Price, Primary, Output, Missing } kind;
    std::size_t evaluator = 0;
    std::size_t output = 0;
    PriceField field = PriceField::Close;
};

// A checked spec resolved once: its distinct indicators, each feature's source and the frame's
// column names (features, then labels). Points into the spec it was made from.
struct Plan {
    std::vector<Evaluator> evaluators;
    std::vector<Source> sources;
    std::vector<std::string> columns;
};

// The spec's checks (universe, features, horizons, window) and the construction of every
// distinct indicator once, in feature order; the first failure is returned.
std::expected<Plan, StoreError> make_plan(const FeatureSpec& spec);

// The checks of make_plan alone, run after every reading and at the start of every build.
std::optional<StoreError> check_spec(const FeatureSpec& spec);

// The evaluation key of a feature: "{}({})" of its name and its parameters.
std::string evaluation_key(std::string_view name, const std::vector<double>& params);

}  // namespace ostrel::store
