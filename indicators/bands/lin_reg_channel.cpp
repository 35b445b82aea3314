/*
 * Computes a channel around a linear regression over the last N closes. The middle is the fitted
 * line's value at the newest close. The width is k times the root mean squared residual, and
 * output starts once the window is full.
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

// The least-squares line's end value ± k times the residual deviation √(SSE/N).
class LinRegChannel {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<LinRegChannel, CoreError> create(std::uint64_t n, double k) {
        // Periods below 2 are rejected before the general period check, since a line needs two
        // points.
        if (n < 2) return std::unexpected(CoreError::invalid_period("linear regression channel needs period >= 2"));
        if (auto e = period_error(n)) return std::unexpected(*e);
        return LinRegChannel(n, k);
    }

    // upper, middle, lower.
    std::optional<std::array<double, 3>> update(double x) {
        if (!line_.push(x) || !line_.full()) return std::nullopt;
        const double middle = line_.end_value();
        // For example, N = 4 and SSE = 4 give a deviation of √(4/4) = 1, so k = 2 sets the bands 2
        // above and below.
        const double width = k_ * std::sqrt(line_.residual_sum_squares() / n_);
        return std::array<double, 3>{middle + width, middle, middle - width};
    }

    std::size_t warmup_period() const { return line_.period(); }

private:
    LinRegChannel(std::uint64_t n, double k) : line_(n), n_(static_cast<double>(n)), k_(k) {}

    RegressionWindow line_;
    double n_;
    double k_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(LinRegChannel, ostrel::LinRegChannel::create(p.count(0), p.real(1)))
