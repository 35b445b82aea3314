/*
 * Assembles and checks one symbol's feeds before evaluation. assemble_feeds first requires every
 * present optional feed to hold exactly one entry per candle, then lays the candles out as
 * columns, copies the reference closes and hands the resulting view to check_feeds. That validates
 * the records of every feed, then asks the catalogue which feed each plan evaluator needs; the
 * first failure of either kind becomes the error. The aligned feeds keep a pointer to the input
 * series, so they must not outlive it.
 */
#include "store/engine/feeds.hpp"

#include <algorithm>
#include <string>

namespace ostrel::store {

namespace {

// Used only in missing-feed errors; None yields an empty text but is never reported, since
// satisfied accepts it.
const char* need_text(FeedNeed n) {
    switch (n) {
        case FeedNeed::Reference: return "reference";
        case FeedNeed::Derivs: return "derivs";
        case FeedNeed::Books: return "books";
        case FeedNeed::Trades: return "trades";
        case FeedNeed::TradesAndBooks: return "trades and books";
        case FeedNeed::Sections: return "sections";
        case FeedNeed::None: break;
    }
    return "";
}

template <class T>
std::optional<StoreError> check_length(std::string_view symbol, const char* feed, const std::optional<T>& v,
                                       std::size_t candles) {
    // An absent feed passes; a present one must match the candle count exactly, so 999 book
    // entries against 1000 candles fail.
    if (!v || v->size() == candles) return std::nullopt;
    return StoreError::data(std::string(symbol) + ": " + feed + " feed length " + std::to_string(v->size()) +
                            " does not match " + std::to_string(candles) + " candles");
}

template <class T, class Validate>
std::optional<StoreError> check_records(std::string_view symbol, const T* records, std::size_t n, Validate validate) {
    // A null pointer means the feed is absent and passes; otherwise the first record its validator
    // rejects ends the scan with that record's error.
    if (!records) return std::nullopt;
    for (std::size_t i = 0; i < n; ++i) {
        if (auto ok = validate(records[i]); !ok)
            return StoreError::data(std::string(symbol) + ": malformed feed entry: " + ok.error().display());
    }
    return std::nullopt;
}

bool satisfied(FeedNeed need, const SeriesView& s) {
    switch (need) {
        case FeedNeed::None: return true;
        case FeedNeed::Reference: return s.reference != nullptr;
        case FeedNeed::Derivs: return s.derivs != nullptr;
        case FeedNeed::Books: return s.books != nullptr;
        case FeedNeed::Trades: return s.trades != nullptr;
        // Both feeds are needed; either one alone fails.
        case FeedNeed::TradesAndBooks: return s.trades != nullptr && s.books != nullptr;
        case FeedNeed::Sections: return s.sections != nullptr;
    }
    // Reached only for a value outside the listed needs, which counts as satisfied.
    return true;
}

}  // namespace

FeedNeed feed_need(std::string_view name) {
    const CatalogueEntry* entry = find_entry(name);
    // Names absent from the catalogue need nothing, so check_feeds never reports them as missing a
    // feed.
    return entry ? entry->feeds : FeedNeed::None;
}

SeriesView AlignedFeeds::view() const {
    SeriesView v = candles.view();
    // The reference points into this object's own vector of closes, so the view is valid only
    // while this object lives; the other feeds point into the series.
    if (reference) v.reference = reference->data();
    if (series->derivs) v.derivs = series->derivs->data();
    if (series->books) v.books = series->books->data();
    if (series->trades) v.trades = series->trades->data();
    if (series->sections) v.sections = series->sections->data();
    return v;
}

std::optional<StoreError> check_feeds(std::string_view symbol, const SeriesView& v, const Plan& plan) {
    // Every record array is read for n entries, which the length checks in assemble_feeds
    // guarantee.
    const std::size_t n = v.size;
    if (auto e = check_records(symbol, v.derivs, n, validate_derivatives_tick)) return e;
    if (auto e = check_records(symbol, v.books, n, validate_order_book)) return e;
    if (auto e = check_records(symbol, v.sections, n, validate_cross_section)) return e;
    if (v.trades) {
        // Trades hold one list per candle, and each list is validated record by record.
        for (std::size_t i = 0; i < n; ++i)
            if (auto e = check_records(symbol, v.trades[i].data(), v.trades[i].size(), validate_trade)) return e;
    }
    // Evaluators come in order of their first feature, so the first failing one is the first
    // failing feature's.
    for (const Evaluator& e : plan.evaluators) {
        const FeedNeed need = feed_need(e.name);
        if (!satisfied(need, v)) return StoreError::missing_feed(std::string(e.name), need_text(need));
    }
    return std::nullopt;
}

std::expected<AlignedFeeds, StoreError> assemble_feeds(std::string_view symbol, const SymbolSeries& s,
                                                       const Plan& plan) {
    const std::size_t n = s.candles.size();
    // Lengths are checked before anything is built, so the view given to check_feeds never reads
    // past a feed's end.
    if (auto e = check_length(symbol, "reference", s.reference, n)) return std::unexpected(std::move(*e));
    if (auto e = check_length(symbol, "derivs", s.derivs, n)) return std::unexpected(std::move(*e));
    if (auto e = check_length(symbol, "books", s.books, n)) return std::unexpected(std::move(*e));
    if (auto e = check_length(symbol, "trades", s.trades, n)) return std::unexpected(std::move(*e));
    if (auto e = check_length(symbol, "sections", s.sections, n)) return std::unexpected(std::move(*e));

    AlignedFeeds aligned;
    aligned.series = &s;
    aligned.candles = CandleColumns(s.candles);
    if (s.reference) {
        aligned.reference.emplace();
        aligned.reference->reserve(n);
        for (const Candle& c : *s.reference) aligned.reference->push_back(c.close);
    }
    if (auto e = check_feeds(symbol, aligned.view(), plan)) return std::unexpected(std::move(*e));
    return aligned;
}

}  // namespace ostrel::store
