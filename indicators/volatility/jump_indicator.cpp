/*
 * Jump classifier for log returns: every return is first judged against the sample mean and
 * deviation of the N returns before it, and only then added to that reference window. Until the
 * window is full, returns are absorbed without producing a flag.
 */
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/log_return_source.hpp"
#include "indicators/blocks/sample_variance.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"
#include "indicators/rolling/anchored_moments.hpp"

namespace ostrel {
namespace {

// +1 / −1 when a log return lies more than `threshold` sample deviations above / below the
// mean of the N returns before it, else 0.
class JumpIndicator {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<JumpIndicator, CoreError> create(std::uint64_t period, double threshold) {
        // A sample deviation needs at least two reference returns.
        if (period < 2) return std::unexpected(CoreError::invalid_period("jump indicator needs period >= 2"));
        if (auto e = period_error(period)) return std::unexpected(*e);
        // A zero threshold would flag every nonzero deviation, and a non-finite one would make the
        // limit meaningless.
        if (!(std::isfinite(threshold) && threshold > 0.0))
            return std::unexpected(
                CoreError::invalid_parameter("jump indicator threshold must be finite and positive"));
        return JumpIndicator(period, threshold);
    }

    std::optional<double> update(double x) {
        const std::optional<double> r = returns_.push(x);
        if (!r) return std::nullopt;
        std::optional<double> flag;
        // A full window holds exactly the N returns that precede this one.
        if (window_.full()) flag = classify(*r);
        // Only now does the return join the reference window, so it never judges itself.
        window_.push(*r);
        return flag;
    }

    // The count covers the N reference returns, one more return to judge, and the input before the
    // first return.
    std::size_t warmup_period() const { return window_.period() + 2; }

private:
    JumpIndicator(std::size_t period, double threshold) : window_(period), threshold_(threshold) {}

    double classify(double r) const {
        const double sigma = std::sqrt(sample_variance(window_));
        // A flat reference window gives a zero limit, so any difference at all would otherwise be
        // flagged; here it yields 0 instead.
        if (sigma == 0.0) return 0.0;
        const double deviation = r - window_.mean();
        const double limit = threshold_ * sigma;
        // The comparisons are strict, so a deviation exactly at the limit reads 0. For example,
        // with mean 0.001, σ 0.01 and threshold 3 the limit is 0.03, and r = 0.035 deviates by
        // 0.034, giving +1.
        if (deviation > limit) return 1.0;
        if (deviation < -limit) return -1.0;
        return 0.0;
    }

    LogReturnSource returns_;
    AnchoredMoments window_;
    double threshold_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(JumpIndicator, ostrel::JumpIndicator::create(p.count(0), p.real(1)))
