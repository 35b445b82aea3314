/*
 * Checks the moving averages built by name, along with three smoothing blocks used directly. It
 * covers hand-worked values, warm-up lengths, Alligator's three named outputs against separate
 * Smma runs, construction messages, skipped non-finite inputs, exact reproduction of constant
 * series, recovery after an overflowing intermediate, and WeightedWindow's periodic exact
 * recomputation. Indicators are driven through run_closes or run_candles and compared step by
 * step. The block tests call push directly: a step without a value returns an empty result, and
 * value() keeps the last one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "indicators/blocks/exp_smoother.hpp"
#include "indicators/blocks/weighted_window.hpp"
#include "indicators/blocks/wilder_smoother.hpp"
#include "tests/cpp/support/indicator_support.hpp"

using namespace ostrel;
using namespace ostrel::testing;

namespace {

// The shared source of closes for the warm-up, GeneralizedDema and non-finite input tests.
std::vector<double> random_walk(std::size_t n) { return random_closes(n, 7); }

// Members fed with closes only, used by the non-finite input test. Alligator takes candles and has
// its own input test.
const std::vector<Case> close_members{
    {"Ema", {5}},         {"Wma", {5}},          {"Dema", {4}},          {"Tema", {3}},
    {"GeneralizedDema", {4, 0.7}}, {"T3", {3, 0.7}}, {"Trima", {6}},     {"Hma", {9}},
    {"Ehma", {9}},        {"Zlema", {6}},        {"Kama", {10, 2, 30}}, {"Alma", {9, 0.85, 6}},
    {"SineWeightedMa", {7}}, {"Smma", {5}},
};

}  // namespace

TEST(MovingAveragesExamples, KnownValues) {
    // The weight of the two outer points of a three-point sine-weighted window, against 1 for the
    // middle point. The row below divides by the weight sum 1 + 2·sine_w.
    const double sine_w = std::sin(std::numbers::pi / 4);
    const double a = std::exp(-0.5);  // Alma(3, 0.5, 3): c = 2, weights e^-1/2, 1, e^-1/2
    struct Example {
        Case c;
        std::vector<double> closes;
        std::vector<double> want;
    };
    // Ema(3) seeds at 2, then gives 0.5·4 + 0.5·2 = 3. Wma(3) gives (1·1 + 2·2 + 3·3)/6 = 14/6.
    // Smma(3) seeds at 2, then gives (6 + 2·2)/3 = 10/3. Kama gives 1 + (4/9)·(3 − 1) = 1 + 8/9.
    // With period 1, Hma, T3 and Tema pass every close through from the first step.
    const std::vector<Example> examples{
        {{"Ema", {3}}, {1, 2, 3, 4}, {NaN, NaN, 2, 3}},
        {{"Wma", {3}}, {1, 2, 3}, {NaN, NaN, 14.0 / 6.0}},
        {{"Wma", {3}}, {1, 2, 3, 10}, {NaN, NaN, 14.0 / 6.0, (2 + 6 + 30) / 6.0}},
        {{"Smma", {3}}, {1, 2, 3, 6}, {NaN, NaN, 2, 10.0 / 3.0}},
        // First average of length 2, second of length 3.
        {{"Trima", {4}}, {1, 2, 3, 4, 5}, {NaN, NaN, NaN, 2.5, 3.5}},
        // e1: 1.5 then 2.5; e2 seeds at 2.0.
        {{"Dema", {2}}, {1, 2, 3}, {NaN, NaN, 3}},
        // L = 1: de-lagged 3, 4, 5, 6; the EMA(3) seeds at 4.
        {{"Zlema", {3}}, {1, 2, 3, 4, 5}, {NaN, NaN, NaN, 4, 5}},
        // h = 2, s = 2: raw values 40/3 − 4.9 and 80/3 − 9.8.
        {{"Hma", {4}}, {1, 2, 4, 8, 16}, {NaN, NaN, NaN, NaN, ((40.0 / 3 - 4.9) + 2 * (80.0 / 3 - 9.8)) / 3}},
        {{"Hma", {1}}, {5, -2, 7.5}, {5, -2, 7.5}},
        // ER = 1, sc = (2/3)², prev = the oldest close.
        {{"Kama", {2, 2, 30}}, {1, 2, 3}, {NaN, NaN, 1 + 8.0 / 9.0}},
        {{"Alma", {3, 0.5, 3}}, {1, 2, 6}, {NaN, NaN, (a * 1 + 2 + a * 6) / (1 + 2 * a)}},
        {{"SineWeightedMa", {3}}, {1, 2, 4}, {NaN, NaN, (sine_w * 1 + 2 + sine_w * 4) / (1 + 2 * sine_w)}},
        {{"T3", {1, 0.7}}, {3, 1.25}, {3, 1.25}},
        {{"Tema", {1}}, {3, 1.25}, {3, 1.25}},
    };
    for (const auto& e : examples)
        EXPECT_TRUE(matches(run_closes(e.c.name, e.c.params, e.closes), e.want, near(1e-12))) << label(e.c);
}

// A weight-curve narrower than one step puts all weight on the nearest index (or two).
TEST(MovingAveragesExamples, AlmaWithVeryLargeSigma) {
    // With offset 0.5 over three closes, all the weight lands on the middle close, giving 2 and
    // then 6. Over four closes the middle falls between two closes, which share it: (2 + 4)/2 = 3.
    // Offset 1 puts all the weight on the newest close, 5.
    EXPECT_TRUE(matches(run_closes("Alma", {3, 0.5, 1e300}, {1, 2, 6, 7}), {NaN, NaN, 2, 6})) << "Alma(3,0.5,1e300)";
    EXPECT_TRUE(matches(run_closes("Alma", {4, 0.5, 1e300}, {1, 2, 4, 8}), {NaN, NaN, NaN, 3})) << "Alma(4,0.5,1e300)";
    EXPECT_TRUE(matches(run_closes("Alma", {5, 1, 1e200}, {1, 2, 3, 4, 5}), {NaN, NaN, NaN, NaN, 5}))
        << "Alma(5,1,1e200)";
}

// v = 0 leaves the first average (once the second exists), v = 1 is the double exponential average.
TEST(MovingAveragesExamples, GeneralizedDemaEndpoints) {
    const auto closes = random_walk(200);
    auto ema = run_closes("Ema", {7}, closes);
    // GeneralizedDema(7) first reports at step 13 = 7 + 7 − 1, once its second average has seeded,
    // so v = 0 can match Ema(7) only from there.
    std::fill(ema.begin(), ema.begin() + 12, NaN);
    EXPECT_TRUE(matches(run_closes("GeneralizedDema", {7, 0}, closes), ema)) << "v = 0";
    EXPECT_TRUE(matches(run_closes("GeneralizedDema", {7, 1}, closes), run_closes("Dema", {7}, closes))) << "v = 1";
}

TEST(MovingAveragesWarmup, FirstValueAtWarmupPeriod) {
    struct W {
        Case c;
        std::size_t warmup;
    };
    // Chained stages add period − 1 each: Dema(3) gives 3 + 2 = 5 and Tema(3) gives 3 + 2·2 = 7.
    // Kama(10) needs 11 closes, one more than its period.
    const std::vector<W> table{
        {{"Ema", {5}}, 5},          {{"Wma", {5}}, 5},           {{"Dema", {3}}, 5},
        {{"Tema", {3}}, 7},         {{"GeneralizedDema", {3, 0.5}}, 5}, {{"T3", {3, 0.7}}, 13},
        {{"T3", {1, 0.7}}, 1},      {{"Trima", {5}}, 5},         {{"Trima", {4}}, 4},
        {{"Trima", {1}}, 1},        {{"Hma", {4}}, 5},           {{"Hma", {1}}, 1},
        {{"Hma", {7}}, 9},          {{"Hma", {10}}, 12},         {{"Hma", {2}}, 2},
        {{"Ehma", {4}}, 5},         {{"Ehma", {10}}, 12},        {{"Zlema", {1}}, 1},
        {{"Zlema", {3}}, 4},        {{"Zlema", {6}}, 8},         {{"Kama", {10, 2, 30}}, 11},
        {{"Kama", {1, 1, 2}}, 2},   {{"Alma", {9, 0.85, 6}}, 9}, {{"SineWeightedMa", {5}}, 5},
        {{"Smma", {5}}, 5},
    };
    const auto closes = random_walk(40);
    for (const auto& w : table) {
        auto ind = make(w.c.name, w.c.params);
        ASSERT_TRUE(ind) << label(w.c);
        EXPECT_EQ(ind->warmup_period(), w.warmup) << label(w.c);
        const auto values = run_closes(*ind, closes);
        // The reported warm-up must equal the step of the first value, and every later step must
        // have a value.
        EXPECT_EQ(first_value_at(values), w.warmup) << label(w.c);
        for (std::size_t i = w.warmup; i < values.size(); ++i) EXPECT_FALSE(std::isnan(values[i])) << label(w.c);
    }
}

TEST(MovingAveragesWarmup, AlligatorOutputsOnceAllThreeAreSeeded) {
    std::vector<Candle> candles;
    for (double c : random_walk(20)) candles.push_back(bar(c, 1.0, 0.5 + c * 0.01));
    auto ind = make("Alligator", {13, 8, 5});
    ASSERT_TRUE(ind);
    // The warm-up is 13, the largest of the three periods.
    EXPECT_EQ(ind->warmup_period(), 13u);
    const auto values = run_candles(*ind, candles);
    EXPECT_EQ(first_value_at(values), 13u);

    // Each output is the Wilder average of the median price with its own period.
    std::vector<double> medians;
    // Each Smma below is fed the median price, so exact equality shows the Alligator averages that
    // same price.
    for (const auto& c : candles) medians.push_back((c.high + c.low) * 0.5);
    const auto jaw = run_closes("Smma", {13}, medians);
    const auto teeth = run_closes("Smma", {8}, medians);
    const auto lips = run_closes("Smma", {5}, medians);
    // A fresh instance is needed because ind has already consumed the candles. extra_outputs is
    // read after every update.
    auto again = make("Alligator", {13, 8, 5});
    for (std::size_t i = 0; i < candles.size(); ++i) {
        const auto v = again->update(step_of(candles[i]));
        if (i + 1 < 13) {
            EXPECT_FALSE(v);
            continue;
        }
        ASSERT_TRUE(v);
        const auto named = again->extra_outputs();
        ASSERT_EQ(named.size(), 3u);
        EXPECT_EQ(named[0].first, "jaw");
        EXPECT_EQ(named[1].first, "teeth");
        EXPECT_EQ(named[2].first, "lips");
        // The primary value is the jaw. Exact equality is required, so the Alligator's arithmetic
        // must match Smma's step for step.
        EXPECT_EQ(*v, jaw[i]);
        EXPECT_EQ(named[0].second, jaw[i]);
        EXPECT_EQ(named[1].second, teeth[i]);
        EXPECT_EQ(named[2].second, lips[i]);
    }
}

TEST(MovingAveragesConstruction, Messages) {
    const std::string max = "invalid period: period exceeds the maximum supported window length (see MAX_PERIOD)";
    const std::string zero = "period must be greater than zero";
    struct M {
        Case c;
        std::string want;  // after "invalid parameters for indicator NAME: ", or "ok"
    };
    // Ema accepts 16777216 and rejects 16777217, while Kama already rejects 16777216 because its
    // window holds one more close. A zero period is reported before a bad Alma offset, offset is
    // checked before sigma, and a sigma as small as 1e-300 is accepted.
    const std::vector<M> table{
        {{"Ema", {1e-20}}, zero},
        {{"Ema", {16777217}}, max},
        {{"Ema", {16777216}}, "ok"},
        {{"Wma", {16777217}}, max},
        {{"Dema", {1e-20}}, zero},
        {{"Tema", {16777217}}, max},
        {{"Trima", {16777216}}, "ok"},
        {{"Hma", {16777216}}, "ok"},
        {{"Ehma", {16777217}}, max},
        {{"Zlema", {16777216}}, "ok"},
        {{"Smma", {16777217}}, max},
        {{"SineWeightedMa", {16777216}}, "ok"},
        {{"SineWeightedMa", {16777217}}, max},
        {{"GeneralizedDema", {3, 1.5}}, "invalid period: GD volume factor must be a finite value in [0.0, 1.0]"},
        {{"GeneralizedDema", {3, -0.1}}, "invalid period: GD volume factor must be a finite value in [0.0, 1.0]"},
        {{"GeneralizedDema", {3, 0}}, "ok"},
        {{"GeneralizedDema", {3, 1}}, "ok"},
        {{"GeneralizedDema", {1e-20, 2}}, zero},
        {{"GeneralizedDema", {16777217, 0.5}}, max},
        {{"T3", {3, 1.01}}, "invalid period: T3 volume factor must be a finite value in [0.0, 1.0]"},
        {{"T3", {3, -1e-9}}, "invalid period: T3 volume factor must be a finite value in [0.0, 1.0]"},
        {{"T3", {16777216, 1}}, "ok"},
        {{"T3", {1e-20, 0.7}}, zero},
        {{"Kama", {10, 30, 2}}, "invalid period: KAMA fast period must be strictly less than slow"},
        {{"Kama", {10, 5, 5}}, "invalid period: KAMA fast period must be strictly less than slow"},
        {{"Kama", {1e-20, 2, 30}}, zero},
        {{"Kama", {10, 1e-20, 30}}, zero},
        {{"Kama", {10, 2, 1e-20}}, zero},
        // The window holds N + 1 closes.
        {{"Kama", {16777215, 2, 30}}, "ok"},
        {{"Kama", {16777216, 2, 30}}, max},
        {{"Kama", {18446744073709551615.0, 2, 30}}, max},
        {{"Kama", {1e300, 2, 30}}, max},
        {{"Kama", {10, 2, 1e300}}, "ok"},
        {{"Alma", {9, 1.5, 6}}, "invalid period: ALMA offset must be a finite value in [0, 1]"},
        {{"Alma", {9, -0.1, 6}}, "invalid period: ALMA offset must be a finite value in [0, 1]"},
        {{"Alma", {9, 0.85, 0}}, "invalid period: ALMA sigma must be a finite positive value"},
        {{"Alma", {9, 0.85, -6}}, "invalid period: ALMA sigma must be a finite positive value"},
        {{"Alma", {9, 2, 0}}, "invalid period: ALMA offset must be a finite value in [0, 1]"},
        {{"Alma", {1e-20, 2, 0}}, zero},
        {{"Alma", {16777216, 0, 1e-300}}, "ok"},
        {{"Alma", {16777217, 0.85, 6}}, max},
        {{"Alligator", {13, 1e-20, 5}}, zero},
        {{"Alligator", {13, 8, 16777217}}, max},
        {{"Alligator", {16777216, 16777216, 16777216}}, "ok"},
    };
    for (const auto& m : table) expect_creation(m.c, m.want);
}

TEST(MovingAveragesInputs, NonFiniteClosesAreSkippedWithoutStateChange) {
    // Index 3 gets a NaN, index 5 gets +Inf, and index 0 gets −Inf, since 0 % 13 == 0.
    const auto dirty = with_unusable(random_walk(60), [](std::size_t i) {
        std::vector<double> bad;
        if (i % 7 == 3) bad.push_back(NaN);
        if (i % 11 == 5) bad.push_back(Inf);
        if (i % 13 == 0) bad.push_back(-Inf);
        return bad;
    });
    for (const auto& c : close_members) expect_unusable_steps_change_nothing(c, dirty);
}

TEST(MovingAveragesInputs, AlligatorSkipsInvalidCandles) {
    std::vector<Candle> clean;
    for (double c : random_walk(30)) clean.push_back(bar(c));
    const auto dirty = with_unusable(clean, [](std::size_t i) {
        std::vector<Candle> bad;
        if (i % 4 == 1) bad.push_back(candle(10, 9, 11, 10));  // high below low
        if (i % 9 == 2) bad.push_back(candle(10, NaN, 9, 10));
        return bad;
    });
    expect_unusable_steps_change_nothing({"Alligator", {5, 3, 2}}, dirty);
}

// Recursive averages reproduce a constant exactly; plain seed sums and fused steps drift.
TEST(MovingAveragesInputs, ConstantSeriesGivesExactlyTheConstant) {
    const std::vector<Case> recursive{
        {"Ema", {3}},   {"Ema", {5}},      {"Ema", {20}},  {"Dema", {7}},
        {"Tema", {5}},  {"GeneralizedDema", {3, 0.7}},     {"GeneralizedDema", {5, 0.5}},
        {"T3", {3, 0.7}}, {"T3", {2, 0.1}}, {"T3", {3, 0.9}}, {"Smma", {3}},
        {"Smma", {10}}, {"Kama", {10, 2, 30}}, {"Zlema", {5}}, {"Ehma", {9}},
    };
    for (double value : {0.1, 3.3, 104.37, -2.7}) {
        const std::vector<double> closes(60, value);
        for (const auto& c : recursive) {
            const auto got = run_closes(c.name, c.params, closes);
            // The loop starts at the first value's own index, since first_value_at counts from 1,
            // so the seed itself must already equal the constant.
            for (std::size_t i = first_value_at(got) - 1; i < got.size(); ++i)
                ASSERT_EQ(got[i], value) << label(c) << " step " << i + 1;
        }
        // All four prices equal value, so the median fed to each Alligator average is value.
        std::vector<Candle> flat(40, Candle{0, value, value, value, value, 1.0});
        const auto got = run_candles("Alligator", {13, 8, 3}, flat);
        // Index 12 is step 13, the Alligator's first value.
        for (std::size_t i = 12; i < got.size(); ++i) ASSERT_EQ(got[i], value) << "Alligator step " << i + 1;
    }
}

// A non-finite raw series value (2·E_h overflows) is not taken in, so the output recovers.
TEST(MovingAveragesInputs, NonFiniteIntermediateIsNotFedOn) {
    // Four closes near the largest double make 2·E_h overflow, and the 1996 closes of 1.0 that
    // follow let the averages settle at 1.
    std::vector<double> closes(4, 1.7e308);
    closes.resize(2000, 1.0);
    const auto got = run_closes("Ehma", {4}, closes);
    EXPECT_TRUE(std::isnan(got[4]));  // 2·E_h overflows
    // s = 2 finite raw values seed E_s; had the infinite one entered, it would never leave.
    for (std::size_t i = 6; i < got.size(); ++i) ASSERT_TRUE(std::isfinite(got[i])) << "step " << i + 1;
    EXPECT_NEAR(got.back(), 1.0, 1e-9);
}

TEST(MovingAveragesBlocks, ExpSmootherWithOwnAlpha) {
    ExpSmoother e(3, 0.25);
    EXPECT_EQ(e.period(), 3u);
    EXPECT_EQ(e.alpha(), 0.25);
    // The seed is the mean of the first three finite inputs, (1 + 2 + 3)/3 = 2. The NaN in between
    // does not count toward the three.
    EXPECT_FALSE(e.push(1));
    EXPECT_FALSE(e.push(NaN));
    EXPECT_FALSE(e.push(2));
    EXPECT_FALSE(e.seeded());
    EXPECT_EQ(e.push(3), 2.0);
    EXPECT_TRUE(e.seeded());
    EXPECT_EQ(e.push(4), 2.5);  // 0.25·4 + 0.75·2
    EXPECT_FALSE(e.push(Inf));
    EXPECT_EQ(e.value(), 2.5);
    // Without an explicit alpha, period 4 gives 2/(4 + 1) = 0.4.
    EXPECT_EQ(ExpSmoother(4).alpha(), 0.4);
}

TEST(MovingAveragesBlocks, SeedOfNegativeZerosStaysNegativeZero) {
    ExpSmoother e(2);
    e.push(-0.0);
    // Under IEEE addition, −0.0 + −0.0 stays −0.0, while a sum started from +0.0 would come out as
    // +0.0 and lose the sign.
    const auto v = e.push(-0.0);
    ASSERT_TRUE(v);
    EXPECT_TRUE(std::signbit(*v));
}

TEST(MovingAveragesBlocks, WilderSmoother) {
    WilderSmoother w(4);
    EXPECT_EQ(w.period(), 4u);
    for (double x : {1.0, 2.0, 3.0}) EXPECT_FALSE(w.push(x));
    EXPECT_FALSE(w.push(NaN));
    // The seed is (1 + 2 + 3 + 6)/4 = 3, with the NaN skipped. Later steps are (x + (n −
    // 1)·previous)/n.
    EXPECT_EQ(w.push(6), 3.0);
    EXPECT_TRUE(w.seeded());
    EXPECT_EQ(w.push(7), 4.0);  // (7 + 3·3) / 4
    EXPECT_EQ(w.value(), 4.0);
}

// The incremental numerator keeps residue while a large value passes through; the exact
// recomputation after 16·N pushes into the full window removes it.
TEST(MovingAveragesBlocks, WeightedWindowRecomputesEvery16Wraps) {
    constexpr std::size_t n = 3;
    WeightedWindow w(n);
    std::vector<double> held;
    // Recomputes the average of the newest n held inputs with weights 1 to n, newest heaviest,
    // divided by 1 + 2 + 3 = 6.
    auto exact = [&] {
        double num = 0.0;
        for (std::size_t i = 0; i < n; ++i) num += static_cast<double>(i + 1) * held[held.size() - n + i];
        return num / 6.0;
    };
    // 1e17 enters first. After it leaves the window, the running numerator still carries rounding
    // residue from it.
    std::vector<double> inputs{1e17, 0.1, 0.2};
    // Fills up to n + 16·n = 51 inputs with small values cycling from 0.1 to 0.5.
    for (std::size_t i = 3; i < n + 16 * n; ++i) inputs.push_back(0.1 * static_cast<double>(i % 5 + 1));
    bool drifted = false;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        held.push_back(inputs[i]);
        const auto v = w.push(inputs[i]);
        if (i + 1 < n) continue;
        ASSERT_TRUE(v);
        if (i + 1 == n) EXPECT_EQ(*v, exact());
        else if (i + 1 < n + 16 * n) drifted = drifted || *v != exact();
    }
    EXPECT_TRUE(drifted);  // otherwise this test would prove nothing
    // By the 51st push the numerator has been recomputed and equals the exact value bit for bit.
    EXPECT_EQ(w.value(), exact());
    // A NaN push gives no value and leaves value() unchanged.
    EXPECT_FALSE(w.push(NaN));
    EXPECT_EQ(w.value(), exact());
}
