#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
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
        if (!window_.push(tp) || !window_.full()) return std::nullopt;
        const double md = window_.mean_deviation();
        if (md == 0.0) return 0.0;
        return (tp - window_.mean()) / (md * 0.015);
    }

    std::size_t warmup_period() const { return window_.period(); }

    // Steps until the window is full; then, a chunk at a time, the sums per step and the
    // deviation scans of the chunk's windows side by side over one array of typical prices.
    void run_batch(const SeriesView& s, BatchOutput<0>& out) {
        std::size_t i = 0;
        for (; i < s.size && !window_.full(); ++i) {
            const Candle c = s.candle(i);
            out.put(i, candle_is_valid(c) ? update(c) : std::nullopt);
        }
        if (window_.period() > kMaxBatchPeriod) {
            for (; i < s.size; ++i) {
                const Candle c = s.candle(i);
                out.put(i, candle_is_valid(c) ? update(c) : std::nullopt);
            }
            return;
        }
        if (i == s.size) return;
        const std::size_t w = window_.period();
        const std::size_t chunk = std::max<std::size_t>(2048, w);
        // values[0, w − 1): the window before the chunk; then the chunk's accepted prices.
        std::vector<double> values(w - 1 + chunk), means(chunk), totals(chunk);
        std::vector<std::size_t> steps(chunk);
        std::vector<unsigned char> flat(chunk);
        for (std::size_t j = 1; j < w; ++j) values[j - 1] = window_.window()[j];
        run_kernel([&, i](auto lanes) OSTREL_KERNEL {
            constexpr double nan = std::numeric_limits<double>::quiet_NaN();
            const auto col = out.value_column(0);
            const double n = static_cast<double>(w);
            auto sum = window_.running_sum().full_state<false>();
            FlatRun run = window_.flat_run();
            for (std::size_t j = i; j < s.size;) {
                const std::size_t end = std::min(s.size, j + chunk);
                std::size_t m = 0;
                while (j < end) {
                    for (const std::size_t valid_end = first_invalid_candle<lanes_of<decltype(lanes)>>(s, j, end); j < valid_end; ++j) {
                        const double tp = (s.high[j] + s.low[j] + s.close[j]) / 3.0;
                        if (!std::isfinite(tp)) [[unlikely]] {
                            col.set(j, nan);
                            continue;
                        }
                        sum.push(tp);
                        run.push(tp);
                        values[w - 1 + m] = tp;
                        means[m] = sum.mean();
                        flat[m] = run.covers(w);
                        steps[m] = j;
                        ++m;
                    }
                    if (j < end) col.set(j++, nan);
                }
                scan::abs_deviation_totals<lanes_of<decltype(lanes)>>(values.data(), w, means.data(), totals.data(), m);
                for (std::size_t k = 0; k < m; ++k) {
                    const double md = flat[k] ? 0.0 : totals[k] / n;
                    col.set(steps[k], md == 0.0 ? 0.0 : (values[w - 1 + k] - means[k]) / (md * 0.015));
                }
                std::copy(values.begin() + static_cast<std::ptrdiff_t>(m),
                          values.begin() + static_cast<std::ptrdiff_t>(m + w - 1), values.begin());
            }
            window_.running_sum().store(sum);
            window_.flat_run() = run;
        });
    }

private:
    MeanDeviationWindow window_;
};

}  // namespace ostrel
