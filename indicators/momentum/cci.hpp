/*
 * Computes the commodity channel index of each candle's typical price, either one candle at a time
 * through update or over a whole series through run_batch, and both paths must leave the
 * MeanDeviationWindow in the same state. The window holds the last N typical prices, their running
 * sum and a run tracker for equal prices. run_batch steps through update until the window fills,
 * then handles chunks with SIMD lanes, writes results into the output column by series index, and
 * at the end stores the sum and run state back into the window.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <expected>
#include <limits>
#include <optional>
#include <vector>

#include "indicators/core/period.hpp"
#include "indicators/core/valid_candles.hpp"
#include "indicators/momentum/mean_deviation_window.hpp"
#include "indicators/rolling/window_scan.hpp"

namespace ostrel {

// Commodity channel index: the typical price's distance from its N-candle mean in units of
// 0.015 mean absolute deviations; 0 when the window does not deviate.
class Cci {
public:
    static constexpr InputKind input = InputKind::Candle;

    static std::expected<Cci, CoreError> create(std::uint64_t period) {
        if (auto e = period_error(period)) return std::unexpected(*e);
        return Cci(period);
    }

    // 1 ≤ period ≤ MAX_PERIOD, checked by the caller.
    explicit Cci(std::uint64_t period) : window_(period) {}

    std::optional<double> update(const Candle& c) {
        const double tp = (c.high + c.low + c.close) / 3.0;
        // A false push or a window that is not yet full yields no value, because the mean and
        // deviation need all N prices.
        if (!window_.push(tp) || !window_.full()) return std::nullopt;
        const double md = window_.mean_deviation();
        // Zero deviation means every price equals the mean, so 0 is returned instead of dividing
        // by zero; for example, three typical prices of 10 give 0 rather than 0/0.
        if (md == 0.0) return 0.0;
        return (tp - window_.mean()) / (md * 0.015);
    }

    std::size_t warmup_period() const { return window_.period(); }

    // Steps until the window is full; then, a chunk at a time: the typical prices of the
    // accepted candles and the means a vector at a time, the running sum step by step, the
    // deviation scans of the chunk's windows side by side over one array of typical prices,
    // and the index a vector at a time.
    void run_batch(const SeriesView& s, BatchOutput<0>& out) {
        std::size_t i = 0;
        // Warm-up goes through update so the window is built exactly as in streaming use; invalid
        // candles get no value and are not pushed.
        for (; i < s.size && !window_.full(); ++i) {
            const Candle c = s.candle(i);
            out.put(i, candle_is_valid(c) ? update(c) : std::nullopt);
        }
        // Windows longer than kMaxBatchPeriod stay on the scalar path for the rest of the series.
        if (window_.period() > kMaxBatchPeriod) {
            for (; i < s.size; ++i) {
                const Candle c = s.candle(i);
                out.put(i, candle_is_valid(c) ? update(c) : std::nullopt);
            }
            return;
        }
        if (i == s.size) return;
        const std::size_t w = window_.period();
        // A chunk is at least 2048 inputs and never shorter than the window, so values holds the w
        // − 1 carried prices plus one chunk.
        const std::size_t chunk = std::max<std::size_t>(2048, w);
        // values[0, w − 1): the window before the chunk; then the chunk's accepted prices.
        std::vector<double> values(w - 1 + chunk), highs(chunk), lows(chunk), closes(chunk), means(chunk),
            totals(chunk);
        std::vector<std::size_t> steps(chunk);
        std::vector<std::int64_t> flat(chunk);
        std::vector<ValidRun> runs;
        // Skips window element 0 and copies the other w − 1, so the chunk price at tps[k] finds
        // its whole window at values[k, k + w).
        for (std::size_t j = 1; j < w; ++j) values[j - 1] = window_.window()[j];
        run_kernel([&, i](auto lanes) OSTREL_KERNEL {
            constexpr std::size_t L = lanes_of<decltype(lanes)>;
            using Vec = typename Simd<L>::Vec;
            using Mask = typename Simd<L>::Mask;
            constexpr double nan = std::numeric_limits<double>::quiet_NaN();
            const auto col = out.value_column(0);
            const double n = static_cast<double>(w);
            auto sum = window_.running_sum().full_state<false>();
            FlatRun run = window_.flat_run();
            double* const tps = values.data() + w - 1;
            for (std::size_t j = i; j < s.size;) {
                const std::size_t end = std::min(s.size, j + chunk);
                // Copies the accepted candles' highs, lows and closes in [j, end) into the arrays;
                // m is how many were gathered, and runs records where they sit in the series.
                std::size_t m = gather_valid<L>(
                    s, j, end, runs, col, {{s.high, highs.data()}, {s.low, lows.data()}, {s.close, closes.data()}});
                j = end;
                std::size_t k = 0;
                // steps[k] becomes the series index of the k-th gathered price, so each result
                // lands on its own output row.
                for (const ValidRun& r : runs)
                    for (std::size_t c = 0; c < r.size; ++c) steps[k++] = r.step + c;
                bool finite = true;
                for (k = 0; k + L <= m; k += L) {
                    Vec h, l, c;
                    vload(h, highs.data() + k);
                    vload(l, lows.data() + k);
                    vload(c, closes.data() + k);
                    const Vec tp = (h + l + c) / 3.0;
                    // x − x is 0 only for finite x, because NaN or infinity gives NaN; this checks
                    // finiteness for the whole vector.
                    finite &= all_lanes(tp - tp == 0.0);
                    vstore(tps + k, tp);
                }
                for (; k < m; ++k) {
                    tps[k] = (highs[k] + lows[k] + closes[k]) / 3.0;
                    finite &= std::isfinite(tps[k]);
                }
                if (!finite) [[unlikely]] {
                    // A typical price that overflows is not taken in and has no value.
                    std::size_t kept = 0;
                    // Compacts tps and steps in place; kept never passes k, so the forward copy is
                    // sound and the two arrays stay aligned.
                    for (k = 0; k < m; ++k) {
                        if (!std::isfinite(tps[k])) {
                            col.set(steps[k], nan);
                            continue;
                        }
                        tps[kept] = tps[k];
                        steps[kept++] = steps[k];
                    }
                    m = kept;
                }
                // The running sum; a flat window's mean is its value.
                if (finite_and_changing<L>(tps, m, run.value())) [[likely]] {
                    for (k = 0; k < m; ++k) {
                        sum.push_changed(tps[k]);
                        run.restart(tps[k]);
                        means[k] = sum.raw_sum();
                        flat[k] = -static_cast<std::int64_t>(run.covers(w));
                    }
                } else {
                    for (k = 0; k < m; ++k) {
                        sum.push(tps[k]);
                        run.push(tps[k]);
                        means[k] = sum.raw_sum();
                        flat[k] = -static_cast<std::int64_t>(run.covers(w));
                    }
                }
                for (k = 0; k + L <= m; k += L) {
                    Vec tp, total;
                    Mask is_flat;
                    vload(tp, tps + k);
                    vload(total, means.data() + k);
                    std::memcpy(&is_flat, flat.data() + k, sizeof is_flat);
                    // A flat window's mean is taken as its price exactly, which avoids the
                    // rounding of total / n.
                    vstore(means.data() + k, is_flat ? tp : total / n);
                }
                for (; k < m; ++k) means[k] = flat[k] ? tps[k] : means[k] / n;
                // Fills totals from the w-price windows starting at values[k] and the means; the
                // next pass divides each by n to get the mean deviation.
                scan::abs_deviation_totals<L>(values.data(), w, means.data(), totals.data(), m);
                // A flat window does not deviate: 0.
                for (k = 0; k + L <= m; k += L) {
                    Vec tp, mean, total;
                    Mask is_flat;
                    vload(tp, tps + k);
                    vload(mean, means.data() + k);
                    vload(total, totals.data() + k);
                    std::memcpy(&is_flat, flat.data() + k, sizeof is_flat);
                    const Vec md = is_flat ? Vec{} : total / n;
                    // Zero deviation gives 0, as in update.
                    vstore(totals.data() + k, md == 0.0 ? Vec{} : (tp - mean) / (md * 0.015));
                }
                for (; k < m; ++k) {
                    const double md = flat[k] ? 0.0 : totals[k] / n;
                    totals[k] = md == 0.0 ? 0.0 : (tps[k] - means[k]) / (md * 0.015);
                }
                for (k = 0; k < m; ++k) col.set(steps[k], totals[k]);
                // Moves the chunk's last w − 1 prices to the front, so the next chunk's windows
                // start with them.
                std::copy(values.begin() + static_cast<std::ptrdiff_t>(m),
                          values.begin() + static_cast<std::ptrdiff_t>(m + w - 1), values.begin());
            }
            // Writing the sum and run state back lets later update calls or batches continue from
            // the end of this series.
            window_.running_sum().store(sum);
            window_.flat_run() = run;
        });
    }

private:
    MeanDeviationWindow window_;
};

}  // namespace ostrel
