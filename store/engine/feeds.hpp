#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "indicators/core/indicator.hpp"
#include "indicators/core/catalogue.hpp"
#include "store/engine/plan.hpp"
#include "store/documents/input_documents.hpp"
#include "store/store_error.hpp"

namespace ostrel::store {

// What a name demands of a symbol's feeds, as its catalogue row says; None for unknown names.
FeedNeed feed_need(std::string_view indicator_name);

// A symbol's feeds, checked and aligned to its candles. The feed records are read in place
// from the series (never changed); the candles are laid out as columns and the reference
// closes extracted.
struct AlignedFeeds {
    const SymbolSeries* series = nullptr;
    CandleColumns candles;
    std::optional<std::vector<double>> reference;

    SeriesView view() const;
};

// Checks one symbol's feed records and that every evaluator gets the feed it needs; the view's
// candles are not validated (members skip the ones they cannot use).
std::optional<StoreError> check_feeds(std::string_view symbol, const SeriesView& view, const Plan& plan);

std::expected<AlignedFeeds, StoreError> assemble_feeds(std::string_view symbol, const SymbolSeries& series,
                                                       const Plan& plan);

}  // namespace ostrel::store
