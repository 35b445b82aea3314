/*
 * Reports the residual spread of a rolling least-squares fit of the closes. Each close goes into a
 * regression window; once the window holds N closes, the residual sum of squares is divided by N −
 * 2 and square-rooted.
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

// Standard error of the estimate of the least-squares line through the last N closes.
class StandardError {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<StandardError, CoreError> create(std::uint64_t period) {
        // The divisor N − 2 is zero at N = 2, so the smallest period is 3, which gives a divisor
        // of 1.
        if (period < 3) return std::unexpected(CoreError::invalid_period("standard error needs period >= 3"));
        if (auto e = period_error(period)) return std::unexpected(*e);
        return StandardError(period);
    }

    std::optional<double> update(double x) {
        if (!line_.push(x) || !line_.full()) return std::nullopt;
        const double n = static_cast<double>(line_.period());
        // For N = 5 and a residual sum of squares of 12, the result is sqrt(12 / 3) = 2.
        return std::sqrt(line_.residual_sum_squares() / (n - 2.0));
    }

    std::size_t warmup_period() const { return line_.period(); }

private:
    explicit StandardError(std::size_t n) : line_(n) {}

    RegressionWindow line_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(StandardError, ostrel::StandardError::create(p.count(0)))
