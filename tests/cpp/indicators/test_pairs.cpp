/*
 * Tests the two-input indicators, which take a close and a reference per step, on construction
 * messages, warmup, output names, skipped unusable steps and known values. The members table
 * drives the warmup and unusable-step tests. moments() and ols() are independent reference
 * computations. moments() computes population statistics in two passes. ols() solves normal
 * equations with cofactor determinants and Cramer's rule. Each test builds its steps from two
 * series with pair_steps and references, then reads the primary value with run_pairs or every
 * output row with collect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/cpp/support/indicator_support.hpp"

using namespace ostrel;
using namespace ostrel::testing;

namespace {

// Every member with typical parameters and the step of its first value on data that always
// has one.
struct Member {
    Case c;
    // Compared both with warmup_period() and with the step that first_value_at reports for the
    // first value.
    std::size_t warmup;
};
// Some warmups exceed the period: PairwiseBeta(5) needs one more close than returns,
// PairSpreadZScore(5, 4) reaches 8 = 5 + 4 − 1, and LeadLagCrossCorrelation(5, 2) reaches 9 = 5 +
// 2·2. The two RelativeStrengthAB rows swap their parameters and warm up at 5 and 6, so the order
// of the parameters matters.
const std::vector<Member> members{
    {{"Beta", {5}}, 5},
    {{"PairwiseBeta", {5}}, 6},
    {{"Alpha", {5, 0.01}}, 5},
    {{"RollingCovariance", {5}}, 5},
    {{"RollingCorrelation", {5}}, 5},
    {{"PearsonCorrelation", {5}}, 5},
    {{"SpearmanCorrelation", {5}}, 5},
    {{"KendallTau", {5}}, 5},
    {{"DistanceSsd", {5}}, 5},
    {{"BetaNeutralSpread", {5}}, 5},
    {{"PairSpreadZScore", {5, 4}}, 8},
    {{"SpreadBollingerBands", {5, 2}}, 5},
    {{"SpreadAr1Coefficient", {5}}, 5},
    {{"OuHalfLife", {5}}, 5},
    {{"SpreadHurst", {8}}, 8},
    {{"VarianceRatio", {6, 2}}, 6},
    {{"KalmanHedgeRatio", {0.1, 1}}, 1},
    {{"Cointegration", {8, 1}}, 8},
    {{"GrangerCausality", {8, 2}}, 8},
    {{"LeadLagCrossCorrelation", {5, 2}}, 9},
    {{"HasbrouckInformationShare", {6}}, 8},
    {{"RelativeStrengthAB", {5, 3}}, 5},
    {{"RelativeStrengthAB", {3, 5}}, 6},
};

// Population moments of xs and ys over [from, to), in two passes.
struct Moments {
    // Means, then population variances and covariance divided by n, not by n − 1.
    double mean_x, mean_y, var_x, var_y, cov;
    // The slope of x on y; a flat y gives 0 instead of a division by zero, the same fallback Beta
    // is expected to report.
    double beta() const { return var_y == 0.0 ? 0.0 : cov / var_y; }
};

// An empty range makes n zero, but neither loop then runs and every field stays 0.
Moments moments(const std::vector<double>& xs, const std::vector<double>& ys, std::size_t from, std::size_t to) {
    const double n = static_cast<double>(to - from);
    Moments m{0, 0, 0, 0, 0};
    for (std::size_t i = from; i < to; ++i) {
        // Each term is divided by n before it is added, so the sum never grows past the scale of
        // the values.
        m.mean_x += xs[i] / n;
        m.mean_y += ys[i] / n;
    }
    // The deviations need the finished means, so this pass can only start after the first one
    // ends.
    for (std::size_t i = from; i < to; ++i) {
        m.var_x += (xs[i] - m.mean_x) * (xs[i] - m.mean_x) / n;
        m.var_y += (ys[i] - m.mean_y) * (ys[i] - m.mean_y) / n;
        m.cov += (xs[i] - m.mean_x) * (ys[i] - m.mean_y) / n;
    }
    return m;
}

// Determinant by cofactor expansion and solutions by Cramer's rule: small systems only, and
// a method of its own against the members' elimination.
using Matrix = std::vector<std::vector<double>>;

// Expands along the first row, recursing on minors that drop row 0 and column j. The cost grows
// factorially, which is acceptable only for the 2×2 and 3×3 systems used here. A 0×0 matrix
// returns 0 because the loop does not run.
double det(const Matrix& m) {
    if (m.size() == 1) return m[0][0];
    double d = 0.0;
    for (std::size_t j = 0; j < m.size(); ++j) {
        Matrix minor;
        for (std::size_t r = 1; r < m.size(); ++r) {
            minor.emplace_back();
            for (std::size_t c = 0; c < m.size(); ++c)
                if (c != j) minor.back().push_back(m[r][c]);
        }
        // The cofactor sign alternates with the column. For [[a, b], [c, d]] this gives a·d at j =
        // 0 and −b·c at j = 1.
        d += (j % 2 ? -1.0 : 1.0) * m[0][j] * det(minor);
    }
    return d;
}

// beta holds the coefficients in the column order of the rows, rss is the sum of squared
// residuals, and a is the normal matrix XᵀX, kept so callers can take an element of its inverse
// for a standard error.
struct Ols {
    std::vector<double> beta;
    double rss;
    Matrix a;
};

// Requires at least one row, and every row must have the width of the first. A singular XᵀX gives
// a zero determinant, and every coefficient is divided by it.
Ols ols(const Matrix& rows, const std::vector<double>& targets) {
    const std::size_t k = rows[0].size();
    Matrix a(k, std::vector<double>(k, 0.0));
    std::vector<double> b(k, 0.0);
    // Accumulates XᵀX into a and Xᵀy into b in one sweep over the observations.
    for (std::size_t t = 0; t < rows.size(); ++t)
        for (std::size_t i = 0; i < k; ++i) {
            for (std::size_t j = 0; j < k; ++j) a[i][j] += rows[t][i] * rows[t][j];
            b[i] += rows[t][i] * targets[t];
        }
    const double d = det(a);
    // a is copied into the result before the solve, because the loop below only works on copies.
    Ols out{{}, 0.0, a};
    for (std::size_t i = 0; i < k; ++i) {
        Matrix ai = a;
        // Cramer's rule: column i is replaced by b, and the ratio of determinants is coefficient
        // i.
        for (std::size_t r = 0; r < k; ++r) ai[r][i] = b[r];
        out.beta.push_back(det(ai) / d);
    }
    // Residuals use the solved coefficients, so rss measures this fit and no other.
    for (std::size_t t = 0; t < rows.size(); ++t) {
        double e = targets[t];
        for (std::size_t i = 0; i < k; ++i) e -= out.beta[i] * rows[t][i];
        out.rss += e * e;
    }
    return out;
}

}  // namespace

TEST(PairsConstruction, Messages) {
    const std::string zero = "period must be greater than zero";
    const std::string maxp = "invalid period: period exceeds the maximum supported window length (see MAX_PERIOD)";
    // A count far beyond any window, so that derived sizes such as q + 2 or 2·lags + 4 cannot pass
    // a check by wrapping around.
    const double big = 1.8e19;
    struct Expect {
        Case c;
        std::string text;
    };
    // The 1e-20 cases act as a count of zero: they reach the range checks, while 0.5 is rejected
    // as not a positive integer. Where two parameters are both bad, the message names the first
    // one checked. For Cointegration with 16777216, (4095 + 1)² = 16777216 fits, but 4097² does
    // not. For LeadLag, 16777214 + 2·1 sits at the limit and 16777215 + 2 is one past it.
    const std::vector<Expect> cases{
        {{"Beta", {1}}, "invalid period: beta needs period >= 2"},
        {{"PairwiseBeta", {1}}, "invalid period: pairwise beta needs period >= 2"},
        {{"Alpha", {1, 0}}, "invalid period: alpha needs period >= 2"},
        {{"RollingCovariance", {1}}, "invalid period: rolling covariance needs period >= 2"},
        {{"RollingCorrelation", {1}}, "invalid period: rolling correlation needs period >= 2"},
        {{"PearsonCorrelation", {1}}, "invalid period: pearson correlation needs period >= 2"},
        {{"SpearmanCorrelation", {1}}, "invalid period: spearman correlation needs period >= 2"},
        {{"KendallTau", {1}}, "invalid period: Kendall tau needs period >= 2"},
        {{"DistanceSsd", {1}}, "invalid period: distance SSD needs period >= 2"},
        {{"BetaNeutralSpread", {1}}, "invalid period: beta-neutral spread needs period >= 2"},
        {{"PairSpreadZScore", {1, 5}}, "invalid period: pair spread z-score needs beta_period >= 2"},
        {{"PairSpreadZScore", {5, 1}}, "invalid period: pair spread z-score needs z_period >= 2"},
        {{"PairSpreadZScore", {1, 1e-20}}, "invalid period: pair spread z-score needs beta_period >= 2"},
        {{"PairSpreadZScore", {2, 16777217}}, maxp},
        {{"SpreadBollingerBands", {1, 2}}, "invalid period: spread bollinger bands needs period >= 2"},
        {{"SpreadBollingerBands", {2, 0}}, "ok"},
        {{"SpreadBollingerBands", {2, -1}}, "ok"},
        {{"SpreadAr1Coefficient", {2}}, "invalid period: AR(1) spread coefficient needs period >= 3"},
        {{"SpreadAr1Coefficient", {3}}, "ok"},
        {{"OuHalfLife", {2}}, "invalid period: OU half-life needs period >= 3"},
        {{"OuHalfLife", {3}}, "ok"},
        {{"SpreadHurst", {7}}, "invalid period: spread Hurst needs period >= 8"},
        {{"SpreadHurst", {8}}, "ok"},
        {{"VarianceRatio", {10, 1}}, "invalid period: variance ratio needs q >= 2"},
        {{"VarianceRatio", {3, 1}}, "invalid period: variance ratio needs q >= 2"},
        {{"VarianceRatio", {10, 1e-20}}, "invalid period: variance ratio needs q >= 2"},
        {{"VarianceRatio", {5, 4}}, "invalid period: variance ratio needs period >= q + 2"},
        {{"VarianceRatio", {1, 2}}, "invalid period: variance ratio needs period >= q + 2"},
        {{"VarianceRatio", {10, big}}, "invalid period: variance ratio needs period >= q + 2"},
        {{"VarianceRatio", {6, 4}}, "ok"},
        {{"KalmanHedgeRatio", {1, 1}}, "invalid parameter: kalman hedge ratio needs delta in (0, 1)"},
        {{"KalmanHedgeRatio", {0, 1}}, "invalid parameter: kalman hedge ratio needs delta in (0, 1)"},
        {{"KalmanHedgeRatio", {-0.5, 0}}, "invalid parameter: kalman hedge ratio needs delta in (0, 1)"},
        {{"KalmanHedgeRatio", {0.5, 0}}, "invalid parameter: kalman hedge ratio needs observation_var > 0"},
        {{"KalmanHedgeRatio", {0.5, -1}}, "invalid parameter: kalman hedge ratio needs observation_var > 0"},
        {{"KalmanHedgeRatio", {1e-300, 1e-300}}, "ok"},
        {{"Cointegration", {5, 1}}, "invalid period: cointegration needs period >= 2*adf_lags + 4"},
        {{"Cointegration", {6, 1}}, "ok"},
        {{"Cointegration", {3, 1e-20}}, "invalid period: cointegration needs period >= 2*adf_lags + 4"},
        {{"Cointegration", {4, 1e-20}}, "ok"},
        {{"Cointegration", {16777216, big}}, "invalid period: cointegration needs period >= 2*adf_lags + 4"},
        // The normal equations of (lags + 1)² entries are a buffer like any window.
        {{"Cointegration", {16777216, 4095}}, "ok"},
        {{"Cointegration", {16777216, 4096}}, maxp},
        {{"GrangerCausality", {10, 1e-20}}, "invalid period: granger causality needs lag >= 1"},
        {{"GrangerCausality", {7, 2}}, "invalid period: granger causality needs period >= 3*lag + 2"},
        {{"GrangerCausality", {1, 1}}, "invalid period: granger causality needs period >= 3*lag + 2"},
        {{"GrangerCausality", {10, big}}, "invalid period: granger causality needs period >= 3*lag + 2"},
        {{"GrangerCausality", {8, 2}}, "ok"},
        {{"GrangerCausality", {16777216, 2047}}, "ok"},
        {{"GrangerCausality", {16777216, 2048}}, maxp},
        {{"LeadLagCrossCorrelation", {1, 0.5}}, "parameter #1 must be a positive integer, got 0.5"},
        {{"LeadLagCrossCorrelation", {1, 1}}, "invalid period: lead-lag cross-correlation needs window >= 2"},
        {{"LeadLagCrossCorrelation", {1, 1e-20}}, "invalid period: lead-lag cross-correlation needs window >= 2"},
        {{"LeadLagCrossCorrelation", {2, 1e-20}}, "invalid period: lead-lag cross-correlation needs max_lag >= 1"},
        {{"LeadLagCrossCorrelation", {1e-20, 1}}, "invalid period: lead-lag cross-correlation needs window >= 2"},
        // The rings hold W + 2L values.
        {{"LeadLagCrossCorrelation", {16777214, 1}}, "ok"},
        {{"LeadLagCrossCorrelation", {16777215, 1}}, maxp},
        {{"LeadLagCrossCorrelation", {2, big}}, maxp},
        {{"HasbrouckInformationShare", {5}}, "invalid period: information share needs period >= 6"},
        {{"HasbrouckInformationShare", {6}}, "ok"},
        {{"RelativeStrengthAB", {1e-20, 3}}, zero},
        {{"RelativeStrengthAB", {3, 16777217}}, maxp},
        {{"RelativeStrengthAB", {1, 1}}, "ok"},
        {{"Beta", {1e-20}}, "invalid period: beta needs period >= 2"},
        {{"SpreadHurst", {1e-20}}, "invalid period: spread Hurst needs period >= 8"},
        {{"KendallTau", {16777217}}, maxp},
        {{"Beta", {16777216}}, "ok"},
    };
    // expect_creation checks that creation succeeds for "ok" and otherwise fails with the given
    // text.
    for (const auto& e : cases) expect_creation(e.c, e.text);
}

TEST(PairsWarmup, FirstValueAtTheReportedWarmup) {
    // Two independent seeded series, 60 steps each, comfortably past every warmup in the table.
    const auto xs = random_closes(60, 1);
    const auto ys = random_closes(60, 2);
    for (const auto& m : members) {
        auto ind = make(m.c.name, m.c.params);
        ASSERT_TRUE(ind) << label(m.c);
        EXPECT_EQ(ind->warmup_period(), m.warmup) << label(m.c);
        // Only the primary value of each row is checked here.
        const auto values = primary(collect(*ind, pair_steps(xs, references(ys))));
        EXPECT_EQ(first_value_at(values), m.warmup) << label(m.c);
        // Past the warmup every step must keep a value, so a member that drops out mid-run on
        // ordinary data fails here.
        for (std::size_t i = m.warmup; i < values.size(); ++i) EXPECT_FALSE(std::isnan(values[i])) << label(m.c) << i;
    }
}

TEST(PairsOutputs, NamedInOrder) {
    // The expected names follow the order of extra_outputs().
    const std::vector<std::pair<Case, std::vector<std::string>>> cases{
        {{"SpreadBollingerBands", {5, 2}}, {"middle", "upper", "lower", "percent_b"}},
        {{"KalmanHedgeRatio", {0.1, 1}}, {"hedge_ratio", "intercept", "spread"}},
        {{"Cointegration", {8, 1}}, {"hedge_ratio", "spread", "adf_stat"}},
        {{"LeadLagCrossCorrelation", {5, 2}}, {"correlation"}},
        {{"RelativeStrengthAB", {5, 3}}, {"ratio", "ratio_ma", "ratio_rsi"}},
    };
    const auto xs = random_closes(20, 3);
    const auto ys = random_closes(20, 4);
    for (const auto& [c, names] : cases) {
        auto ind = make(c.name, c.params);
        ASSERT_TRUE(ind) << label(c);
        const auto rows = collect(*ind, pair_steps(xs, references(ys)));
        std::vector<std::string> got;
        for (const auto& [name, value] : ind->extra_outputs()) got.push_back(name);
        EXPECT_EQ(got, names) << label(c);
        // Column 0 of a row is the primary value and column 1 is the first named output, so on the
        // last row they must agree.
        EXPECT_EQ(rows.back()[0], rows.back()[1]) << label(c) << ": the primary value is the first output";
    }
}

// Steps without a reference, with a non-finite value on either side, or with a value a member
// cannot use, change nothing: the clean run's values come back at the clean steps.
TEST(PairsInputs, UnusableStepsAreSkippedWithoutStateChange) {
    // The run without unusable steps; its values must come back unchanged once bad steps are mixed
    // in.
    const auto clean = pair_steps(random_closes(70, 5), references(random_closes(70, 6, 50.0)));
    struct Bad {
        double x;
        std::optional<double> y;
    };
    // Unusable for every member: a missing reference, or a NaN or infinity on either side.
    const std::vector<Bad> always{{101, std::nullopt}, {101, NaN}, {NaN, 50}, {Inf, 50}, {101, -Inf}};
    // Non-positive values for the logarithmic members, a zero reference for the ratio.
    const std::vector<Bad> logs{{-1, 50}, {101, 0}, {0, 50}};
    // A zero reference leaves the x/y ratio without a finite value.
    const std::vector<Bad> ratio{{101, 0}};
    for (const auto& m : members) {
        const std::string name = m.c.name;
        std::vector<Bad> bad = always;
        // Only the members that take logarithms get the non-positive inputs; for the others these
        // are ordinary numbers.
        if (name == "PairwiseBeta" || name == "PairSpreadZScore") bad.insert(bad.end(), logs.begin(), logs.end());
        if (name == "RelativeStrengthAB") bad.insert(bad.end(), ratio.begin(), ratio.end());
        const auto dirty = with_unusable(clean, [&](std::size_t i) {
            if (i % 3 != 1) return std::vector<StepView>{};
            // Bad steps go in where i % 3 == 1 and cycle through the list by i / 3: i = 1 takes
            // bad[0], i = 4 bad[1], i = 7 bad[2], so each kind occurs several times over 70 steps.
            const Bad& b = bad[(i / 3) % bad.size()];
            return pair_steps({b.x}, {b.y});
        });
        expect_unusable_steps_change_nothing(m.c, dirty);
    }
}

// The moment members against a two-pass computation of each window.
TEST(PairsMoments, MatchTwoPassWindows) {
    // The window length shared by every statistic in the first part of this test.
    const std::size_t n = 7;
    const auto xs = random_closes(200, 7, 1000.0);
    const auto ys = random_closes(200, 8, 20.0);
    struct Stat {
        Case c;
        std::function<double(const Moments&, double, double)> value;
    };
    // The second Alpha parameter is subtracted from the reference mean and added back: mean_x − (r
    // + β·(mean_y − r)).
    const std::vector<Stat> stats{
        {{"Beta", {7}}, [](const Moments& m, double, double) { return m.beta(); }},
        {{"Alpha", {7, 0.5}},
         [](const Moments& m, double, double) { return m.mean_x - (0.5 + m.beta() * (m.mean_y - 0.5)); }},
        {{"RollingCovariance", {7}}, [](const Moments& m, double, double) { return m.cov; }},
        {{"RollingCorrelation", {7}},
         [](const Moments& m, double, double) { return m.cov / std::sqrt(m.var_x * m.var_y); }},
        {{"PearsonCorrelation", {7}},
         [](const Moments& m, double, double) { return m.cov / std::sqrt(m.var_x * m.var_y); }},
        {{"BetaNeutralSpread", {7}}, [](const Moments& m, double x, double y) { return x - m.beta() * y; }},
    };
    for (const auto& s : stats) {
        std::vector<double> want(xs.size(), NaN);
        // The window for step i is [i + 1 − n, i + 1), so the first expected value sits at index n
        // − 1 and earlier entries stay NaN.
        for (std::size_t i = n - 1; i < xs.size(); ++i) want[i] = s.value(moments(xs, ys, i + 1 - n, i + 1), xs[i], ys[i]);
        EXPECT_TRUE(matches(run_pairs(s.c, xs, references(ys)), want, near_scaled(1e-9))) << label(s.c);
    }

    // Log returns for PairwiseBeta, log prices and their spread for PairSpreadZScore.
    std::vector<double> rx{NaN}, ry{NaN}, lx, ly;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (i > 0) {
            rx.push_back(std::log(xs[i] / xs[i - 1]));
            ry.push_back(std::log(ys[i] / ys[i - 1]));
        }
        lx.push_back(std::log(xs[i]));
        ly.push_back(std::log(ys[i]));
    }
    std::vector<double> pairwise(xs.size(), NaN);
    // A window of n returns needs n + 1 closes, so PairwiseBeta starts at index n, one step later
    // than Beta.
    for (std::size_t i = n; i < xs.size(); ++i) pairwise[i] = moments(rx, ry, i + 1 - n, i + 1).beta();
    EXPECT_TRUE(matches(run_pairs({"PairwiseBeta", {7}}, xs, references(ys)), pairwise, near_scaled(1e-9)))
        << "PairwiseBeta(7)";

    const std::size_t b = 6, z = 4;
    std::vector<double> spread(xs.size(), NaN), zscore(xs.size(), NaN);
    // The spread is the log close minus the beta of the log prices times the log reference, with
    // beta taken over the last b = 6 steps.
    for (std::size_t i = b - 1; i < xs.size(); ++i) spread[i] = lx[i] - moments(lx, ly, i + 1 - b, i + 1).beta() * ly[i];
    // The z window needs z spreads, and the first spread exists at index b − 1, so the first
    // z-score is at index b + z − 2 = 8.
    for (std::size_t i = b + z - 2; i < xs.size(); ++i) {
        // Passing the spread as both series makes var_x its population variance.
        const Moments m = moments(spread, spread, i + 1 - z, i + 1);
        zscore[i] = (spread[i] - m.mean_x) / std::sqrt(m.var_x);
    }
    EXPECT_TRUE(matches(run_pairs({"PairSpreadZScore", {6, 4}}, xs, references(ys)), zscore, near_scaled(1e-7)))
        << "PairSpreadZScore(6,4)";

    // Unlike PairSpreadZScore, the bands use the raw spread x − y with no hedge ratio.
    const Rows bands = collect({"SpreadBollingerBands", {7, 1.5}}, pair_steps(xs, references(ys)));
    for (std::size_t i = n - 1; i < xs.size(); ++i) {
        std::vector<double> s;
        for (std::size_t j = i + 1 - n; j <= i; ++j) s.push_back(xs[j] - ys[j]);
        const Moments m = moments(s, s, 0, n);
        const double upper = m.mean_x + 1.5 * std::sqrt(m.var_x), lower = m.mean_x - 1.5 * std::sqrt(m.var_x);
        // Row layout: the primary value (the middle band), then middle, upper, lower and percent_b
        // = (last spread − lower) / (upper − lower).
        EXPECT_TRUE(matches(bands[i], {m.mean_x, m.mean_x, upper, lower, (s.back() - lower) / (upper - lower)},
                            near_scaled(1e-9)))
            << "SpreadBollingerBands step " + std::to_string(i);
    }
}

// A flat window reports its documented fallback exactly, never residue of the running sums.
TEST(PairsMoments, FlatWindowsTakeTheirFallbacks) {
    // Closes that move, then a reference that stops at 100.1 after its own moves.
    auto xs = random_closes(60, 9);
    auto ys = random_closes(60, 10);
    // From index 30 on, the reference stops moving, so any window starting there has zero
    // reference variance.
    for (std::size_t i = 30; i < ys.size(); ++i) ys[i] = 100.1;
    const std::size_t n = 20;
    struct Flat {
        Case c;
        // Called only for steps whose whole window lies in the flat part.
        std::function<double(std::size_t)> want;  // at step i, once the window is flat
    };
    // With β = 0, BetaNeutralSpread reduces to x itself, and Alpha to mean_x − (0.25 + 0·…) =
    // mean_x − 0.25.
    const std::vector<Flat> cases{
        {{"Beta", {20}}, [](std::size_t) { return 0.0; }},
        {{"RollingCovariance", {20}}, [](std::size_t) { return 0.0; }},
        {{"RollingCorrelation", {20}}, [](std::size_t) { return 0.0; }},
        {{"PearsonCorrelation", {20}}, [](std::size_t) { return 0.0; }},
        {{"SpearmanCorrelation", {20}}, [](std::size_t) { return 0.0; }},
        {{"BetaNeutralSpread", {20}}, [&](std::size_t i) { return xs[i]; }},
        {{"Alpha", {20, 0.25}}, [&](std::size_t i) { return moments(xs, ys, i + 1 - n, i + 1).mean_x - 0.25; }},
    };
    for (const auto& f : cases) {
        const auto got = run_pairs(f.c, xs, references(ys));
        // The first window fully inside the flat part ends at index 30 + n − 1 = 49.
        for (std::size_t i = 30 + n - 1; i < xs.size(); ++i) {
            // Alpha depends on a mean of the moving closes, so it gets a tolerance; the other
            // fallbacks must be exact.
            if (std::string(f.c.name) == "Alpha") EXPECT_NEAR(got[i], f.want(i), 1e-12) << label(f.c) << i;
            else EXPECT_EQ(got[i], f.want(i)) << label(f.c) << " step " << i;
        }
    }
    // A flat spread: the bands coincide on its value.
    const std::vector<double> flat_x(12, 100.3), flat_y(12, 0.1);
    const Rows bands = collect({"SpreadBollingerBands", {5, 2}}, pair_steps(flat_x, references(flat_y)));
    // The flat spread has zero width, so the bands collapse onto it and percent_b falls back to
    // 0.5.
    const double s = 100.3 - 0.1;
    EXPECT_TRUE(matches(bands.back(), {s, s, s, s, 0.5}, exact)) << "flat spread bands";
}

TEST(PairsCorrelation, KnownValues) {
    struct Example {
        Case c;
        std::vector<double> xs, ys;
        double want;
    };
    const std::vector<Example> examples{
        {{"PearsonCorrelation", {4}}, {3, 5, 7, 13}, {1, 2, 3, 6}, 1.0},
        {{"RollingCorrelation", {4}}, {-1, -3, -5, -11}, {1, 2, 3, 6}, -1.0},
        {{"SpearmanCorrelation", {3}}, {1, 2, 3}, {10, 20, 30}, 1.0},
        {{"SpearmanCorrelation", {3}}, {1, 2, 3}, {30, 1, -5}, -1.0},
        // Ranks 1, 2.5, 2.5, 4 against 1 … 4.
        {{"SpearmanCorrelation", {4}}, {1, 2, 2, 3}, {1, 2, 3, 4}, 4.5 / std::sqrt(4.5 * 5.0)},
        // Monotone but not linear: rank correlation 1.
        {{"SpearmanCorrelation", {4}}, {1, 8, 27, 1000}, {1, 2, 3, 4}, 1.0},
        // Five concordant pairs, one discordant.
        {{"KendallTau", {4}}, {1, 2, 3, 4}, {1, 3, 2, 4}, 4.0 / 6.0},
        // One pair tied in x: tau-b = 5/√(5·6).
        {{"KendallTau", {4}}, {1, 1, 2, 3}, {1, 2, 3, 4}, 5.0 / std::sqrt(30.0)},
        {{"KendallTau", {3}}, {3, 2, 1}, {1, 2, 3}, -1.0},
        // Paths 1, 2, 4 and 1, 1, 1.
        {{"DistanceSsd", {3}}, {1, 2, 4}, {2, 2, 2}, 10.0},
        {{"DistanceSsd", {3}}, {5, 6, 9}, {10, 12, 18}, 0.0},
        {{"DistanceSsd", {3}}, {0, 2, 4}, {1, 2, 3}, 0.0},
        {{"DistanceSsd", {3}}, {1, 2, 4}, {0, 2, 3}, 0.0},
    };
    for (const auto& e : examples) {
        const auto got = run_pairs(e.c, e.xs, references(e.ys));
        // A tolerance of 1e-15 allows only rounding around the exact values in the table.
        EXPECT_NEAR(got.back(), e.want, 1e-15) << label(e.c);
    }
    // Every pair tied in x: tau-b has no denominator and gives no value.
    EXPECT_TRUE(std::isnan(run_pairs({"KendallTau", {3}}, {2, 2, 2}, references({1, 2, 3})).back()));

    // Exactly ±1 for exact linear relations, and never beyond after rounding.
    const auto ys = random_closes(300, 11);
    // Exact affine images of ys: their correlation with ys is exactly +1 or −1 in exact
    // arithmetic.
    std::vector<double> twice, inverse, scaled;
    for (double y : ys) {
        twice.push_back(2 * y + 1);
        inverse.push_back(-2 * y + 1);
        scaled.push_back(3.1 * y + 0.7);
    }
    for (const char* name : {"PearsonCorrelation", "RollingCorrelation"}) {
        const auto plus = run_pairs({name, {4}}, twice, references(ys));
        const auto minus = run_pairs({name, {4}}, inverse, references(ys));
        for (std::size_t i = 3; i < ys.size(); ++i) {
            // Equality, not nearness: the members must return exactly ±1 here, not a value a
            // rounding step away.
            EXPECT_EQ(plus[i], 1.0) << name << i;
            EXPECT_EQ(minus[i], -1.0) << name << i;
        }
        // A third affine map, where only the bound |v| ≤ 1 is required.
        for (double v : run_pairs({name, {4}}, scaled, references(ys))) {
            if (std::isnan(v)) continue;
            EXPECT_LE(std::fabs(v), 1.0) << name;
        }
    }
}

TEST(PairsSpread, KnownValues) {
    struct Example {
        Case c;
        std::vector<double> spread;  // x − y with y = 0
        double want;                 // at the last step; NaN for no value
    };
    // halving is 1024, 512, … = 2^(10 − i); linear is 3, 5, 7, …; alternating is 0, 1, 0, …; drift
    // rises by 0.5 each step.
    std::vector<double> halving, linear, alternating, drift;
    for (int i = 0; i < 12; ++i) {
        halving.push_back(std::ldexp(1.0, 10 - i));
        linear.push_back(3.0 + 2.0 * i);
        alternating.push_back(i % 2);
        drift.push_back(0.5 * i);
    }
    const std::vector<double> flat(12, 4.25);
    // halving satisfies s_t = 0.5·s_{t−1}, so its AR(1) coefficient is 0.5, and the change Δs =
    // −0.5·s gives the OU half-life ln 2 / 0.5.
    const std::vector<Example> examples{
        {{"SpreadAr1Coefficient", {5}}, halving, 0.5},
        {{"SpreadAr1Coefficient", {5}}, linear, 1.0},
        {{"SpreadAr1Coefficient", {5}}, flat, 0.0},
        // Δs = −0.5·s: λ = −0.5.
        {{"OuHalfLife", {5}}, halving, 0.6931471805599453 / 0.5},
        {{"OuHalfLife", {5}}, flat, 0.0},
        // Equal changes: λ = 0 has no half-life.
        {{"OuHalfLife", {5}}, linear, NaN},
        {{"SpreadHurst", {8}}, flat, 0.5},
        // v(τ) = 4τ²: slope 2, H = 1.
        {{"SpreadHurst", {12}}, linear, 1.0},
        // Only the odd lags 1 and 3 vary, equally: H = 0.
        {{"SpreadHurst", {12}}, alternating, 0.0},
        // Only lag 1 varies: one point.
        {{"SpreadHurst", {8}}, alternating, 0.5},
        // The one-step variance is 0.
        {{"VarianceRatio", {6, 2}}, drift, 1.0},
        {{"VarianceRatio", {6, 3}}, linear, 1.0},
        // Changes 1, 2, 3, 1: v₁ = 0.6875, 2-step sums 3, 5, 4 about 3.5: v₂ = 2.75/3.
        {{"VarianceRatio", {5, 2}}, {0, 1, 3, 6, 7}, 2.0 / 3.0},
        {{"VarianceRatio", {5, 2}}, {0, 1, 0, 1, 0}, 0.0},
    };
    for (const auto& e : examples) {
        // With zero references the spread x − y is the x series itself.
        const std::vector<double> zeros(e.spread.size(), 0.0);
        const double got = run_pairs(e.c, e.spread, references(zeros)).back();
        // NaN expectations are checked with isnan, since NaN never compares equal.
        if (std::isnan(e.want)) EXPECT_TRUE(std::isnan(got)) << label(e.c) << ": " << got;
        else EXPECT_NEAR(got, e.want, 1e-12) << label(e.c);
    }
    // The spread is x − y, not x alone.
    const auto ys = random_closes(40, 12);
    std::vector<double> xs;
    // xs is ys plus the halving pattern repeated every 12 steps.
    for (std::size_t i = 0; i < ys.size(); ++i) xs.push_back(ys[i] + halving[i % 12]);
    EXPECT_NE(run_pairs({"SpreadAr1Coefficient", {5}}, xs, references(ys)).back(), 0.5);
    // Adding ys and later subtracting it again rounds, so the linear spread gives H = 1 only to
    // within 1e-9.
    for (std::size_t i = 0; i < ys.size(); ++i) xs[i] = ys[i] + linear[0] + 2.0 * static_cast<double>(i);
    EXPECT_NEAR(run_pairs({"SpreadHurst", {12}}, xs, references(ys)).back(), 1.0, 1e-9);
}

TEST(PairsKalman, FirstStepsByHand) {
    // delta 0.5: Vw = 1; Ve = 1. Step 1: P = 0, gain 0. Step 2: P = I, h = (2, 1), S = 6,
    // K = (1/3, 1/6), innovation 3.
    const Rows rows = collect({"KalmanHedgeRatio", {0.5, 1}}, pair_steps({7, 3}, references({4, 2})));
    // At step 1 the state is still zero, so the hedge ratio and intercept are 0 and the spread is
    // the close itself.
    EXPECT_TRUE(matches(rows[0], {0, 0, 0, 7}, exact)) << "step 1";
    // The last column is the innovation against the state before the update: 3 − (0·2 + 0) = 3.
    // K·3 = (1, 0.5) gives the new hedge ratio and intercept.
    EXPECT_TRUE(matches(rows[1], {1, 1, 0.5, 3}, near_scaled(1e-15))) << "step 2";
    // P after step 2 = I − K·hᵀ = [[1/3, −1/3], [−1/3, 5/6]]; step 3 adds Vw to the diagonal.
    const Rows three = collect({"KalmanHedgeRatio", {0.5, 1}}, pair_steps({7, 3, 5}, references({4, 2, 1})));
    // The prior covariance at step 3 is the posterior from step 2 plus Vw = 1 on the diagonal.
    const double p00 = 1.0 / 3 + 1, p01 = -1.0 / 3, p10 = -1.0 / 3, p11 = 5.0 / 6 + 1;
    const double e = 5 - (1 * 1 + 0.5);
    // With the regressor h = (y, 1) = (1, 1): P·h = (h0, h1), S = hᵀPh + Ve = h0 + h1 + 1, and the
    // gain is P·h / S.
    const double h0 = p00 * 1 + p01, h1 = p10 * 1 + p11, s = h0 + h1 + 1;
    EXPECT_TRUE(matches(three[2], {1 + e * h0 / s, 1 + e * h0 / s, 0.5 + e * h1 / s, e}, near_scaled(1e-15)))
        << "step 3";
    // Values overflowing the covariance are dropped, not carried as NaN.
    const Rows huge = collect({"KalmanHedgeRatio", {0.5, 1}}, pair_steps({7, 3, 1, 5}, references({4, 2, 1.7e308, 1})));
    // The overflowing step yields an empty row: no value is reported for it.
    EXPECT_TRUE(huge[2].empty());
    // Step 4 takes the same input as step 3 of the earlier run, so an exact match shows the
    // overflowing step left the state untouched.
    EXPECT_TRUE(matches(huge[3], three[2], exact)) << "after an overflowing step";
}

// Engle–Granger with one ADF lag against Cramer's rule on the same residuals.
TEST(PairsCointegration, MatchesCramerSolution) {
    const std::size_t n = 12;
    const auto ys = random_closes(40, 13);
    auto xs = random_closes(40, 14, 0.0);
    // xs gets 1.5 times ys added, so the pair moves together.
    for (std::size_t i = 0; i < xs.size(); ++i) xs[i] += 1.5 * ys[i];
    const Rows rows = collect({"Cointegration", {12, 1}}, pair_steps(xs, references(ys)));
    for (std::size_t end = n; end <= xs.size(); ++end) {
        const Moments m = moments(xs, ys, end - n, end);
        // The hedge ratio and intercept are an ordinary least-squares fit of x on y over the
        // window.
        const double hedge = m.beta(), intercept = m.mean_x - m.mean_y * hedge;
        std::vector<double> r;
        for (std::size_t i = end - n; i < end; ++i) r.push_back(xs[i] - (ys[i] * hedge + intercept));
        Matrix obs;
        std::vector<double> targets;
        // The ADF regression has no constant: Δr_t on r_{t−1} and one lagged change Δr_{t−1}. It
        // starts at t = 2 and gives n − 2 = 10 observations.
        for (std::size_t t = 2; t < n; ++t) {
            obs.push_back({r[t - 1], r[t - 1] - r[t - 2]});
            targets.push_back(r[t] - r[t - 1]);
        }
        const Ols fit = ols(obs, targets);
        // For a 2×2 matrix, the first diagonal element of the inverse is a[1][1] / det(a).
        const double inv00 = fit.a[1][1] / det(fit.a);
        // The t-statistic of the r_{t−1} coefficient, with n − 4 = 8 degrees of freedom: 10
        // observations minus 2 coefficients.
        const double adf = fit.beta[0] / std::sqrt(fit.rss / static_cast<double>(n - 4) * inv00);
        // Row layout: the primary hedge ratio, then hedge_ratio, spread (the last residual) and
        // adf_stat.
        EXPECT_TRUE(matches(rows[end - 1], {hedge, hedge, r.back(), adf}, near_scaled(1e-8)))
            << "window ending " + std::to_string(end);
    }
}

TEST(PairsCointegration, SingularRegressionGivesZero) {
    // An exact linear relation leaves residuals of rounding size only; a flat close no change.
    const auto ys = random_closes(30, 15);
    std::vector<double> xs;
    for (double y : ys) xs.push_back(2.0 * y + 1.0);
    const Rows linear = collect({"Cointegration", {10, 2}}, pair_steps(xs, references(ys)));
    const Rows flat = collect({"Cointegration", {10, 2}}, pair_steps(std::vector<double>(30, 5.0), references(ys)));
    for (std::size_t i = 9; i < 30; ++i) {
        // Residuals this small must give exactly 0 for the statistic, not a ratio of rounding
        // noise.
        EXPECT_EQ(linear[i][3], 0.0) << i;
        EXPECT_NEAR(linear[i][0], 2.0, 1e-12) << i;
        // For a flat close the hedge ratio is 0 and the intercept is the close, so the residuals
        // and everything else are 0.
        EXPECT_TRUE(matches(flat[i], {0, 0, 0, 0}, exact)) << "flat close";
    }
}

// F-statistics with one lag against Cramer's rule.
TEST(PairsGranger, MatchesCramerSolution) {
    const std::size_t n = 15;
    const auto ys = random_closes(50, 16);
    std::vector<double> xs{100.0};
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> noise(-0.5, 0.5);
    // x_t depends on y_{t−1}, so lagged references should explain much of x.
    for (std::size_t i = 1; i < ys.size(); ++i) xs.push_back(0.5 * xs[i - 1] + 0.5 * ys[i - 1] + noise(rng));
    const auto got = run_pairs({"GrangerCausality", {15, 1}}, xs, references(ys));
    for (std::size_t end = n; end <= xs.size(); ++end) {
        Matrix restricted, unrestricted;
        std::vector<double> targets;
        // Starting at end − n + 1 leaves room for the lag: n − 1 = 14 observations per window.
        for (std::size_t t = end - n + 1; t < end; ++t) {
            restricted.push_back({1.0, xs[t - 1]});
            unrestricted.push_back({1.0, xs[t - 1], ys[t - 1]});
            targets.push_back(xs[t]);
        }
        const double rss_r = ols(restricted, targets).rss, rss_u = ols(unrestricted, targets).rss;
        // One restriction, so the numerator needs no division. The denominator divides rss_u by 14
        // − 3 degrees of freedom for the three unrestricted coefficients.
        const double f = (rss_r - rss_u) / (rss_u / static_cast<double>(n - 1 - 3));
        // The reference F is clamped at 0, and the tolerance scales with F above 1.
        EXPECT_NEAR(got[end - 1], std::max(f, 0.0), 1e-6 * std::max(1.0, f)) << end;
        // The strong dependence on y_{t−1} should push F well above 1 in every window.
        EXPECT_GT(got[end - 1], 1.0) << end;
    }
    // A flat close makes both fits singular.
    for (double v : run_pairs({"GrangerCausality", {8, 2}}, std::vector<double>(20, 3.0), references(ys))) {
        if (std::isnan(v)) continue;
        EXPECT_EQ(v, 0.0);
    }
}

TEST(PairsLeadLag, StrongestLagKeepsItsSign) {
    const auto xs = random_closes(60, 18);
    // The reference follows the close inversely two steps later.
    std::vector<double> ys{0.0, 0.0};
    // The first two references are 0; from then on y_i = −x_{i−2}.
    for (std::size_t i = 2; i < xs.size(); ++i) ys.push_back(-xs[i - 2]);
    const auto inverse = run_pairs({"LeadLagCrossCorrelation", {10, 3}}, xs, references(ys));
    for (std::size_t i = 17; i < xs.size(); ++i) EXPECT_EQ(inverse[i], -1.0) << i;
    // Correlated with itself, the close peaks at lag 0 with exactly 1.
    const auto same = run_pairs({"LeadLagCrossCorrelation", {10, 3}}, xs, references(xs));
    for (std::size_t i = 15; i < xs.size(); ++i) EXPECT_EQ(same[i], 1.0) << i;
    // Two-value windows correlate ±1: lag 0 (−1) beats lags −1 and +1 (both +1); with lag 0
    // flat, lag −1 (−1) beats lag +1 (+1).
    EXPECT_EQ(run_pairs({"LeadLagCrossCorrelation", {2, 1}}, {0, 1, 0, 1}, references({0, 1, 2, 3})).back(), -1.0);
    EXPECT_EQ(run_pairs({"LeadLagCrossCorrelation", {2, 1}}, {1, 0, 0, 1}, references({0, 1, 2, 3})).back(), -1.0);
    // A flat reference correlates with nothing.
    for (double v : run_pairs({"LeadLagCrossCorrelation", {4, 1}}, xs, references(std::vector<double>(60, 0.3)))) {
        if (std::isnan(v)) continue;
        EXPECT_EQ(v, 0.0);
    }
}

TEST(PairsInformationShare, LeaderCarriesTheShare) {
    std::mt19937 rng(19);
    std::normal_distribution<double> noise(0.0, 1.0);
    // The leader is a random walk; the follower closes half its gap each step, with noise.
    std::vector<double> leader{100.0}, follower{100.0};
    // Each follower step closes half the gap to the leader's previous value, plus small noise.
    for (int i = 1; i < 300; ++i) {
        leader.push_back(leader.back() + noise(rng));
        follower.push_back(follower.back() + 0.5 * (leader[i - 1] - follower.back()) + 0.1 * noise(rng));
    }
    // The first argument is the close, whose share is reported; swapping the roles should move the
    // share from above 0.8 to below 0.2.
    const auto close_leads = run_pairs({"HasbrouckInformationShare", {100}}, leader, references(follower));
    const auto close_follows = run_pairs({"HasbrouckInformationShare", {100}}, follower, references(leader));
    for (std::size_t i = 101; i < leader.size(); ++i) {
        EXPECT_GT(close_leads[i], 0.8) << i;
        EXPECT_LT(close_follows[i], 0.2) << i;
        // The shares must stay within [0, 1].
        EXPECT_LE(close_leads[i], 1.0) << i;
        EXPECT_GE(close_follows[i], 0.0) << i;
    }
    // Flat prices: every regressor but the constant vanishes, the fit is singular.
    for (double v : run_pairs({"HasbrouckInformationShare", {6}}, std::vector<double>(20, 5.0),
                              references(std::vector<double>(20, 4.0)))) {
        if (std::isnan(v)) continue;
        // Where a flat pair gives a value, it is exactly 0.5.
        EXPECT_EQ(v, 0.5);
    }
}

TEST(PairsRelativeStrength, RatioAverageAndRsi) {
    // Ratios 1, 2, 3, 2: SMA(2) 2.5, 2.5; RSI(2) 100, then gains and losses of 0.5 each: 50.
    const Rows rows = collect({"RelativeStrengthAB", {2, 2}}, pair_steps({2, 4, 6, 4}, references({2, 2, 2, 2})));
    // Step 2 has no row yet, although SMA(2) already has two ratios there.
    EXPECT_TRUE(rows[1].empty());
    // The SMA(2) of ratios 2 and 3 is 2.5; RSI is 100 after two gains.
    EXPECT_TRUE(matches(rows[2], {3, 3, 2.5, 100}, exact)) << "step 3";
    // The SMA(2) of 3 and 2 is 2.5 again; RSI is 50 once the averaged gains and losses are equal.
    EXPECT_TRUE(matches(rows[3], {2, 2, 2.5, 50}, exact)) << "step 4";
}
