/*
 * Projects the rolling least-squares line of the closes one step past the newest close. Each close
 * goes into a regression window, and once the window holds N closes its forecast is reported.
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

// Time series forecast: the least-squares line of the last N closes, one step ahead.
class Tsf {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<Tsf, CoreError> create(std::uint64_t period) {
        // Two points are the fewest that fix a line.
        if (period < 2) return std::unexpected(CoreError::invalid_period("time series forecast needs period >= 2"));
        if (auto e = period_error(period)) return std::unexpected(*e);
        return Tsf(period);
    }

    std::optional<double> update(double x) {
        if (!line_.push(x) || !line_.full()) return std::nullopt;
        // Before the window is full, or for a close it refuses, no value is returned.
        return line_.forecast();
    }

    std::size_t warmup_period() const { return line_.period(); }

private:
    explicit Tsf(std::size_t n) : line_(n) {}

    RegressionWindow line_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(Tsf, ostrel::Tsf::create(p.count(0)))
