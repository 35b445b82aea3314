#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "indicators/core/batch.hpp"

namespace ostrel {

// Whole-window scans for batch kernels over values laid out in one array, where the window
// of output k is values[k] … values[k + w − 1], oldest first. Neighbouring outputs share a
// vector, one lane each, and every lane folds its own window in the order the per-step scan
// does, so each result has the bits of that scan.
namespace scan {

// totals[k] = Σ |values[k + j] − centres[k]| over j = 0 … w − 1, added from 0 oldest first;
// L neighbouring outputs per vector, two vectors at a time.
template <std::size_t L>
[[gnu::always_inline]] inline void abs_deviation_totals(const double* values, std::size_t w, const double* centres,
                                                        double* totals, std::size_t count) {
    using Vec = typename Simd<L>::Vec;
    using Mask = typename Simd<L>::Mask;
    Mask magnitude;
    Vec zero;
    for (std::size_t j = 0; j < L; ++j) {
        magnitude[j] = 0x7fffffffffffffff;
        zero[j] = 0.0;
    }
    std::size_t k = 0;
    for (; k + 2 * L <= count; k += 2 * L) {
        Vec c0, c1, t0 = zero, t1 = zero;
        std::memcpy(&c0, centres + k, sizeof c0);
        std::memcpy(&c1, centres + k + L, sizeof c1);
        const double* v = values + k;
        for (std::size_t j = 0; j < w; ++j) {
            Vec v0, v1;
            std::memcpy(&v0, v + j, sizeof v0);
            std::memcpy(&v1, v + j + L, sizeof v1);
            t0 = t0 + (Vec)((Mask)(v0 - c0) & magnitude);
            t1 = t1 + (Vec)((Mask)(v1 - c1) & magnitude);
        }
        std::memcpy(totals + k, &t0, sizeof t0);
        std::memcpy(totals + k + L, &t1, sizeof t1);
    }
    for (; k < count; ++k) {
        double t = 0.0;
        for (std::size_t j = 0; j < w; ++j) t = t + std::fabs(values[k + j] - centres[k]);
        totals[k] = t;
    }
}

// Which of equal values a window's extreme is: the newest (monotonic deques, which drop an
// older entry for an equal newer one) or the oldest (a left fold that replaces only on a
// strict comparison). Only zeros of either sign tell them apart; inputs are never NaN.
enum class Ties { Newest, Oldest };

// The extreme of two spans, `older` covering earlier values than `newer`, by the tie rule:
// combining spans this way picks the same element as the fold over their union, so
// overlapping spans may be combined too.
template <Ties T, bool High, class V>
[[gnu::always_inline]] inline void combine(V& out, const V& older, const V& newer) {
    if constexpr (High) {
        if constexpr (T == Ties::Newest) out = older > newer ? older : newer;
        else out = newer > older ? newer : older;
    } else {
        if constexpr (T == Ties::Newest) out = older < newer ? older : newer;
        else out = newer < older ? newer : older;
    }
}

// out[k] = the extreme of values[k … k + w − 1] for k < count (values holds count + w − 1),
// by doubling: extremes of spans of 2, 4, … P ≤ w values (P the largest such power of
// two), then the two spans of P that cover each window. `scratch` holds count + w values.
template <Ties T, bool High, std::size_t L>
[[gnu::always_inline]] inline void window_extreme(const double* values, std::size_t w, double* out,
                                                  double* scratch, std::size_t count) {
    using Vec = typename Simd<L>::Vec;
    const std::size_t len = count + w - 1;
    const double* cur = values;
    std::size_t span = 1;
    for (; 2 * span <= w; span *= 2) {
        // Spans of 2·span values start at i < len − 2·span + 1; computed in place over the
        // scratch, each from values not yet overwritten.
        const std::size_t n = len - 2 * span + 1;
        std::size_t i = 0;
        for (; i + L <= n; i += L) {
            Vec a, b;
            vload(a, cur + i);
            vload(b, cur + i + span);
            combine<T, High>(a, a, b);
            vstore(scratch + i, a);
        }
        for (; i < n; ++i) combine<T, High>(scratch[i], cur[i], cur[i + span]);
        cur = scratch;
    }
    const std::size_t shift = w - span;
    std::size_t k = 0;
    for (; k + L <= count; k += L) {
        Vec a, b;
        vload(a, cur + k);
        vload(b, cur + k + shift);
        combine<T, High>(a, a, b);
        vstore(out + k, a);
    }
    for (; k < count; ++k) combine<T, High>(out[k], cur[k], cur[k + shift]);
}

// highest[k] and lowest[k] of the window of output k: highs[k … k + w − 1] and the same lows.
template <Ties T, std::size_t L>
[[gnu::always_inline]] inline void window_extremes(const double* highs, const double* lows, std::size_t w,
                                                   double* highest, double* lowest, double* scratch,
                                                   std::size_t count) {
    window_extreme<T, true, L>(highs, w, highest, scratch, count);
    window_extreme<T, false, L>(lows, w, lowest, scratch, count);
}

}  // namespace scan
}  // namespace ostrel
