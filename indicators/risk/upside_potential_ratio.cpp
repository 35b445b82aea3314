/*
 * Sends each return through a shortfall window that accepts or rejects it. A running sum of the
 * same length then takes the accepted value clamped at 0. Once that sum is full, its mean is
 * divided by the square root of the shortfall window's downside variance. A rejected return enters
 * neither window, which keeps the two aligned.
 */
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"
#include "indicators/risk/shortfall_window.hpp"
#include "indicators/rolling/running_sum.hpp"

namespace ostrel {
namespace {

// Mean excess above the minimum acceptable return over the downside deviation below it.
class UpsidePotentialRatio {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<UpsidePotentialRatio, CoreError> create(std::uint64_t period, double mar) {
        // The limit is checked first, then mar, and only then the minimum of 2. An oversized
        // period therefore reports the limit error even when mar is not finite.
        if (auto e = period_limit_error(period)) return std::unexpected(*e);
        if (!std::isfinite(mar)) return std::unexpected(CoreError::invalid_parameter("mar must be finite"));
        if (period < 2)
            return std::unexpected(CoreError::invalid_period("upside potential ratio needs period >= 2"));
        return UpsidePotentialRatio(period, mar);
    }

    std::optional<double> update(double r) {
        // Both windows take the return or neither does.
        const auto e = shortfalls_.push(r);
        if (!e) return std::nullopt;
        // Negative values enter as 0, so only gains raise the mean. For example, values 0.02 and
        // -0.01 add 0.02 and 0.
        upside_.push(*e > 0.0 ? *e : 0.0);
        if (!upside_.full()) return std::nullopt;
        const double downside = std::sqrt(shortfalls_.downside_variance());
        // A zero downside deviation yields 0 instead of dividing by zero.
        if (downside == 0.0) return 0.0;
        return upside_.mean() / downside;
    }

    // Both windows have length n, so the period of upside_ is the warm-up.
    std::size_t warmup_period() const { return upside_.period(); }

private:
    UpsidePotentialRatio(std::size_t n, double mar) : upside_(n), shortfalls_(n, mar) {}

    RunningSum upside_;
    ShortfallWindow shortfalls_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(UpsidePotentialRatio, ostrel::UpsidePotentialRatio::create(p.count(0), p.real(1)))
