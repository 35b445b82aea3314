/*
 * Tests the store engine's frame pieces: number-to-text formatting and evaluation keys, the JSON
 * and CSV frame writers, forward-return and triple-barrier labels computed from candles, column
 * scaling, and the FrameValues buffer. Each test builds small inputs by hand and compares exact
 * outputs, so any change to rounding, formatting or label rules shows up as a mismatch. The long
 * triple-barrier test checks the label routine against a direct scan written in the test itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "store/engine/build.hpp"
#include "store/engine/frame_writer.hpp"
#include "store/engine/labels.hpp"
#include "store/engine/number_text.hpp"
#include "store/engine/plan.hpp"
#include "store/engine/scaling.hpp"

using namespace ostrel;
using namespace ostrel::store;

namespace {

// Quiet NaN used both as a missing input value and as the expected result where a label or scaling
// has no defined value.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

std::string text(double v) {
    std::string out;
    return append_number_text(out, v) ? out : std::string("<none>");
}

// Builds candles whose four price fields all equal the given close, with zero in the first and
// last fields, so a label reads the same series whether it uses high, low or close.
std::vector<Candle> closes(std::vector<double> cs) {
    std::vector<Candle> out;
    for (double c : cs) out.push_back({0, c, c, c, c, 0});
    return out;
}

}  // namespace

TEST(Frame, NumberText) {
    // Values are rounded to eight decimal places and the rounded double is then printed, so
    // 123.456789012345 becomes 123.45678901000001. A negative value that rounds to zero keeps its
    // sign (-4e-9 gives "-0"), and large magnitudes print as plain digits with no exponent.
    const std::pair<double, std::string> cases[] = {
        {1.0, "1"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.33333333"},
        {2.0 / 3.0, "0.66666667"},
        {123.456789012345, "123.45678901000001"},
        {5e-9, "0.00000001"},
        {-4e-9, "-0"},
        {1e21, "1000000000000000000000"},
        {0.1 + 0.2, "0.3"},
        {1e-9, "0"},
        {-1e-9, "-0"},
        {-2.5, "-2.5"},
        {NaN, "<none>"},
        {std::numeric_limits<double>::infinity(), "<none>"},
        {2e300, "2" + std::string(300, '0')},
    };
    for (const auto& [v, expected] : cases) EXPECT_EQ(text(v), expected) << v;
    // key_number_text differs from the frame text: negative zero prints as "0", and values beyond
    // the signed 64-bit range clamp to its limits, as the ±1e19 cases show.
    EXPECT_EQ(key_number_text(2.0), "2");
    EXPECT_EQ(key_number_text(-0.0), "0");
    EXPECT_EQ(key_number_text(0.5), "0.5");
    EXPECT_EQ(key_number_text(1e-7), "0.0000001");
    EXPECT_EQ(key_number_text(1e19), "9223372036854775807");
    EXPECT_EQ(key_number_text(-1e19), "-9223372036854775808");
    // The name is followed by its parameters, comma-separated, inside parentheses; no parameters
    // still gives "()".
    EXPECT_EQ(evaluation_key("BollingerBands", {20, 2}), "BollingerBands(20,2)");
    EXPECT_EQ(evaluation_key("Vwap", {}), "Vwap()");
}

TEST(Frame, Writers) {
    // A frame with columns but no rows still lists its columns: JSON has empty index and data
    // arrays, CSV only the header, which begins with symbol and ts.
    FeatureFrame empty;
    empty.columns = {"a", "b"};
    EXPECT_EQ(write_json(empty), R"({"columns":["a","b"],"index":[],"data":[],"rows":0})");
    EXPECT_EQ(write_csv(empty), "symbol,ts,a,b\n");

    // The quote in the first column name checks escaping: JSON backslash-escapes it, while CSV
    // quotes each data column name and doubles the inner quote.
    FeatureFrame f;
    f.columns = {"x\"y", "BollingerBands(20,2)"};
    f.symbols = {{"X", 1, 0, {}}, {"Y", 1, 0, {}}};
    f.ts = {7, -3};
    // In column-major order the first two values are column one for rows X and Y, the next two
    // column two. JSON data is written row by row, so row X becomes [null,2.5] and row Y becomes
    // [1,-0].
    f.data = {NaN, 1.0, 2.5, -0.0};  // column-major
    f.rows = 2;
    EXPECT_EQ(write_json(f),
              R"J({"columns":["x\"y","BollingerBands(20,2)"],"index":[{"symbol":"X","ts":7},{"symbol":"Y","ts":-3}],)J"
              R"J("data":[[null,2.5],[1,-0]],"rows":2})J");
    // In CSV a NaN becomes an empty field and negative zero stays "-0", matching the JSON text
    // apart from null.
    EXPECT_EQ(write_csv(f), "symbol,ts,\"x\"\"y\",\"BollingerBands(20,2)\"\nX,7,,2.5\nY,-3,1,-0\n");
}

TEST(Frame, ForwardReturns) {
    std::vector<double> out(3);
    // Horizon 1 on closes 100, 110, 99 gives (110-100)/100 = 0.1 and (99-110)/110 = -0.1. The last
    // row has no later close and is NaN.
    label_values(ForwardReturnLabel{1, false}, CandleColumns(closes({100, 110, 99})).view(), out);
    EXPECT_NEAR(out[0], 0.1, 1e-12);
    EXPECT_NEAR(out[1], -0.1, 1e-12);
    EXPECT_TRUE(std::isnan(out[2]));
    // With the log flag set, the value is compared exactly, so it has to equal std::log(110.0 /
    // 100.0) to the bit.
    label_values(ForwardReturnLabel{1, true}, CandleColumns(closes({100, 110, 99})).view(), out);
    EXPECT_EQ(out[0], std::log(110.0 / 100.0));
    // A zero starting close yields NaN rather than an infinite return.
    label_values(ForwardReturnLabel{1, false}, CandleColumns(closes({0, 1, 2})).view(), out);
    EXPECT_TRUE(std::isnan(out[0]));
    // A horizon of UINT64_MAX must not wrap when added to a row index; every row then lacks a
    // future close and is NaN.
    label_values(ForwardReturnLabel{UINT64_MAX, false}, CandleColumns(closes({1, 2, 3})).view(), out);
    EXPECT_TRUE(std::isnan(out[0]) && std::isnan(out[2]));
    EXPECT_EQ(label_column_name(ForwardReturnLabel{5, true}), "fwd_log_return(5)");
    EXPECT_EQ(label_column_name(TripleBarrierLabel{10, 1.0, 0.5}), "tb(10,1,0.5)");
}

TEST(Frame, TripleBarrier) {
    // Horizon 2 with both fractions at 0.05 puts the barriers at 105 and 95 for a close of 100;
    // the second field sets the upper barrier and the third the lower.
    const TripleBarrierLabel tb{2, 0.05, 0.05};
    struct Case {
        std::vector<Candle> candles;
        double expected;
    };
    // The cases cover four outcomes. When one bar touches both barriers, the label is -1. Touching
    // 105 exactly counts as a hit and gives 1. A bar that stays strictly inside gives 0. A NaN
    // starting close gives 0 even though later bars cross both barriers.
    const Case cases[] = {
        {{{0, 100, 100, 100, 100, 0}, {0, 100, 106, 94, 100, 0}, {0, 100, 100, 100, 100, 0}}, -1.0},
        {{{0, 100, 100, 100, 100, 0}, {0, 100, 105, 96, 100, 0}, {0, 100, 100, 100, 100, 0}}, 1.0},
        {{{0, 100, 100, 100, 100, 0}, {0, 100, 104, 96, 100, 0}, {0, 100, 104.9, 95.1, 100, 0}}, 0.0},
        {{{0, NaN, NaN, NaN, NaN, 0}, {0, 100, 200, 1, 100, 0}, {0, 100, 200, 1, 100, 0}}, 0.0},
    };
    for (const Case& c : cases) {
        std::vector<double> out(3);
        label_values(tb, CandleColumns(c.candles).view(), out);
        EXPECT_EQ(out[0], c.expected);
        // Row 2 has no bars after it, so its label is NaN in every case.
        EXPECT_TRUE(std::isnan(out[2]));
    }
}

// The block skipping must agree with a plain scan, hits far inside long horizons included.
TEST(Frame, TripleBarrierMatchesPlainScan) {
    // Prices drift by steps between -0.006 and 0.006 and jump by 3 at every 977th bar, so barrier
    // hits can land hundreds of bars into the 700-bar horizon.
    std::vector<Candle> candles;
    double p = 100;
    for (int i = 0; i < 5000; ++i) {
        p += (i % 977 == 0) ? 3.0 : ((i * 7919) % 13 - 6) * 0.001;
        candles.push_back({0, p, p + 0.01, p - 0.01, p, 0});
    }
    const TripleBarrierLabel tb{700, 0.02, 0.03};
    std::vector<double> out(candles.size());
    label_values(tb, CandleColumns(candles).view(), out);
    // Every 37th row with a full horizon is checked. The reference scan tests the lower barrier
    // before the upper one in each bar, matching the tie rule above, and ASSERT stops at the first
    // mismatching row.
    for (std::size_t i = 0; i + tb.horizon < candles.size(); i += 37) {
        const double upper = candles[i].close * 1.02, lower = candles[i].close * 0.97;
        double expected = 0;
        for (std::size_t j = i + 1; j <= i + tb.horizon; ++j) {
            if (candles[j].low <= lower) { expected = -1; break; }
            if (candles[j].high >= upper) { expected = 1; break; }
        }
        ASSERT_EQ(out[i], expected) << i;
    }
}

TEST(Frame, Scaling) {
    // The lambda takes the column by value and returns the scaled copy, so each expectation starts
    // from fresh input.
    auto scaled = [](std::vector<double> col, ScalingMode m) {
        scale_column(col, m);
        return col;
    };
    // MinMax maps the minimum to 0 and the maximum to 1; a constant column has zero range and
    // becomes all zeros instead of NaN.
    EXPECT_EQ(scaled({1, 2, 3}, ScalingMode::MinMax), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(scaled({7, 7}, ScalingMode::MinMax), (std::vector<double>{0, 0}));
    // ZScore divides by the population deviation: the mean is 2 and the deviation sqrt(2/3) ≈
    // 0.8165, so (1-2)/0.8165 ≈ -1.2247.
    auto z = scaled({1, 2, 3}, ScalingMode::ZScore);
    EXPECT_NEAR(z[0], -1.224744871391589, 1e-12);
    EXPECT_EQ(z[1], 0.0);
    // Exact zeros are expected for equal inputs, even though summing three copies of 0.1 is not
    // exact in floating point.
    EXPECT_EQ(scaled({0.1, 0.1, 0.1}, ScalingMode::ZScore), (std::vector<double>{0, 0, 0}));
    // NaN stays NaN and is left out of the minimum and maximum, so 1 maps to 0 and 3 to 1.
    auto with_nan = scaled({NaN, 1, 3}, ScalingMode::MinMax);
    EXPECT_TRUE(std::isnan(with_nan[0]));
    EXPECT_EQ(with_nan[2], 1.0);
    // Once the NaN is ignored, the single remaining value has no spread and scales to 0.
    EXPECT_EQ(scaled({NaN, 5}, ScalingMode::ZScore)[1], 0.0);
}

// Heap-sized and mapped (huge-page) buffers alike: every value written reads back, a copy and
// a move keep them, and dropping leading values leaves the rest in place.
TEST(Frame, ValueBuffers) {
    // Sizes zero, three and five million doubles (about 40 MB) cover the empty, small and large
    // cases of the comment above.
    for (const std::size_t n : {std::size_t{0}, std::size_t{3}, std::size_t{5'000'000}}) {
        FrameValues v(n);
        ASSERT_EQ(v.size(), n);
        for (std::size_t i = 0; i < n; ++i) v.data()[i] = static_cast<double>(i);
        const FrameValues copy = v;
        FrameValues moved = std::move(v);
        // A moved-from buffer must report size zero.
        EXPECT_EQ(v.size(), 0u);
        ASSERT_EQ(moved.size(), n);
        for (std::size_t i = 0; i < n; i += 999) ASSERT_EQ(copy.data()[i], static_cast<double>(i));
        if (n) {
            EXPECT_EQ(moved.data()[n - 1], static_cast<double>(n - 1));
        }
        // Dropping n/2 leading values makes the old element n/2 the new first element; for n = 3,
        // one value is dropped and the value 1 comes first.
        moved.drop_front(n / 2);
        ASSERT_EQ(moved.size(), n - n / 2);
        if (n) {
            EXPECT_EQ(moved.data()[0], static_cast<double>(n / 2));
        }
        // Copy-assigning the kept copy restores the full size after the drop.
        moved = copy;
        EXPECT_EQ(moved.size(), n);
    }
    // About SIZE_MAX/4 doubles would need more bytes than a size_t can count, so construction must
    // throw std::bad_alloc.
    EXPECT_THROW(FrameValues(static_cast<std::size_t>(-1) / 4), std::bad_alloc);
}
