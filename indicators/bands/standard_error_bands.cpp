/*
 * Turns a stream of closes into upper, middle and lower bands around the end value of a rolling
 * least-squares line. RegressionWindow holds the fit. The bands sit k standard errors of that fit
 * above and below its end.
 */
#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/regression_window.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"

namespace ostrel {
namespace {

// The least-squares line's end value ± k standard errors of the estimate, √(SSE/(N − 2)).
class StandardErrorBands {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<StandardErrorBands, CoreError> create(std::uint64_t n, double k) {
        // Fewer than three points would leave N − 2 degrees of freedom at zero or below, so the
        // error term could not be computed.
        if (n < 3) return std::unexpected(CoreError::invalid_period("standard error bands need period >= 3"));
        if (auto e = period_error(n)) return std::unexpected(*e);
        return StandardErrorBands(n, k);
    }

    // upper, middle, lower.
    std::optional<std::array<double, 3>> update(double x) {
        if (!line_.push(x) || !line_.full()) return std::nullopt;
        const double middle = line_.end_value();
        // With N = 5, SSE = 12 and k = 2, the error is √(12/3) = 2, so the bands sit 4 above and
        // below the line's end.
        const double width = k_ * std::sqrt(line_.residual_sum_squares() / degrees_);
        return std::array<double, 3>{middle + width, middle, middle - width};
    }

    std::size_t warmup_period() const { return line_.period(); }

private:
    StandardErrorBands(std::uint64_t n, double k)
        : line_(n), degrees_(static_cast<double>(n) - 2.0), k_(k) {}

    RegressionWindow line_;
    double degrees_;
    double k_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(StandardErrorBands, ostrel::StandardErrorBands::create(p.count(0), p.real(1)))
