/*
 * Labels the direction of a rolling least-squares fit of the closes. Once the regression window is
 * full, only the sign of the slope numerator is read, so the slope itself is never divided out.
 */
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/regression_window.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"

namespace ostrel {
namespace {

// Sign (−1, 0, +1) of the least-squares slope of the last N closes.
class TrendLabel {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<TrendLabel, CoreError> create(std::uint64_t period) {
        // A line needs at least two points, so a period of 1 is rejected before the generic period
        // limits are checked.
        if (period < 2) return std::unexpected(CoreError::invalid_period("trend label needs period >= 2"));
        if (auto e = period_error(period)) return std::unexpected(*e);
        return TrendLabel(period);
    }

    std::optional<double> update(double x) {
        if (!line_.push(x) || !line_.full()) return std::nullopt;
        const double sxy = line_.slope_numerator();
        // Only the sign matters, so the numerator is compared with zero directly, and only an
        // exact zero reads 0.
        return sxy > 0.0 ? 1.0 : sxy < 0.0 ? -1.0 : 0.0;
    }

    std::size_t warmup_period() const { return line_.period(); }

private:
    explicit TrendLabel(std::size_t n) : line_(n) {}

    RegressionWindow line_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(TrendLabel, ostrel::TrendLabel::create(p.count(0)))
