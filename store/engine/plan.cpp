/*
 * Resolves a feature spec into a Plan. After the document checks, features are walked in order. A
 * price feature reads a candle field. An indicator or microstructure feature gets an Evaluator,
 * shared with earlier features of the same name and bit-identical parameters, and a Source for
 * either its primary value or a named output. Label column names follow all feature columns.
 * Evaluators keep a view of the name and a pointer to the parameters inside the spec, so the spec
 * must outlive the plan.
 */
#include "store/engine/plan.hpp"

#include <bit>
#include <variant>

#include "indicators/core/registry.hpp"
#include "store/engine/labels.hpp"
#include "store/engine/number_text.hpp"

namespace ostrel::store {

namespace {

// Compares bit patterns, not values: 0.0 and -0.0 differ here although both key as "0", and a NaN
// matches only a NaN with the same bits.
bool same_params(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return false;
    return true;
}

// Returns the first failure in this order: universe, features, each label's horizon, window.
std::optional<StoreError> check_document(const FeatureSpec& spec) {
    if (spec.universe.empty()) return StoreError::bad_spec("universe is empty");
    if (spec.features.empty()) return StoreError::bad_spec("features is empty");
    for (const Label& l : spec.labels) {
        const std::uint64_t h = std::visit([](const auto& x) { return x.horizon; }, l);
        if (h == 0) return StoreError::bad_spec("label horizon must be > 0");
    }
    if (spec.window && *spec.window == 0) return StoreError::bad_spec("window must be > 0");
    return std::nullopt;
}

// The evaluator of a name and parameters, constructed once to check them when it is new.
std::expected<std::size_t, StoreError> evaluator_of(std::vector<Evaluator>& evaluators, const std::string& name,
                                                    const std::vector<double>& params) {
    for (std::size_t k = 0; k < evaluators.size(); ++k)
        if (evaluators[k].name == name && same_params(*evaluators[k].params, params)) return k;
    // The created indicator is discarded. Constructing it rejects an unknown name or unusable
    // parameters before any evaluator is recorded.
    auto made = create_indicator(name, params);
    if (!made) return std::unexpected(StoreError::unknown_indicator(name + ": " + made.error().display()));
    const CatalogueEntry* entry = find_creatable(name);
    // output_used starts all false, one flag per named output of the catalogue row; make_plan sets
    // the ones that features read.
    evaluators.push_back({name, &params, entry, false, std::vector<bool>(entry->outputs.size(), false)});
    return evaluators.size() - 1;
}

}  // namespace

// For example "ema" with {14, 0.5} gives "ema(14,0.5)", and no parameters give "ema()".
std::string evaluation_key(std::string_view name, const std::vector<double>& params) {
    std::string key(name);
    key += '(';
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (i) key += ',';
        key += key_number_text(params[i]);
    }
    key += ')';
    return key;
}

std::expected<Plan, StoreError> make_plan(const FeatureSpec& spec) {
    if (auto e = check_document(spec)) return std::unexpected(std::move(*e));
    Plan plan;
    plan.sources.reserve(spec.features.size());
    for (const Feature& f : spec.features) {
        if (const auto* p = std::get_if<PriceFeature>(&f)) {
            plan.sources.push_back({Source::Kind::Price, 0, 0, p->field});
            plan.columns.push_back("price." + std::string(name_of(p->field)));
            continue;
        }
        const auto* ind = std::get_if<IndicatorFeature>(&f);
        const auto* ms = std::get_if<MicrostructureFeature>(&f);
        const std::string& name = ind ? ind->name : ms->metric;
        const std::vector<double>& params = ind ? ind->params : ms->params;
        auto k = evaluator_of(plan.evaluators, name, params);
        if (!k) return std::unexpected(std::move(k.error()));
        Evaluator& e = plan.evaluators[*k];

        const std::string key = evaluation_key(name, params);
        const std::optional<std::string>& field = ind ? ind->field : std::nullopt;
        // Microstructure columns are "ms." plus the key. Indicator columns with a field append it,
        // as in "macd(12,26,9).signal", and the rest are the bare key.
        plan.columns.push_back(ms ? "ms." + key : field ? key + "." + *field : key);
        if (!field) {
            e.primary_used = true;
            plan.sources.push_back({Source::Kind::Primary, *k, 0, PriceField::Close});
            continue;
        }
        // A field the row does not name stays Missing: the column still exists and the stream
        // leaves it NaN.
        Source s{Source::Kind::Missing, *k, 0, PriceField::Close};
        for (std::size_t j = 0; j < e.entry->outputs.size(); ++j) {
            if (e.entry->outputs[j] == *field) {
                s = {Source::Kind::Output, *k, j, PriceField::Close};
                e.output_used[j] = true;
                break;
            }
        }
        plan.sources.push_back(s);
    }
    // Labels go after every feature column, so the first sources.size() columns are exactly the
    // features.
    for (const Label& l : spec.labels) plan.columns.push_back(label_column_name(l));
    return plan;
}

std::optional<StoreError> check_spec(const FeatureSpec& spec) {
    auto plan = make_plan(spec);
    if (!plan) return std::move(plan.error());
    return std::nullopt;
}

}  // namespace ostrel::store
