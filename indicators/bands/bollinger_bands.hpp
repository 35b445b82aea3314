/*
 * Computes Bollinger bands with two paths over the same window state: a streaming update and a
 * vectorised batch. AnchoredMoments keeps the last N closes as an anchor plus sums of deviations
 * from it. update reads mean and σ directly. run_batch copies the full state, advances it chunk by
 * chunk, records each step's sums, computes the bands from those records a vector at a time, and
 * stores the state back so later calls resume where it stopped.
 */
#pragma once

#include <array>
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <expected>
#include <optional>

#include "indicators/core/period.hpp"
#include "indicators/rolling/anchored_moments.hpp"

namespace ostrel {

// Mean ± k population standard deviations of the last N closes. A window of identical
// closes has σ exactly 0 and its mean that close, so the three bands coincide.
class BollingerBands {
public:
    static constexpr InputKind input = InputKind::Close;

    // The period is checked first, then the multiplier; the first error found is returned.
    static std::expected<BollingerBands, CoreError> create(std::uint64_t period, double k) {
        if (auto e = period_error(period)) return std::unexpected(*e);
        if (auto e = multiplier_error(k)) return std::unexpected(*e);
        return BollingerBands(period, k);
    }

    // upper, middle, lower, stddev.
    std::optional<std::array<double, 4>> update(double x) {
        if (!moments_.push(x) || !moments_.full()) return std::nullopt;
        const double mean = moments_.mean();
        const double sigma = moments_.stddev();
        const double width = k_ * sigma;
        return std::array<double, 4>{mean + width, mean, mean - width, sigma};
    }

    // The warmup equals the window length.
    std::size_t warmup_period() const { return moments_.period(); }

    // Steps until full; then, a chunk at a time, the sums of deviations step by step and the
    // bands (divisions and a square root each) a vector at a time.
    void run_batch(const SeriesView& s, BatchOutput<4>& out) {
        std::size_t i = 0;
        // Until the window fills, steps go through update one at a time, writing bands or nothing.
        // A series that never fills returns here.
        for (; i < s.size && !moments_.full(); ++i) out.put(i, update(s.close[i]));
        if (i == s.size) return;
        run_kernel([&, i](auto lanes) OSTREL_KERNEL {
            constexpr std::size_t L = lanes_of<decltype(lanes)>;
            using Vec = typename Simd<L>::Vec;
            using Mask = typename Simd<L>::Mask;
            constexpr std::size_t chunk = 256;
            const auto primary = out.primary_column(), upper = out.value_column(0), middle = out.value_column(1),
                       lower = out.value_column(2), stddev = out.value_column(3);
            const double* close = s.close;
            const double k = k_;
            const double n = static_cast<double>(moments_.period());
            // A working copy of the moments. Without the store at the end, the next update or run
            // would restart from the state before this batch.
            AnchoredMoments::Full f = moments_.full_state();
            // Per step: the anchor and sums (s1 NaN for an ignored close), and whether flat.
            double anchors[chunk], s1s[chunk], s2s[chunk], sigmas[chunk];
            std::int64_t flat[chunk], taken[chunk];
            // Records the sums after a step. taken and flat are kept as −1 or 0 so that copying
            // them into a Mask gives all-ones or all-zero lanes.
            auto keep = [&](std::size_t c) OSTREL_KERNEL {
                taken[c] = -1;
                anchors[c] = f.anchor();
                s1s[c] = f.s1();
                s2s[c] = f.s2();
                flat[c] = -static_cast<std::int64_t>(f.flat());
            };
            // The bands of one step, as update gives them.
            auto bands = [&](std::size_t c, double x) OSTREL_KERNEL {
                const double m = s1s[c] / n;
                const double mean = flat[c] ? x : anchors[c] + m;
                const double sigma = std::sqrt(flat[c] ? 0.0 : std::max(0.0, s2s[c] / n - m * m));
                return std::array<double, 4>{mean + k * sigma, mean, mean - k * sigma, sigma};
            };
            for (std::size_t j = i; j < s.size; j += chunk) {
                const std::size_t m = std::min(chunk, s.size - j);
                // When finite_and_changing holds for the chunk, every close goes through
                // push_changed. Otherwise each close is tested, and non-finite ones are not
                // pushed.
                if (finite_and_changing<L>(close + j, m, f.last())) [[likely]] {
                    for (std::size_t c = 0; c < m; ++c) {
                        f.push_changed(close[j + c]);
                        keep(c);
                    }
                } else {
                    for (std::size_t c = 0; c < m; ++c) {
                        if (std::isfinite(close[j + c])) [[likely]] {
                            f.push(close[j + c]);
                            keep(c);
                        } else {
                            // A skipped close gets zeroed sums so the vector arithmetic on its
                            // lane stays defined. Its outputs become NaN in the vector loop, or a
                            // skip in the tail.
                            taken[c] = 0;
                            s1s[c] = s2s[c] = anchors[c] = 0.0;
                            flat[c] = 0;
                        }
                    }
                }
                // The variances, their roots, then the bands.
                std::size_t c = 0;
                for (; c + L <= m; c += L) {
                    Vec s1, s2;
                    Mask is_flat;
                    vload(s1, s1s + c);
                    vload(s2, s2s + c);
                    std::memcpy(&is_flat, flat + c, sizeof is_flat);
                    const Vec mo = s1 / n;
                    const Vec spread = s2 / n - mo * mo;
                    // Flat windows give σ² = 0. A negative variance from rounding is clamped to 0,
                    // and a NaN spread fails the comparison and becomes 0 as well.
                    vstore(sigmas + c, is_flat ? Vec{} : spread > 0.0 ? spread : Vec{});
                }
                for (; c < m; ++c) {
                    const double mo = s1s[c] / n;
                    sigmas[c] = flat[c] ? 0.0 : std::max(0.0, s2s[c] / n - mo * mo);
                }
                // Replaces each variance by its square root in place, before the bands are formed.
                sqrt_each<L>(sigmas, m);
                for (c = 0; c + L <= m; c += L) {
                    Vec x, anchor, s1, sigma;
                    Mask is_flat, is_taken;
                    vload(x, close + j + c);
                    vload(anchor, anchors + c);
                    vload(s1, s1s + c);
                    vload(sigma, sigmas + c);
                    std::memcpy(&is_flat, flat + c, sizeof is_flat);
                    std::memcpy(&is_taken, taken + c, sizeof is_taken);
                    const Vec mean = is_flat ? x : anchor + s1 / n;
                    const Vec width = k * sigma;
                    // An ignored close: NaN in every column.
                    const Vec nan = Vec{} + std::numeric_limits<double>::quiet_NaN();
                    // The primary column carries the upper band.
                    primary.set_lanes(j + c, is_taken ? mean + width : nan);
                    upper.set_lanes(j + c, is_taken ? mean + width : nan);
                    middle.set_lanes(j + c, is_taken ? mean : nan);
                    lower.set_lanes(j + c, is_taken ? mean - width : nan);
                    stddev.set_lanes(j + c, is_taken ? sigma : nan);
                }
                for (; c < m; ++c) {
                    if (!taken[c]) out.skip(j + c);
                    else out.put(j + c, bands(c, close[j + c]));
                }
            }
            // Writes the advanced state back into the indicator.
            moments_.store(f);
        });
    }

private:
    BollingerBands(std::uint64_t n, double k) : moments_(n), k_(k) {}

    AnchoredMoments moments_;
    double k_;
};

}  // namespace ostrel
