/*
 * Tests a family of volatility indicators in five ways: hand-checked examples, comparison with
 * plain two-pass reference computations over a random candle walk, warm-up periods, construction
 * error messages, and exact results over unusable or flat inputs. Each reference function maps a
 * candle series to one expected value per step, with NaN where no value is due. The `referenced`
 * table pairs an indicator case with its reference. The `members` table lists every indicator with
 * its warm-up and with which non-positive prices it must skip. Running, collecting and matching go
 * through the support header's helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cpp/support/indicator_support.hpp"

using namespace ostrel;
using namespace ostrel::testing;

namespace {

// Positive prices with gaps between one close and the next open.
const Walk walk{.seed = 7, .step = 1.5, .gap = 0.3, .wick_max = 0.9};

// Plain two-pass statistics for the reference computations below.
double mean(const std::vector<double>& v) {
    // An empty vector gives 0/0, i.e. NaN; every caller here passes a non-empty window.
    double s = 0.0;
    for (double x : v) s += x;
    return s / static_cast<double>(v.size());
}
double sample_var(const std::vector<double>& v) {
    const double m = mean(v);
    double s = 0.0;
    for (double x : v) s += (x - m) * (x - m);
    // Divides by n − 1, so a window needs at least two values to give a finite variance.
    return s / static_cast<double>(v.size() - 1);
}
// The n values of v ending just before `end`.
std::vector<double> last(const std::vector<double>& v, std::size_t end, std::size_t n) {
    // Requires n ≤ end ≤ v.size(); for example end 7 and n 3 copy v[4], v[5], v[6].
    return {v.begin() + static_cast<long>(end - n), v.begin() + static_cast<long>(end)};
}
std::vector<double> true_ranges(const std::vector<Candle>& cs) {
    std::vector<double> out;
    for (std::size_t i = 0; i < cs.size(); ++i) {
        // The first candle has no previous close, so its true range is just high − low.
        double tr = cs[i].high - cs[i].low;
        if (i > 0) {
            // Later candles widen the range to reach the previous close: candle(10,12,9,10) then
            // candle(14.5,15,14,14.5) gives 3, then max(1, 5, 4) = 5.
            tr = std::max({tr, std::fabs(cs[i].high - cs[i - 1].close), std::fabs(cs[i].low - cs[i - 1].close)});
        }
        out.push_back(tr);
    }
    return out;
}
// Exponential average seeded with the mean of the first n values.
std::vector<double> ema(const std::vector<double>& v, std::size_t n) {
    std::vector<double> out(v.size(), NaN);
    // Smoothing factor 2/(n+1), for example 0.5 when n is 3.
    const double a = 2.0 / (static_cast<double>(n) + 1.0);
    double e = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Indices before n − 1 stay NaN. A NaN input there is skipped, so a tail-trimmed series
        // such as mass's e1 can still be averaged.
        if (i + 1 < n) continue;
        // Index n − 1 is seeded with the mean of the first n values; every later index blends the
        // new value into the previous average.
        e = i + 1 == n ? mean(last(v, n, n)) : a * v[i] + (1.0 - a) * e;
        out[i] = e;
    }
    return out;
}

// Per-step reference values of a member over candles (close members see the closes).
using Reference = std::vector<double> (*)(const std::vector<Candle>&);

// Window length shared by the reference computations and the `referenced` cases.
constexpr std::size_t N = 5;
// Annualises with 252 periods per year, matching the 252 passed to the annualised cases.
const double root252 = std::sqrt(252.0);

// Range estimators: the mean of a per-candle term over N candles, as √252·√mean·100.
template <double (*Term)(const Candle&)>
std::vector<double> range_estimator(const std::vector<Candle>& cs) {
    std::vector<double> terms, out;
    for (const Candle& c : cs) {
        terms.push_back(Term(c));
        // NaN until N terms are held; then the root of the last N terms' mean is scaled by √252
        // and 100.
        out.push_back(terms.size() < N ? NaN : root252 * std::sqrt(mean(last(terms, terms.size(), N))) * 100.0);
    }
    return out;
}
// Squared log of high over low, divided by 4·ln 2; a candle with high equal to low gives 0.
double parkinson_term(const Candle& c) { return std::pow(std::log(c.high / c.low), 2) / (4.0 * std::log(2.0)); }
double garman_klass_term(const Candle& c) {
    // Half the squared log range minus (2·ln 2 − 1) times the squared log of close over open.
    return 0.5 * std::pow(std::log(c.high / c.low), 2) - (2.0 * std::log(2.0) - 1.0) * std::pow(std::log(c.close / c.open), 2);
}
double rogers_satchell_term(const Candle& c) {
    // Sum of two products of log ratios from high and from low to close and to open; both factors
    // of each product share a sign, so each term is ≥ 0.
    return std::log(c.high / c.close) * std::log(c.high / c.open) + std::log(c.low / c.close) * std::log(c.low / c.open);
}

std::vector<double> returns_of(const std::vector<Candle>& cs) {
    std::vector<double> r;
    // n candles give n − 1 log returns of close over previous close.
    for (std::size_t i = 1; i < cs.size(); ++i) r.push_back(std::log(cs[i].close / cs[i - 1].close));
    return r;
}

// Applies f to the returns known at each step (one fewer than the candles seen).
template <class F>
std::vector<double> over_returns(const std::vector<Candle>& cs, F f) {
    const auto r = returns_of(cs);
    // The first candle has no return, so its slot is NaN. Step k then sees only the first k
    // returns, and f must not read past r[k−1].
    std::vector<double> out{NaN};
    for (std::size_t k = 1; k <= r.size(); ++k) out.push_back(f(r, k));
    return out;
}

std::vector<double> ref_historical(const std::vector<Candle>& cs) {
    return over_returns(cs, [](const std::vector<double>& r, std::size_t k) {
        // The first value comes once N returns (N+1 candles) are known: the sample variance of
        // those returns, annualised and in percent.
        return k < N ? NaN : root252 * std::sqrt(sample_var(last(r, k, N))) * 100.0;
    });
}
std::vector<double> ref_realized(const std::vector<Candle>& cs) {
    return over_returns(cs, [](const std::vector<double>& r, std::size_t k) {
        if (k < N) return NaN;
        double s = 0.0;
        for (double x : last(r, k, N)) s += x * x;
        // Square root of the sum of the last N squared returns, with no annualising.
        return std::sqrt(s);
    });
}
std::vector<double> ref_bipower(const std::vector<Candle>& cs) {
    return over_returns(cs, [](const std::vector<double>& r, std::size_t k) {
        if (k < N) return NaN;
        const auto w = last(r, k, N);
        double s = 0.0;
        // π/2 times the sum of |rᵢ·rᵢ₊₁| over the N − 1 adjacent pairs in the window.
        for (std::size_t i = 0; i + 1 < w.size(); ++i) s += std::fabs(w[i] * w[i + 1]);
        return std::numbers::pi / 2.0 * s;
    });
}
std::vector<double> ref_jump(const std::vector<Candle>& cs) {  // threshold 1
    return over_returns(cs, [](const std::vector<double>& r, std::size_t k) {
        // Needs N earlier returns plus the latest one, hence N + 1 returns.
        if (k < N + 1) return NaN;
        // The window is the N returns before the latest, so the latest cannot dilute its own test.
        const auto w = last(r, k - 1, N);
        const double sd = std::sqrt(sample_var(w)), d = r[k - 1] - mean(w);
        // With threshold 1, a deviation beyond one sample deviation gives ±1; equality gives 0.
        return d > sd ? 1.0 : d < -sd ? -1.0 : 0.0;
    });
}
std::vector<double> ref_ewma(const std::vector<Candle>& cs) {  // lambda 0.94
    return over_returns(cs, [](const std::vector<double>& r, std::size_t k) {
        // Seeded with the first squared return, so the first value is |r₀|.
        double v = r[0] * r[0];
        // Each later return enters as 0.06·r² + 0.94·v; the loop recomputes from the start at
        // every step.
        for (std::size_t i = 1; i < k; ++i) v = 0.06 * r[i] * r[i] + 0.94 * v;
        return std::sqrt(v);
    });
}
std::vector<double> ref_garch(const std::vector<Candle>& cs) {  // (1e-5, 0.1, 0.85)
    return over_returns(cs, [](const std::vector<double>& r, std::size_t k) {
        // Starts at the long-run variance ω/(1 − α − β) = 1e-5/0.05 = 2e-4, whatever the first
        // return.
        double v = 1e-5 / 0.05;
        // Step i uses return i − 1, so a return reaches the variance one step after it is seen.
        for (std::size_t i = 1; i < k; ++i) v = 0.85 * v + 1e-5 + 0.1 * r[i - 1] * r[i - 1];
        return std::sqrt(v);
    });
}
std::vector<double> ref_yang_zhang(const std::vector<Candle>& cs) {
    std::vector<double> o, c, rs, out{NaN};
    // With N = 5, (N+1)/(N−1) is 1.5, so k = 0.34/2.84 ≈ 0.1197.
    const double k = 0.34 / (1.34 + (N + 1.0) / (N - 1.0));
    for (std::size_t i = 1; i < cs.size(); ++i) {
        // Overnight, open-to-close and Rogers–Satchell series all start at the second candle, so
        // candle i has i entries in each.
        o.push_back(std::log(cs[i].open / cs[i - 1].close));
        c.push_back(std::log(cs[i].close / cs[i].open));
        rs.push_back(rogers_satchell_term(cs[i]));
        // Fewer than N entries in each series: no value yet.
        if (i < N) {
            out.push_back(NaN);
            continue;
        }
        // Overnight variance plus k times open-to-close variance plus (1 − k) times the mean
        // Rogers–Satchell term.
        const double v = sample_var(last(o, i, N)) + k * sample_var(last(c, i, N)) + (1 - k) * mean(last(rs, i, N));
        out.push_back(root252 * std::sqrt(v) * 100.0);
    }
    return out;
}
std::vector<double> ref_natr(const std::vector<Candle>& cs) {
    const auto tr = true_ranges(cs);
    std::vector<double> out(cs.size(), NaN);
    double atr = 0.0;
    for (std::size_t i = N - 1; i < cs.size(); ++i) {
        // Seeded at index N − 1 with the mean of the first N true ranges, then smoothed as
        // (atr·(N−1) + tr)/N.
        atr = i == N - 1 ? mean(last(tr, N, N)) : (atr * (N - 1) + tr[i]) / N;
        // A close of 0 divides to ±∞ or NaN here.
        out[i] = 100.0 * atr / cs[i].close;
    }
    return out;
}
std::vector<double> ref_choppiness(const std::vector<Candle>& cs) {
    const auto tr = true_ranges(cs);
    std::vector<double> out(cs.size(), NaN);
    for (std::size_t i = N - 1; i < cs.size(); ++i) {
        double s = 0.0, hh = -Inf, ll = Inf;
        // The window's first true range may reach the previous candle's close, while the highest
        // high and lowest low use only window candles.
        for (std::size_t j = i + 1 - N; j <= i; ++j) {
            s += tr[j];
            hh = std::max(hh, cs[j].high);
            ll = std::min(ll, cs[j].low);
        }
        // Ranges of 2 around an unchanged close give a sum of 10 over a spread of 2 when N = 5, so
        // log10 5 / log10 5 · 100 = 100.
        out[i] = 100.0 * std::log10(s / (hh - ll)) / std::log10(double(N));
    }
    return out;
}
std::vector<double> ref_ulcer(const std::vector<Candle>& cs) {
    std::vector<double> d2, out(cs.size(), NaN);
    for (std::size_t i = N - 1; i < cs.size(); ++i) {
        double m = -Inf;
        for (std::size_t j = i + 1 - N; j <= i; ++j) m = std::max(m, cs[j].close);
        // Drawdown in percent of the close below the highest close of the last N. Closes 10, 8
        // with N = 2 give −20.
        const double d = 100.0 * (cs[i].close - m) / m;
        d2.push_back(d * d);
        // The RMS needs N drawdowns, each itself needing N closes, so the first value is at index
        // 2N − 2.
        if (d2.size() >= N) out[i] = std::sqrt(mean(last(d2, d2.size(), N)));
    }
    return out;
}
std::vector<double> ref_mass(const std::vector<Candle>& cs) {  // (3, 4)
    std::vector<double> range;
    for (const Candle& c : cs) range.push_back(c.high - c.low);
    // e1 is NaN at indices 0 and 1, because the EMA period is 3.
    const auto e1 = ema(range, 3);
    // Dropping e1's first two entries makes e2_seen[i] line up with e1[i + 2].
    const auto e2_seen = ema(last(e1, e1.size(), e1.size() - 2), 3);
    std::vector<double> ratios, out(cs.size(), NaN);
    for (std::size_t i = 0; i < e2_seen.size(); ++i) {
        if (std::isnan(e2_seen[i])) continue;
        ratios.push_back(e1[i + 2] / e2_seen[i]);
        // The sum of the last 4 ratios, written as 4 times their mean. The first value lands at
        // index 7, matching MassIndex's warm-up of 8.
        if (ratios.size() >= 4) out[i + 2] = 4.0 * mean(last(ratios, ratios.size(), 4));
    }
    return out;
}
std::vector<double> ref_chaikin(const std::vector<Candle>& cs) {  // (3, 4)
    std::vector<double> range;
    for (const Candle& c : cs) range.push_back(c.high - c.low);
    const auto e = ema(range, 3);
    std::vector<double> out(cs.size(), NaN);
    for (std::size_t i = 4; i < cs.size(); ++i)
        if (!std::isnan(e[i - 4])) out[i] = 100.0 * (e[i] - e[i - 4]) / e[i - 4];
    return out;
}
std::vector<double> ref_volatility_ratio(const std::vector<Candle>& cs) {
    const auto tr = true_ranges(cs);
    // avg[j] belongs to candle j + 1, because the first true range, being only high − low, is
    // dropped.
    const auto avg = ema(last(tr, tr.size(), tr.size() - 1), N);  // from the second candle
    std::vector<double> out(cs.size(), NaN);
    for (std::size_t i = 2; i < cs.size(); ++i)
        if (!std::isnan(avg[i - 2])) out[i] = tr[i] / avg[i - 2];
    return out;
}
std::vector<double> ref_vol_of_vol(const std::vector<Candle>& cs) {  // (3, 4)
    std::vector<double> sigmas;
    // sigmas is captured by reference: over_returns calls the lambda once per step in increasing
    // k, so the deviations accumulate in order.
    return over_returns(cs, [&](const std::vector<double>& r, std::size_t k) {
        if (k < 3) return NaN;
        // Sample deviation of the last 3 returns, recorded from the third return on.
        sigmas.push_back(std::sqrt(sample_var(last(r, k, 3))));
        // Sample deviation of the last 4 recorded deviations, first available at k = 6.
        return sigmas.size() < 4 ? NaN : std::sqrt(sample_var(last(sigmas, sigmas.size(), 4)));
    });
}

// Pairs an indicator case, meaning name and parameters, with the reference that should reproduce
// its primary output.
struct Member {
    Case c;
    Reference ref;
};

// The parameters here must match the constants built into each reference: threshold 1, λ 0.94,
// GARCH (1e-5, 0.1, 0.85), windows (3, 4), and N elsewhere.
const std::vector<Member> referenced{
    {{"HistoricalVolatility", {N, 252}}, ref_historical},
    {{"ParkinsonVolatility", {N, 252}}, range_estimator<parkinson_term>},
    {{"GarmanKlassVolatility", {N, 252}}, range_estimator<garman_klass_term>},
    {{"RogersSatchellVolatility", {N, 252}}, range_estimator<rogers_satchell_term>},
    {{"YangZhangVolatility", {N, 252}}, ref_yang_zhang},
    {{"RealizedVolatility", {N}}, ref_realized},
    {{"BipowerVariation", {N}}, ref_bipower},
    {{"JumpIndicator", {N, 1}}, ref_jump},
    {{"EwmaVolatility", {0.94}}, ref_ewma},
    {{"Garch11", {1e-5, 0.1, 0.85}}, ref_garch},
    {{"Natr", {N}}, ref_natr},
    {{"ChoppinessIndex", {N}}, ref_choppiness},
    {{"UlcerIndex", {N}}, ref_ulcer},
    {{"MassIndex", {3, 4}}, ref_mass},
    {{"ChaikinVolatility", {3, 4}}, ref_chaikin},
    {{"VolatilityRatio", {N}}, ref_volatility_ratio},
    {{"VolatilityOfVolatility", {3, 4}}, ref_vol_of_vol},
};

// Every member, with its warm-up.
struct Warmup {
    Case c;
    // Expected warm-up period, which is also where the first value must appear.
    std::size_t warmup;
    int logarithmic;  // 0: arithmetic; 1: skips closes that are not positive; 2: also lows
};
// Only warm-ups and skipping are checked for these cases, so their parameters may differ from the
// referenced ones, as for JumpIndicator and Garch11.
const std::vector<Warmup> members{
    {{"TrueRange", {}}, 1, 0},
    {{"Atr", {5}}, 5, 0},
    {{"Natr", {5}}, 5, 0},
    {{"HistoricalVolatility", {5, 252}}, 6, 1},
    {{"ParkinsonVolatility", {5, 252}}, 5, 2},
    {{"GarmanKlassVolatility", {5, 252}}, 5, 2},
    {{"RogersSatchellVolatility", {5, 252}}, 5, 2},
    {{"YangZhangVolatility", {5, 252}}, 6, 2},
    {{"RealizedVolatility", {5}}, 6, 1},
    {{"BipowerVariation", {5}}, 6, 1},
    {{"JumpIndicator", {5, 2}}, 7, 1},
    {{"EwmaVolatility", {0.94}}, 2, 1},
    {{"Garch11", {1e-6, 0.1, 0.8}}, 2, 1},
    {{"ChoppinessIndex", {5}}, 5, 0},
    {{"UlcerIndex", {5}}, 9, 0},
    {{"MassIndex", {3, 4}}, 8, 0},
    {{"ChaikinVolatility", {3, 4}}, 7, 0},
    {{"VolatilityRatio", {5}}, 7, 0},
    {{"VolatilityOfVolatility", {3, 4}}, 7, 1},
    {{"VolatilityCone", {3, 4}}, 7, 1},
};

}  // namespace

// Small hand-checked series with exact expected values.
TEST(VolatilityExamples, DocumentedCases) {
    // The return of each 10 % step: 100 → 110 → 121.
    const double r = std::log(1.1);
    // Equal returns ln 1.1: no variance.
    EXPECT_TRUE(matches(run_closes("HistoricalVolatility", {2, 252}, {100, 110, 121}), {NaN, NaN, 0}))
        << "HistoricalVolatility(2,252)";
    // The first EWMA value is |r|; a return whose square equals the variance leaves it untouched.
    EXPECT_TRUE(matches(run_closes("EwmaVolatility", {0.3}, {100, 110, 121}), {NaN, r, r})) << "EwmaVolatility(0.3)";
    // A single return of ln 0.5 gives its absolute value, −ln 0.5.
    EXPECT_TRUE(matches(run_closes("EwmaVolatility", {0.5}, {100, 50}), {NaN, -std::log(0.5)}))
        << "EwmaVolatility(0.5)";
    // GARCH starts at the long-run deviation whatever the first return, then takes that return.
    const double long_run = 0.01 / (1.0 - 0.1 - 0.8);
    // Two very different first moves both give √0.1 at the second step, showing that the first
    // value ignores the return.
    for (double second : {101.0, 150.0}) {
        const auto v = run_closes("Garch11", {0.01, 0.1, 0.8}, {100, second, second});
        EXPECT_DOUBLE_EQ(v[1], std::sqrt(long_run)) << second;
        const double r1 = std::log(second / 100.0);
        // The third close repeats the second, so the latest return is 0; it does not reach this
        // value anyway.
        EXPECT_DOUBLE_EQ(v[2], std::sqrt(0.8 * long_run + (0.01 + 0.1 * r1 * r1))) << second;
    }
    // Identical previous returns: no deviation, no jump.
    EXPECT_TRUE(matches(run_closes("JumpIndicator", {3, 1}, {100, 100, 100, 100, 200}), {NaN, NaN, NaN, NaN, 0}))
        << "JumpIndicator(3,1)";
    // Closes 100, 101, 100, 200, 100. The doubling sits far above the mean of the two small
    // returns before it, giving 1. The halving falls below the mean (about 0.34) of ln(100/101)
    // and ln 2 by more than their deviation (about 0.50), giving −1.
    EXPECT_TRUE(matches(run_closes("JumpIndicator", {2, 1}, {100, 101, 100, 200, 100}), {NaN, NaN, NaN, 1, -1}))
        << "JumpIndicator(2,1)";
    // Two returns of ln 1.1: √(2r²).
    EXPECT_TRUE(matches(run_closes("RealizedVolatility", {2}, {100, 110, 121}), {NaN, NaN, std::sqrt(r * r + r * r)}))
        << "RealizedVolatility(2)";
    EXPECT_TRUE(matches(run_closes("BipowerVariation", {2}, {100, 110, 99}),
                        {NaN, NaN, 1.5707963267948966 * std::fabs(r * std::log(99.0 / 110.0))}))
        << "BipowerVariation(2)";
    // Parkinson over one candle spanning a factor 2: ln2²/(4·ln 2) = ln 2 / 4.
    EXPECT_TRUE(matches(run_candles("ParkinsonVolatility", {1, 1}, {candle(1.5, 2, 1, 1.5)}),
                        {std::sqrt(std::log(2.0) / 4.0) * 100.0}, near_scaled(1e-9)))
        << "ParkinsonVolatility(1,1)";
    // A candle with high = low contributes nothing.
    EXPECT_TRUE(
        matches(run_candles("ParkinsonVolatility", {2, 252}, {candle(5, 5, 5, 5), candle(7, 7, 7, 7)}), {NaN, 0}))
        << "ParkinsonVolatility(2,252) flat";
    // Drawdowns −20 % and 0 %, then a window without drawdown.
    EXPECT_TRUE(matches(run_closes("UlcerIndex", {2}, {10, 8, 8, 10}), {NaN, NaN, std::sqrt(200.0), 0}))
        << "UlcerIndex(2)";
    // True ranges 3 and then 5, the second reaching down to the previous close of 10.
    EXPECT_TRUE(matches(run_candles("TrueRange", {}, {candle(10, 12, 9, 10), candle(14.5, 15, 14, 14.5)}), {3, 5}))
        << "TrueRange";
    // N = 1: the first true range (from the second candle) seeds the average, which then follows
    // each range; every value divides by the average before its candle.
    const std::vector<Candle> ranges{candle(10, 11, 9, 10), candle(10, 11, 9, 10), candle(10, 12, 8, 10),
                                     candle(10, 10.5, 9.5, 10)};
    // True ranges 2, 2, 4, 1, and the averages from the second candle on are 2, 4, 1. So step 3
    // gives 4/2 = 2 and step 4 gives 1/4 = 0.25.
    EXPECT_TRUE(matches(run_candles("VolatilityRatio", {1}, ranges), {NaN, NaN, 2, 0.25})) << "VolatilityRatio(1)";
    // Ranges 2, 2, 4: e = 2, 2, 4 with N = 1; change over one candle 0 then 100 %.
    EXPECT_TRUE(matches(run_candles("ChaikinVolatility", {1, 1}, {ranges[0], ranges[1], ranges[2]}), {NaN, 0, 100}))
        << "ChaikinVolatility(1,1)";
}

// Over 70 random candles, each referenced case's primary output must track its reference within
// near_scaled(1e-9).
TEST(VolatilityExamples, AgainstPlainComputation) {
    const auto candles = random_candles(70, walk);
    for (const auto& m : referenced)
        EXPECT_TRUE(matches(primary(collect(m.c, candles)), m.ref(candles), near_scaled(1e-9))) << label(m.c);
}

TEST(VolatilityExamples, UlcerIndexOverLongFallingWindows) {
    // Long falling runs fill the maximum's deque to its whole window.
    std::vector<double> closes;
    // A slope of −1 per step with a sine wobble of amplitude 5, plus an 80-point spike whenever i
    // is a multiple of 97.
    for (int i = 0; i < 300; ++i) closes.push_back(400.0 - i + 5.0 * std::sin(i * 0.3) + (i % 97 == 0 ? 80.0 : 0.0));
    const std::size_t n = 40;
    std::vector<double> d2, want(closes.size(), NaN);
    for (std::size_t i = n - 1; i < closes.size(); ++i) {
        // The highest close over the n closes ending at i.
        const double m = *std::max_element(closes.begin() + static_cast<long>(i + 1 - n), closes.begin() + static_cast<long>(i + 1));
        d2.push_back(std::pow(100.0 * (closes[i] - m) / m, 2));
        // As in ref_ulcer: RMS of the last n squared drawdowns, first due at index 2n − 2 = 78.
        if (d2.size() >= n) want[i] = std::sqrt(mean(last(d2, d2.size(), n)));
    }
    EXPECT_TRUE(matches(run_closes("UlcerIndex", {40}, closes), want, near_scaled(1e-9))) << "UlcerIndex(40)";
}

// The cone's rows are compared with order statistics over the last 4 deviations of 3 returns.
TEST(VolatilityExamples, VolatilityConeRanksTheCurrentDeviation) {
    const auto candles = random_candles(40, walk);
    const auto rows = collect({"VolatilityCone", {3, 4}}, candles);
    const auto r = returns_of(candles);
    std::vector<double> sigmas;
    // sigmas[j] is the deviation over the 3 returns ending at return j + 2, i.e. at candle j + 3.
    for (std::size_t k = 3; k <= r.size(); ++k) sigmas.push_back(std::sqrt(sample_var(last(r, k, 3))));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Steps before the seventh give empty rows.
        if (i + 1 < 7) {
            EXPECT_TRUE(rows[i].empty()) << i;
            continue;
        }
        // At candle i the latest deviation is sigmas[i − 3], so this takes sigmas i − 6 through i
        // − 3.
        auto held = last(sigmas, i - 2, 4);
        const double now = held.back();
        std::sort(held.begin(), held.end());
        // The share of held deviations at or below the current one; the 1e-12 slack counts the
        // current one despite rounding.
        const double below = static_cast<double>(std::count_if(held.begin(), held.end(), [&](double s) { return s <= now + 1e-12; }));
        // The median of four is the mean of the middle two.
        EXPECT_TRUE(matches(rows[i], {now, now, held[0], (held[1] + held[2]) / 2, held[3], 100.0 * below / 4.0},
                            near_scaled(1e-9)))
            << "VolatilityCone(3,4) step " + std::to_string(i + 1);
    }
    auto cone = make("VolatilityCone", {3, 4});
    ASSERT_TRUE(cone);
    EXPECT_EQ(output_names(*cone), (std::vector<std::string>{"current", "min", "median", "max", "percentile"}));
}

TEST(VolatilityExamples, AverageDailyRangeOverFinishedDays) {
    // One hour in milliseconds; the day boundaries fall at multiples of 24 hours.
    constexpr std::int64_t hour = 3'600'000;
    // A candle whose open and close equal its low, with volume 1 at time ts.
    auto at = [](double high, double low, std::int64_t ts) { return candle(low, high, low, low, 1.0, ts); };
    const std::vector<Candle> candles{
        at(12, 10, 1 * hour), at(13, 11, 5 * hour),   // day 1: range 3
        at(20, 19, 25 * hour),                        // day 2: range 1
        at(30, 25, 49 * hour), at(31, 29, 50 * hour), // day 3: range 6
        at(40, 40, 73 * hour),                        // day 4
    };
    // No value until a day has finished; then the mean of the finished days held (at most 2).
    EXPECT_TRUE(matches(run_candles("AverageDailyRange", {2, 0}, candles), {NaN, NaN, 3, 2, 2, 3.5}))
        << "AverageDailyRange(2,0)";
    // Shifted two hours back, each day's first candle falls on the day before.
    EXPECT_TRUE(matches(run_candles("AverageDailyRange", {2, -120}, candles), {NaN, 2, 2, 5.5, 7, 7}))
        << "AverageDailyRange(2,-120)";
    auto adr = make("AverageDailyRange", {2, 0});
    ASSERT_TRUE(adr);
    EXPECT_EQ(adr->warmup_period(), 2u);
}

// On 40 random candles, every member reports its warm-up, gives its first value there and never
// gives NaN afterwards.
TEST(VolatilityWarmup, FirstValueAtWarmupPeriod) {
    const auto candles = random_candles(40, walk);
    for (const auto& w : members) {
        auto ind = make(w.c.name, w.c.params);
        ASSERT_TRUE(ind) << label(w.c);
        EXPECT_EQ(ind->warmup_period(), w.warmup) << label(w.c);
        const auto values = primary(collect(w.c, candles));
        EXPECT_EQ(first_value_at(values), w.warmup) << label(w.c);
        for (std::size_t i = w.warmup; i < values.size(); ++i) EXPECT_FALSE(std::isnan(values[i])) << label(w.c);
    }
}

TEST(VolatilityConstruction, Messages) {
    // Expected message texts, compared after the indicator-name prefix.
    const std::string max = "invalid period: period exceeds the maximum supported window length (see MAX_PERIOD)";
    const std::string zero = "period must be greater than zero";
    const std::string garch_stationary = "invalid parameter: GARCH(1,1) requires alpha + beta < 1 (covariance stationarity)";
    const std::string ewma = "invalid parameter: EWMA volatility lambda must be in the open interval (0, 1)";
    // A period far beyond any supported window.
    const double big = 18446744073709551615.0;
    struct M {
        Case c;
        std::string want;  // after "invalid parameters for indicator NAME: ", or "ok"
    };
    const std::vector<M> table{
        {{"Atr", {1e-20}}, zero},
        {{"Atr", {16777217}}, max},
        {{"Natr", {big}}, max},
        {{"HistoricalVolatility", {1, 252}}, "invalid period: historical volatility period must be >= 2"},
        {{"HistoricalVolatility", {1e-20, 252}}, "invalid period: historical volatility period must be >= 2"},
        {{"HistoricalVolatility", {16777217, 252}}, max},
        {{"HistoricalVolatility", {2, big}}, "ok"},  // periods per year size no window
        {{"HistoricalVolatility", {2, 1e-20}}, "ok"},
        {{"ParkinsonVolatility", {16777216, 1}}, "ok"},
        {{"GarmanKlassVolatility", {16777217, 252}}, max},
        {{"RogersSatchellVolatility", {1e-20, 252}}, zero},
        {{"YangZhangVolatility", {1, 252}}, "invalid period: Yang-Zhang period must be >= 2"},
        {{"YangZhangVolatility", {big, 252}}, max},
        {{"RealizedVolatility", {16777217}}, max},
        {{"BipowerVariation", {1}}, "invalid period: bipower variation period must be >= 2"},
        {{"JumpIndicator", {1, 2}}, "invalid period: jump indicator needs period >= 2"},
        {{"JumpIndicator", {5, 0}}, "invalid parameter: jump indicator threshold must be finite and positive"},
        {{"JumpIndicator", {5, -1}}, "invalid parameter: jump indicator threshold must be finite and positive"},
        {{"JumpIndicator", {1, 0}}, "invalid period: jump indicator needs period >= 2"},
        {{"EwmaVolatility", {0}}, ewma},
        {{"EwmaVolatility", {1}}, ewma},
        {{"EwmaVolatility", {-0.5}}, ewma},
        {{"EwmaVolatility", {0.999}}, "ok"},
        {{"Garch11", {0.1, 0.5, 0.5}}, garch_stationary},
        {{"Garch11", {0, 0.1, 0.1}}, "invalid parameter: GARCH(1,1) omega must be > 0"},
        {{"Garch11", {-1, -1, 2}}, "invalid parameter: GARCH(1,1) omega must be > 0"},
        {{"Garch11", {0.1, -0.1, 0.5}}, "invalid parameter: GARCH(1,1) alpha and beta must be >= 0"},
        {{"Garch11", {0.1, 1.5, -0.1}}, "invalid parameter: GARCH(1,1) alpha and beta must be >= 0"},
        {{"Garch11", {0.1, 0, 0.9999}}, "ok"},
        {{"Garch11", {1e308, 0.5, 0.4}}, "invalid parameter: GARCH(1,1) parameters must be finite"},  // ω/(1 − α − β)
        {{"Garch11", {1e308, 0, 0}}, "ok"},
        {{"ChoppinessIndex", {1}}, "invalid period: choppiness index needs period >= 2"},
        {{"UlcerIndex", {16777217}}, max},
        {{"MassIndex", {9, 16777217}}, max},
        {{"MassIndex", {1e-20, 25}}, zero},
        {{"ChaikinVolatility", {10, big}}, max},
        {{"ChaikinVolatility", {16777216, 16777216}}, "ok"},
        {{"VolatilityRatio", {16777217}}, max},
        {{"AverageDailyRange", {16777217, 0}}, max},
        {{"AverageDailyRange", {5, -1440}}, "ok"},
        {{"VolatilityOfVolatility", {1, 5}}, "invalid period: vol-of-vol windows must both be >= 2"},
        {{"VolatilityOfVolatility", {5, 1}}, "invalid period: vol-of-vol windows must both be >= 2"},
        {{"VolatilityOfVolatility", {5, 1e-20}}, "invalid period: vol-of-vol windows must both be >= 2"},
        {{"VolatilityCone", {1, 5}}, "invalid period: volatility cone window and lookback must both be >= 2"},
        {{"VolatilityCone", {5, 1}}, "invalid period: volatility cone window and lookback must both be >= 2"},
        {{"VolatilityCone", {5, 16777217}}, max},
    };
    // Each case must either construct, for "ok", or fail with exactly the given message.
    for (const auto& m : table) expect_creation(m.c, m.want);
}

// Interleaves unusable candles into a clean series; every member must skip them without changing
// its outputs or state.
TEST(VolatilityInputs, UnusableInputsAreSkippedWithoutStateChange) {
    const auto clean = random_candles(60, walk);
    for (const auto& w : members) {
        auto probe = make(w.c.name, w.c.params);
        ASSERT_TRUE(probe) << label(w.c);
        // Close-fed members get bad closes; candle-fed members get malformed candles.
        const bool close_fed = probe->input_kind() == InputKind::Close;
        // The lambda returns the extra candles for position i. Residues mod 7, 11, 9 and 13 spread
        // the kinds, so some positions get several.
        expect_unusable_steps_change_nothing(w.c, with_unusable(clean, [&](std::size_t i) {
            std::vector<Candle> extra;
            // Nothing is added after the last clean candle.
            if (i == clean.size()) return extra;
            if (close_fed) {
                if (i % 7 == 3) extra.push_back(bar(NaN));
                if (i % 11 == 5) extra.push_back(bar(-Inf));
                // Zero and negative closes are unusable only for members taking logarithms.
                if (w.logarithmic && i % 9 == 4) extra.push_back(bar(0.0));
                if (w.logarithmic && i % 13 == 6) extra.push_back(bar(-3.0));
            } else {
                if (i % 7 == 3) extra.push_back(candle(10, 9, 11, 10));    // high below low
                if (i % 11 == 5) extra.push_back(candle(NaN, 11, 9, 10));
                // A low of 0 is unusable only for members that also take the log of the low.
                if (w.logarithmic == 2 && i % 9 == 4) extra.push_back(candle(1, 2, 0, 1));  // low of 0
                if (w.logarithmic && i % 13 == 6) extra.push_back(candle(-1, 1, -2, 0));  // close of 0
            }
            return extra;
        }));
    }
}

TEST(VolatilityInputs, NonPositivePricesInArithmeticMembers) {
    // Natr keeps averaging through a close of 0 but has no percentage there.
    const std::vector<Candle> cs{candle(1, 2, -1, 1), candle(0, 1, -1, 0), candle(0, 2, -1, 1)};
    // True ranges 3, 2, 3 with N = 1 give averages 3, 2, 3. Dividing by the closes 1, 0, 1 gives
    // 300, no value, 300.
    EXPECT_TRUE(matches(run_candles("Natr", {1}, cs), {300, NaN, 300})) << "Natr(1)";
    // Drawdowns from a maximum of 0 count as 0; negative prices are prices.
    EXPECT_TRUE(matches(run_closes("UlcerIndex", {2}, {0, -1, -1, -4}), {NaN, NaN, 0, std::sqrt(45000.0)}))
        << "UlcerIndex(2)";
}

// A noisy prefix followed by an identical tail must give results exact to the last bit once
// windows hold only the tail.
TEST(VolatilityInputs, FlatStretchesGiveExactValues) {
    const auto noisy = random_candles(40, walk);
    const std::size_t after = noisy.size();
    auto series = [&](bool noisy_first, const Candle& tail, std::size_t count) {
        // Without the noisy prefix, the series is the tail alone.
        auto out = noisy_first ? noisy : std::vector<Candle>{};
        for (std::size_t i = 0; i < count; ++i) out.push_back(tail);
        return out;
    };
    std::vector<Candle> rising = noisy;
    // Closes 200 to 213 keep rising, so each sits at its window's maximum with no drawdown.
    for (int i = 0; i < 14; ++i) rising.push_back(bar(200.0 + i));
    const Candle still = candle(100, 100, 100, 100);
    const Candle steady = bar(100.0, 1.0, 1.0);  // range 2 around an unchanged close
    struct F {
        Case c;
        std::vector<Candle> series;
        std::size_t from;  // first step whose window holds only the flat tail
        double want;       // NaN: no value
    };
    const std::vector<F> table{
        {{"ParkinsonVolatility", {6, 252}}, series(true, still, 14), after + 6, 0},
        {{"GarmanKlassVolatility", {6, 252}}, series(true, still, 14), after + 6, 0},
        {{"RogersSatchellVolatility", {6, 252}}, series(true, still, 14), after + 6, 0},
        {{"YangZhangVolatility", {6, 252}}, series(true, still, 14), after + 7, 0},
        {{"HistoricalVolatility", {6, 252}}, series(true, still, 14), after + 7, 0},
        {{"RealizedVolatility", {6}}, series(true, still, 14), after + 7, 0},
        {{"BipowerVariation", {6}}, series(true, still, 14), after + 7, 0},
        {{"JumpIndicator", {6, 0.5}}, series(true, still, 14), after + 8, 0},
        {{"VolatilityOfVolatility", {3, 4}}, series(true, still, 14), after + 7, 0},
        {{"VolatilityCone", {3, 4}}, series(true, still, 14), after + 7, 0},
        {{"UlcerIndex", {6}}, rising, after + 6, 0},
        {{"ChoppinessIndex", {6}}, series(true, still, 14), after + 6, NaN},  // no range to compare with
        {{"ChoppinessIndex", {5}}, series(false, steady, 14), 5, 100},
        // Recursive averages of a constant reproduce it exactly.
        {{"MassIndex", {3, 4}}, series(false, steady, 20), 8, 4},
        {{"ChaikinVolatility", {3, 4}}, series(false, steady, 20), 7, 0},
        {{"ChaikinVolatility", {3, 4}}, series(false, still, 20), 7, 0},  // from an average of 0
        {{"VolatilityRatio", {3}}, series(false, steady, 20), 5, 1},
        {{"VolatilityRatio", {3}}, series(false, still, 20), 5, 0},  // average 0
        {{"Atr", {3}}, series(false, steady, 20), 3, 2},
        {{"Natr", {3}}, series(false, steady, 20), 3, 2},
    };
    // Every step from `from` on must equal want exactly; a NaN want requires NaN.
    for (const auto& f : table) {
        const std::vector<double> values = primary(collect(f.c, f.series));
        // `from` counts steps from 1, hence the − 1.
        for (std::size_t i = f.from - 1; i < values.size(); ++i)
            EXPECT_TRUE(matches(values[i], f.want)) << label(f.c) << " step " << i + 1;
    }
    // A cone of zero deviations: every order statistic 0 and all values at or below the current.
    const Rows cone = collect({"VolatilityCone", {3, 4}}, series(true, still, 14));
    EXPECT_TRUE(matches(cone.back(), {0, 0, 0, 0, 0, 100})) << "VolatilityCone(3,4) flat";
    // Days without range average exactly 0 once the ranged days have left the window.
    std::vector<Candle> days;
    // Eight days one day apart; only the first three have a range, of 7.3.
    for (std::int64_t d = 0; d < 8; ++d) days.push_back(candle(100, d < 3 ? 107.3 : 100, 100, 100, 1, d * 86'400'000));
    const auto adr = primary(collect({"AverageDailyRange", {3, 0}}, days));
    // Full windows of three days average 7.3, then 7.3·2/3, then 7.3/3, then 0 as the ranged days
    // leave.
    EXPECT_TRUE(matches(adr, {NaN, 7.3, 7.3, 7.3, 7.3 * 2 / 3, 7.3 / 3, 0, 0}, near_scaled(1e-9)))
        << "AverageDailyRange(3,0)";
    // Exact equality, stricter than the tolerance used for the whole vector.
    EXPECT_EQ(adr[6], 0.0);
    EXPECT_EQ(adr[7], 0.0);
}
