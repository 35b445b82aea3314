#pragma once

// Shared helpers of the indicator tests: build members through the registry, feed them
// series, compare what they give, and check the properties every family shares.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "indicators/core/registry.hpp"

namespace ostrel::testing {

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double Inf = std::numeric_limits<double>::infinity();

// ---- Members by name -------------------------------------------------------------------

// An indicator by name and parameters, for tables of cases.
struct Case {
    const char* name;
    std::vector<double> params;
};

// "Name(p0,p1)" for failure messages.
inline std::string label(const Case& c) {
    std::ostringstream s;
    s << c.name << '(';
    for (std::size_t i = 0; i < c.params.size(); ++i) s << (i ? "," : "") << c.params[i];
    s << ')';
    return s.str();
}

inline std::unique_ptr<Indicator> make(std::string_view name, std::vector<double> params) {
    auto made = create_indicator(name, params);
    if (!made) {
        ADD_FAILURE() << "cannot create " << name << ": " << made.error().display();
        return nullptr;
    }
    return std::move(*made);
}

// The creation failure text, or "ok".
inline std::string create_error(std::string_view name, std::vector<double> params) {
    auto made = create_indicator(name, params);
    return made ? std::string("ok") : made.error().display();
}

// Expects creation to succeed (want "ok") or to fail with the registry's message whose
// detail, after "invalid parameters for indicator {shown}: ", is `want`; `shown` is the name
// the message gives, the alias target for an alias.
inline void expect_creation(const Case& c, const std::string& want, const char* shown = nullptr) {
    const std::string full =
        want == "ok" ? want : "invalid parameters for indicator " + std::string(shown ? shown : c.name) + ": " + want;
    EXPECT_EQ(create_error(c.name, c.params), full) << label(c);
}

// ---- Candles ---------------------------------------------------------------------------

inline Candle candle(double open, double high, double low, double close, double volume = 1.0,
                     std::int64_t ts = 0) {
    return Candle{ts, open, high, low, close, volume};
}

// A valid candle around a close: open = close, high/low spread by `range`.
inline Candle bar(double close, double volume = 1.0, double range = 1.0, std::int64_t ts = 0) {
    return Candle{ts, close, close + range, close - range, close, volume};
}

// The shape of a seeded random walk of candles.
struct Walk {
    unsigned seed = 11;
    double start = 100.0;
    double step = 1.0;  // each close moves by U(-step, step) from the one before
    double gap = 0.0;   // the open lies gap·U(-step, step) from the previous close (0: at it)
    double wick_min = 0.0;
    double wick_max = 0.8;  // each wick reaches U(wick_min, wick_max) beyond the body
    enum class Volume { One, OnePlusWick, Uniform } volume = Volume::One;
    double volume_min = 10.0;  // the range of Volume::Uniform
    double volume_max = 1000.0;
    double doji = 0.0;    // share of candles whose close equals their open
    double shaved = 0.0;  // share of wicks left out
    bool bare = false;    // no wick, gap or volume draws: every price is the close
};

// The same seed and shape always give the same candles.
inline std::vector<Candle> random_candles(std::size_t n, const Walk& walk = {}) {
    std::mt19937 rng(walk.seed);
    std::uniform_real_distribution<double> step(-walk.step, walk.step);
    std::uniform_real_distribution<double> wick(walk.wick_min, walk.wick_max);
    std::uniform_real_distribution<double> volume(walk.volume_min, walk.volume_max);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Candle> out;
    double x = walk.start;
    for (std::size_t i = 0; i < n; ++i) {
        if (walk.bare) {
            x += step(rng);
            out.push_back(candle(x, x, x, x));
            continue;
        }
        const double open = walk.gap != 0.0 ? x + step(rng) * walk.gap : x;
        x += step(rng);
        if (walk.doji > 0.0 || walk.shaved > 0.0) {
            const double close = unit(rng) < walk.doji ? open : x;
            const double up = unit(rng) < walk.shaved ? 0.0 : wick(rng);
            const double down = unit(rng) < walk.shaved ? 0.0 : wick(rng);
            double v = 1.0;
            if (walk.volume == Walk::Volume::OnePlusWick) v += wick(rng);
            if (walk.volume == Walk::Volume::Uniform) v = volume(rng);
            out.push_back(candle(open, std::max(open, close) + up, std::min(open, close) - down, close, v));
            continue;
        }
        // One expression per shape, so that a given seed keeps giving the same candles.
        switch (walk.volume) {
            case Walk::Volume::One:
                out.push_back(candle(open, std::max(open, x) + wick(rng), std::min(open, x) - wick(rng), x));
                break;
            case Walk::Volume::OnePlusWick:
                out.push_back(candle(open, std::max(open, x) + wick(rng), std::min(open, x) - wick(rng), x,
                                     1.0 + wick(rng)));
                break;
            case Walk::Volume::Uniform:
                out.push_back(candle(open, std::max(open, x) + wick(rng), std::min(open, x) - wick(rng), x,
                                     volume(rng)));
                break;
        }
    }
    return out;
}

inline std::vector<double> closes_of(const std::vector<Candle>& candles) {
    std::vector<double> out;
    for (const Candle& c : candles) out.push_back(c.close);
    return out;
}

// The closes of a bare walk: start plus the running sum of U(-1, 1) steps.
inline std::vector<double> random_closes(std::size_t n, unsigned seed, double start = 100.0) {
    return closes_of(random_candles(n, Walk{.seed = seed, .start = start, .bare = true}));
}

// ---- Collecting what a member gives ----------------------------------------------------

// One step's outputs: the primary value, then the named outputs in catalogue order; an empty
// row is a step without a value.
using Row = std::vector<double>;
using Rows = std::vector<Row>;

// What a step of a test series is: a StepView, a candle, or a close (a candle whose prices
// all equal it). Tests with their own step records add a step_of next to them.
inline StepView step_of(const StepView& s) { return s; }
inline StepView step_of(const Candle& c) {
    StepView s;
    s.candle = c;
    return s;
}
inline StepView step_of(double close) { return step_of(Candle{0, close, close, close, close, 0.0}); }

// A reference per step for the pair members; nullopt is a step without one.
using References = std::vector<std::optional<double>>;
inline References references(const std::vector<double>& ys) { return {ys.begin(), ys.end()}; }

// One step per close with its reference.
inline std::vector<StepView> pair_steps(const std::vector<double>& closes, const References& refs) {
    std::vector<StepView> steps;
    for (std::size_t i = 0; i < closes.size(); ++i) {
        StepView s = step_of(closes[i]);
        s.reference = refs[i];
        steps.push_back(s);
    }
    return steps;
}

// The step's row; a multi-output member's primary value must be its first named output.
inline Row row_of(Indicator& ind, const StepView& step) {
    Row row;
    if (auto v = ind.update(step)) {
        row.push_back(*v);
        for (const auto& output : ind.extra_outputs()) row.push_back(output.second);
        if (row.size() > 1 && std::bit_cast<std::uint64_t>(row[0]) != std::bit_cast<std::uint64_t>(row[1]) &&
            !(std::isnan(row[0]) && std::isnan(row[1])))
            ADD_FAILURE() << "primary value " << row[0] << " is not the first named output " << row[1];
    }
    return row;
}

// The names of a member's outputs, in order; empty for a single-output member.
inline std::vector<std::string> output_names(const Indicator& ind) {
    std::vector<std::string> names;
    for (const auto& output : ind.extra_outputs()) names.push_back(output.first);
    return names;
}

template <class Steps>
Rows collect(Indicator& ind, const Steps& steps) {
    Rows rows;
    for (const auto& s : steps) rows.push_back(row_of(ind, step_of(s)));
    return rows;
}

// A fresh member by name; no rows (and a test failure) when it cannot be created.
template <class Steps>
Rows collect(const Case& c, const Steps& steps) {
    auto ind = make(c.name, c.params);
    return ind ? collect(*ind, steps) : Rows{};
}

// Candles written out in braces have no type for the templates to deduce.
inline Rows collect(Indicator& ind, const std::vector<Candle>& candles) {
    return collect<std::vector<Candle>>(ind, candles);
}
inline Rows collect(const Case& c, const std::vector<Candle>& candles) {
    return collect<std::vector<Candle>>(c, candles);
}

// Output j of every step (0 the primary value); NaN where a step has no value.
inline std::vector<double> column(const Rows& rows, std::size_t j) {
    std::vector<double> out;
    for (const Row& r : rows) out.push_back(j < r.size() ? r[j] : NaN);
    return out;
}

inline std::vector<double> primary(const Rows& rows) { return column(rows, 0); }

// The primary values of a series of closes or candles; NaN marks a step without a value.
inline std::vector<double> run_closes(Indicator& ind, const std::vector<double>& closes) {
    return primary(collect(ind, closes));
}
inline std::vector<double> run_candles(Indicator& ind, const std::vector<Candle>& candles) {
    return primary(collect(ind, candles));
}
inline std::vector<double> run_closes(std::string_view name, std::vector<double> params,
                                      const std::vector<double>& closes) {
    auto ind = make(name, std::move(params));
    return ind ? run_closes(*ind, closes) : std::vector<double>{};
}
inline std::vector<double> run_candles(std::string_view name, std::vector<double> params,
                                       const std::vector<Candle>& candles) {
    auto ind = make(name, std::move(params));
    return ind ? run_candles(*ind, candles) : std::vector<double>{};
}

// The primary values of a pair member fed closes with their references.
inline std::vector<double> run_pairs(Indicator& ind, const std::vector<double>& closes, const References& refs) {
    return primary(collect(ind, pair_steps(closes, refs)));
}
inline std::vector<double> run_pairs(const Case& c, const std::vector<double>& closes, const References& refs) {
    return primary(collect(c, pair_steps(closes, refs)));
}

// Index of the first step with a value, counted from 1 (0 when none).
inline std::size_t first_value_at(const std::vector<double>& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!std::isnan(values[i])) return i + 1;
    return 0;
}
inline std::size_t first_value_at(const Rows& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].empty()) return i + 1;
    return 0;
}

// ---- Comparing values ------------------------------------------------------------------

// How far a value may lie from the wanted one. Whatever the bound, NaN (no value) matches
// only NaN and an infinity only the same infinity.
struct Tolerance {
    double bound = 0.0;   // 0: the very same value, bit for bit (so -0 is not 0)
    bool scaled = false;  // the bound is multiplied by max(1, |want|)
};
inline constexpr Tolerance exact{};
// |got - want| <= bound.
inline constexpr Tolerance near(double bound) { return {bound, false}; }
// |got - want| <= bound * max(1, |want|): absolute near zero, relative for large values.
inline constexpr Tolerance near_scaled(double bound) { return {bound, true}; }

inline bool value_matches(double got, double want, Tolerance tol) {
    if (std::isnan(want) || std::isnan(got)) return std::isnan(want) && std::isnan(got);
    if (std::isinf(want) || std::isinf(got)) return got == want;
    if (tol.bound == 0.0) return std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(want);
    return std::fabs(got - want) <= tol.bound * (tol.scaled ? std::max(1.0, std::fabs(want)) : 1.0);
}

inline std::string number_text(double v) {
    std::ostringstream s;
    s.precision(17);
    s << v;
    return s.str();
}

inline ::testing::AssertionResult matches(double got, double want, Tolerance tol = exact) {
    if (value_matches(got, want, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << number_text(got) << ", want " << number_text(want);
}

// Same length, and every value matching; the failure lists the first mismatches by step
// (counted from 1).
inline ::testing::AssertionResult matches(const std::vector<double>& got, const std::vector<double>& want,
                                          Tolerance tol = exact) {
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " values, want " << want.size();
    std::ostringstream bad;
    std::size_t count = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (value_matches(got[i], want[i], tol)) continue;
        if (++count <= 8)
            bad << "\n  step " << i + 1 << ": got " << number_text(got[i]) << ", want " << number_text(want[i]);
    }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " of " << want.size() << " values differ:" << bad.str();
}

// Same rows: each step with the same number of outputs (none without a value), every output matching.
inline ::testing::AssertionResult matches(const Rows& got, const Rows& want, Tolerance tol = exact) {
    if (got.size() != want.size()) return ::testing::AssertionFailure() << got.size() << " steps, want " << want.size();
    std::ostringstream bad;
    std::size_t count = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (got[i].size() != want[i].size()) {
            if (++count <= 8)
                bad << "\n  step " << i + 1 << ": " << got[i].size() << " outputs, want " << want[i].size();
            continue;
        }
        for (std::size_t j = 0; j < want[i].size(); ++j) {
            if (value_matches(got[i][j], want[i][j], tol)) continue;
            if (++count <= 8)
                bad << "\n  step " << i + 1 << " output " << j << ": got " << number_text(got[i][j]) << ", want "
                    << number_text(want[i][j]);
        }
    }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " mismatches:" << bad.str();
}

// ---- Unusable steps --------------------------------------------------------------------

// A series in which some steps are unusable for the member under test (a non-finite close,
// a candle that fails validation, a step without the member's feed).
template <class Step>
struct MixedSteps {
    std::vector<Step> steps;
    std::vector<bool> usable;
};

// `clean` with the steps that bad(i) returns placed before clean step i (bad(clean.size())
// after the last one).
template <class Step, class Bad>
MixedSteps<Step> with_unusable(const std::vector<Step>& clean, Bad bad) {
    MixedSteps<Step> mixed;
    for (std::size_t i = 0; i <= clean.size(); ++i) {
        for (const Step& s : bad(i)) {
            mixed.steps.push_back(s);
            mixed.usable.push_back(false);
        }
        if (i == clean.size()) break;
        mixed.steps.push_back(clean[i]);
        mixed.usable.push_back(true);
    }
    return mixed;
}

// An unusable step gives no value and leaves the state as it was: fed the mixed series, a
// member gives nothing at the unusable steps and, at every other step, exactly what a fresh
// member fed only the usable steps gives there (every output, bit for bit).
template <class Step>
void expect_unusable_steps_change_nothing(const Case& c, const MixedSteps<Step>& mixed) {
    std::vector<Step> clean;
    for (std::size_t i = 0; i < mixed.steps.size(); ++i)
        if (mixed.usable[i]) clean.push_back(mixed.steps[i]);
    const Rows want = collect(c, clean);
    const Rows got = collect(c, mixed.steps);
    ASSERT_EQ(got.size(), mixed.steps.size()) << label(c);
    ASSERT_EQ(want.size(), clean.size()) << label(c);
    for (std::size_t i = 0, j = 0; i < got.size(); ++i) {
        if (!mixed.usable[i]) {
            EXPECT_TRUE(got[i].empty()) << label(c) << ": unusable step " << i + 1 << " gave a value";
            continue;
        }
        EXPECT_TRUE(matches(Rows{got[i]}, Rows{want[j]}))
            << label(c) << " step " << i + 1 << " (usable step " << j + 1 << ")";
        ++j;
    }
}

}  // namespace ostrel::testing
