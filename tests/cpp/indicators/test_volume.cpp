/*
 * Tests the volume indicators, created by name through the support helpers. The tests cover
 * constructor error messages, the step at which each indicator gives its first value, skipping of
 * unusable candles, hand-worked values, huge ranges, zero-volume and zero-range cases, Klinger
 * accumulation, bar classes and named outputs. The functions in the anonymous namespace compute
 * each indicator directly from its definition over a whole candle vector, with NaN marking steps
 * that have no value. `matches` with `near_scaled(1e-9)` compares those series with the library's
 * output. The shared `WARMUPS` table drives both the warmup test and the skipping test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/cpp/support/indicator_support.hpp"

using namespace ostrel;
using namespace ostrel::testing;

namespace {

// Positive prices with gaps between one close and the next open, and positive volumes.
Walk walk(unsigned seed = 11) {
    // The default seed 11 serves the warmup test; the other tests pass their own seeds, so each
    // draws a different random series.
    return Walk{.seed = seed, .step = 1.5, .gap = 0.3, .wick_max = 0.9, .volume = Walk::Volume::Uniform};
}

// Plain references over series whose missing steps are NaN.
std::vector<double> sma(const std::vector<double>& v, std::size_t n) {
    // `seen` keeps only the values that are present, so the window covers the last n present
    // values and steps over NaN gaps. For example, {NaN, 1, 2, 3} with n = 2 gives {NaN, NaN, 1.5,
    // 2.5}.
    std::vector<double> out(v.size(), NaN), seen;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (std::isnan(v[i])) continue;
        seen.push_back(v[i]);
        if (seen.size() < n) continue;
        double s = 0.0;
        // The window is summed afresh at every step, so no running-sum rounding builds up between
        // steps.
        for (std::size_t j = seen.size() - n; j < seen.size(); ++j) s += seen[j];
        out[i] = s / static_cast<double>(n);
    }
    return out;
}
// Exponential average with the given alpha, seeded with the mean of its first `seed` values.
std::vector<double> ema(const std::vector<double>& v, std::size_t seed, double alpha) {
    std::vector<double> out(v.size(), NaN);
    // `count` counts only the values that are present; NaN steps neither advance the seed nor
    // update the average.
    std::size_t count = 0;
    double e = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (std::isnan(v[i])) continue;
        // The first seed − 1 values are only summed into `e`; the seed-th value turns that sum
        // into the mean. For example, seed 3 and alpha 0.5 over 1, 2, 3, 4 gives NaN, NaN, 2, then
        // 0.5·4 + 0.5·2 = 3. A seed of 1 starts at the first value.
        if (++count < seed) {
            e += v[i];
            continue;
        }
        e = count == seed ? (e + v[i]) / static_cast<double>(seed) : alpha * v[i] + (1.0 - alpha) * e;
        out[i] = e;
    }
    return out;
}
std::vector<double> ema(const std::vector<double>& v, std::size_t n) {
    // This is the usual period form of alpha: n = 3 gives 0.5 and n = 10 gives 2/11.
    return ema(v, n, 2.0 / (static_cast<double>(n) + 1.0));
}
// Subtracts element by element over a's length; a NaN on either side gives NaN, so the difference
// has a value only where both series do.
std::vector<double> minus(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> out;
    for (std::size_t i = 0; i < a.size(); ++i) out.push_back(a[i] - b[i]);
    return out;
}
// f(candle, previous candle) from the second candle on.
template <class F>
std::vector<double> per_change(const std::vector<Candle>& cs, F f) {
    // The first candle has no predecessor, so the output starts with NaN and keeps the same length
    // as the candles.
    std::vector<double> out{NaN};
    for (std::size_t i = 1; i < cs.size(); ++i) out.push_back(f(cs[i], cs[i - 1]));
    return out;
}
template <class F>
std::vector<double> running_total(const std::vector<Candle>& cs, F f) {
    std::vector<double> steps = per_change(cs, f), out;
    double total = 0.0;
    // The leading NaN step adds nothing, so the total starts at 0. For example, steps {NaN, 2,
    // −2.5, 0} give {0, 2, −0.5, −0.5}.
    for (double s : steps) out.push_back(std::isnan(s) ? total : total += s);
    return out;
}
double clv(const Candle& c) {
    // A zero range gives 0 instead of dividing by zero; otherwise the result lies in [−1, 1]. For
    // example, close 11 in the range 8–12 gives (3 − 1)/4 = 0.5.
    return c.high == c.low ? 0.0 : ((c.close - c.low) - (c.high - c.close)) / (c.high - c.low);
}
double wad_step(const Candle& c, const Candle& p) {
    // The previous close widens the low on an up close and the high on a down close; an unchanged
    // close adds nothing.
    if (c.close > p.close) return c.close - std::min(c.low, p.close);
    if (c.close < p.close) return c.close - std::max(c.high, p.close);
    return 0.0;
}
std::vector<double> wad(const std::vector<Candle>& cs) {
    auto out = running_total(cs, wad_step);
    // The first candle has no previous close, so the Williams line starts at the second candle,
    // matching its warmup of 2.
    out[0] = NaN;
    return out;
}
std::vector<double> adl(const std::vector<Candle>& cs) {
    std::vector<double> out;
    double total = 0.0;
    // Accumulates from the first candle on, so this line has a value at every step; a zero range
    // adds nothing through `clv`.
    for (const Candle& c : cs) out.push_back(total += c.volume * clv(c));
    return out;
}
// Gives +1, −1 or 0 by the direction of the close against the previous close.
double sign_of_move(const Candle& c, const Candle& p) { return c.close > p.close ? 1.0 : c.close < p.close ? -1.0 : 0.0; }
std::vector<double> volumes(const std::vector<Candle>& cs) {
    std::vector<double> out;
    for (const Candle& c : cs) out.push_back(c.volume);
    return out;
}

// Reference Klinger oscillator: a force series from the second candle, then the fast EMA minus the
// slow EMA of it. Both averages skip the leading NaN, so with slow = 10 the first value appears at
// index 10, which is step 11.
std::vector<double> kvo(const std::vector<Candle>& cs, std::size_t fast, std::size_t slow) {
    std::vector<double> force{NaN};
    double trend = 0.0, cm = 0.0;
    for (std::size_t i = 1; i < cs.size(); ++i) {
        const Candle &c = cs[i], &p = cs[i - 1];
        const double hlc = c.high + c.low + c.close, prev = p.high + p.low + p.close;
        const double t = hlc > prev ? 1.0 : hlc < prev ? -1.0 : 0.0;
        const double dm = c.high - c.low;
        // `cm` adds the current range while the trend keeps its sign and restarts at the current
        // range when the sign changes. The `i > 1` test forces a restart on the first pair, which
        // has no earlier trend.
        cm = i > 1 && t == trend ? cm + dm : dm;
        trend = t;
        // A zero `cm` can only come from a zero range at a restart; the force is then 0 rather
        // than 0/0. Example: dm 2 over cm 3 gives |2·(2/3 − 1)|·100 = 66.67 per unit of volume.
        force.push_back(cm == 0.0 ? 0.0 : c.volume * std::fabs(2.0 * (dm / cm - 1.0)) * t * 100.0);
    }
    return minus(ema(force, fast), ema(force, slow));
}

// Reference Twiggs money flow: the average of the volume-weighted accumulation divided by the
// average of volume, using alpha 1/n averages seeded by means, both from the second candle.
std::vector<double> twiggs(const std::vector<Candle>& cs, std::size_t n) {
    std::vector<double> ad{NaN}, vol{NaN};
    for (std::size_t i = 1; i < cs.size(); ++i) {
        const Candle &c = cs[i], &p = cs[i - 1];
        // These true high and low take in the previous close, so a gap counts as part of the
        // candle's range.
        const double h = std::max(c.high, p.close), l = std::min(c.low, p.close);
        // A zero true range adds 0; otherwise the volume is scaled by where the close sits in the
        // range, from −1 at the low to +1 at the high.
        ad.push_back(h - l <= 0.0 ? 0.0 : c.volume * (2.0 * c.close - h - l) / (h - l));
        vol.push_back(c.volume);
    }
    // avg += (x − avg)/N is an exponential average with alpha 1/N.
    const auto a = ema(ad, n, 1.0 / static_cast<double>(n));
    const auto v = ema(vol, n, 1.0 / static_cast<double>(n));
    std::vector<double> out;
    // A zero volume average gives 0. During warmup both averages are NaN, so the ratio stays NaN.
    for (std::size_t i = 0; i < cs.size(); ++i) out.push_back(v[i] == 0.0 ? 0.0 : a[i] / v[i]);
    return out;
}

// Reference demand index. From the second candle it records the range spanning each candle and its
// predecessor. Once n ranges exist, it compares the weighted price move with the average range and
// the candle's volume with the n-candle volume average. The buying and selling pressures are
// smoothed with alpha 2/(n + 1).
std::vector<double> demand_index(const std::vector<Candle>& cs, std::size_t n) {
    std::vector<double> out(cs.size(), NaN), ranges;
    const double alpha = 2.0 / (static_cast<double>(n) + 1.0);
    double b = NaN, s = NaN, last = 0.0;
    auto price = [](const Candle& c) { return (2.0 * c.close + c.high + c.low) / 4.0; };
    for (std::size_t i = 1; i < cs.size(); ++i) {
        const Candle &c = cs[i], &p = cs[i - 1];
        ranges.push_back(std::max(c.high, p.high) - std::min(c.low, p.low));
        // With n = 5 the first output comes at i = 5, which is step 6, matching its warmup. That
        // also makes i ≥ n − 1, so `cs[i - j]` stays in bounds.
        if (ranges.size() < n) continue;
        double range_sum = 0.0, volume_sum = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            range_sum += ranges[ranges.size() - 1 - j];
            volume_sum += cs[i - j].volume;
        }
        const double avg_range = range_sum / static_cast<double>(n), avg_volume = volume_sum / static_cast<double>(n);
        const double pc = price(c), pp = price(p);
        // If any of these is zero, the pressures are not updated and `last` repeats the previous
        // output. Before any update, the output is 0.
        if (pc != 0.0 && pp != 0.0 && avg_range != 0.0 && avg_volume != 0.0) {
            // The relative move is taken against the smaller of the two prices, so an equal rise
            // and fall give the same size.
            const double dp = (pc - pp) / std::min(pc, pp);
            const double vr = c.volume / avg_volume;
            // The exponent is capped at 88; a move that is large against the average range makes
            // `k` large and shrinks the opposing pressure.
            const double k = std::exp(std::min(std::fabs(dp) * 3.0 * pc / avg_range, 88.0));
            // On an up move selling pressure is divided by k; on a down or flat move buying
            // pressure is. A flat move has k = 1, so both pressures equal vr.
            const double bp = dp > 0.0 ? vr : vr / k, sp = dp > 0.0 ? vr / k : vr;
            // Each pressure is seeded with its first value and then averaged exponentially.
            b = std::isnan(b) ? bp : alpha * bp + (1.0 - alpha) * b;
            s = std::isnan(s) ? sp : alpha * sp + (1.0 - alpha) * s;
            // The output lies in [−100, 100]. For example, b = 2 and s = 1 give (1 − 0.5)·100 =
            // 50, and b = 1 and s = 2 give −50.
            last = b > s ? (1.0 - s / b) * 100.0 : b < s ? (1.0 - b / s) * -100.0 : 0.0;
        }
        out[i] = last;
    }
    return out;
}

// Reference TSV: the sum over the last n candles of volume times close change, taken as the
// n-window mean times n. Its first value comes at step n + 1.
std::vector<double> tsv(const std::vector<Candle>& cs, std::size_t n) {
    const auto flows = per_change(cs, [](const Candle& c, const Candle& p) { return c.volume * (c.close - p.close); });
    auto out = sma(flows, n);
    // Scaling leaves the warmup NaNs as NaN.
    for (double& v : out) v *= static_cast<double>(n);
    return out;
}

}  // namespace

// Each row pins one creation outcome. Among the rows, the zero-period check is reported before
// fast < slow ({34, 1e-20}), and fast < slow before the window limit ({16777218, 16777217}).
// 16777216 is the largest window accepted, and −0.0 counts as a non-negative tick.
TEST(VolumeConstruction, Messages) {
    const std::string too_long = "invalid period: period exceeds the maximum supported window length (see MAX_PERIOD)";
    struct Row {
        Case c;
        std::string detail;  // after "invalid parameters for indicator {name}: "; "ok" for success
    };
    const std::vector<Row> rows = {
        {{"ChaikinOscillator", {10, 3}}, "invalid period: Chaikin Oscillator needs fast < slow"},
        {{"ChaikinOscillator", {3, 3}}, "invalid period: Chaikin Oscillator needs fast < slow"},
        {{"ChaikinOscillator", {3, 16777217}}, too_long},
        {{"ChaikinOscillator", {16777218, 16777217}}, "invalid period: Chaikin Oscillator needs fast < slow"},
        {{"ChaikinOscillator", {1e-20, 3}}, "period must be greater than zero"},
        {{"ChaikinOscillator", {3, 16777216}}, "ok"},
        {{"Kvo", {55, 34}}, "invalid period: KVO needs fast < slow"},
        {{"Kvo", {34, 1e-20}}, "period must be greater than zero"},
        {{"Kvo", {34, 16777217}}, too_long},
        {{"VolumeOscillator", {10, 10}}, "invalid period: VolumeOscillator needs fast < slow"},
        {{"VolumeOscillator", {5, 16777217}}, too_long},
        {{"TradeVolumeIndex", {-0.01}}, "invalid parameter: trade volume index min_tick must be finite and non-negative"},
        {{"TradeVolumeIndex", {Inf}}, "parameter #0 must be finite"},
        {{"TradeVolumeIndex", {0}}, "ok"},
        {{"TradeVolumeIndex", {-0.0}}, "ok"},
        {{"DemandIndex", {1e-20}}, "period must be greater than zero"},
        {{"DemandIndex", {16777217}}, too_long},
        {{"DemandIndex", {16777216}}, "ok"},
        {{"Kvo", {1, 2}}, "ok"},
    };
    // `expect_creation` checks either success ("ok") or the expected error text for that case.
    for (const auto& r : rows) expect_creation(r.c, r.detail);
    // Every windowed member checks its window the same way.
    for (const char* name : {"EaseOfMovement", "ForceIndex", "TwiggsMoneyFlow", "Vzo", "Tsv", "BetterVolume",
                             "CandleVolume", "Equivolume"}) {
        // One past the largest accepted window gives the shared too-long message.
        expect_creation({name, {16777217}}, too_long);
        expect_creation({name, {1e-20}}, "period must be greater than zero");
        // The largest window itself must still build.
        expect_creation({name, {16777216}}, "ok");
    }
}

namespace {

// Every member with the step of its first value.
const std::vector<std::pair<Case, std::size_t>> WARMUPS = {
    {{"Obv", {}}, 1},
    {{"Adl", {}}, 1},
    {{"AdOscillator", {}}, 14},
    {{"Nvi", {}}, 1},
    {{"Pvi", {}}, 1},
    {{"VolumePriceTrend", {}}, 1},
    {{"Wad", {}}, 2},
    {{"BalanceOfPower", {}}, 1},
    {{"IntradayIntensity", {}}, 1},
    {{"MarketFacilitationIndex", {}}, 1},
    {{"EaseOfMovement", {5}}, 6},
    {{"ChaikinOscillator", {3, 10}}, 10},
    {{"ForceIndex", {5}}, 6},
    {{"Kvo", {3, 10}}, 11},
    {{"TwiggsMoneyFlow", {5}}, 6},
    {{"Vzo", {5}}, 6},
    {{"VolumeOscillator", {3, 10}}, 10},
    {{"DemandIndex", {5}}, 6},
    {{"Tsv", {5}}, 6},
    {{"BetterVolume", {5}}, 5},
    {{"CandleVolume", {5}}, 5},
    {{"Equivolume", {5}}, 5},
    {{"TradeVolumeIndex", {0.1}}, 2},
};

}  // namespace

// For each case, the reported warmup must equal the step of the first value in an actual run over
// 40 candles, and every value after it must be finite.
TEST(VolumeWarmup, FirstValueThenEveryCandle) {
    const auto candles = random_candles(40, walk());
    for (const auto& [c, warmup] : WARMUPS) {
        auto ind = make(c.name, c.params);
        ASSERT_TRUE(ind) << label(c);
        // The warmup the indicator reports must agree with the table before the run is checked.
        EXPECT_EQ(ind->warmup_period(), warmup) << label(c);
        const auto values = run_candles(*ind, candles);
        EXPECT_EQ(first_value_at(values), warmup) << label(c);
        for (std::size_t i = warmup; i < values.size(); ++i)
            EXPECT_TRUE(std::isfinite(values[i])) << label(c) << " step " << i + 1;
    }
}

// Unusable candles between the valid ones give nothing and leave every later value as it was.
TEST(VolumeSkipping, InvalidCandlesChangeNothing) {
    // Uses a different seed from the warmup test, so the skipping check runs over another random
    // series.
    const auto candles = random_candles(40, walk(3));
    // These candles are unusable because of a NaN close, a negative volume, a high below the low,
    // an infinite volume, an infinite high, or a close above the high.
    const std::vector<Candle> invalid = {
        candle(100, 101, 99, NaN, 50),   candle(100, 101, 99, 100, -1), candle(100, 99, 101, 100, 50),
        candle(100, 101, 99, 100, Inf),  candle(100, Inf, 99, 100, 50), candle(100, 101, 99, 102, 50),
    };
    // For each position within the series, the callback supplies all six invalid candles, and none
    // past the end.
    const auto mixed = with_unusable(candles, [&](std::size_t i) {
        return i < candles.size() ? invalid : std::vector<Candle>{};
    });
    // Each case in the warmup table must give the same values with or without the interleaved
    // invalid candles.
    for (const auto& [c, warmup] : WARMUPS) expect_unusable_steps_change_nothing(c, mixed);
}

// Small hand-worked series, each checked against values traced by hand.
TEST(VolumeLines, KnownValues) {
    // Closes 10, 11, 11, 10, 12 over rising volumes.
    const std::vector<Candle> moves = {
        candle(10, 10.5, 9.5, 10, 100), candle(10, 11.5, 9.5, 11, 200), candle(11, 11.5, 10, 11, 300),
        candle(11, 11.5, 9.5, 10, 400), candle(10, 12.5, 10, 12, 500),
    };
    struct Example {
        Case c;
        std::vector<Candle> candles;
        std::vector<double> want;
    };
    // Obv: +200, +0, −400, then +500. VPT: 20·10 % = 2, then 30·(−10 %) = −3, giving −1.
    // BalanceOfPower: (close − open)/range, for example 1/4 = 0.25. MFI: range 4 over volume 2
    // gives 2. TradeVolumeIndex: 0.4 does not turn it, 0.6 turns it up (+10, then +20 on the dip),
    // −0.8 turns it down (−30), and 0.5 is not beyond the tick.
    const std::vector<Example> examples = {
        // The first candle gives 0; an unchanged close adds nothing.
        {{"Obv", {}}, moves, {0, 200, 200, -200, 300}},
        // CLV 0.5 then a zero range (ignored), then −0.5.
        {{"Adl", {}},
         {candle(10, 12, 8, 11, 100), candle(10, 10, 10, 10, 1000), candle(10, 12, 8, 9, 200)},
         {50, 50, -50}},
        // Volume falls into the move to 11 (+10 %), then rises into the fall to 99.
        {{"Nvi", {}}, {bar(100, 10), bar(110, 5), bar(99, 20)}, {1000, 1100, 1100}},
        {{"Pvi", {}}, {bar(100, 10), bar(110, 5), bar(99, 20)}, {1000, 1000, 900}},
        // Nvi stays at 1000 while volume rises, Pvi while it falls; a previous close of 0 holds.
        {{"Nvi", {}}, {bar(100, 1), bar(120, 2), bar(90, 3)}, {1000, 1000, 1000}},
        {{"Pvi", {}}, {bar(100, 3), bar(120, 2), bar(90, 1)}, {1000, 1000, 1000}},
        {{"Pvi", {}}, {candle(0, 1, 0, 0, 1), bar(5, 2)}, {1000, 1000}},
        {{"VolumePriceTrend", {}}, {bar(100, 10), bar(110, 20), bar(99, 30)}, {0, 2, -1}},
        {{"VolumePriceTrend", {}}, {candle(0, 1, 0, 0, 1), bar(5, 2), bar(10, 2)}, {0, 0, 2}},
        // Up close: 11 − min(9, 10); down close: 9 − max(11.5, 11); unchanged: 0.
        {{"Wad", {}},
         {candle(10, 10, 10, 10), candle(10, 12, 9, 11), candle(11, 11.5, 8, 9), candle(9, 10, 8, 9)},
         {NaN, 2, -0.5, -0.5}},
        {{"BalanceOfPower", {}}, {candle(10, 12, 8, 11), candle(7, 7, 7, 7), candle(11, 12, 8, 9)}, {0.25, 0, -0.5}},
        {{"IntradayIntensity", {}}, {candle(10, 12, 8, 11, 100), candle(7, 7, 7, 7, 100)}, {50, 0}},
        {{"MarketFacilitationIndex", {}}, {candle(10, 12, 8, 11, 2), candle(10, 12, 8, 11, 0)}, {2, NaN}},
        // The direction starts at 0, turns only on moves beyond 0.5 and holds in between.
        {{"TradeVolumeIndex", {0.5}},
         {bar(10, 5), bar(10.4, 7), bar(11, 10), bar(10.8, 20), bar(10, 30), bar(10.5, 40)},
         {NaN, 0, 10, 30, 0, -40}},
    };
    // Each example is run from a fresh indicator and compared with a relative tolerance of 1e-9.
    for (const auto& e : examples)
        EXPECT_TRUE(matches(run_candles(e.c.name, e.c.params, e.candles), e.want, near_scaled(1e-9))) << label(e.c);
}

// Ranges beyond the largest double still give the ratios their prices imply.
TEST(VolumeLines, HugeRanges) {
    // The high minus the low, 3.2e308, overflows a double. The expected ratios are (1.2 + 1)/3.2
    // for balance of power and 2·((2.8 − 0.4)/3.2) for the two money lines.
    const Candle wide = candle(-1e308, 1.6e308, -1.6e308, 1.2e308, 2);
    EXPECT_NEAR(run_candles("BalanceOfPower", {}, {wide})[0], 2.2 / 3.2, 1e-12);
    EXPECT_NEAR(run_candles("Adl", {}, {wide})[0], 2 * 2.4 / 3.2, 1e-12);
    EXPECT_NEAR(run_candles("IntradayIntensity", {}, {wide})[0], 2 * 2.4 / 3.2, 1e-12);
    EXPECT_NEAR(run_candles("MarketFacilitationIndex", {}, {wide})[0] / 1.6e308, 1.0, 1e-12);
}

// Cases against plain computations of their definitions over random candles.
TEST(VolumeOscillators, MatchReferences) {
    // With a period of 7 over 120 candles, every reference passes its warmup well before the end.
    const auto cs = random_candles(120, walk(5));
    const std::size_t n = 7;
    // Each per-candle series starts with NaN for the first candle, so its averages start one step
    // later.
    std::vector<double> force, emv{NaN}, signed_volume{NaN}, vol{NaN};
    force = per_change(cs, [](const Candle& c, const Candle& p) { return (c.close - p.close) * c.volume; });
    for (std::size_t i = 1; i < cs.size(); ++i) {
        const double m = (cs[i].high + cs[i].low) / 2, mp = (cs[i - 1].high + cs[i - 1].low) / 2;
        emv.push_back((m - mp) * (cs[i].high - cs[i].low) * 1e8 / cs[i].volume);
        signed_volume.push_back(sign_of_move(cs[i], cs[i - 1]) * cs[i].volume);
        vol.push_back(cs[i].volume);
    }
    std::vector<double> vzo;
    const auto sv_avg = ema(signed_volume, n), v_avg = ema(vol, n);
    // The zone oscillator is 100 times the EMA of direction-signed volume over the EMA of volume.
    for (std::size_t i = 0; i < cs.size(); ++i) vzo.push_back(100 * sv_avg[i] / v_avg[i]);
    std::vector<double> vosc;
    const auto fast = sma(volumes(cs), 3), slow = sma(volumes(cs), 10);
    // The volume oscillator is the percentage gap between the 3- and 10-candle volume means.
    for (std::size_t i = 0; i < cs.size(); ++i) vosc.push_back((fast[i] - slow[i]) * 100 / slow[i]);

    // The AD oscillator reference is the Williams line minus its 13-window mean. The line starts
    // at index 1, so the first value is at index 13, which is step 14.
    const auto line = wad(cs);
    const std::vector<std::pair<Case, std::vector<double>>> refs = {
        {{"AdOscillator", {}}, minus(line, sma(line, 13))},
        {{"ChaikinOscillator", {3, 10}}, minus(ema(adl(cs), 3), ema(adl(cs), 10))},
        {{"ForceIndex", {7}}, ema(force, n)},
        {{"EaseOfMovement", {7}}, sma(emv, n)},
        {{"Kvo", {3, 10}}, kvo(cs, 3, 10)},
        {{"TwiggsMoneyFlow", {7}}, twiggs(cs, n)},
        {{"Vzo", {7}}, vzo},
        {{"VolumeOscillator", {3, 10}}, vosc},
        {{"DemandIndex", {7}}, demand_index(cs, n)},
        {{"Tsv", {7}}, tsv(cs, n)},
    };
    // Each case must match its reference at every step, NaNs included.
    for (const auto& [c, want] : refs)
        EXPECT_TRUE(matches(run_candles(c.name, c.params, cs), want, near_scaled(1e-9))) << label(c);
}

// The demand index compares each candle with the one before it, so it moves with the market.
TEST(VolumeOscillators, DemandIndexFollowsMoves) {
    // Closes step by 1 up or down each candle while volumes cycle through 100, 110 and 120, so
    // only the direction differs between the two series.
    std::vector<Candle> rising, falling;
    for (int i = 0; i < 12; ++i) {
        rising.push_back(bar(100 + i, 100 + 10 * (i % 3)));
        falling.push_back(bar(100 - i, 100 + 10 * (i % 3)));
    }
    const auto up = run_candles("DemandIndex", {3}, rising);
    const auto down = run_candles("DemandIndex", {3}, falling);
    // With period 3 the first value is at index 3, which is step 4, so every output is checked for
    // its sign.
    for (std::size_t i = 3; i < up.size(); ++i) {
        EXPECT_GT(up[i], 0.0) << "step " << i + 1;
        EXPECT_LT(down[i], 0.0) << "step " << i + 1;
    }
}

// Windows without volume or without movement read their documented values, never residue.
TEST(VolumeDegenerate, QuietWindows) {
    // Thirty busy candles are followed by twenty zero-volume candles with a range of 2 and an
    // unchanged close.
    auto cs = random_candles(30, walk(9));
    const std::size_t busy = cs.size();
    const double last_close = cs.back().close;
    for (int i = 0; i < 20; ++i) cs.push_back(candle(last_close, last_close + 1, last_close - 1, last_close, 0));
    struct Quiet {
        Case c;
        double want;  // on the last candle
    };
    const std::vector<Quiet> quiet = {
        {{"VolumeOscillator", {3, 10}}, 0.0},
        {{"Tsv", {5}}, 0.0},
        {{"TwiggsMoneyFlow", {5}}, NaN},  // decays with its volume average: a ratio, not a 0/0
        {{"AdOscillator", {}}, 0.0},
        {{"ForceIndex", {5}}, NaN},
        {{"EaseOfMovement", {5}}, 0.0},
    };
    for (const auto& q : quiet) {
        const auto v = run_candles(q.c.name, q.c.params, cs);
        // Every case must be finite on the last candle; cases whose want is NaN are checked only
        // for that.
        EXPECT_TRUE(std::isfinite(v.back())) << label(q.c);
        if (!std::isnan(q.want)) {
            EXPECT_EQ(v.back(), q.want) << label(q.c);
        }
    }
    // The demand index holds its last value once the volume window is empty.
    const auto di = run_candles("DemandIndex", {5}, cs);
    // From index busy + 4 the whole 5-candle volume window is zero, so the guard fails and each
    // output repeats the held value.
    EXPECT_NE(di[busy - 1], 0.0);
    for (std::size_t i = busy + 5; i < cs.size(); ++i) EXPECT_EQ(di[i], di[busy + 4]) << "step " << i + 1;

    // Steady volumes: the averages are exactly equal.
    std::vector<Candle> steady = random_candles(30, walk(4));
    // Equal volumes make both means equal, so the oscillator must read exactly 0.
    for (Candle& c : steady) c.volume = 0.1;
    EXPECT_EQ(run_candles("VolumeOscillator", {3, 10}, steady).back(), 0.0);
    // No volume from the start: the zero-volume fallbacks.
    std::vector<Candle> empty = random_candles(30, walk(4));
    // With zero volume on every candle, each case must fall back to exactly 0 instead of giving a
    // NaN from 0/0.
    for (Candle& c : empty) c.volume = 0.0;
    for (const Case& c : std::vector<Case>{{"VolumeOscillator", {3, 10}},
                                           {"TwiggsMoneyFlow", {5}},
                                           {"Vzo", {5}},
                                           {"DemandIndex", {5}},
                                           {"Tsv", {5}},
                                           {"Kvo", {3, 10}}}) {
        const auto v = run_candles(c.name, c.params, empty);
        EXPECT_EQ(v.back(), 0.0) << label(c);
    }
}

// A zero-range candle at a turn leaves the Klinger accumulator at 0: the force is 0 there,
// not a NaN that would stay in both averages.
TEST(VolumeDegenerate, KvoZeroRanges) {
    // The flat candles rise and then fall, so the fall restarts `cm` at a zero range and the force
    // must be 0.
    std::vector<Candle> cs = random_candles(20, walk(2));
    cs.push_back(candle(50, 50, 50, 50, 100));
    cs.push_back(candle(60, 60, 60, 60, 100));
    cs.push_back(candle(40, 40, 40, 40, 100));
    for (const Candle& c : random_candles(10, walk(8))) cs.push_back(c);
    const auto v = run_candles("Kvo", {3, 10}, cs);
    // With slow = 10 the first value is at index 10, so each step from there on must be finite.
    for (std::size_t i = 10; i < v.size(); ++i) EXPECT_TRUE(std::isfinite(v[i])) << "step " << i + 1;
    EXPECT_TRUE(matches(v, kvo(cs, 3, 10), near_scaled(1e-9))) << "Kvo(3,10)";
}

// The trend is the sign of the hlc change, 0 included: an unchanged hlc is a change of trend
// with no force, and cm restarts at the current range (never the previous range plus it).
TEST(VolumeOscillators, KvoTrendAndAccumulation) {
    // With Kvo(1, 2) the fast EMA is the force itself and the slow EMA has alpha 2/3, seeded by
    // the mean of the first two forces. For example, forces 0 and 66.67 give 66.67 − 33.33 =
    // 33.33, then 0 − 11.11 = −11.11.
    struct Example {
        std::vector<Candle> candles;
        std::vector<double> want;  // Kvo(1,2)
    };
    const std::vector<Example> examples = {
        // Rise (cm = 1, force 0), rise (cm = 3, force 66.67), unchanged (trend 0, cm = 2, force 0).
        {{candle(9.5, 10, 9, 9.5), candle(10.5, 11, 10, 10.5), candle(11, 12, 10, 11), candle(11, 12, 10, 11)},
         {NaN, NaN, 100.0 / 3.0, -100.0 / 9.0}},
        // Rise then fall: cm restarts at 2, force −1·|2·(2/2 − 1)|·100 = 0; then fall again (cm = 6,
        // force −|2·(4/6 − 1)|·100 = −66.67).
        {{candle(10, 11, 9, 10), candle(11, 12, 10, 11), candle(10, 11, 9, 10), candle(8, 10, 6, 8)},
         {NaN, NaN, 0.0, -200.0 / 9.0}},
    };
    // Checks only through `matches`, so the leading NaNs must also line up.
    for (const auto& e : examples)
        EXPECT_TRUE(matches(run_candles("Kvo", {1, 2}, e.candles), e.want, near_scaled(1e-9))) << "Kvo(1,2)";
}

// For these cases the expected classes are: 4 for a climax with churn, ±3 for a climax by the
// close's direction, 2 for churn, 1 for low volume and 0 for ordinary.
TEST(VolumeBars, BetterVolumeClasses) {
    // Three earlier candles: volumes 100, 200, 150 over ranges 2, 1, 3 (r·v 200, 200, 450;
    // v/r 50, 200, 50).
    const std::vector<Candle> base = {candle(10, 11, 9, 10, 100), candle(10, 10.5, 9.5, 10, 200),
                                      candle(10, 11.5, 8.5, 10, 150)};
    struct Example {
        const char* what;
        Candle last;
        double want;
    };
    const std::vector<Example> examples = {
        {"climax with churn", candle(10, 12, 9, 11, 1000), 4},  // r·v 3000, v/r 333
        {"up climax", candle(10, 15, 5, 11, 250), 3},          // r·v 2500, v/r 25
        {"down climax", candle(11, 15, 5, 10, 250), -3},
        {"churn", candle(10, 10.5, 10, 10, 150), 2},  // r·v 75, v/r 300
        {"low volume", candle(10, 11, 9, 10, 50), 1},  // r·v 100, v/r 25
        {"ordinary", candle(10, 11, 9, 10, 120), 0},   // r·v 240, v/r 60
        {"no range", candle(10, 10, 10, 10, 0), 1},    // r·v 0, lowest volume
    };
    for (const auto& e : examples) {
        auto cs = base;
        cs.push_back(e.last);
        const auto v = run_candles("BetterVolume", {4}, cs);
        // With period 4 the third candle is still in warmup, and the fourth gives the class.
        EXPECT_TRUE(std::isnan(v[2])) << e.what;
        EXPECT_EQ(v[3], e.want) << e.what;
    }
    // A period of 1 compares with nothing: every candle is a climax, with churn when it has a range.
    EXPECT_EQ(run_candles("BetterVolume", {1}, {candle(10, 11, 9, 9, 5)})[0], 4.0);
    EXPECT_EQ(run_candles("BetterVolume", {1}, {candle(10, 10, 10, 10, 5)})[0], 3.0);
}

// Both bar indicators must report their two output names and, per candle, rows whose last entry is
// volume over the 3-candle volume mean.
TEST(VolumeBars, NamedOutputs) {
    using Names = std::vector<std::string_view>;
    for (const auto& [name, outputs] : {std::pair{"CandleVolume", Names{"body", "width"}},
                                        std::pair{"Equivolume", Names{"height", "width"}}}) {
        auto ind = make(name, {3});
        ASSERT_TRUE(ind);
        EXPECT_EQ(Names(ind->output_names().begin(), ind->output_names().end()), outputs) << name;
        const auto rows = collect(*ind, {candle(10, 12, 9, 11, 100), candle(11, 13, 10, 10, 200),
                                         candle(10, 11, 8, 10.5, 300), candle(10, 11, 8, 10.5, 0)});
        // With period 3 the second candle gives no row yet.
        EXPECT_TRUE(rows[1].empty()) << name;
        ASSERT_EQ(rows[2].size(), 3u) << name;
        // The candle-volume value is the body |10.5 − 10| = 0.5, and the equivolume value is the
        // range 11 − 8 = 3.
        const double span = std::string(name) == "CandleVolume" ? 0.5 : 3.0;
        // Volumes 100, 200 and 300 average 200, so the width is 1.5.
        EXPECT_EQ(rows[2], (std::vector<double>{span, span, 300.0 / 200.0})) << name;
        EXPECT_EQ(rows[3], (std::vector<double>{span, span, 0.0})) << name;
        // Equal volumes give a width of exactly 1; no volume at all a width of 0.
        EXPECT_EQ(collect(*make(name, {3}), std::vector<Candle>(5, bar(10, 0.1))).back().back(), 1.0) << name;
        EXPECT_EQ(collect(*make(name, {3}), std::vector<Candle>(5, bar(10, 0.0))).back().back(), 0.0) << name;
    }
}
