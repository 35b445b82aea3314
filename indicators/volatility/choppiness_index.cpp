/*
 * Choppiness index over N candles: each candle's true range goes into a running sum, and its high
 * and low go into a parallel ring of the same length. Both stay aligned because a candle is either
 * pushed into both or into neither. Once they are full, the summed ranges are divided by the
 * window's high-to-low span, and the base-10 logarithm of that ratio is scaled by 100 / log10 N.
 */
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>
#include <utility>

#include "indicators/blocks/true_range.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"
#include "indicators/rolling/extremes.hpp"
#include "indicators/rolling/ring_window.hpp"
#include "indicators/rolling/running_sum.hpp"

namespace ostrel {
namespace {

// 100·log10(Σ true range / (highest high − lowest low))/log10 N over the last N candles.
class ChoppinessIndex {
public:
    static constexpr InputKind input = InputKind::Candle;

    static std::expected<ChoppinessIndex, CoreError> create(std::uint64_t period) {
        // With N = 1 the divisor log10 1 would be 0.
        if (period < 2) return std::unexpected(CoreError::invalid_period("choppiness index needs period >= 2"));
        if (auto e = period_error(period)) return std::unexpected(*e);
        return ChoppinessIndex(period);
    }

    std::optional<double> update(const Candle& c) {
        const double tr = true_range_.push(c.high, c.low, c.close);
        // A non-finite range skips the candle for both windows, so they never fall out of step.
        if (!std::isfinite(tr)) return std::nullopt;
        ranges_.push(tr);
        extremes_.push({c.high, c.low});
        if (!ranges_.full()) return std::nullopt;
        // The span takes the highest high and the lowest low over the same N candles whose ranges
        // are summed.
        const double span = window_max(extremes_, [](const auto& v) { return v.first; }) -
                            window_min(extremes_, [](const auto& v) { return v.second; });
        // A window without any range has no ratio to take the logarithm of.
        if (!(span > 0.0)) return std::nullopt;
        // For example, with N = 10, summed ranges of 20 and a span of 10, the result is 100·log10
        // 2 / 1 ≈ 30.1.
        return 100.0 * std::log10(ranges_.sum() / span) / log10_n_;
    }

    std::size_t warmup_period() const { return ranges_.period(); }

private:
    explicit ChoppinessIndex(std::size_t period)
        : ranges_(period), extremes_(period), log10_n_(std::log10(static_cast<double>(period))) {}

    TrueRange true_range_;
    RunningSum ranges_;
    RingWindow<std::pair<double, double>> extremes_;  // (high, low)
    // Computed once at construction rather than on every step.
    double log10_n_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(ChoppinessIndex, ostrel::ChoppinessIndex::create(p.count(0)))
