#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "indicators/core/indicator.hpp"
#include "store/documents/feature_spec.hpp"
#include "store/documents/input_documents.hpp"
#include "store/engine/build.hpp"
#include "store/engine/plan.hpp"
#include "store/store_error.hpp"

namespace ostrel::store {

// Live evaluation: each symbol's indicators stay alive between pushes, so a step costs one
// update per indicator, and every value equals the one a build over the same series gives at
// that step. Feature columns only: labels look forward, and warm-up skipping, the window and
// scaling need the whole series.
class Stream {
public:
    // The spec and plan must outlive the stream.
    Stream(const FeatureSpec& spec, const Plan& plan, bool keep_history);

    std::size_t width() const { return plan_->sources.size(); }

    // One step of one symbol: its feature row into `row` (width() values, NaN without a value).
    // A rejected step changes nothing.
    std::optional<StoreError> push(std::string_view symbol, const Candle& candle, const StepFeeds& feeds,
                                   std::span<double> row);

    // Several steps of several symbols (checked series in symbol order, each its next steps):
    // the rows of the new steps, column-major, symbols in the given order. Every series is
    // checked before any state changes.
    std::expected<FeatureFrame, StoreError> push_many(std::span<const NamedSeries> series, unsigned threads);

    // The state as bytes, and a stream restored from them; only with history kept.
    std::expected<std::string, StoreError> snapshot(std::string_view spec_text) const;
    static std::expected<Stream, StoreError> restore(const FeatureSpec& spec, const Plan& plan,
                                                     std::string_view spec_text, std::string_view bytes);

    std::size_t symbols() const { return states_.size(); }
    bool keeps_history() const { return keep_history_; }

private:
    struct History;
    struct SymbolState {
        std::vector<std::unique_ptr<Indicator>> indicators;  // per evaluator; null when unread
        std::unique_ptr<History> history;
        SymbolState();
        SymbolState(SymbolState&&) noexcept;
        SymbolState& operator=(SymbolState&&) noexcept;
        ~SymbolState();
    };

    SymbolState& state_of(std::string_view symbol);
    void step(SymbolState& state, const StepView& view, std::span<double> row);

    const FeatureSpec* spec_;
    const Plan* plan_;
    bool keep_history_;
    std::map<std::string, SymbolState, std::less<>> states_;
};

}  // namespace ostrel::store
