/*
 * Estimates the effective spread from trade prices. It keeps the last N price changes, takes their
 * lag-one autocovariance, and reports 2√(−cov) when that covariance is negative, else 0.
 */
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"
#include "indicators/rolling/ring_window.hpp"

namespace ostrel {
namespace {

// Effective spread implied by the negative first-order autocovariance of trade price changes.
class RollMeasure {
public:
    static constexpr InputKind input = InputKind::Trades;

    static std::expected<RollMeasure, CoreError> create(std::uint64_t period) {
        if (period < 3) return std::unexpected(CoreError::invalid_period("Roll measure needs period >= 3"));
        if (auto e = period_error(period)) return std::unexpected(*e);
        return RollMeasure(period);
    }

    std::optional<double> update(const TradePrint& t) {
        const std::optional<double> previous = previous_;
        previous_ = t.price;
        // The first trade only seeds previous_, hence the extra step in warmup_period.
        if (!previous) return std::nullopt;
        changes_.push(t.price - *previous);
        if (!changes_.full()) return std::nullopt;

        const double sum = changes_.fold(0.0, [](double acc, double d) { return acc + d; });
        const double n = static_cast<double>(changes_.capacity());
        const double mean = sum / n;
        double cov = 0.0;
        // This sums over the N − 1 adjacent pairs. For changes +1, −1, +1 the mean is 1/3, both
        // products are −8/9, and cov = (−16/9) / 2 = −8/9, giving 2√(8/9) ≈ 1.886.
        for (std::size_t k = 1; k < changes_.size(); ++k) cov += (changes_[k] - mean) * (changes_[k - 1] - mean);
        cov /= n - 1.0;
        return cov < 0.0 ? 2.0 * std::sqrt(-cov) : 0.0;
    }

    std::size_t warmup_period() const { return changes_.capacity() + 1; }

private:
    explicit RollMeasure(std::size_t n) : changes_(n) {}
    std::optional<double> previous_;
    RingWindow<double> changes_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(RollMeasure, RollMeasure::create(p.count(0)))
