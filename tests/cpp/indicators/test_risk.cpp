/*
 * Tests the risk and performance-ratio indicators, created by name through the shared test
 * support. Each member is checked for its creation messages and the order of its checks, and for
 * when its first value appears. The tests also cover hand-computed values on small series and the
 * fixed results returned when a denominator is zero. Finally, a sliding window must agree with a
 * fresh member fed only that window, and non-finite or missing inputs must be ignored. Close-fed
 * members take one series, while the two pair members also take a reference series. Random series
 * come from fixed seeds, so every run sees the same numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/cpp/support/indicator_support.hpp"

using namespace ostrel;
using namespace ostrel::testing;

namespace {

// Returns spread over [-1, 1]: every sign and size the ratios care about.
std::vector<double> random_returns(std::size_t n, unsigned seed = 7) {
    // A fixed seed makes each series the same on every run, so a failure can be replayed. Callers
    // pass different seeds to get distinct series for closes and references.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> step(-1.0, 1.0);
    std::vector<double> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(step(rng));
    return out;
}

// Every close-fed windowed member with typical parameters; the window is the first parameter.
const std::vector<Case> close_members{
    {"SharpeRatio", {5, 0.01}},  {"SortinoRatio", {5, 0}},       {"CalmarRatio", {5}},
    {"SterlingRatio", {5}},      {"BurkeRatio", {5}},            {"MartinRatio", {5}},
    {"M2Measure", {5, 0.01, 0.2}}, {"GainToPainRatio", {5}},     {"OmegaRatio", {5, 0.1}},
    {"UpsidePotentialRatio", {5, 0}}, {"TailRatio", {6}},        {"CommonSenseRatio", {6}},
    {"ValueAtRisk", {6, 0.9}},   {"ConditionalValueAtRisk", {6, 0.7}}, {"Expectancy", {5}},
    {"WinRate", {5}},            {"ProfitFactor", {5}},          {"GainLossRatio", {5}},
    {"KellyCriterion", {5}},     {"KRatio", {5}},                {"MaxDrawdown", {5}},
    {"AverageDrawdown", {5}},    {"PainIndex", {5}},
};
// Pair members read a reference alongside each close. Both use a window of 5, which the tests
// below hard-code.
const std::vector<Case> pair_members{{"TreynorRatio", {5, 0.01}}, {"InformationRatio", {5}}};

// Positive levels for the drawdown members, returns for the others.
std::vector<double> series_for(const Case& c, std::size_t n) {
    std::vector<double> s = random_returns(n);
    const std::string name = c.name;
    if (name == "MaxDrawdown" || name == "AverageDrawdown" || name == "PainIndex") {
        double level = 100.0;
        // Turns returns into a level path starting from 100. `level` is updated before the
        // assignment, so the first element is already 100 plus ten times the first return.
        for (double& v : s) v = level += 10.0 * v;
    }
    return s;
}

}  // namespace

// Pins the message text and which check wins when several parameters are bad.
TEST(RiskConstruction, Messages) {
    const std::string maxp = "invalid period: period exceeds the maximum supported window length (see MAX_PERIOD)";
    const std::string confidence = "invalid period: confidence must lie strictly between 0 and 1";
    struct Expect {
        Case c;
        std::string text;
    };
    // Further order rules in these cases: the period minimum is reported before the M2 benchmark
    // check ({1, 0, −1}). An infinite benchmark fails at conversion as parameter #2. MaxDrawdown
    // and WinRate accept a window of 1, KRatio needs 3, and RecoveryFactor takes no parameters at
    // all.
    const std::vector<Expect> cases{
        {{"SharpeRatio", {1, 0}}, "invalid period: sharpe ratio needs period >= 2"},
        {{"SortinoRatio", {1, 0}}, "invalid period: sortino ratio needs period >= 2"},
        {{"CalmarRatio", {1}}, "invalid period: calmar ratio needs period >= 2"},
        {{"SterlingRatio", {1}}, "invalid period: sterling ratio needs period >= 2"},
        {{"BurkeRatio", {1}}, "invalid period: burke ratio needs period >= 2"},
        {{"MartinRatio", {1}}, "invalid period: martin ratio needs period >= 2"},
        {{"TreynorRatio", {1, 0}}, "invalid period: treynor ratio needs period >= 2"},
        {{"InformationRatio", {1}}, "invalid period: information ratio needs period >= 2"},
        {{"M2Measure", {1, 0, 0.2}}, "invalid period: m2 measure needs period >= 2"},
        {{"M2Measure", {1, 0, -1}}, "invalid period: m2 measure needs period >= 2"},
        {{"M2Measure", {5, 0, -0.1}},
         "invalid parameter: risk_free must be finite and benchmark_stddev finite and non-negative"},
        {{"M2Measure", {5, 0, Inf}}, "parameter #2 must be finite"},
        {{"UpsidePotentialRatio", {1, 0}}, "invalid period: upside potential ratio needs period >= 2"},
        {{"TailRatio", {1}}, "invalid period: tail ratio needs period >= 2"},
        {{"CommonSenseRatio", {1}}, "invalid period: common sense ratio needs period >= 2"},
        {{"ValueAtRisk", {1, 0.95}}, "invalid period: value-at-risk needs period >= 2"},
        {{"ConditionalValueAtRisk", {1, 0.95}}, "invalid period: conditional value-at-risk needs period >= 2"},
        {{"KRatio", {2}}, "invalid period: k-ratio needs period >= 3"},
        // The confidence is checked before the minimum window.
        {{"ValueAtRisk", {5, 1}}, confidence},
        {{"ValueAtRisk", {1, 1}}, confidence},
        {{"ValueAtRisk", {5, 0}}, confidence},
        {{"ConditionalValueAtRisk", {5, 1.5}}, confidence},
        {{"ConditionalValueAtRisk", {1, -0.5}}, confidence},
        // A count that truncates to 0 falls under the stated minimum, after the confidence;
        // without a minimum it is a zero period. The window limit comes first.
        {{"SharpeRatio", {1e-20, 0}}, "invalid period: sharpe ratio needs period >= 2"},
        {{"MaxDrawdown", {1e-20}}, "period must be greater than zero"},
        {{"ValueAtRisk", {1e-20, 2}}, confidence},
        {{"ValueAtRisk", {1e-20, 0.9}}, "invalid period: value-at-risk needs period >= 2"},
        {{"WinRate", {16777217}}, maxp},
        {{"ValueAtRisk", {16777217, 2}}, maxp},
        {{"M2Measure", {16777217, 0, -1}}, maxp},
        {{"KRatio", {1.8e19}}, maxp},
        {{"SharpeRatio", {16777216, 0}}, "ok"},
        {{"MaxDrawdown", {1}}, "ok"},
        {{"WinRate", {1}}, "ok"},
        {{"KRatio", {3}}, "ok"},
        {{"M2Measure", {2, -0.5, 0}}, "ok"},
        {{"RecoveryFactor", {}}, "ok"},
    };
    for (const auto& e : cases) expect_creation(e.c, e.text);
}

// The window is the first parameter, so warmup must equal it and the first value must come at the
// n-th step.
TEST(RiskWarmup, FirstValueAtTheWindowLength) {
    for (const Case& c : close_members) {
        auto ind = make(c.name, c.params);
        ASSERT_TRUE(ind) << label(c);
        const auto n = static_cast<std::size_t>(c.params[0]);
        EXPECT_EQ(ind->warmup_period(), n) << label(c);
        // A series three windows long also checks outputs after the window starts sliding, not
        // only the first one.
        const auto values = run_closes(*ind, series_for(c, 3 * n));
        EXPECT_EQ(first_value_at(values), n) << label(c);
        // From index n − 1, the n-th step, every output is a number. Together with first_value_at
        // this places the first value at that step.
        for (std::size_t i = n - 1; i < values.size(); ++i) EXPECT_FALSE(std::isnan(values[i])) << label(c) << i;
    }
    for (const Case& c : pair_members) {
        auto ind = make(c.name, c.params);
        ASSERT_TRUE(ind) << label(c);
        // Both pair members use a window of 5, so 12 paired steps reach it and slide past.
        EXPECT_EQ(ind->warmup_period(), 5u) << label(c);
        EXPECT_EQ(first_value_at(run_pairs(*ind, random_returns(12, 1), references(random_returns(12, 2)))), 5u)
            << label(c);
    }
    // RecoveryFactor has no window and yields a value from its first close.
    auto recovery = make("RecoveryFactor", {});
    ASSERT_TRUE(recovery);
    EXPECT_EQ(recovery->warmup_period(), 1u);
    EXPECT_EQ(first_value_at(run_closes(*recovery, {10, 11})), 1u);
}

// Each expectation is worked by hand on a series short enough to trace. The leading NaNs cover the
// warmup.
TEST(RiskExamples, KnownValues) {
    // These are sample deviations with divisor n − 1. Closes 1, 2, 3, 4 have mean excess 2 and
    // variance 5/3. The next window, 2, 3, 4, 6, has mean 3.75, excess 3.25 and squared deviations
    // summing to 8.75.
    const double sharpe_a = 2.0 / std::sqrt(5.0 / 3.0);  // 1, 2, 3, 4 against rf 0.5
    const double sharpe_b = 3.25 / std::sqrt(8.75 / 3.0);  // 2, 3, 4, 6
    // Excesses over 0.5 of 0, 2, −1, 3: −0.5, 1.5, −1.5, 2.5.
    const double downside = std::sqrt((0.25 + 2.25) / 4.0);
    // Equity 0.5, 1, 1.5, 1.2, 1.32 under the peaks 1, 1, 1.5, 1.5, 1.5; mean return 0.18.
    const std::vector<double> compounding{-0.5, 1.0, 0.5, -0.2, 0.1};
    struct Example {
        Case c;
        std::vector<double> closes;
        std::vector<double> want;
    };
    // More traces. M2 is Sharpe times the benchmark deviation 2, plus the risk-free 0.5.
    // UpsidePotential averages the excesses above the target, (1.5 + 2.5) / 4 = 1. Calmar on 0.5,
    // −0.5, 0.2 compounds to 1.5, 0.75, 0.9, giving drawdown 0.5 and mean 0.2/3. Martin's 3044 is
    // 50² + 20² + 12², the depths in percent. On 0.3, −0.1, 0.2, −0.2, Expectancy is the mean 0.05
    // over the average loss 0.15, and ProfitFactor is gains 0.5 over losses 0.3.
    const std::vector<Example> examples{
        {{"SharpeRatio", {4, 0.5}}, {1, 2, 3, 4, 6}, {NaN, NaN, NaN, sharpe_a, sharpe_b}},
        {{"M2Measure", {4, 0.5, 2}}, {1, 2, 3, 4, 6}, {NaN, NaN, NaN, sharpe_a * 2 + 0.5, sharpe_b * 2 + 0.5}},
        // Divided by all four observations, not by the two below the target.
        {{"SortinoRatio", {4, 0.5}}, {0, 2, -1, 3}, {NaN, NaN, NaN, 0.5 / downside}},
        {{"UpsidePotentialRatio", {4, 0.5}}, {0, 2, -1, 3}, {NaN, NaN, NaN, 1.0 / downside}},
        {{"CalmarRatio", {5}}, compounding, {NaN, NaN, NaN, NaN, 0.18 / 0.5}},
        // Two episodes: 0.5 (closed at equity 1) and 0.2 (trough 1.2, still open).
        {{"SterlingRatio", {5}}, compounding, {NaN, NaN, NaN, NaN, 0.18 / 0.35}},
        // Depths 0.5, 0, 0, 0.2, 0.12.
        {{"BurkeRatio", {5}}, compounding, {NaN, NaN, NaN, NaN, 0.18 / std::sqrt(0.3044)}},
        {{"MartinRatio", {5}}, compounding, {NaN, NaN, NaN, NaN, 0.18 / std::sqrt(3044.0 / 5)}},
        {{"CalmarRatio", {3}}, {0.5, -0.5, 0.2}, {NaN, NaN, 0.2 / 3 / 0.5}},
        {{"GainToPainRatio", {4}}, {0.3, -0.1, 0.2, -0.2}, {NaN, NaN, NaN, 0.2 / 0.3}},
        {{"Expectancy", {4}}, {0.3, -0.1, 0.2, -0.2}, {NaN, NaN, NaN, 0.05 / 0.15}},
        {{"ProfitFactor", {4}}, {0.3, -0.1, 0.2, -0.2}, {NaN, NaN, NaN, 0.5 / 0.3}},
        {{"GainLossRatio", {4}}, {0.3, -0.1, 0.2, -0.2, -0.5}, {NaN, NaN, NaN, 0.25 / 0.15, 0.2 / (0.8 / 3)}},
        // W = 0.5, R = 5/3.
        {{"KellyCriterion", {4}}, {0.3, -0.1, 0.2, -0.2}, {NaN, NaN, NaN, 0.2}},
        {{"WinRate", {4}}, {0.3, -0.1, 0, 0.2, 0.1}, {NaN, NaN, NaN, 0.5, 0.5}},
        // Excesses 0.2, −0.2, 0.1, 0: the zero excess sits on the gain side and adds nothing.
        {{"OmegaRatio", {4, 0.1}}, {0.3, -0.1, 0.2, 0.1}, {NaN, NaN, NaN, 0.3 / 0.2}},
        // q95 = 2.8, q5 = −0.8; gains 6 over losses 1.
        {{"TailRatio", {5}}, {-1, 0, 1, 2, 3}, {NaN, NaN, NaN, NaN, 3.5}},
        {{"CommonSenseRatio", {5}}, {3, 2, 1, 0, -1}, {NaN, NaN, NaN, NaN, 21}},
        // Position 4·0.1 = 0.4 of −3, −1, 0, 1, 2.
        {{"ValueAtRisk", {5, 0.9}}, {0, -3, 2, -1, 1}, {NaN, NaN, NaN, NaN, 2.2}},
        // floor(5·0.4) = 2 values; floor(5·0.1) = 0 still takes the smallest.
        {{"ConditionalValueAtRisk", {5, 0.6}}, {0, -3, 2, -1, 1}, {NaN, NaN, NaN, NaN, 2}},
        {{"ConditionalValueAtRisk", {5, 0.9}}, {0, -3, 2, -1, 1}, {NaN, NaN, NaN, NaN, 3}},
        // Cumulative 1, 3, 6, 10: slope 3, residuals ±0.5, SSR 1, Sxx 5.
        {{"KRatio", {4}}, {1, 2, 3, 4}, {NaN, NaN, NaN, 3 / std::sqrt(0.1)}},
        // Two equal trailing returns of four make no line: cumulative 0, 1, 1, 1, slope 0.3, SSR 0.3.
        {{"KRatio", {4}}, {0, 1, 0, 0}, {NaN, NaN, NaN, std::sqrt(3.0)}},
        {{"MaxDrawdown", {5}}, {10, 8, 9, 11, 9, 12}, {NaN, NaN, NaN, NaN, 0.2, 2.0 / 11}},
        {{"AverageDrawdown", {5}}, {10, 8, 9, 11, 9, 12}, {NaN, NaN, NaN, NaN, (0.2 + 2.0 / 11) / 2, 2.0 / 11}},
        {{"PainIndex", {5}}, {10, 8, 9, 11, 9, 12}, {NaN, NaN, NaN, NaN, (0.3 + 2.0 / 11) / 5, 2.0 / 11 / 5}},
        // Nothing counts under a peak of −1; the fall from 1 to 0.5 does.
        {{"MaxDrawdown", {4}}, {-1, -2, 1, 0.5}, {NaN, NaN, NaN, 0.5}},
        {{"AverageDrawdown", {4}}, {-1, -2, 1, 0.5}, {NaN, NaN, NaN, 0.5}},
        {{"PainIndex", {4}}, {-1, -2, 1, 0.5}, {NaN, NaN, NaN, 0.125}},
        // Peak 12, drawdown 0.25; then returns of −10%, +10%, +30% since 10.
        {{"RecoveryFactor", {}}, {10, 12, 9, 11, 13}, {0, 0, -0.4, 0.4, 1.2}},
        {{"RecoveryFactor", {}}, {0, 1, 2, 1}, {NaN, NaN, NaN, NaN}},
    };
    // Drawdown traces: on 10, 8, 9, 11, 9 the falls are 0.2 from 10 and 2/11 from 11. PainIndex
    // averages the per-step depths 0, 0.2, 0.1, 0, 2/11 over 5. RecoveryFactor is the return since
    // the first close over the worst drawdown so far, and is 0 before any drawdown. A first close
    // of 0 leaves every output NaN.
    for (const auto& e : examples)
        EXPECT_TRUE(matches(run_closes(e.c.name, e.c.params, e.closes), e.want, near(1e-12))) << label(e.c);
}

// Treynor: covariance 1/3 over reference variance 2/3 gives beta 0.5. The mean close 2 less the
// risk-free 1 is 1, and 1 / 0.5 = 2. Information: 2 / 1 = 2.
TEST(RiskExamples, PairMembers) {
    // Population beta of 1, 3, 2 on 1, 2, 3 is 0.5.
    EXPECT_TRUE(
        matches(run_pairs({"TreynorRatio", {3, 1}}, {1, 3, 2}, references({1, 2, 3})), {NaN, NaN, 2}, near(1e-12)))
        << "TreynorRatio";
    // Active returns 2, 3, 1: mean 2, sample deviation 1.
    EXPECT_TRUE(
        matches(run_pairs({"InformationRatio", {3}}, {3, 5, 4}, references({1, 2, 3})), {NaN, NaN, 2}, near(1e-12)))
        << "InformationRatio";
}

// Documented fallbacks where a denominator vanishes, also after varied values have left
// rounding residue in the running sums.
TEST(RiskDegenerate, Fallbacks) {
    // Forty varied returns fill the running sums before `then` appends a tail as long as the
    // window. The final window therefore holds only the tail, and any rounding residue left by the
    // earlier values must not leak into it.
    const auto varied = random_returns(40, 3);
    auto then = [&](std::vector<double> tail) {
        std::vector<double> s = varied;
        s.insert(s.end(), tail.begin(), tail.end());
        return s;
    };
    // Only positive returns, so there are no losses and no drawdown in the window.
    const std::vector<double> gains{0.1, 0.3, 0.2, 0.1, 0.4};
    struct Expect {
        Case c;
        std::vector<double> closes;
        double want;
    };
    // The cases show the fallbacks. No downside, drawdown or loss gives 0 for the ratios that
    // divide by it. Gains without losses give Inf for ProfitFactor, GainLossRatio and Omega, and a
    // window with neither gives 1. A constant window gives Sharpe and KRatio 0. VaR and CVaR are 0
    // when no return in the window is negative. A flat step adds no depth to PainIndex.
    const std::vector<Expect> cases{
        {{"SharpeRatio", {5, 0}}, {0.1, 0.1, 0.1, 0.1, 0.1}, 0},
        {{"SharpeRatio", {5, 0}}, then({0.1, 0.1, 0.1, 0.1, 0.1}), 0},
        {{"M2Measure", {5, 0.01, 0.2}}, then({0.3, 0.3, 0.3, 0.3, 0.3}), 0},
        {{"SortinoRatio", {5, 0}}, gains, 0},
        {{"SortinoRatio", {5, 0}}, then(gains), 0},
        {{"UpsidePotentialRatio", {5, 0}}, then(gains), 0},
        {{"CalmarRatio", {5}}, then(gains), 0},
        {{"SterlingRatio", {5}}, then(gains), 0},
        {{"BurkeRatio", {5}}, then(gains), 0},
        {{"MartinRatio", {5}}, then(gains), 0},
        {{"GainToPainRatio", {5}}, then(gains), 0},
        {{"Expectancy", {5}}, then({0.1, 0, 0.2, 0, 0.3}), 0},
        {{"ProfitFactor", {5}}, then(gains), Inf},
        {{"ProfitFactor", {5}}, then({0, 0, 0, 0, 0}), 1},
        {{"GainLossRatio", {5}}, then(gains), Inf},
        {{"GainLossRatio", {5}}, then({0, 0, 0, 0, 0}), 1},
        {{"OmegaRatio", {5, 0.1}}, then(gains), Inf},
        {{"OmegaRatio", {5, 0.1}}, then({0.1, 0.1, 0.1, 0.1, 0.1}), 1},
        // Without losses the win rate; without gains −1; a window of zeros has no edge.
        {{"KellyCriterion", {5}}, then({0.1, 0, 0.2, 0, 0.3}), 0.6},
        {{"KellyCriterion", {5}}, then({-0.1, 0, -0.2, 0, -0.3}), -1},
        {{"KellyCriterion", {5}}, then({0, 0, 0, 0, 0}), 0},
        {{"WinRate", {5}}, then({0, 0, 0, 0, 0}), 0},
        {{"KRatio", {5}}, {0.1, 0.1, 0.1, 0.1, 0.1}, 0},
        {{"KRatio", {5}}, then({0.1, 0.1, 0.1, 0.1, 0.1}), 0},
        // Only the oldest return differs: the cumulative sums still lie on a line.
        {{"KRatio", {3}}, {-0.001553, 0.0037, 0.0037}, 0},
        {{"KRatio", {5}}, {-0.014982, 0, 0, 0, 0}, 0},
        {{"KRatio", {5}}, then({-0.014982, 0, 0, 0, 0}), 0},
        {{"TailRatio", {5}}, {0, 0, 0, 1, 2}, 0},
        {{"CommonSenseRatio", {5}}, {0.5, 1, 2, 3, 4}, 0},
        {{"ValueAtRisk", {5, 0.95}}, then({0, 0.1, 0.2, 0, 0.3}), 0},
        {{"ConditionalValueAtRisk", {5, 0.95}}, then({0, 0.1, 0.2, 0, 0.3}), 0},
        {{"MaxDrawdown", {5}}, {1, 2, 3, 4, 5}, 0},
        {{"AverageDrawdown", {5}}, {1, 2, 3, 4, 5}, 0},
        {{"PainIndex", {5}}, {1, 2, 2, 4, 5}, 0},
    };
    for (const auto& e : cases) {
        const auto values = run_closes(e.c.name, e.c.params, e.closes);
        ASSERT_FALSE(values.empty()) << label(e.c);
        // The last output is the one computed on the final window, which holds only the tail.
        EXPECT_EQ(values.back(), e.want) << label(e.c);
        // A zero loss is reported as 0, never −0.
        if (e.want == 0) {
            EXPECT_FALSE(std::signbit(values.back())) << label(e.c);
        }
    }

    // A flat reference has no beta; a flat close a beta of 0; a constant active return no deviation.
    const auto ys = random_returns(45, 4);
    // flat_y keeps the random values but is constant over its last five steps, so only the final
    // reference window is flat. flat_x is constant throughout.
    std::vector<double> flat_y = ys, flat_x(45, 0.02);
    for (std::size_t i = 40; i < 45; ++i) flat_y[i] = 0.05;
    EXPECT_EQ(run_pairs({"TreynorRatio", {5, 0}}, ys, references(flat_y)).back(), 0);
    // Constant closes have zero covariance with the varied reference, so the ratio's divisor
    // vanishes and the result is 0.
    EXPECT_EQ(run_pairs({"TreynorRatio", {5, 0}}, flat_x, references(ys)).back(), 0);
    std::vector<double> shifted = ys;
    // The last five closes sit 0.25 above the reference, so the active return is the same on every
    // step of the final window.
    for (std::size_t i = 40; i < 45; ++i) shifted[i] = ys[i] + 0.25;
    EXPECT_EQ(run_pairs({"InformationRatio", {5}}, shifted, references(ys)).back(), 0);
}

// A member's value after sliding equals that of a fresh member fed only the window.
TEST(RiskWindows, SlidingMatchesFreshWindow) {
    for (const Case& c : close_members) {
        const auto n = static_cast<std::size_t>(c.params[0]);
        const auto series = series_for(c, 60);
        const auto values = run_closes(c.name, c.params, series);
        for (std::size_t end = n; end <= series.size(); end += 7) {
            const std::vector<double> window(series.begin() + static_cast<std::ptrdiff_t>(end - n),
                                             series.begin() + static_cast<std::ptrdiff_t>(end));
            // Only the fresh member's last value is compared, because that member has seen exactly
            // the window.
            const double fresh = run_closes(c.name, c.params, window).back();
            // The tolerance allows for rounding, since the sliding member has carried sums across
            // many earlier values while the fresh one starts from the window alone.
            EXPECT_TRUE(matches(values[end - 1], fresh, near_scaled(1e-9))) << label(c) + " at " + std::to_string(end);
        }
    }
    // Two seeds give two different series, one for the closes and one for the references.
    const auto xs = random_returns(60, 5), ys = random_returns(60, 6);
    for (const Case& c : pair_members) {
        const auto values = run_pairs(c, xs, references(ys));
        // The window is fixed at 5, the length both pair members use.
        for (std::size_t end = 5; end <= xs.size(); end += 7) {
            const std::vector<double> wx(xs.begin() + static_cast<std::ptrdiff_t>(end - 5), xs.begin() + static_cast<std::ptrdiff_t>(end));
            const std::vector<double> wy(ys.begin() + static_cast<std::ptrdiff_t>(end - 5), ys.begin() + static_cast<std::ptrdiff_t>(end));
            const double fresh = run_pairs(c, wx, references(wy)).back();
            EXPECT_TRUE(matches(values[end - 1], fresh, near_scaled(1e-9))) << label(c) + " at " + std::to_string(end);
        }
    }
}

TEST(RiskSkipping, NonFiniteInputsChangeNothing) {
    std::vector<Case> members = close_members;
    // RecoveryFactor is added here because it has no window parameter and so is not among the
    // close members.
    members.push_back({"RecoveryFactor", {}});
    for (const Case& c : members) {
        // Extra values are attached at positions 0, 3 and 11, one each of NaN, Inf and −Inf, and
        // nothing is attached elsewhere. Position 0 comes before any usable close, position 3
        // falls in the first window, and position 11 comes after the window has slid.
        expect_unusable_steps_change_nothing(c, with_unusable(series_for(c, 20), [](std::size_t i) {
            return i == 0 || i == 3 || i == 11 ? std::vector<double>{NaN, Inf, -Inf} : std::vector<double>{};
        }));
    }
    // Pair members: a missing or non-finite reference, or a non-finite close, is skipped.
    const auto clean = pair_steps(random_returns(12, 8), references(random_returns(12, 9)));
    const auto dirty = with_unusable(clean, [](std::size_t i) {
        // At positions 2 and 7 there are three unusable pair steps: a close with no reference, a
        // close with a NaN reference, and a NaN close with a finite reference.
        return i == 2 || i == 7 ? pair_steps({0.5, 0.5, NaN}, {std::nullopt, NaN, 0.5}) : std::vector<StepView>{};
    });
    for (const Case& c : pair_members) expect_unusable_steps_change_nothing(c, dirty);
}
