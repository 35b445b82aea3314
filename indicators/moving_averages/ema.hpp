#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <expected>
#include <optional>

#include "indicators/blocks/exp_smoother.hpp"
#include "indicators/core/period.hpp"

namespace ostrel {

// Exponential moving average, alpha 2/(N + 1), seeded with the simple average of N closes.
class Ema {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<Ema, CoreError> create(std::uint64_t period) {
        if (auto e = period_error(period)) return std::unexpected(*e);
        return Ema(period);
    }

    std::optional<double> update(double x) { return smoother_.push(x); }

    std::size_t warmup_period() const { return smoother_.period(); }

    void run_batch(const SeriesView& s, BatchOutput<0>& out) {
        std::size_t i = 0;
        for (; i < s.size && !smoother_.seeded(); ++i) out.put(i, update(s.close[i]));
        if (i == s.size) return;
        run_kernel([&, i](auto) OSTREL_KERNEL {
            const auto col = out.value_column(0);
            const double* close = s.close;
            const std::size_t n = s.size;
            ExpSmoother::Seeded e = smoother_.seeded_state();
            // A skipped close writes NaN apart from the average's chain: a select there would
            // lengthen the chain, which bounds this loop.
            for (std::size_t j = i; j < n; ++j) {
                const double x = close[j];
                if (!std::isfinite(x)) [[unlikely]] {
                    col.set(j, std::numeric_limits<double>::quiet_NaN());
                    continue;
                }
                col.set(j, e.push(x));
            }
            smoother_.store(e);
        });
    }

private:
    explicit Ema(std::uint64_t n) : smoother_(n) {}
    ExpSmoother smoother_;
};

}  // namespace ostrel
