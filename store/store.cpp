#include "store/store.hpp"

#include "store/engine/plan.hpp"

namespace ostrel::store {

std::expected<Store, StoreError> Store::from_spec_text(std::string_view spec_json) {
    auto spec = read_spec_text(spec_json);
    if (!spec) return std::unexpected(std::move(spec.error()));
    if (auto e = check_spec(*spec)) return std::unexpected(std::move(*e));
    return Store(std::move(*spec));
}

namespace {

template <class T>
void append(std::optional<std::vector<T>>& feed, const T& value) {
    if (!feed) feed.emplace();
    feed->push_back(value);
}

// How far each vector of a series reaches (nullopt: the feed is absent), to cut a failed push back to.
struct Extent {
    std::size_t candles;
    std::optional<std::size_t> reference, derivs, books, trades, sections;
};

template <class T>
std::optional<std::size_t> extent_of(const std::optional<std::vector<T>>& feed) {
    return feed ? std::optional<std::size_t>(feed->size()) : std::nullopt;
}

template <class T>
void cut(std::vector<T>& v, std::size_t size) noexcept {
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(size), v.end());
}

template <class T>
void cut(std::optional<std::vector<T>>& feed, std::optional<std::size_t> size) noexcept {
    if (!size) feed.reset();
    else cut(*feed, *size);
}

// Runs `add` on the symbol's series. An allocation that fails part way (a candle in, its book
// not) would leave feeds of unequal length; the series is cut back to what it held instead, so
// a push that runs out of memory changes nothing.
template <class Add>
void add_to(SeriesMap& series, const std::string& symbol, Add add) {
    auto [it, inserted] = series.try_emplace(symbol);
    SymbolSeries& s = it->second;
    const Extent before{s.candles.size(), extent_of(s.reference), extent_of(s.derivs), extent_of(s.books),
                        extent_of(s.trades), extent_of(s.sections)};
    try {
        add(s);
    } catch (...) {
        if (inserted) {
            series.erase(it);
        } else {
            cut(s.candles, before.candles);
            cut(s.reference, before.reference);
            cut(s.derivs, before.derivs);
            cut(s.books, before.books);
            cut(s.trades, before.trades);
            cut(s.sections, before.sections);
        }
        throw;
    }
}

}  // namespace

void Store::push(const std::string& symbol, const Candle& candle, const StepFeeds* feeds) {
    add_to(series_, symbol, [&](SymbolSeries& s) {
        s.candles.push_back(candle);
        if (!feeds) return;
        if (feeds->reference) {
            const double v = *feeds->reference;
            append(s.reference, Candle{candle.ts, v, v, v, v, 0.0});
        }
        if (feeds->deriv) append(s.derivs, *feeds->deriv);
        if (feeds->orderbook) append(s.books, *feeds->orderbook);
        if (feeds->trades) append(s.trades, *feeds->trades);
        if (feeds->cross_section) append(s.sections, *feeds->cross_section);
    });
}

void Store::push_candles(const std::string& symbol, std::vector<Candle> candles) {
    if (candles.empty()) return;  // one push per candle: none, and the symbol gets no series
    add_to(series_, symbol, [&](SymbolSeries& s) {
        if (s.candles.empty()) s.candles = std::move(candles);
        else s.candles.insert(s.candles.end(), candles.begin(), candles.end());
    });
}

}  // namespace ostrel::store
