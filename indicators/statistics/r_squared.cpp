/*
 * Reports how much of the variation of the last N closes the least-squares line explains. It uses
 * the regression window's slope, centred sum of squares and denominator, and returns nothing while
 * the window fills or rejects a close.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/regression_window.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"

namespace ostrel {
namespace {

// Coefficient of determination of the least-squares line through the last N closes.
class RSquared {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<RSquared, CoreError> create(std::uint64_t period) {
        if (period < 2) return std::unexpected(CoreError::invalid_period("R² needs period >= 2"));
        if (auto e = period_error(period)) return std::unexpected(*e);
        return RSquared(period);
    }

    std::optional<double> update(double x) {
        if (!line_.push(x) || !line_.full()) return std::nullopt;
        const double syy = line_.centered_syy();
        // A window with no centred variation, or one that rounds to zero or below, is matched
        // exactly by a flat line, so it scores 1.
        if (syy <= 0.0) return 1.0;
        const double m = line_.slope();
        const double n = static_cast<double>(line_.period());
        // The squared slope, scaled by the denominator over N, is set against the centred sum of
        // squares. The ratio is clamped because rounding can push it just outside [0, 1].
        return std::clamp(m * m * (line_.denominator() / n) / syy, 0.0, 1.0);
    }

    std::size_t warmup_period() const { return line_.period(); }

private:
    explicit RSquared(std::size_t n) : line_(n) {}

    RegressionWindow line_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(RSquared, ostrel::RSquared::create(p.count(0)))
