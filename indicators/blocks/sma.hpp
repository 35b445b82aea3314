#pragma once

#include <cstdint>
#include <cstring>
#include <algorithm>
#include <cmath>
#include <expected>
#include <limits>
#include <optional>

#include "indicators/core/period.hpp"
#include "indicators/rolling/running_sum.hpp"

namespace ostrel {

// Simple moving average over a running sum re-added exactly every 16·N pushes.
class Sma {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<Sma, CoreError> create(std::uint64_t period) {
        if (auto e = period_error(period)) return std::unexpected(*e);
        return Sma(period);
    }

    std::optional<double> update(double x) {
        if (!sum_.push(x) || !sum_.full()) return std::nullopt;
        return sum_.mean();
    }

    std::size_t warmup_period() const { return sum_.period(); }

    // Steps until full; then, a chunk at a time, the running sums step by step and the
    // averages (a division each) a vector at a time.
    void run_batch(const SeriesView& s, BatchOutput<0>& out) {
        std::size_t i = 0;
        for (; i < s.size && !sum_.full(); ++i) out.put(i, update(s.close[i]));
        if (i == s.size) return;
        run_kernel([&, i](auto lanes) OSTREL_KERNEL {
            constexpr std::size_t L = lanes_of<decltype(lanes)>;
            using Vec = typename Simd<L>::Vec;
            using Mask = typename Simd<L>::Mask;
            constexpr std::size_t chunk = 512;
            const auto col = out.value_column(0);
            const double* close = s.close;
            const double n = static_cast<double>(sum_.period());
            auto f = sum_.full_state<false>();
            const std::size_t period = sum_.period();
            // Per step: the sum (NaN for an ignored close) and whether the window is flat.
            double sums[chunk];
            std::int64_t flat[chunk];
            // Finite closes right before the chunk: once they fill a window, the window holds
            // exactly them and its old values are read from the closes.
            std::size_t finite = 0;
            while (finite < period && finite < i && std::isfinite(close[i - 1 - finite])) ++finite;
            for (std::size_t j = i; j < s.size; j += chunk) {
                const std::size_t m = std::min(chunk, s.size - j);
                if (finite_and_changing<L>(close + j, m, f.last())) [[likely]] {
                    if (finite >= period && period > 1) {
                        // No window is flat: every close differs from the one before.
                        f.push_changed_run(close + j, m, [&](std::size_t t, double sum) { col.set(j + t, sum / n); });
                        finite += m;
                        continue;
                    } else {
                        for (std::size_t k = 0; k < m; ++k) {
                            f.push_changed(close[j + k]);
                            sums[k] = f.raw_sum();
                            flat[k] = -static_cast<std::int64_t>(f.flat());
                        }
                    }
                    finite += m;
                } else {
                    for (std::size_t k = 0; k < m; ++k) {
                        const double x = close[j + k];
                        if (!std::isfinite(x)) [[unlikely]] {
                            sums[k] = std::numeric_limits<double>::quiet_NaN();
                            flat[k] = 0;
                            finite = 0;
                            continue;
                        }
                        ++finite;
                        f.push(x);
                        sums[k] = f.raw_sum();
                        flat[k] = -static_cast<std::int64_t>(f.flat());
                    }
                }
                std::size_t k = 0;
                for (; k + L <= m; k += L) {
                    Vec x, sum;
                    Mask is_flat;
                    vload(x, close + j + k);
                    vload(sum, sums + k);
                    std::memcpy(&is_flat, flat + k, sizeof is_flat);
                    col.set_lanes(j + k, is_flat ? x : sum / n);
                }
                for (; k < m; ++k) col.set(j + k, flat[k] ? close[j + k] : sums[k] / n);
            }
            sum_.store(f);
        });
    }

private:
    explicit Sma(std::size_t n) : sum_(n, 16) {}
    RunningSum sum_;
};

}  // namespace ostrel
