#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "indicators/core/catalogue.hpp"
#include "indicators/core/registry.hpp"
#include "tests/cpp/support/indicator_support.hpp"
#include "tests/cpp/support/trial_params.hpp"

using namespace ostrel;
using namespace ostrel::testing;

// The batch path (`run` over a whole SeriesView) and the streaming path (`update` on one
// StepView per step) of every accepted name must give the same values bit for bit: the
// build picks either, and a user must not see which one ran.
namespace {

constexpr std::size_t kSteps = 420;
constexpr std::int64_t kStart = 1705708800000;  // 2024-01-20 00:00 UTC
constexpr std::int64_t kBar = 2 * 3600 * 1000;  // two-hour candles: sessions, day and month changes

// Every feed a member can read, one entry per candle, all records valid; the candles
// themselves include NaN closes and candles the validation rejects.
struct Feeds {
    std::vector<Candle> candles;
    CandleColumns columns;          // the same candles as a batch reads them
    std::vector<double> reference;  // NaN where the step has no usable reference
    std::vector<DerivativesTick> derivs;
    std::vector<OrderBook> books;
    std::vector<std::vector<TradePrint>> trades;  // empty on some steps
    std::vector<CrossSection> sections;
};

bool in(std::size_t i, std::size_t from, std::size_t to) { return i >= from && i < to; }

// Two kinds of close series: prices that wander around 100, and small values of either sign
// around 0, which the risk and performance members read as returns.
struct Shape {
    const char* name;
    bool walk;
    double start;
    double scale;
};
constexpr Shape kPrices{"prices", true, 100.0, 1.0};
constexpr Shape kReturns{"returns", false, 0.0, 0.01};

Feeds make_feeds(const Shape& shape) {
    const double k = shape.scale;
    Feeds f;
    // Candles: the shared seeded walk, with dojis and shaved bars, then a flat stretch, zero
    // volumes, NaN closes, candles the validation rejects and a zero price laid over it.
    f.candles = random_candles(kSteps, Walk{.seed = 20240120, .start = shape.start, .step = k, .wick_max = 0.8 * k,
                                            .volume = Walk::Volume::Uniform, .volume_min = 1.0, .volume_max = 11.0,
                                            .doji = 0.06, .shaved = 0.05});
    std::vector<double> level(kSteps);  // the close before any breakage, which the other feeds follow
    std::int64_t clock = kStart;
    for (std::size_t i = 0; i < kSteps; ++i) {
        clock += i == 150 ? 26 * kBar : kBar;  // one gap of more than two days
        Candle& c = f.candles[i];
        c.ts = clock;
        if (in(i, 200, 250)) {
            const double x = f.candles[199].close;
            c = Candle{clock, x, x, x, x, 3.0};
        }
        if (in(i, 230, 270)) c.volume = 0.0;
        level[i] = c.close;
        switch (i) {
            case 57: case 58: case 140: case 333: c.close = NaN; break;           // NaN closes
            case 77: std::swap(c.high, c.low); c.high -= 0.5 * k; break;          // high < low
            case 151: c.volume = -1.0; break;
            case 152: c.volume = NaN; break;
            case 290: c.open = c.high + k; break;                                 // open above high
            case 291: c.low = c.close + 0.25 * k; c.open = c.high; break;         // low above close
            case 310: c.high = Inf; break;
            case 360: c = Candle{clock, 0.0, 0.0, 0.0, 0.0, 1.0}; break;             // a zero price
            default: break;
        }
    }
    f.columns = CandleColumns(f.candles);

    std::mt19937 rng(20240121);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> normal(0.0, 1.0);
    auto chance = [&](double p) { return unit(rng) < p; };
    double y = shape.start / 2, mark_walk = 100.0, oi = 5000.0;
    for (std::size_t i = 0; i < kSteps; ++i) {
        const std::int64_t ts = f.candles[i].ts;
        const bool flat = in(i, 200, 250);
        const bool no_volume = in(i, 230, 270);
        const double x = level[i];

        // Reference: partly follows the close, flat with it, missing on a few steps, once 0.
        if (!flat && shape.walk) y = std::max(1.0, y + 0.5 * normal(rng) + 0.3 * (x - 100.0) / 100.0);
        if (!flat && !shape.walk) y = 0.6 * x + 0.5 * k * normal(rng);
        double ref = y;
        if (i == 30 || i == 31 || i == 180 || i == 305) ref = NaN;
        if (i == 120) ref = 0.0;
        if (i == 330) ref = Inf;
        f.reference.push_back(ref);

        // Derivatives tick: flat with the candles, otherwise wandering; zeros where allowed.
        DerivativesTick d;
        d.timestamp = ts;
        if (!flat) mark_walk = std::max(1.0, mark_walk + normal(rng));
        const double mark = shape.walk ? std::max(1.0, x) : mark_walk;
        if (!flat) oi = std::max(0.0, oi + 100.0 * normal(rng));
        d.funding_rate = flat || i % 13 == 0 ? 0.0 : 1e-4 * normal(rng);
        d.mark_price = mark;
        d.index_price = flat ? mark : mark * (1.0 + 1e-3 * normal(rng));
        d.futures_price = flat ? mark : mark * (1.0 + 5e-3 * unit(rng));
        d.open_interest = i % 41 == 0 ? 0.0 : oi;
        d.long_size = flat ? 100.0 : 100.0 * unit(rng);
        d.short_size = flat ? 100.0 : (i % 23 == 0 ? 0.0 : 100.0 * unit(rng));
        d.taker_buy_volume = no_volume ? 0.0 : 50.0 * unit(rng);
        d.taker_sell_volume = no_volume ? 0.0 : 50.0 * unit(rng);
        d.long_liquidation = chance(0.2) ? 20.0 * unit(rng) : 0.0;
        d.short_liquidation = chance(0.2) ? 20.0 * unit(rng) : 0.0;
        if (flat) d.long_liquidation = d.short_liquidation = 0.0;
        f.derivs.push_back(d);

        // Order book: one to five levels a side around the walk, some sizes 0.
        OrderBook book;
        const double half = flat ? 0.05 : 0.01 + 0.1 * unit(rng);
        const std::size_t bids = flat ? 3 : 1 + rng() % 5, asks = flat ? 3 : 1 + rng() % 5;
        auto level_size = [&] { return flat ? 1.0 : chance(0.1) ? 0.0 : 1.0 + 9.0 * unit(rng); };
        for (std::size_t k = 0; k < bids; ++k)
            book.bids.push_back({mark - half - 0.1 * static_cast<double>(k), level_size()});
        for (std::size_t k = 0; k < asks; ++k)
            book.asks.push_back({mark + half + 0.1 * static_cast<double>(k), level_size()});
        f.books.push_back(book);

        // Trades: none on about a quarter of the steps and through part of the flat stretch.
        std::vector<TradePrint> trades;
        const std::size_t count = in(i, 210, 225) || chance(0.25) ? 0 : 1 + rng() % 4;
        for (std::size_t k = 0; k < count; ++k) {
            const double price = flat ? mark : std::max(0.5, mark + 0.2 * normal(rng));
            const double size = chance(0.1) ? 0.0 : 3.0 * unit(rng);
            trades.push_back({price, size, chance(0.5) ? Side::Buy : Side::Sell, ts + static_cast<std::int64_t>(k)});
        }
        f.trades.push_back(trades);

        // Cross-section: one to eight members.
        CrossSection section;
        section.timestamp = ts;
        const std::size_t members = 1 + rng() % 8;
        for (std::size_t k = 0; k < members; ++k) {
            CrossSectionMember m;
            m.change = chance(0.15) ? 0.0 : normal(rng);
            m.volume = chance(0.1) ? 0.0 : 1000.0 * unit(rng);
            m.new_high = chance(0.2);
            m.new_low = chance(0.2);
            m.above_ma = chance(0.5);
            m.bullish = chance(0.5);
            section.members.push_back(m);
        }
        f.sections.push_back(section);
    }
    return f;
}

const Feeds& feeds(const Shape& shape) {
    static const Feeds prices = make_feeds(kPrices), returns = make_feeds(kReturns);
    return shape.walk ? prices : returns;
}

SeriesView series_of(const Feeds& f) {
    SeriesView s = f.columns.view();
    s.reference = f.reference.data();
    s.derivs = f.derivs.data();
    s.books = f.books.data();
    s.trades = f.trades.data();
    s.sections = f.sections.data();
    return s;
}

// Steps [from, to) of a series, as a caller that sends a series in parts passes them.
SeriesView part(const SeriesView& s, std::size_t from, std::size_t to) {
    SeriesView p = s;
    p.size = to - from;
    p.ts += from;
    p.open += from;
    p.high += from;
    p.low += from;
    p.close += from;
    p.volume += from;
    if (p.reference) p.reference += from;
    if (p.derivs) p.derivs += from;
    if (p.books) p.books += from;
    if (p.trades) p.trades += from;
    if (p.sections) p.sections += from;
    return p;
}

// columns[0] the primary value, columns[1 + j] the j-th named output; NaN without a value.
using Columns = std::vector<std::vector<double>>;

// Every column, or only the primary one (as a caller that needs no named output asks).
Columns run_batch(Indicator& ind, const SeriesView& series, bool primary_only = false) {
    Columns cols(primary_only ? 1 : 1 + ind.output_count(), std::vector<double>(series.size, -1.0));
    std::vector<double*> ptrs;
    for (auto& c : cols) ptrs.push_back(c.data());
    ind.run(series, ptrs);
    return cols;
}

// Each step's records are copied into scratch objects that the next step overwrites, as a
// caller that streams does: a member must keep copies, never pointers into a step. Steps
// before `from` are left as they are in `cols` (another path filled them).
Columns run_stream(Indicator& ind, const Feeds& f, std::string& problem, std::size_t from = 0,
                   Columns cols = {}) {
    const std::size_t n = f.candles.size(), width = ind.output_count();
    cols.resize(1 + width, std::vector<double>(n, NaN));
    DerivativesTick tick;
    OrderBook book;
    std::vector<TradePrint> trades;
    CrossSection section;
    for (std::size_t i = from; i < n; ++i) {
        for (auto& col : cols) col[i] = NaN;
        tick = f.derivs[i];
        book = f.books[i];
        trades = f.trades[i];
        section = f.sections[i];
        StepView s;
        s.candle = f.candles[i];
        // An unusable reference comes both ways a caller may send it: absent, or not finite.
        if (std::isfinite(f.reference[i]) || i % 2 == 0) s.reference = f.reference[i];
        s.derivs = &tick;
        s.book = &book;
        s.trades = trades;
        s.section = &section;
        const std::optional<double> v = ind.update(s);
        if (!v) continue;
        cols[0][i] = *v;
        const NamedOutputs outs = ind.extra_outputs();
        if (outs.size() != width) {
            problem = "extra_outputs has " + std::to_string(outs.size()) + " entries, output_count " +
                      std::to_string(width);
            return cols;
        }
        for (std::size_t j = 0; j < width; ++j) cols[1 + j][i] = outs[j].second;
        if (width > 0 && !matches(*v, outs[0].second))
            problem = "primary value differs from the first named output at step " + std::to_string(i);
    }
    return cols;
}

// The batch path over [0, a) and [a, b), then update on every later step: a stream that was
// fed a chunk at a time (push_many) and then step by step.
Columns run_parts(Indicator& ind, const Feeds& f, std::size_t a, std::size_t b, std::string& problem) {
    const SeriesView whole = series_of(f);
    Columns cols(1 + ind.output_count(), std::vector<double>(whole.size, -1.0));
    for (auto [from, to] : {std::pair{std::size_t{0}, a}, std::pair{a, b}}) {
        std::vector<double*> ptrs;
        for (auto& c : cols) ptrs.push_back(c.data() + from);
        ind.run(part(whole, from, to), ptrs);
    }
    return run_stream(ind, f, problem, b, std::move(cols));
}

// Each column of the batch bit for bit as the stream gave it (NaN for NaN).
void expect_same_columns(const Columns& batch, const Columns& stream, const CatalogueEntry& row,
                         const std::string& what) {
    ASSERT_LE(batch.size(), stream.size()) << what;
    for (std::size_t j = 0; j < batch.size(); ++j)
        EXPECT_TRUE(matches(batch[j], stream[j])) << what << ", " << (j == 0 ? "primary" : row.outputs[j - 1]);
}

std::size_t values_in(const Columns& cols) {
    std::size_t n = 0;
    for (double v : cols[0]) n += !std::isnan(v);
    return n;
}

// Every catalogue row, then every alias.
std::vector<std::string_view> accepted_names() {
    std::vector<std::string_view> names;
    for (const CatalogueEntry& e : catalogue()) names.push_back(e.name);
    for (const CatalogueAlias& a : catalogue_aliases()) names.push_back(a.name);
    return names;
}

}  // namespace

TEST(BatchStream, GeneratedFeedsAreValidRecords) {
    for (const Shape& shape : {kPrices, kReturns}) {
        SCOPED_TRACE(shape.name);
        const Feeds& f = feeds(shape);
        ASSERT_EQ(f.candles.size(), kSteps);
        std::size_t invalid_candles = 0, nan_closes = 0, empty_steps = 0;
        for (std::size_t i = 0; i < kSteps; ++i) {
            invalid_candles += !validate_candle(f.candles[i]);
            nan_closes += std::isnan(f.candles[i].close);
            empty_steps += f.trades[i].empty();
            EXPECT_TRUE(validate_derivatives_tick(f.derivs[i])) << i;
            EXPECT_TRUE(validate_order_book(f.books[i])) << i;
            EXPECT_TRUE(validate_cross_section(f.sections[i])) << i;
            for (const TradePrint& t : f.trades[i]) EXPECT_TRUE(validate_trade(t)) << i;
        }
        EXPECT_EQ(invalid_candles, 10u);  // four NaN closes and six broken candles
        EXPECT_EQ(nan_closes, 4u);
        EXPECT_GT(empty_steps, 50u);
    }
}

// Every name of the trial table is accepted, and every accepted name has trial parameters.
TEST(BatchStream, TrialTableCoversEveryAcceptedName) {
    for (const TrialParams& t : trial_params())
        EXPECT_NE(find_creatable(t.name), nullptr) << t.name << " is not an accepted name";
    for (std::string_view name : accepted_names())
        EXPECT_NE(trial_params_for(name), nullptr) << name << " has no trial parameters";
    EXPECT_EQ(trial_params().size(), accepted_names().size());
}

// Both versions of every batch kernel: the one for this processor and the portable one.
class KernelVersions : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { use_baseline_kernels(GetParam()); }
    void TearDown() override { use_baseline_kernels(false); }
};
INSTANTIATE_TEST_SUITE_P(BatchStream, KernelVersions, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Baseline" : "Native"; });

TEST_P(KernelVersions, RunAgreesWithUpdateForEveryName) {
    std::size_t checked = 0;
    for (std::string_view name : accepted_names()) {
        SCOPED_TRACE(std::string(name));
        const std::vector<double>* params = trial_params_for(name);
        ASSERT_NE(params, nullptr) << name << " has no trial parameters";
        const CatalogueEntry* row = find_creatable(name);
        ASSERT_NE(row, nullptr);
        std::size_t values = 0;
        for (const Shape& shape : {kPrices, kReturns}) {
            const Feeds& f = feeds(shape);
            auto streamed = create_indicator(name, *params);
            auto batched = create_indicator(name, *params);
            auto batched_primary = create_indicator(name, *params);
            ASSERT_TRUE(streamed && batched && batched_primary)
                << "cannot create " << name << ": " << (streamed ? std::string() : streamed.error().display());
            std::string problem;
            const Columns stream = run_stream(**streamed, f, problem);
            EXPECT_EQ(problem, "") << name << " over " << shape.name;
            const std::string what = std::string(name) + " over " + shape.name;
            expect_same_columns(run_batch(**batched, series_of(f)), stream, *row, what);
            expect_same_columns(run_batch(**batched_primary, series_of(f), true), stream, *row,
                                what + ", primary only");
            values += values_in(stream);
        }
        EXPECT_GT(values, 0u) << name << " gave no value at all";
        ++checked;
    }
    EXPECT_EQ(checked, 497u);
}

// A stream fed in parts: a batch of steps, another batch, then single updates, gives what
// single updates give throughout, whichever steps the parts end at.
TEST_P(KernelVersions, RunThenUpdateAgreesWithUpdateForEveryName) {
    constexpr std::pair<std::size_t, std::size_t> splits[] = {{0, 1}, {7, 8}, {57, 205}, {230, 419}};
    for (std::string_view name : accepted_names()) {
        SCOPED_TRACE(std::string(name));
        const std::vector<double>* params = trial_params_for(name);
        ASSERT_NE(params, nullptr);
        const CatalogueEntry* row = find_creatable(name);
        for (const Shape& shape : {kPrices, kReturns}) {
            const Feeds& f = feeds(shape);
            std::string problem;
            auto streamed = create_indicator(name, *params);
            ASSERT_TRUE(streamed);
            const Columns stream = run_stream(**streamed, f, problem);
            for (auto [a, b] : splits) {
                auto parted = create_indicator(name, *params);
                ASSERT_TRUE(parted);
                const Columns got = run_parts(**parted, f, a, b, problem);
                expect_same_columns(got, stream, *row,
                                    std::string(name) + " over " + shape.name + ", run to " + std::to_string(a) +
                                        " and " + std::to_string(b) + ", then updates");
            }
            EXPECT_EQ(problem, "") << name << " over " << shape.name;
        }
    }
}

// The members with batch kernels over a long series, at periods from 1 up, so that every
// kernel meets its steady state, its exact re-sums and re-anchoring, long flat and zero
// stretches, zero prices of either sign (which tell the tie rules of window extremes
// apart), overflowing ranges and typical prices, and then a long stretch of valid candles
// only; whole, and in parts.
TEST_P(KernelVersions, KernelsAgreeWithStepsOverLongSeries) {
    constexpr std::size_t n = 12000;
    Feeds f;
    f.candles = random_candles(n, Walk{.seed = 7, .start = 100.0, .volume = Walk::Volume::Uniform, .volume_min = 1.0,
                                       .volume_max = 11.0, .doji = 0.06, .shaved = 0.05});
    for (std::size_t i = 0; i < n; ++i) {
        Candle& c = f.candles[i];
        const std::size_t m = i < 5000 ? i % 1000 : 999;
        const double z = i % 3 == 0 ? -0.0 : 0.0;
        if (m >= 200 && m < 260) c = candle(f.candles[i - m + 199].close, f.candles[i - m + 199].close,
                                            f.candles[i - m + 199].close, f.candles[i - m + 199].close, 3.0);
        if (m >= 240 && m < 300) c.volume = 0.0;
        if (m >= 400 && m < 440) c = candle(z, z, z, z, i % 5 ? 1.0 : 0.0);
        if (m >= 500 && m < 540) c = candle(z, i % 2 ? 0.0 : -0.0, i % 5 ? -1.0 : z, z);
        if (m >= 600 && m < 606) c = candle(0.0, 1.7e308, -1.7e308, i % 2 ? 1.7e308 : -1.7e308);
        if (m >= 606 && m < 610) c = candle(1.0, 1.7e308, 1.0, 1.6e308);
        if (m == 57 || m == 333 || m == 334) c.close = NaN;
        if (m == 77) std::swap(c.high, c.low);
        if (m == 151) c.volume = -1.0;
        if (m == 700) c.close = Inf;
        c.ts = static_cast<std::int64_t>(i) * 60000;
    }
    f.columns = CandleColumns(f.candles);
    const SeriesView whole = f.columns.view();
    for (std::size_t i = 0; i < n; ++i) {
        f.reference.push_back(NaN);
        f.derivs.emplace_back();
        f.books.emplace_back();
        f.trades.emplace_back();
        f.sections.emplace_back();
    }
    ASSERT_EQ(whole.size, n);
    const std::vector<Case> cases = {
        {"Sma", {1}},         {"Sma", {3}},         {"Sma", {20}},          {"Ema", {1}},
        {"Ema", {20}},        {"Rsi", {1}},         {"Rsi", {14}},          {"BollingerBands", {1, 2}},
        {"BollingerBands", {20, 2}}, {"Atr", {1}},  {"Atr", {14}},          {"MacdIndicator", {1, 2, 1}},
        {"MacdIndicator", {12, 26, 9}}, {"Stochastic", {1, 1}}, {"Stochastic", {14, 3}}, {"Stochastic", {70, 2}},
        {"Cci", {1}},         {"Cci", {20}},        {"Mfi", {1}},           {"Mfi", {14}},
        {"WilliamsR", {1}},   {"WilliamsR", {14}},  {"WilliamsR", {37}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(label(c));
        const CatalogueEntry* row = find_creatable(c.name);
        std::string problem;
        auto streamed = make(c.name, c.params);
        ASSERT_TRUE(streamed);
        const Columns stream = run_stream(*streamed, f, problem);
        auto batched = make(c.name, c.params);
        expect_same_columns(run_batch(*batched, whole), stream, *row, label(c));
        for (auto [a, b] : {std::pair<std::size_t, std::size_t>{13, 2222}, {1999, 7000}}) {
            auto parted = make(c.name, c.params);
            expect_same_columns(run_parts(*parted, f, a, b, problem), stream, *row, label(c) + " in parts");
        }
        EXPECT_EQ(problem, "");
    }
}
