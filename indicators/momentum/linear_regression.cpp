/*
 * Fits a least-squares line to the last N closes and returns its value at the newest position,
 * with no value until N closes are held. create rejects periods below 2, since a line needs two
 * points, before the common period check.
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

// Least-squares line of the last N closes, evaluated at the newest close.
class LinearRegression {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<LinearRegression, CoreError> create(std::uint64_t period) {
        if (period < 2) return std::unexpected(CoreError::invalid_period("linear regression needs period >= 2"));
        if (auto e = period_error(period)) return std::unexpected(*e);
        return LinearRegression(period);
    }

    std::optional<double> update(double x) {
        // A false push or a window that is not yet full gives no value.
        if (!line_.push(x) || !line_.full()) return std::nullopt;
        return line_.end_value();
    }

    std::size_t warmup_period() const { return line_.period(); }

private:
    explicit LinearRegression(std::size_t n) : line_(n) {}

    RegressionWindow line_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(LinearRegression, ostrel::LinearRegression::create(p.count(0)))
