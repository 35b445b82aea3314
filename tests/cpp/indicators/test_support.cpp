// The shared test helpers must be able to fail: a comparator or property that passes
// everything would silently empty every family test that relies on it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/cpp/support/indicator_support.hpp"

using namespace ostrel;
using namespace ostrel::testing;

TEST(Support, ComparatorTolerances) {
    const double up = std::nextafter(1.0, 2.0);
    const struct {
        double got, want;
        Tolerance tol;
        bool same;
    } cases[] = {
        {1.0, 1.0, exact, true},
        {up, 1.0, exact, false},            // one ulp
        {-0.0, 0.0, exact, false},          // bit for bit
        {NaN, NaN, exact, true},            // no value on both sides
        {NaN, 1.0, near(1e300), false},
        {1.0, NaN, near(1e300), false},
        {Inf, Inf, near(1.0), true},
        {1e308, Inf, near(1e300), false},
        {up, 1.0, near(1e-15), true},
        {1.5, 1.0, near(0.4), false},
        {1e6 + 0.5, 1e6, near(1e-6), false},
        {1e6 + 0.5, 1e6, near_scaled(1e-6), true},  // relative for large values
        {0.5e-6, 0.0, near_scaled(1e-6), true},     // absolute near zero
        {2e-6, 0.0, near_scaled(1e-6), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<bool>(matches(c.got, c.want, c.tol)), c.same) << c.got << " against " << c.want;
    EXPECT_FALSE(matches(std::vector<double>{1.0}, std::vector<double>{1.0, 2.0}));
    EXPECT_FALSE(matches(Rows{{}}, Rows{{1.0}}));
    EXPECT_TRUE(matches(Rows{{}, {1.0, NaN}}, Rows{{}, {1.0, NaN}}));
}

TEST(Support, UnusableStepPropertyCatchesAStateChange) {
    // A valid close passed off as unusable moves the average: the property must object.
    const auto mixed = with_unusable(random_closes(20, 1), [](std::size_t i) {
        return i == 5 ? std::vector<double>{50.0} : std::vector<double>{};
    });
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter intercept(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        expect_unusable_steps_change_nothing({"Sma", {3}}, mixed);
    }
    // The step itself gave a value, and the two steps whose window still holds it differ.
    ASSERT_EQ(failures.size(), 3);
    const std::string first = failures.GetTestPartResult(0).message();
    const std::string second = failures.GetTestPartResult(1).message();
    EXPECT_NE(first.find("unusable step 6 gave a value"), std::string::npos) << first;
    EXPECT_NE(second.find("(usable step 6)"), std::string::npos) << second;
    // The same series with a real unusable close passes.
    const auto nan = with_unusable(random_closes(20, 1), [](std::size_t i) {
        return i == 5 ? std::vector<double>{NaN} : std::vector<double>{};
    });
    expect_unusable_steps_change_nothing({"Sma", {3}}, nan);
}

TEST(Support, RandomCandlesAreValidAndRepeatable) {
    const Walk shapes[] = {{}, {.seed = 7, .step = 1.5, .gap = 0.3, .wick_max = 0.9},
                           {.volume = Walk::Volume::Uniform, .doji = 0.2, .shaved = 0.3}};
    for (const Walk& w : shapes) {
        const auto a = random_candles(200, w), b = random_candles(200, w);
        ASSERT_EQ(a.size(), 200u);
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_TRUE(candle_is_valid(a[i])) << "seed " << w.seed << " candle " << i;
            EXPECT_TRUE(matches(a[i].close, b[i].close) && matches(a[i].high, b[i].high)) << i;
        }
    }
    EXPECT_NE(random_candles(5, Walk{.seed = 1})[4].close, random_candles(5, Walk{.seed = 2})[4].close);
}
