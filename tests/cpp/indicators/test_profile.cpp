/*
 * Tests the profile, session and opening-range indicators, which are built by name through make(),
 * fed candles and read back row by row. The cases check construction errors, output names, warmup
 * length and that unusable candles change nothing. The rest check exact values on small hand-built
 * windows. The helpers build candles as candle(open, high, low, close, volume, ts), and
 * last_outputs strips the leading value column so results compare against the named outputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/cpp/support/indicator_support.hpp"

using namespace ostrel;
using namespace ostrel::testing;

namespace {

// One hour in the millisecond units the candle timestamps use; the session tests treat 24 * HOUR
// as one calendar day.
constexpr std::int64_t HOUR = 3600000;

// A candle that trades at one price only.
Candle point(double price, double volume, std::int64_t ts = 0) { return candle(price, price, price, price, volume, ts); }
// A candle from low to high without volume.
Candle span(double low, double high, std::int64_t ts = 0) { return candle(low, high, low, low, 0.0, ts); }
// Open equals close, so the only thing besides the low/high span is where the candle closes;
// volume defaults to 1.
Candle range(double low, double high, double close, double volume = 1.0, std::int64_t ts = 0) {
    return candle(close, high, low, close, volume, ts);
}

// A window over [0, 4] in four unit bins: an empty candle spanning it, then one point
// candle of the given volume at each bin centre (skipped when 0).
std::vector<Candle> unit_bins(const std::vector<double>& volumes) {
    // The zero-volume span fixes the window at low 0 and high 4, so with four bins each bin is one
    // unit wide. Tests pass cs.size() as the window so this span always stays inside it.
    std::vector<Candle> out{span(0.0, 4.0)};
    // Candle i sits at i + 0.5, the centre of bin i; for example volumes {1, 5} give points at 0.5
    // and 1.5. A zero volume still pushes a point candle, which adds no volume.
    for (std::size_t i = 0; i < volumes.size(); ++i) out.push_back(point(static_cast<double>(i) + 0.5, volumes[i]));
    return out;
}

// The named outputs of the last candle; the value of a single-output member, NaN without one.
std::vector<double> last_outputs(std::string_view name, std::vector<double> params, const std::vector<Candle>& cs) {
    // An empty result means make() rejected the name or parameters.
    auto ind = make(name, std::move(params));
    if (!ind) return {};
    Row row = collect(*ind, cs).back();
    // An empty last row means the indicator was still warming up on the final candle.
    if (row.empty()) return {NaN};
    // Multi-column rows start with the indicator's main value ahead of the named outputs, so it is
    // dropped. A one-column row is kept whole.
    if (row.size() > 1) row.erase(row.begin());
    return row;
}

// Valid candles a few hours apart, crossing several calendar days, with some zero volumes.
std::vector<Candle> wandering(std::size_t n) {
    std::vector<Candle> out;
    double x = 100.0;
    for (std::size_t i = 0; i < n; ++i) {
        // Deterministic steps within ±2 (sin(i · 1.7) · 2), so the run is repeatable and never
        // trends far.
        const double step = std::sin(static_cast<double>(i) * 1.7) * 2.0;
        const double open = x;
        x += step;
        // Indices 3, 8, 13, … get zero volume; the others get 10 to 16.
        const double volume = i % 5 == 3 ? 0.0 : 10.0 + static_cast<double>(i % 7);
        // The high sits 0.4 above and the low 0.3 below both open and close, so every candle is
        // valid. Timestamps are three hours apart from 1000 ms, giving eight candles per day.
        out.push_back(candle(open, std::max(open, x) + 0.4, std::min(open, x) - 0.3, x, volume,
                             static_cast<std::int64_t>(i) * 3 * HOUR + 1000));
    }
    return out;
}

// One small-window case per indicator, shared by the warmup and skipping tests. The session
// parameters are minute offsets, as the offset tests below show.
const std::vector<Case> ALL = {
    {"VolumeProfile", {5, 4}},   {"TpoProfile", {5, 4}},        {"ValueArea", {5, 4, 0.7}},
    {"CompositeProfile", {5, 4, 0.7}}, {"HighLowVolumeNodes", {5, 4}}, {"NakedPoc", {3, 4}},
    {"ProfileShape", {5, 4}},    {"SinglePrints", {5, 4}},      {"SessionRange", {60}},
    {"SessionHighLow", {-90}},   {"InitialBalance", {4}},       {"OpeningRange", {4}},
    {"VolumeWeightedSr", {5}},
};

// Each indicator must either build or fail with exactly the expected message.
TEST(ProfileConstruction, Messages) {
    const std::string max = "invalid period: period exceeds the maximum supported window length (see MAX_PERIOD)";
    const std::string zero = "period must be greater than zero";
    const std::string pct = "value_area_pct must be in (0, 1]";
    struct Row {
        Case c;
        std::string want;
    };
    // Fractional parameters are treated as their whole part: a window of 1e-20 fails as zero. In
    // {1e-20, 10, 1.5} the zero message wins over the pct message. ValueArea and CompositeProfile
    // word the pct error with different prefixes. Session offsets at the 32-bit integer limits are
    // accepted.
    std::vector<Row> rows = {
        {{"ValueArea", {10, 10, 0}}, "invalid period: " + pct},
        {{"ValueArea", {10, 10, 1.5}}, "invalid period: " + pct},
        {{"ValueArea", {10, 10, -0.5}}, "invalid period: " + pct},
        {{"ValueArea", {10, 10, 1}}, "ok"},
        {{"CompositeProfile", {10, 10, 0}}, "invalid parameter: " + pct},
        {{"CompositeProfile", {10, 10, 1.5}}, "invalid parameter: " + pct},
        {{"CompositeProfile", {10, 10, 1}}, "ok"},
        {{"ValueArea", {1e-20, 10, 1.5}}, zero},
        {{"ProfileShape", {10, 2}}, "invalid period: profile shape needs bins >= 3"},
        {{"ProfileShape", {10, 3}}, "ok"},
        {{"ProfileShape", {10, 1e-20}}, "invalid period: profile shape needs bins >= 3"},
        {{"SessionRange", {-2147483648.0}}, "ok"},
        {{"SessionHighLow", {2147483647}}, "ok"},
    };
    // Both the window and the bin count are bounded.
    for (const char* name : {"VolumeProfile", "TpoProfile", "HighLowVolumeNodes", "NakedPoc", "ProfileShape",
                             "SinglePrints", "ValueArea", "CompositeProfile"}) {
        // Only these two take a third value-area fraction, fixed here at the valid 0.7.
        const bool pct_param = std::string(name) == "ValueArea" || std::string(name) == "CompositeProfile";
        auto params = [&](double n, double b) {
            return pct_param ? std::vector<double>{n, b, 0.7} : std::vector<double>{n, b};
        };
        // ProfileShape states its own minimum bin count.
        rows.push_back({{name, params(4, 1e-20)},
                        std::string(name) == "ProfileShape" ? "invalid period: profile shape needs bins >= 3" : zero});
        rows.push_back({{name, params(1e-20, 4)}, zero});
        // 16777217 is 2^24 + 1, one past the largest accepted window or bin count; 16777216 passes
        // for both at once.
        rows.push_back({{name, params(16777217, 4)}, max});
        rows.push_back({{name, params(4, 16777217)}, max});
        rows.push_back({{name, params(16777216, 16777216)}, "ok"});
    }
    // These take only a window, so only its bounds are checked.
    for (const char* name : {"InitialBalance", "OpeningRange", "VolumeWeightedSr"}) {
        rows.push_back({{name, {1e-20}}, zero});
        rows.push_back({{name, {16777217}}, max});
        rows.push_back({{name, {16777216}}, "ok"});
    }
    for (const Row& r : rows) expect_creation(r.c, r.want);
}

// Output names are checked after one valid candle; single-output indicators name nothing.
TEST(ProfileOutputs, NamesInOrder) {
    const std::vector<std::pair<Case, std::vector<std::string>>> rows = {
        {{"VolumeProfile", {1, 4}}, {"price_low", "price_high"}},
        {{"TpoProfile", {1, 4}}, {"price_low", "price_high"}},
        {{"ValueArea", {1, 4, 0.7}}, {"poc", "vah", "val"}},
        {{"CompositeProfile", {1, 4, 0.7}}, {"poc", "vah", "val"}},
        {{"HighLowVolumeNodes", {1, 4}}, {"hvn", "lvn"}},
        {{"SessionRange", {0}}, {"asia", "eu", "us"}},
        {{"SessionHighLow", {0}}, {"high", "low"}},
        {{"InitialBalance", {1}}, {"high", "low"}},
        {{"OpeningRange", {1}}, {"high", "low", "breakout_distance"}},
        {{"VolumeWeightedSr", {1}}, {"support", "resistance"}},
        {{"NakedPoc", {1, 4}}, {}},
        {{"ProfileShape", {1, 4}}, {}},
        {{"SinglePrints", {1, 4}}, {}},
    };
    for (const auto& [c, names] : rows) {
        auto ind = make(c.name, c.params);
        ASSERT_TRUE(ind);
        // update() must accept a valid candle, or the name check below would be meaningless.
        ASSERT_TRUE(ind->update(step_of(range(9.0, 11.0, 10.0)))) << label(c);
        EXPECT_EQ(output_names(*ind), names) << label(c);
    }
}

// Warmup equals the window for the profile indicators and VolumeWeightedSr. NakedPoc warms up at
// its window of 3, and the session and opening indicators report from the first candle. In each
// case the first non-empty row must land exactly at that count.
TEST(ProfileWarmup, FirstValueAndWarmupPeriod) {
    const std::vector<std::pair<Case, std::size_t>> rows = {
        {ALL[0], 5}, {ALL[1], 5}, {ALL[2], 5}, {ALL[3], 5}, {ALL[4], 5},  {ALL[5], 3},  {ALL[6], 5},
        {ALL[7], 5}, {ALL[8], 1}, {ALL[9], 1}, {ALL[10], 1}, {ALL[11], 1}, {ALL[12], 5},
    };
    // Keeps the table in step with ALL, since rows refer to it by index.
    ASSERT_EQ(rows.size(), ALL.size());
    for (const auto& [c, want] : rows) {
        auto ind = make(c.name, c.params);
        ASSERT_TRUE(ind);
        EXPECT_EQ(ind->warmup_period(), want) << label(c);
        EXPECT_EQ(first_value_at(run_candles(*ind, wandering(12))), want) << label(c);
    }
}

// Invalid candles return nothing and leave every member exactly where it was.
TEST(ProfileSkipping, InvalidCandlesChangeNothing) {
    // For each clean candle with i % 4 == 1, three unusable copies are supplied: low above high, a
    // NaN close and a negative volume.
    const std::vector<Candle> clean = wandering(40);
    const auto dirty = with_unusable(clean, [&](std::size_t i) {
        if (i % 4 != 1) return std::vector<Candle>{};
        Candle bad = clean[i];
        bad.low = bad.high + 1.0;
        Candle nan = clean[i];
        nan.close = NaN;
        Candle negative = clean[i];
        negative.volume = -1.0;
        return std::vector<Candle>{bad, nan, negative};
    });
    for (const Case& c : ALL) expect_unusable_steps_change_nothing(c, dirty);
}

// Window 3; rows are [value, price_low, price_high]. Row three covers lows 8, 9, 10 and highs 10,
// 12, 11, giving 8 and 12. Row five covers lows 10, 10.5, 9.5, giving 9.5, and highs 11, 11, 10.5,
// giving 11. The zero-volume candle still counts toward the range.
TEST(ProfileRange, LowAndHighOfTheWindow) {
    const std::vector<Candle> cs = {range(8, 10, 9, 5), range(9, 12, 10, 0), range(10, 11, 10),
                                    range(10.5, 11, 11), range(9.5, 10.5, 10)};
    for (const char* name : {"VolumeProfile", "TpoProfile"}) {
        auto ind = make(name, {3, 4});
        ASSERT_TRUE(ind);
        const Rows want = {{}, {}, {8, 8, 12}, {9, 9, 12}, {9.5, 9.5, 11}};
        EXPECT_TRUE(matches(collect(*ind, cs), want)) << name;
    }
}

// Traced for {1, 5, 3, 1} at 0.7: total 10, target 7. The POC is bin 1 (5), which grows into the
// larger neighbour, bin 2, reaching 8. ValueArea reports edges 3 and 1; CompositeProfile reports
// centres 2.5 and 1.5.
TEST(ProfileValueArea, PocAndArea) {
    struct Row {
        const char* what;
        std::vector<double> volumes;
        double pct;
        std::vector<double> value_area;  // poc, vah, val
        std::vector<double> composite;
    };
    // With {0, 3, 0, 2} at pct 1, the tie of two empty neighbours takes bin 2 first, then bin 3
    // (2) beats bin 0 (0). With {0, 0, 1, 6} at 0.9 the target is 6.3 and only bin 2 remains below
    // the POC. With no volume, bin 0 is the POC and the area alone.
    const std::vector<Row> rows = {
        {"grows to the larger neighbour", {1, 5, 3, 1}, 0.7, {1.5, 3, 1}, {1.5, 2.5, 1.5}},
        {"equal neighbours: the bin above first", {2, 5, 2, 1}, 0.7, {1.5, 3, 1}, {1.5, 2.5, 1.5}},
        {"equal maxima: the lower bin is the poc", {1, 4, 4, 1}, 0.3, {1.5, 2, 1}, {1.5, 1.5, 1.5}},
        {"pct 1 covers every bin with volume", {0, 3, 0, 2}, 1.0, {1.5, 4, 1}, {1.5, 3.5, 1.5}},
        {"pct 1 stops at the last volume", {0.1, 0.2, 0.3, 0}, 1.0, {2.5, 3, 0}, {2.5, 2.5, 0.5}},
        {"only one side left", {0, 0, 1, 6}, 0.9, {3.5, 4, 2}, {3.5, 3.5, 2.5}},
        {"no volume at all", {0, 0, 0, 0}, 0.7, {0.5, 1, 0}, {0.5, 0.5, 0.5}},
    };
    for (const Row& r : rows) {
        const auto cs = unit_bins(r.volumes);
        // The window covers the span and every point candle, so the range stays [0, 4].
        const double n = static_cast<double>(cs.size());
        EXPECT_EQ(last_outputs("ValueArea", {n, 4, r.pct}, cs), r.value_area) << r.what;
        EXPECT_EQ(last_outputs("CompositeProfile", {n, 4, r.pct}, cs), r.composite) << r.what;
    }
}

// A zero-volume candle inside the range leaves the bins as they were.
TEST(ProfileValueArea, ZeroVolumeCandleAddsNothing) {
    // Both extra candles lie inside [0, 4] and carry zero volume. The window grows to six candles
    // without moving the range or any bin, so both results must match.
    auto with = unit_bins({1, 5, 3, 1});
    auto without = with;
    with.push_back(span(0.2, 0.9));
    without.push_back(point(2.0, 0.0));
    for (const char* name : {"ValueArea", "CompositeProfile"}) {
        const double n = static_cast<double>(with.size());
        EXPECT_EQ(last_outputs(name, {n, 4, 0.7}, with), last_outputs(name, {n, 4, 0.7}, without)) << name;
    }
}

TEST(ProfileValueArea, FlatWindowIsOneBin) {
    // A zero-width range puts everything in one bin, so every level is 5. The shape and
    // single-print counts come out 0.
    const std::vector<Candle> cs(3, point(5.0, 2.0));
    EXPECT_EQ(last_outputs("ValueArea", {3, 10, 0.7}, cs), (std::vector<double>{5, 5, 5}));
    EXPECT_EQ(last_outputs("CompositeProfile", {3, 10, 0.7}, cs), (std::vector<double>{5, 5, 5}));
    EXPECT_EQ(last_outputs("HighLowVolumeNodes", {3, 10}, cs), (std::vector<double>{5, 5}));
    EXPECT_EQ(last_outputs("VolumeProfile", {3, 10}, cs), (std::vector<double>{5, 5}));
    EXPECT_EQ(last_outputs("ProfileShape", {3, 10}, cs), (std::vector<double>{0}));
    EXPECT_EQ(last_outputs("SinglePrints", {3, 10}, cs), (std::vector<double>{0}));
}

// Composite reports bin centres where ValueArea reports the outer edges.
TEST(ProfileValueArea, CompositeIsHalfABinInside) {
    // Window 8 with six bins; the loop starts at index 7, the first full window.
    const auto cs = wandering(30);
    auto va = make("ValueArea", {8, 6, 0.7});
    auto cp = make("CompositeProfile", {8, 6, 0.7});
    auto range = make("VolumeProfile", {8, 6});
    ASSERT_TRUE(va && cp && range);
    const auto a = collect(*va, cs), b = collect(*cp, cs), r = collect(*range, cs);
    for (std::size_t i = 7; i < cs.size(); ++i) {
        // Half a bin: the VolumeProfile range (price_high − price_low) over six bins, halved.
        const double half = (r[i][2] - r[i][1]) / 6.0 / 2.0;
        // The POC is compared exactly, since both report the same bin centre.
        EXPECT_EQ(a[i][1], b[i][1]) << i;
        EXPECT_NEAR(a[i][2] - half, b[i][2], 1e-12) << i;
        EXPECT_NEAR(a[i][3] + half, b[i][3], 1e-12) << i;
    }
}

// The high-volume node is the fullest bin and the low-volume node the emptiest non-empty bin, both
// as bin centres. In the last row the 8 splits 2 per bin and bin 2 gets 1 more, making 3; bins 0,
// 1 and 3 tie at 2, so bin 0 (0.5) is the low node.
TEST(ProfileNodes, HighAndLowVolume) {
    struct Row {
        const char* what;
        std::vector<Candle> candles;
        std::vector<double> want;
    };
    const std::vector<Row> rows = {
        {"lowest positive bin, lowest index on ties", unit_bins({3, 5, 1, 1}), {1.5, 2.5}},
        {"empty bins are no low-volume node", unit_bins({0, 2, 4, 0}), {2.5, 1.5}},
        {"no volume: both at the high-volume bin", unit_bins({0, 0, 0, 0}), {0.5, 0.5}},
        // 8 spread over all four bins (the top edge clamped into the last), 1 more in bin 2.
        {"spread and clamped", {range(0, 4, 2, 8), point(2.5, 1)}, {2.5, 0.5}},
    };
    for (const Row& r : rows) {
        const double n = static_cast<double>(r.candles.size());
        EXPECT_EQ(last_outputs("HighLowVolumeNodes", {n, 4}, r.candles), r.want) << r.what;
    }
}

// The result is 1 when the POC lies in the top third, −1 in the bottom third and 0 in the middle.
// With no volume the result is 0, even though bin 0 would be the bottom.
TEST(ProfileShape, ThirdOfThePoc) {
    struct Row {
        std::vector<double> volumes;
        double want;
    };
    // Four bins: B/3 = 1, so bin 0 is the bottom and bin 3 the top.
    const std::vector<Row> rows = {
        {{1, 2, 1, 5}, 1}, {{5, 2, 1, 1}, -1}, {{1, 5, 1, 1}, 0}, {{1, 2, 5, 1}, 0}, {{0, 0, 0, 0}, 0},
    };
    for (const Row& r : rows) {
        const auto cs = unit_bins(r.volumes);
        // The window is all five candles, so the last value covers every bin.
        EXPECT_EQ(run_candles("ProfileShape", {static_cast<double>(cs.size()), 4}, cs).back(), r.want)
            << r.volumes[0] << "," << r.volumes[1] << "," << r.volumes[2] << "," << r.volumes[3];
    }
}

// A candle touches every bin from its low to its high, whatever its volume.
TEST(ProfileSinglePrints, BinsTouchedOnce) {
    // The empty spanning candle counts too: bins touched 2, 2, 1, 1 times.
    EXPECT_EQ(run_candles("SinglePrints", {3, 4}, unit_bins({1, 1})).back(), 2.0);
    // Nine bins over [0, 9]: touched by one candle each except 4..6.
    const auto got = run_candles("SinglePrints", {2, 9}, {range(0, 6, 3), range(4, 9, 5)});
    ASSERT_EQ(got.size(), 2u);
    // Window 2 has not filled on the first candle.
    EXPECT_TRUE(std::isnan(got[0]));
    EXPECT_EQ(got[1], 6.0);
}

// Window 2 and two bins: each two-candle block yields a POC. The output is the nearest level not
// yet traded through, or the close when none is left (10.8 on the last step).
TEST(ProfileNakedPoc, TradedThroughLevels) {
    const std::vector<Candle> cs = {
        range(10, 12, 11, 1),      // block 1
        range(10, 11, 10.5, 3),    // block 1 ends: bins [2, 2], poc 10.5
        range(13, 14, 13.5),       // 10.5 untouched
        range(14, 16, 15),         // block 2 ends: bins [1.5, 0.5] over w = 1.5, poc 13.75
        range(9, 11, 10),          // trades through 10.5
        range(12, 15, 14),         // trades through 13.75; block 3 ends: poc 10.5
        range(10, 11, 10.8),       // trades through 10.5: none left, the close
    };
    const auto got = run_candles("NakedPoc", {2, 2}, cs);
    const std::vector<double> want = {NaN, 10.5, 10.5, 13.75, 13.75, 10.5, 10.8};
    ASSERT_EQ(got.size(), want.size());
    EXPECT_TRUE(std::isnan(got[0]));
    // Step 1 is NaN and checked separately, since NaN never compares equal.
    for (std::size_t i = 1; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "step " << i + 1;
}

// Each flat block has zero width, so its POC is the block's price. A close of 11 is 1 from both 10
// and 12, and the older level wins. The last candle spans 10.5 to 11.5, so neither level is traded
// through.
TEST(ProfileNakedPoc, OlderLevelOnEqualDistance) {
    // Blocks of two flat candles give levels 10 and 12; a close of 11 lies between them.
    const auto got = run_candles("NakedPoc", {2, 3}, {point(10, 1), point(10, 1), point(12, 1), point(12, 1),
                                                       range(10.5, 11.5, 11)});
    EXPECT_EQ(got.back(), 10.0);
}

// Rows are [value, asia, eu, us] ranges (high − low) for the current day. Asia here covers 01:00
// and 07:00:00.001, eu 09:00 and us 17:00. A candle timestamped earlier than the previous one
// still joins its own session within the same day. A new day clears every session.
TEST(ProfileSessions, RangesPerSession) {
    const std::int64_t day = 24 * HOUR;
    const std::vector<Candle> cs = {
        range(8, 10, 9, 1, 1 * HOUR),         // asia
        range(11, 12, 11, 1, 9 * HOUR),       // eu
        range(7, 9, 8, 1, 7 * HOUR + 1),      // asia again (out of order, same day)
        range(4, 5, 4, 1, 17 * HOUR),         // us
        range(6, 7, 6, 1, day + 2 * HOUR),    // new day
    };
    const auto ind = make("SessionRange", {0});
    ASSERT_TRUE(ind);
    const std::vector<std::vector<double>> want = {
        {2, 2, 0, 0}, {2, 2, 1, 0}, {3, 3, 1, 0}, {3, 3, 1, 1}, {1, 1, 0, 0}};
    EXPECT_EQ(collect(*ind, cs), want);
}

TEST(ProfileSessions, OffsetShiftsHourAndDay) {
    // 07:30 UTC is 08:30 at +60 (eu); 00:30 UTC is 23:30 of the previous day at −60 (us).
    const Candle c = range(1, 3, 2, 1, 7 * HOUR + HOUR / 2);
    // At +60 the hour becomes 08:30, which falls in eu; at 0 it is 07:30, which falls in asia.
    // Either way the range is 3 − 1 = 2.
    EXPECT_EQ(last_outputs("SessionRange", {60}, {c}), (std::vector<double>{0, 2, 0}));
    EXPECT_EQ(last_outputs("SessionRange", {0}, {c}), (std::vector<double>{2, 0, 0}));
    const std::vector<Candle> late = {range(1, 3, 2, 1, 23 * HOUR), range(5, 6, 5, 1, 24 * HOUR + HOUR / 2)};
    // Both fall into the same local day at −60, so the us range spans 1 … 6.
    EXPECT_EQ(last_outputs("SessionRange", {-60}, late), (std::vector<double>{0, 0, 5}));
    // At 0 the second candle opens a new day in asia with range 6 − 5 = 1.
    EXPECT_EQ(last_outputs("SessionRange", {0}, late), (std::vector<double>{1, 0, 0}));
}

// Rows are [value, high, low] of the local day so far, with the value equal to the high.
TEST(ProfileSessions, DayHighLow) {
    const std::vector<Candle> cs = {range(9, 10, 9.5, 1, 22 * HOUR), range(8, 9, 8.5, 1, 23 * HOUR),
                                    range(11, 12, 11, 1, 24 * HOUR + HOUR), range(10, 11, 10, 1, 26 * HOUR)};
    const auto utc = make("SessionHighLow", {0});
    const auto east = make("SessionHighLow", {120});  // 22:00 UTC is already the next day
    ASSERT_TRUE(utc && east);
    // In UTC the day changes at 24:00, so the third candle restarts at 12/11 before the low falls
    // to 10.
    EXPECT_EQ(collect(*utc, cs), (std::vector<std::vector<double>>{
                                     {10, 10, 9}, {10, 10, 8}, {12, 12, 11}, {12, 12, 10}}));
    // At +120 all four candles fall between 00:00 and 04:00 of one local day, so the low stays 8
    // and the high rises to 12.
    EXPECT_EQ(collect(*east, cs), (std::vector<std::vector<double>>{
                                      {10, 10, 9}, {10, 10, 8}, {12, 12, 8}, {12, 12, 8}}));
}

TEST(ProfileOpening, RangeFixedAfterN) {
    const std::vector<Candle> cs = {range(8, 10, 9), range(9, 12, 11), range(1, 20, 15), range(30, 31, 30)};
    const auto ib = make("InitialBalance", {2});
    const auto orange = make("OpeningRange", {2});
    ASSERT_TRUE(ib && orange);
    // With n = 2, the high and low are fixed by the first two candles (12, 8); the wide third
    // candle and everything after are ignored.
    EXPECT_EQ(collect(*ib, cs), (std::vector<std::vector<double>>{{10, 10, 8}, {12, 12, 8}, {12, 12, 8}, {12, 12, 8}}));
    // The breakout distance here equals close minus the range midpoint: 9 − 9 = 0, then 11 − 10 =
    // 1, 15 − 10 = 5 and 30 − 10 = 20.
    EXPECT_EQ(collect(*orange, cs),
              (std::vector<std::vector<double>>{{10, 10, 8, 0}, {12, 12, 8, 1}, {12, 12, 8, 5}, {12, 12, 8, 20}}));
    // The midpoint of two huge prices does not overflow.
    EXPECT_EQ(last_outputs("OpeningRange", {1}, {range(1.4e308, 1.6e308, 1.5e308)}),
              (std::vector<double>{1.6e308, 1.4e308, 0}));
}

// Window 2; rows are [value, support, resistance], with the value equal to the support. Support is
// the volume-weighted mean low: (8 · 1 + 9 · 3) / 4 = 8.75. Resistance is the same over highs: (10
// · 1 + 12 · 3) / 4 = 11.5.
TEST(ProfileSupportResistance, VolumeWeightedOrPlain) {
    const std::vector<Candle> cs = {range(8, 10, 9, 1), range(9, 12, 10, 3), range(10, 11, 10, 0),
                                    range(11, 13, 12, 0)};
    const auto ind = make("VolumeWeightedSr", {2});
    ASSERT_TRUE(ind);
    const auto rows = collect(*ind, cs);
    EXPECT_TRUE(rows[0].empty());
    EXPECT_EQ(rows[1], (std::vector<double>{8.75, 8.75, 11.5}));
    // The zero-volume candle adds no weight, so only the 9 and 12 of the volume-3 candle remain.
    EXPECT_EQ(rows[2], (std::vector<double>{9, 9, 12}));
    // No volume left in the window: the plain means.
    EXPECT_EQ(rows[3], (std::vector<double>{10.5, 10.5, 12}));
}

TEST(ProfileSupportResistance, EqualLowsGiveThatLow) {
    // Σ(v·low)/Σv over these volumes rounds to 100.10000000000001.
    const std::vector<Candle> cs = {range(100.1, 101, 100.5, 0.7), range(100.1, 102, 101, 0.1),
                                    range(100.1, 103, 102, 0.3)};
    // The expected value is exactly 100.1, so with all lows equal that low must come back
    // unchanged, not the rounded weighted sum.
    EXPECT_EQ(last_outputs("VolumeWeightedSr", {3}, cs)[0], 100.1);
}

}  // namespace
