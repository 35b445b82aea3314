#pragma once

#include <cstdint>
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

    void run_batch(const SeriesView& s, BatchOutput<0>& out) {
        std::size_t i = 0;
        for (; i < s.size && !sum_.full(); ++i) out.put(i, update(s.close[i]));
        if (i == s.size) return;
        const auto col = out.value_column(0);
        auto f = sum_.full_state<false>();
        for (; i < s.size; ++i) {
            const double x = s.close[i];
            if (!std::isfinite(x)) [[unlikely]] {
                col.set(i, std::numeric_limits<double>::quiet_NaN());
                continue;
            }
            f.push(x);
            col.set(i, f.mean());
        }
        sum_.store(f);
    }

private:
    explicit Sma(std::size_t n) : sum_(n, 16) {}
    RunningSum sum_;
};

}  // namespace ostrel
