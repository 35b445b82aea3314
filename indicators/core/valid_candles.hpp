#pragma once

#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "indicators/core/indicator.hpp"

namespace ostrel {

// The first candle in [from, to) that candle_is_valid rejects, or `to`, for a batch kernel
// with L lanes: its steps between such candles need no test each, and here L candles share
// each comparison. The vector test is candle_is_valid for prices whose range high − low does
// not overflow: a finite range makes high and low finite, and low ≤ open ≤ high and low ≤
// close ≤ high then make open and close finite too. A candle it rejects is checked again
// on its own.
// Whether the L candles from step i are all valid, one comparison for all: the test of
// candle_is_valid for prices whose range high − low does not overflow. A finite range makes
// high and low finite, and low ≤ open ≤ high and low ≤ close ≤ high then make open and close
// finite too. A block it rejects is checked again candle by candle.
template <std::size_t L>
[[gnu::always_inline]] inline bool all_valid(const SeriesView& s, std::size_t i) {
    using Vec = typename Simd<L>::Vec;
    constexpr double most = std::numeric_limits<double>::max();
    Vec o, h, l, c, v;
    vload(o, s.open + i);
    vload(h, s.high + i);
    vload(l, s.low + i);
    vload(c, s.close + i);
    vload(v, s.volume + i);
    return all_lanes(((l <= o) & (o <= h)) & ((l <= c) & (c <= h)) & ((h - l) <= most) & ((v >= 0.0) & (v <= most)));
}

// The first candle in [from, to) that candle_is_valid rejects, or `to`, for a batch kernel
// with L lanes, whose steps between such candles need no test each.
template <std::size_t L>
[[gnu::always_inline]] inline std::size_t first_invalid_candle(const SeriesView& s, std::size_t from,
                                                                std::size_t to) {
    std::size_t i = from;
    while (i + L <= to && all_valid<L>(s, i)) i += L;
    for (; i < to; ++i)
        if (!candle_is_valid(s.candle(i))) return i;
    return to;
}

// Calls run(a, b) for every stretch [a, b) of valid candles in [from, to), in order, and
// invalid(i) for every candle between them.
template <std::size_t L, class Run, class Invalid>
[[gnu::always_inline]] inline void for_valid_runs(const SeriesView& s, std::size_t from, std::size_t to, Run&& run,
                                                  Invalid&& invalid) {
    while (from < to) {
        const std::size_t end = first_invalid_candle<L>(s, from, to);
        if (end > from) run(from, end);
        if (end == to) break;
        invalid(end);
        from = end + 1;
    }
}

// A stretch of valid candles copied into a kernel's arrays: its first step, where its first
// value went, and its length.
struct ValidRun {
    std::size_t step;
    std::size_t at;
    std::size_t size;
};

// One column of the candles and where its valid values go.
struct Gather {
    const double* from;
    double* to;
};

// Copies the columns of the valid candles in [from, to) one after another into the arrays
// given, records their stretches in `runs`, sets NaN in `column` at every invalid candle,
// and returns how many were copied.
template <std::size_t L, class Column, std::size_t N>
[[gnu::always_inline]] inline std::size_t gather_valid(const SeriesView& s, std::size_t from, std::size_t to,
                                                       std::vector<ValidRun>& runs, const Column& column,
                                                       const Gather (&fields)[N]) {
    runs.clear();
    std::size_t m = 0;
    for_valid_runs<L>(
        s, from, to,
        [&](std::size_t a, std::size_t b) OSTREL_KERNEL {
            for (const Gather& g : fields) std::memcpy(g.to + m, g.from + a, (b - a) * sizeof(double));
            runs.push_back({a, m, b - a});
            m += b - a;
        },
        [&](std::size_t bad) OSTREL_KERNEL { column.set(bad, std::numeric_limits<double>::quiet_NaN()); });
    return m;
}

}  // namespace ostrel
