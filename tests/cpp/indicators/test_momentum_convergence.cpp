/*
 * Checks the momentum and convergence indicators that are built by name through the shared test
 * support. It covers reported and observed warm-ups, hand-worked outputs on short series, named
 * extra outputs read after the last update, a MACD rebuilt from a reference EMA, flat and trending
 * series, skipped unusable inputs, and exact construction error messages. Each test makes an
 * indicator from a Case name and parameter list, feeds it candles or closes, and compares values
 * step by step. The warmups table feeds both the warm-up test and the unusable-input test, so any
 * member added there is checked by both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tests/cpp/support/indicator_support.hpp"

using namespace ostrel;
using namespace ostrel::testing;

namespace {

using Member = Case;

// Positive prices that wander, with volume and a wick on both sides.
std::vector<Candle> wandering(std::size_t n) {
    // Designated initializers set only these three Walk fields, so every other field keeps its
    // default.
    return random_candles(n, Walk{.start = 50.0, .wick_min = 0.05, .volume = Walk::Volume::OnePlusWick});
}

// Wraps each close in a candle through bar, one candle per close and in order, so close-fed
// members can run through the candle-based helpers. An empty list gives no candles.
std::vector<Candle> bars(const std::vector<double>& closes) {
    std::vector<Candle> out;
    for (double x : closes) out.push_back(bar(x));
    return out;
}

// Every member with a reported warm-up.
struct Warmup {
    Member m;
    // The value that warmup_period() must return.
    std::size_t reported;
    // The step, counted from 1, at which the first non-NaN primary value must appear. Only the
    // AwesomeOscillatorHistogram row differs from reported: its first value comes at step 10, one
    // step before its reported warm-up of 11.
    std::size_t first_value;
};

// ZeroLagMacd's reported warm-up is written as a sum of parts, 8 + 3 + 5 + 2 − 1 = 17, and it
// equals its first step. The ElderImpulse rows give 35 with a first period of 13 but 41 with a
// first period of 40, which is one more than that first period.
const std::vector<Warmup> warmups{
    {{"MacdIndicator", {12, 26, 9}}, 34, 34},
    {{"Macd", {3, 5, 4}}, 8, 8},
    {{"MacdFix", {9}}, 34, 34},
    {{"MacdFix", {1}}, 26, 26},
    {{"MacdHistogram", {4, 7, 3}}, 9, 9},
    {{"ZeroLagMacd", {4, 8, 5}}, 8 + 3 + 5 + 2 - 1, 17},
    {{"VolumeWeightedMacd", {3, 6, 4}}, 9, 9},
    {{"Apo", {3, 8}}, 8, 8},
    {{"Ppo", {3, 8}}, 8, 8},
    {{"PpoHistogram", {3, 8, 4}}, 11, 11},
    {{"Mom", {4}}, 5, 5},
    {{"Roc", {4}}, 5, 5},
    {{"Rocp", {1}}, 2, 2},
    {{"Rocr", {3}}, 4, 4},
    {{"Rocr100", {6}}, 7, 7},
    {{"Tsi", {6, 4}}, 10, 10},
    {{"Trix", {4}}, 11, 11},
    {{"Kst", {2, 3, 4, 5, 3, 3, 3, 4, 3}}, 11, 11},
    {{"Stc", {23, 50, 10, 0.5}}, 68, 68},
    {{"Stc", {2, 5, 3, 1}}, 9, 9},
    {{"Pmo", {5, 3}}, 2, 2},
    {{"Coppock", {5, 3, 4}}, 9, 9},
    {{"Cfo", {5}}, 5, 5},
    {{"AwesomeOscillator", {3, 7}}, 7, 7},
    {{"AcceleratorOscillator", {3, 7, 4}}, 10, 10},
    {{"AcceleratorOscillator", {7, 3, 4}}, 10, 10},  // no order among the periods
    {{"AwesomeOscillatorHistogram", {3, 7, 4}}, 11, 10},
    {{"DerivativeOscillator", {5, 3, 2, 4}}, 12, 12},
    {{"DisparityIndex", {6}}, 6, 6},
    {{"ElderImpulse", {13, 12, 26, 9}}, 35, 35},
    {{"ElderImpulse", {40, 3, 5, 2}}, 41, 41},
    {{"Inertia", {4, 3}}, 9, 9},
    {{"ChaikinMoneyFlow", {5}}, 5, 5},
};

}  // namespace

TEST(MomentumConvergenceWarmup, FirstValueAndReportedWarmup) {
    // Ninety candles cover every listed first value, the largest of which is 68 (Stc), so each
    // member has values left after its warm-up to check.
    const auto candles = wandering(90);
    for (const auto& w : warmups) {
        auto ind = make(w.m.name, w.m.params);
        // ASSERT ends the whole test at the first member that fails to build, because ind is
        // dereferenced right after.
        ASSERT_TRUE(ind) << label(w.m);
        EXPECT_EQ(ind->warmup_period(), w.reported) << label(w.m);
        // collect is given the Case rather than ind, so ind above is only asked for its
        // warmup_period.
        const std::vector<double> values = primary(collect(w.m, candles));
        EXPECT_EQ(first_value_at(values), w.first_value) << label(w.m);
        // The loop starts one past the first value, which first_value_at has already located. From
        // there no step may be NaN, so a member may never fall back to producing no value once it
        // has produced one.
        for (std::size_t i = w.first_value; i < values.size(); ++i)
            EXPECT_FALSE(std::isnan(values[i])) << label(w.m) << " step " << i + 1;
    }
}

TEST(MomentumConvergenceExamples, KnownValues) {
    struct Example {
        Member m;
        std::vector<Candle> candles;
        std::vector<double> want;
    };
    // Mom(2) gives 4 − 1 = 3 and 7 − 2 = 5. In the Ppo row, EMA(2) seeds at 0 and then gives
    // (2/3)·3 = 2, while EMA(3) seeds at 0 from three zeros and then gives 0.5·3 = 1.5. The
    // earlier step, where the slow average is 0, is expected to be 0. In DisparityIndex(2) the
    // SMA(2) is 2, 0, −1.45 and 0.1: a mean of 0 gives NaN there, unlike the rate-of-change rows,
    // where a base of 0 gives 0.
    const std::vector<Example> examples{
        {{"Mom", {2}}, bars({1, 2, 4, 7}), {NaN, NaN, 3, 5}},
        {{"Roc", {1}}, bars({2, 3, 0, 5}), {NaN, 50, -100, 0}},  // from a base of 0: 0, not infinity
        {{"Rocp", {1}}, bars({2, 3, 0, 5}), {NaN, 0.5, -1, 0}},
        {{"Rocr", {1}}, bars({2, 3, 0, 5}), {NaN, 1.5, 0, 0}},
        {{"Rocr100", {1}}, bars({2, 3, 0, 5}), {NaN, 150, 0, 0}},
        // EMA(2) runs half a step behind a unit trend and EMA(3) one step: APO 0.5.
        {{"Apo", {2, 3}}, bars({1, 2, 3, 4, 5}), {NaN, NaN, 0.5, 0.5, 0.5}},
        {{"Ppo", {2, 3}}, bars({0, 0, 0, 3}), {NaN, NaN, 0, 100 * (2.0 - 1.5) / 1.5}},
        // EMA(1) is the close: TRIX is the one-bar rate of change, 0 from a base of 0.
        {{"Trix", {1}}, bars({1, 2, 4, 0, 5}), {NaN, 100, 100, -100, 0}},
        {{"Tsi", {1, 1}}, bars({1, 2, 1, 1}), {NaN, 100, -100, 0}},
        // alpha 1/2 in both stages: c = 10, then 0 (and 0 from a base of 0).
        {{"Pmo", {4, 4}}, bars({100, 110, 110}), {NaN, 100, 75}},
        {{"Pmo", {2, 2}}, bars({0, 5, 10}), {NaN, 0, 1000}},
        // ROC(1) + ROC(2): 10 + 21, then 0 + 10; WMA(2) = (31 + 2·10)/3.
        {{"Coppock", {1, 2, 2}}, bars({100, 110, 121, 121}), {NaN, NaN, NaN, 17}},
        // The least-squares line through 1, 2, 4 ends at 23/6; a close of 0 repeats the value.
        {{"Cfo", {3}},
         bars({1, 2, 4, 0, 7, 7, 7}),
         {NaN, NaN, 100 * (4 - 23.0 / 6) / 4, 100 * (4 - 23.0 / 6) / 4, 100 * (7 - 31.0 / 6) / 7,
          100 * (7 - 49.0 / 6) / 7, 0}},
        {{"Cfo", {2}}, bars({0, 0, 1}), {NaN, NaN, 0}},
        {{"DisparityIndex", {2}}, bars({1, 3, -3, 0.1, 0.1}), {NaN, 50, NaN, 100 * (0.1 + 1.45) / -1.45, 0}},
        // RSI(1) is 100 on a rise and 0 on a fall; EMA(1) passes it through.
        {{"DerivativeOscillator", {1, 1, 1, 2}}, bars({1, 2, 1, 1}), {NaN, NaN, -50, 25}},
        // Stage extremes over two MACD values; factor 1 is no smoothing.
        {{"Stc", {1, 2, 2, 1}}, bars({1, 2, 4, 3, 5}), {NaN, NaN, NaN, 0, 100}},
        {{"Stc", {1, 2, 2, 0.5}}, bars({1, 2, 4, 3, 5}), {NaN, NaN, NaN, 0, 50}},
        // Zlema(2) lags half a step; Zlema(3) de-lags 2x − x_{t−1} and seeds at 4.
        {{"ZeroLagMacd", {2, 3, 1}}, bars({1, 2, 3, 4}), {NaN, NaN, NaN, -0.5}},
        {{"MacdHistogram", {2, 3, 2}}, bars({1, 2, 3, 4, 5}), {NaN, NaN, NaN, 0, 0}},
        {{"ElderImpulse", {2, 2, 3, 2}}, bars({5, 5, 5, 5, 5, 5}), {NaN, NaN, NaN, NaN, 0, 0}},
        // Medians 1, 3, 8: AO(1, 2) = 1 then 2.5; their SMA(2) is 1.75.
        {{"AwesomeOscillator", {1, 2}}, bars({1, 3, 8}), {NaN, 1, 2.5}},
        {{"AcceleratorOscillator", {1, 2, 2}}, bars({1, 3, 8}), {NaN, NaN, 0.75}},
        {{"AwesomeOscillatorHistogram", {1, 2, 2}}, bars({1, 3, 8}), {NaN, NaN, 0.75}},
        // Close at the high (+1·1), at the low (−1·3), a candle without range (0).
        {{"ChaikinMoneyFlow", {2}}, {candle(5, 10, 0, 10, 1), candle(5, 10, 0, 0, 3), candle(4, 4, 4, 4, 5)},
         {NaN, -0.5, -3.0 / 8}},
        {{"ChaikinMoneyFlow", {2}}, {candle(5, 10, 0, 10, 0), candle(5, 10, 0, 0, 0)}, {NaN, 0}},
        // Vwma(2) = (10 + 60)/4.
        {{"VolumeWeightedMacd", {1, 2, 1}}, {bar(10, 1), bar(20, 3)}, {NaN, 2.5}},
    };
    // Every step, NaN included, must match to within 1e-12, and the label names the failing
    // member.
    for (const auto& e : examples)
        EXPECT_TRUE(matches(run_candles(e.m.name, e.m.params, e.candles), e.want, near(1e-12))) << label(e.m);
}

// Updates one candle at a time and, after the last candle, requires extra_outputs to list exactly
// the given names in order. The value returned by the final update is checked against the first
// entry of values.
TEST(MomentumConvergenceOutputs, NamedOutputsInOrder) {
    struct Expect {
        Member m;
        std::vector<Candle> candles;
        std::vector<std::string> names;
        std::vector<double> values;  // primary first, then the named outputs
    };
    const std::vector<Expect> table{
        // macd 0.5 from the third close on; the signal EMA(2) seeds at 0.5, then follows 0.5.
        {{"MacdIndicator", {2, 3, 2}}, bars({1, 2, 3, 4, 5}), {"macd", "signal", "histogram"}, {0.5, 0.5, 0.5, 0}},
        {{"Macd", {2, 3, 2}}, bars({1, 2, 3, 4, 5}), {"macd", "signal", "histogram"}, {0.5, 0.5, 0.5, 0}},
        {{"ZeroLagMacd", {2, 3, 1}}, bars({1, 2, 3, 4}), {"macd", "signal", "histogram"}, {-0.5, -0.5, -0.5, 0}},
        // ROC(1) 10 and ROC(2) 21 with SMA(1) each: 10 + 2·10 + 3·10 + 4·21.
        {{"Kst", {1, 1, 1, 2, 1, 1, 1, 1, 1}}, bars({100, 110, 121}), {"kst", "signal"}, {144, 144, 144}},
        // Over zero volumes both averages are plain means: 20 − 15.
        {{"VolumeWeightedMacd", {1, 2, 1}}, {bar(10, 0), bar(20, 0)}, {"macd", "signal", "histogram"}, {5, 5, 5, 0}},
    };
    for (const auto& t : table) {
        auto ind = make(t.m.name, t.m.params);
        ASSERT_TRUE(ind) << label(t.m);
        // Keeps only the final update's result, so the last candle of each row must produce a
        // value.
        std::optional<double> last;
        for (const Candle& c : t.candles) last = ind->update(step_of(c));
        ASSERT_TRUE(last) << label(t.m);
        const auto extra = ind->extra_outputs();
        // Checking the count first keeps the index into t.values, which holds one more entry than
        // names, in range.
        ASSERT_EQ(extra.size(), t.names.size()) << label(t.m);
        EXPECT_NEAR(*last, t.values[0], 1e-12) << label(t.m);
        for (std::size_t j = 0; j < extra.size(); ++j) {
            EXPECT_EQ(extra[j].first, t.names[j]) << label(t.m);
            EXPECT_NEAR(extra[j].second, t.values[j + 1], 1e-12) << label(t.m) << " " << t.names[j];
        }
    }
}

namespace {

// Reference EMA: the average of the first n inputs, then alpha·x + (1 − alpha)·value.
std::vector<double> reference_ema(const std::vector<double>& xs, std::size_t n, double alpha) {
    // Steps before the nth input stay NaN. Until the nth input, value holds a running sum.
    std::vector<double> out(xs.size(), NaN);
    double value = 0.0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        // With n = 3, indices 0 and 1 only add to the sum.
        if (i + 1 < n) {
            value += xs[i];
            continue;
        }
        // At the nth input the sum becomes its mean: 1, 2, 3 with n = 3 give 2. After that, each
        // input is blended in with alpha. NaN inputs are not skipped, so this reference is used
        // only on finite series.
        value = i + 1 == n ? (value + xs[i]) / static_cast<double>(n) : alpha * xs[i] + (1 - alpha) * value;
        out[i] = value;
    }
    return out;
}

}  // namespace

TEST(MomentumConvergenceExamples, MacdAgainstPlainEmas) {
    const auto closes = closes_of(wandering(80));
    struct Line {
        Member m;
        std::size_t fast;
        double fast_alpha;
        std::size_t slow;
        double slow_alpha;
        std::size_t signal;
    };
    // Both MacdFix rows keep fast 12 and slow 26 with the fixed alphas. Only the signal period
    // follows the parameter.
    const std::vector<Line> lines{
        {{"MacdIndicator", {12, 26, 9}}, 12, 2.0 / 13, 26, 2.0 / 27, 9},
        {{"MacdFix", {9}}, 12, 0.15, 26, 0.075, 9},  // fixed alphas, not 2/13 and 2/27
        {{"MacdFix", {4}}, 12, 0.15, 26, 0.075, 4},
    };
    for (const auto& l : lines) {
        const auto fast = reference_ema(closes, l.fast, l.fast_alpha);
        const auto slow = reference_ema(closes, l.slow, l.slow_alpha);
        std::vector<double> macd;
        // macd begins at the slow EMA's first value, index slow − 1, so macd[k] belongs to candle
        // k + slow − 1.
        for (std::size_t i = l.slow - 1; i < closes.size(); ++i) macd.push_back(fast[i] - slow[i]);
        // The signal uses 2/(n + 1), so its first signal − 1 entries are NaN.
        const auto signal = reference_ema(macd, l.signal, 2.0 / (static_cast<double>(l.signal) + 1));
        const Rows rows = collect(l.m, bars(closes));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // k maps candle i to its macd entry. The clamp to 0 only keeps the index valid for
            // early rows, and the next check sends those rows to the empty branch anyway.
            const std::size_t k = i + 1 >= l.slow ? i + 1 - l.slow : 0;
            if (i + 1 < l.slow || std::isnan(signal[k])) {
                // A row stays empty until the signal exists, so for 26 and 9 the first full row
                // appears at step 26 + 9 − 1 = 34.
                EXPECT_TRUE(rows[i].empty()) << label(l.m) << " step " << i + 1;
                continue;
            }
            // Column 0 is not compared here. Columns 1 to 3 hold macd, signal and histogram.
            ASSERT_EQ(rows[i].size(), 4u) << label(l.m);
            EXPECT_NEAR(rows[i][1], macd[k], 1e-9) << label(l.m) << " step " << i + 1;
            EXPECT_NEAR(rows[i][2], signal[k], 1e-9) << label(l.m) << " step " << i + 1;
            EXPECT_NEAR(rows[i][3], macd[k] - signal[k], 1e-9) << label(l.m) << " step " << i + 1;
        }
    }
}

TEST(MomentumConvergenceExamples, TrendImpulseAndRegressionOfVolatility) {
    // A growing series lifts the EMA and the histogram together; its mirror drops both.
    std::vector<double> up;
    std::vector<double> down;
    // Powers of 1.1 grow by a larger step each bar, so both the EMA and the MACD histogram keep
    // rising. Negating every close mirrors both, so they keep falling.
    for (int i = 0; i < 40; ++i) {
        up.push_back(std::pow(1.1, i));
        down.push_back(-std::pow(1.1, i));
    }
    const auto rising = run_closes("ElderImpulse", {5, 3, 6, 3}, up);
    const auto falling = run_closes("ElderImpulse", {5, 3, 6, 3}, down);
    // Index 9 leaves the warm-up steps out of the check, and from there the impulse must be
    // exactly +1 or −1.
    for (std::size_t i = 9; i < up.size(); ++i) {
        EXPECT_EQ(rising[i], 1.0) << "step " << i + 1;
        EXPECT_EQ(falling[i], -1.0) << "step " << i + 1;
    }
    // A two-point line ends at its newest point: Inertia(N, 2) repeats RviVolatility(N).
    const auto candles = wandering(40);
    const auto rvi = run_closes("RviVolatility", {4}, closes_of(candles));
    const auto inertia = run_candles("Inertia", {4, 2}, candles);
    // Starting at index 8 skips the steps where either indicator may still be warming up.
    for (std::size_t i = 8; i < candles.size(); ++i) EXPECT_NEAR(inertia[i], rvi[i], 1e-9) << "step " << i + 1;
}

TEST(MomentumConvergenceExamples, FlatSeriesGiveExactValues) {
    // A constant of 0.1 is not exact in binary, so a sum or mean that does not cancel exactly
    // would leave a tiny residue and fail EXPECT_EQ from index 30 on.
    const std::vector<double> flat(40, 0.1);
    const std::vector<Member> close_members{
        {"MacdHistogram", {3, 6, 4}}, {"Apo", {3, 6}},         {"Ppo", {3, 6}},      {"PpoHistogram", {3, 6, 4}},
        {"Trix", {3}},                {"Tsi", {4, 3}},         {"Pmo", {5, 3}},      {"Mom", {3}},
        {"Roc", {3}},                 {"Coppock", {3, 4, 3}},  {"Cfo", {4}},         {"DisparityIndex", {7}},
        {"Stc", {3, 6, 4, 0.5}},      {"ZeroLagMacd", {3, 6, 4}}, {"ElderImpulse", {4, 3, 6, 4}},
        {"DerivativeOscillator", {4, 3, 3, 4}}, {"MacdFix", {5}},
    };
    for (const auto& m : close_members) {
        const auto values = run_closes(m.name, m.params, flat);
        for (std::size_t i = 30; i < values.size(); ++i) EXPECT_EQ(values[i], 0.0) << label(m) << " step " << i + 1;
    }
    // Zero volumes over varying closes, then a flat close: both averages are the same mean.
    std::vector<Candle> quiet;
    // The first 15 closes cycle through 100, 101 and 102, and the last 15 stay at 104.3, all with
    // volume 0.
    for (int i = 0; i < 30; ++i) quiet.push_back(bar(i < 15 ? 100.0 + i % 3 : 104.3, 0.0));
    const auto vw = run_candles("VolumeWeightedMacd", {3, 6, 4}, quiet);
    // Over zero volume both averages are plain means, as the named-output row shows. Across the
    // flat tail, fast and slow both equal 104.3, so the last MACD is exactly 0.
    EXPECT_EQ(vw.back(), 0.0);
    const auto cmf = run_candles("ChaikinMoneyFlow", {5}, quiet);
    // With zero volume the money flow is 0, as in the zero-volume ChaikinMoneyFlow row of
    // KnownValues.
    EXPECT_EQ(cmf.back(), 0.0);
}

TEST(MomentumConvergenceInputs, UnusableInputsAreSkippedWithoutStateChange) {
    const auto clean = wandering(70);
    for (const auto& w : warmups) {
        auto probe = make(w.m.name, w.m.params);
        ASSERT_TRUE(probe) << label(w.m);
        // Close-fed members get a non-finite close. Candle-fed members get a candle that is
        // malformed as a whole.
        const bool close_fed = probe->input_kind() == InputKind::Close;
        // The lambda is called per index and may return zero, one or two bad candles. Index 38
        // gets both, since 38 % 7 == 3 and 38 % 11 == 5.
        const auto dirty = with_unusable(clean, [&](std::size_t i) {
            std::vector<Candle> bad;
            if (i % 7 == 3) bad.push_back(close_fed ? bar(NaN) : candle(10, 9, 11, 10));  // high below low
            if (i % 11 == 5) bad.push_back(close_fed ? bar(-Inf) : candle(NaN, 11, 9, 10));
            return bad;
        });
        expect_unusable_steps_change_nothing(w.m, dirty);
    }
}

TEST(MomentumConvergenceConstruction, Messages) {
    const std::string zero = "period must be greater than zero";
    const std::string max = "invalid period: period exceeds the maximum supported window length (see MAX_PERIOD)";
    const std::string fast_slow = "invalid period: fast period must be strictly less than slow period";
    const std::string ppo = "invalid period: PPO fast period must be < slow period";
    const std::string stc_factor = "invalid period: STC factor must be a finite value in (0, 1]";
    const std::string pmo = "invalid period: PMO smoothing periods must be >= 2";
    const std::string line = "invalid period: linear regression needs period >= 2";
    // Larger than every period the tables accept (16777215 for Mom), so on its own it fails the
    // maximum check.
    const double big = 2e7;
    const double tiny = 1e-20;  // passes the whole-number test and truncates to 0
    struct M {
        Member m;
        std::string want;  // after "invalid parameters for indicator NAME: ", or "ok"
        const char* shown = nullptr;  // the name in the message when it is not the one asked for
    };
    // Macd is reported under the name MacdIndicator. AcceleratorOscillator accepts a first period
    // above its second. Pmo and Cfo reject a tiny period with their own >= 2 messages rather than
    // the zero message. The Stc factor range is open at 0 and closed at 1, so 1 is accepted and 0
    // is rejected.
    const std::vector<M> table{
        {{"MacdIndicator", {26, 12, 9}}, fast_slow},
        {{"Macd", {12, 12, 9}}, fast_slow, "MacdIndicator"},
        {{"MacdIndicator", {tiny, 26, 9}}, zero},
        {{"MacdIndicator", {12, 26, tiny}}, zero},
        {{"MacdIndicator", {26, tiny, 9}}, zero},  // a zero length before the order
        {{"MacdIndicator", {big, 26, 9}}, fast_slow},  // the order is checked before the bound
        {{"MacdIndicator", {12, big, 9}}, max},
        {{"MacdIndicator", {12, 26, big}}, max},
        {{"MacdHistogram", {5, 5, 3}}, fast_slow},
        {{"VolumeWeightedMacd", {5, 3, 2}}, fast_slow},
        {{"VolumeWeightedMacd", {3, 5, tiny}}, zero},
        {{"ElderImpulse", {13, 26, 12, 9}}, fast_slow},
        {{"ElderImpulse", {tiny, 26, 12, 9}}, zero},
        {{"ElderImpulse", {big, 26, 12, 9}}, max},  // the trend period comes first
        {{"ElderImpulse", {13, 12, 26, tiny}}, zero},
        {{"MacdFix", {tiny}}, zero},
        {{"MacdFix", {big}}, max},
        {{"ZeroLagMacd", {5, 3, 2}}, "invalid period: ZeroLagMACD fast period must be strictly less than slow"},
        {{"Apo", {3, 3}}, "invalid period: APO fast period must be strictly less than slow"},
        {{"Ppo", {5, 3}}, ppo},
        {{"PpoHistogram", {5, 3, 2}}, ppo},
        {{"AwesomeOscillator", {34, 5}}, "invalid period: AO fast period must be strictly less than slow"},
        {{"AwesomeOscillatorHistogram", {34, 5, 5}},
         "invalid period: AwesomeOscillatorHistogram fast must be strictly less than slow"},
        {{"AcceleratorOscillator", {34, 5, 5}}, "ok"},
        {{"AcceleratorOscillator", {5, 34, tiny}}, zero},
        {{"Stc", {50, 23, 10, 0.5}}, "invalid period: STC fast period must be strictly less than slow"},
        {{"Stc", {23, 50, 10, 0}}, stc_factor},
        {{"Stc", {23, 50, 10, 1.5}}, stc_factor},
        {{"Stc", {23, 50, 10, 1}}, "ok"},
        {{"Stc", {23, 50, tiny, 0.5}}, zero},
        {{"Stc", {23, 50, big, 0.5}}, max},
        {{"Pmo", {1, 20}}, pmo},
        {{"Pmo", {35, 1}}, pmo},
        {{"Pmo", {tiny, 20}}, "invalid period: PMO smoothing periods must be >= 2"},
        {{"Cfo", {1}}, line},
        {{"Cfo", {tiny}}, "invalid period: linear regression needs period >= 2"},
        {{"Inertia", {1, 5}}, "invalid period: RVI period must be >= 2"},
        {{"Inertia", {10, 1}}, line},
        {{"Mom", {16777216}}, max},  // a ring of N + 1 closes
        {{"Mom", {16777215}}, "ok"},
        {{"Roc", {tiny}}, zero},
        {{"Rocr100", {tiny}}, zero},
        {{"Kst", {10, 15, 20, 16777216, 10, 10, 10, 15, 9}}, max},
        {{"Kst", {10, 15, 20, 30, 10, 10, 10, 15, tiny}}, zero},
        {{"Coppock", {14, 16777216, 10}}, max},
        {{"Tsi", {25, tiny}}, zero},
        {{"Trix", {big}}, max},
        {{"DerivativeOscillator", {14, 5, 3, tiny}}, zero},
        {{"DisparityIndex", {big}}, max},
        {{"ChaikinMoneyFlow", {tiny}}, zero},
    };
    // expect_creation compares each outcome with want. When shown is null, the message must name
    // the member that was asked for.
    for (const auto& t : table) expect_creation(t.m, t.want, t.shown);
}
