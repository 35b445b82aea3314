/*
 * Computes the sample deviation of a rolling sample deviation. Each close becomes a log return,
 * the last `period` returns give one deviation, and the last `outer` such deviations give the
 * result. Each stage passes a value on only once its own window is full.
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

// Sample deviation over M steps of the sample deviation of the last N log returns.
class VolatilityOfVolatility {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<VolatilityOfVolatility, CoreError> create(std::uint64_t period, std::uint64_t outer) {
        if (auto e = period_limit_error(period, outer)) return std::unexpected(*e);
        // Both windows need at least two values, because each feeds a sample variance.
        if (period < 2 || outer < 2)
            return std::unexpected(CoreError::invalid_period("vol-of-vol windows must both be >= 2"));
        return VolatilityOfVolatility(period, outer);
    }

    std::optional<double> update(double x) {
        const std::optional<double> r = returns_.push(x);
        if (!r) return std::nullopt;
        returns_window_.push(*r);
        if (!returns_window_.full()) return std::nullopt;
        // Only full windows produce deviations, so `sigmas_` holds deviations of complete return
        // windows only.
        sigmas_.push(std::sqrt(sample_variance(returns_window_)));
        if (!sigmas_.full()) return std::nullopt;
        return std::sqrt(sample_variance(sigmas_));
    }

    // With period 3 and outer 2, returns begin at close 2 and the first deviation comes at close
    // 4. The second deviation, and so the first output, comes at close 5.
    std::size_t warmup_period() const { return returns_window_.period() + sigmas_.period(); }

private:
    VolatilityOfVolatility(std::size_t period, std::size_t outer) : returns_window_(period), sigmas_(outer) {}

    LogReturnSource returns_;
    AnchoredMoments returns_window_;
    AnchoredMoments sigmas_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(VolatilityOfVolatility, ostrel::VolatilityOfVolatility::create(p.count(0), p.count(1)))
