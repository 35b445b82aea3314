/*
 * Tests how Adapter wraps a member type (a struct with a static input kind, an update and a warmup
 * period) as an Indicator. The tests cover which StepView field reaches the member, which steps
 * are dropped before the member sees them, how an array result splits into a primary value and
 * named outputs, and that run over a SeriesView writes what repeated update would. Each member
 * adds 100 for every input it accepted, so a dropped step shows up as a missing hundred in the
 * next result.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "indicators/core/indicator.hpp"

using namespace ostrel;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Test-only members: each counts the inputs it accepted, so a skipped step is visible.
struct CountCandles {
    static constexpr InputKind input = InputKind::Candle;
    int seen = 0;
    // The first accepted candle with close 1.5 gives 1.5 + 100 × 1 = 101.5.
    std::optional<double> update(const Candle& c) { return c.close + 100.0 * ++seen; }
    std::size_t warmup_period() const { return 1; }
};

struct PairDiff {
    static constexpr InputKind input = InputKind::Pair;
    int seen = 0;
    std::optional<double> update(double x, double y) { return x - y + 100.0 * ++seen; }
    std::size_t warmup_period() const { return 1; }
};

struct LastTrade {
    static constexpr InputKind input = InputKind::Trades;
    int seen = 0;
    std::optional<double> update(const TradePrint& t) { return t.price + 100.0 * ++seen; }
    std::size_t warmup_period() const { return 1; }
};

// The spread of the first ask over the first bid: one level a side at 99 and 101 gives 2.
struct BookSpread {
    static constexpr InputKind input = InputKind::OrderBook;
    std::optional<double> update(const OrderBook& b) { return b.asks[0].price - b.bids[0].price; }
    std::size_t warmup_period() const { return 1; }
};

struct TwoOutputs {
    static constexpr InputKind input = InputKind::Close;
    int seen = 0;
    std::optional<std::array<double, 2>> update(double x) {
        // Nothing on the first input, which matches the warmup period of 2.
        if (++seen < 2) return std::nullopt;
        return std::array<double, 2>{x, -x};
    }
    std::size_t warmup_period() const { return 2; }
};

template <class T>
std::unique_ptr<Indicator> make(T t = {}) {
    return std::make_unique<Adapter<T>>(std::move(t));
}

// Timestamp 0 and volume 1, so only the four prices decide whether the candle is valid.
StepView candle_step(double o, double h, double l, double c) {
    StepView s;
    s.candle = {0, o, h, l, c, 1.0};
    return s;
}

}  // namespace

TEST(Adapter, InvalidCandleChangesNoState) {
    auto ind = make<CountCandles>();
    EXPECT_EQ(ind->update(candle_step(1, 2, 0.5, 1.5)), 101.5);
    // A rejected candle leaves seen at 1, so the next valid candle gives 1.0 + 200 = 201 rather
    // than 301.
    EXPECT_FALSE(ind->update(candle_step(1, 0.5, 2, 1.5)));  // high below low
    EXPECT_FALSE(ind->update(candle_step(NaN, 2, 0.5, 1.5)));
    EXPECT_EQ(ind->update(candle_step(1, 2, 0.5, 1.0)), 201.0);
    EXPECT_EQ(ind->input_kind(), InputKind::Candle);
}

TEST(Adapter, PairNeedsAFiniteReference) {
    auto ind = make<PairDiff>();
    StepView s;
    s.candle.close = 10;
    // No reference at all, then a NaN reference, then an infinite close: each step is dropped.
    EXPECT_FALSE(ind->update(s));
    s.reference = NaN;
    EXPECT_FALSE(ind->update(s));
    s.reference = 4;
    s.candle.close = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(ind->update(s));
    s.candle.close = 10;
    // Close 10 minus reference 4, plus 100 for the first pair the member accepted.
    EXPECT_EQ(ind->update(s), 106.0);  // first accepted pair
}

TEST(Adapter, TradesYieldTheLastTradesResult) {
    auto ind = make<LastTrade>();
    std::vector<TradePrint> trades{{10, 1, Side::Buy, 0}, {11, 1, Side::Sell, 0}, {12, 1, Side::Buy, 0}};
    StepView s;
    EXPECT_FALSE(ind->update(s));
    s.trades = trades;
    // Each of the three prints is fed in turn, so seen reaches 3 and the result is the last price:
    // 12 + 300.
    EXPECT_EQ(ind->update(s), 312.0);  // every trade fed, third result kept
}

TEST(Adapter, AbsentFeedsYieldNothing) {
    auto ind = make<BookSpread>();
    StepView s;
    // A null book pointer means the member is not called.
    EXPECT_FALSE(ind->update(s));
    OrderBook book{{{99, 1}}, {{101, 1}}};
    s.book = &book;
    EXPECT_EQ(ind->update(s), 2.0);
}

TEST(Adapter, MultiOutputPrimaryIsTheFirstNamedOutput) {
    auto ind = make<TwoOutputs>();
    static constexpr std::string_view names[] = {"up", "down"};
    ind->set_output_names(names);
    StepView s;
    s.candle.close = 3;
    EXPECT_FALSE(ind->update(s));
    s.candle.close = 5;
    EXPECT_EQ(ind->update(s), 5.0);
    const NamedOutputs expected{{"up", 5.0}, {"down", -5.0}};
    EXPECT_EQ(ind->extra_outputs(), expected);
    EXPECT_EQ(ind->output_count(), 2u);
    EXPECT_EQ(ind->warmup_period(), 2u);
}

TEST(Adapter, RunFillsColumnsLikeRepeatedUpdates) {
    // The second candle has high 0.5 below low 2, so it is invalid as a candle.
    std::vector<Candle> candles{{0, 1, 2, 0.5, 1, 1}, {0, 1, 0.5, 2, 1, 1}, {0, 1, 3, 0.5, 3, 1}};
    const CandleColumns columns(candles);
    SeriesView series = columns.view();
    std::vector<double> out(3);
    double* cols[] = {out.data()};
    make<CountCandles>()->run(series, cols);
    EXPECT_EQ(out[0], 101.0);
    // The invalid second candle leaves NaN, and the third gives 3 + 200 because only two candles
    // were counted.
    EXPECT_TRUE(std::isnan(out[1]));
    EXPECT_EQ(out[2], 203.0);

    std::vector<double> primary(3), up(3), down(3);
    // The down column is null. The Close member still reads the second candle's close of 1,
    // because only the close is checked.
    double* multi[] = {primary.data(), up.data(), nullptr};
    make<TwoOutputs>()->run(series, multi);
    EXPECT_TRUE(std::isnan(primary[0]));
    EXPECT_EQ(primary[1], 1.0);
    EXPECT_EQ(up[2], 3.0);

    std::vector<double> refs{0.5, NaN, 1.0};
    series.reference = refs.data();
    std::vector<double> pair(3);
    double* pcols[] = {pair.data()};
    make<PairDiff>()->run(series, pcols);
    // 1 − 0.5 + 100; the NaN reference drops step 2, and step 3 gives 3 − 1 + 200.
    EXPECT_EQ(pair[0], 100.5);
    EXPECT_TRUE(std::isnan(pair[1]));
    EXPECT_EQ(pair[2], 202.0);

    // Columns a caller does not need may be null or missing altogether.
    double* none[] = {nullptr};
    make<CountCandles>()->run(series, none);
    make<CountCandles>()->run(series, {});
    make<TwoOutputs>()->run(series, {});
}
