/*
 * Bipower variation of close-to-close log returns: each close goes to the return source, and each
 * return it yields joins a ring of the last N returns. Once the ring is full, every step rescans
 * the adjacent pairs from oldest to newest, so nothing is carried between steps except the ring
 * itself.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/log_return_source.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"
#include "indicators/rolling/ring_window.hpp"

namespace ostrel {
namespace {

// (π/2)·Σ|r_i·r_{i+1}| over the adjacent pairs of the last N log returns, rescanned each step.
class BipowerVariation {
public:
    static constexpr InputKind input = InputKind::Close;

    static std::expected<BipowerVariation, CoreError> create(std::uint64_t period) {
        // With one return there is no adjacent pair to multiply.
        if (period < 2) return std::unexpected(CoreError::invalid_period("bipower variation period must be >= 2"));
        if (auto e = period_error(period)) return std::unexpected(*e);
        return BipowerVariation(period);
    }

    std::optional<double> update(double x) {
        const std::optional<double> r = returns_.push(x);
        // An input that yields no return leaves the window untouched.
        if (!r) return std::nullopt;
        window_.push(*r);
        if (!window_.full()) return std::nullopt;
        double sum = 0.0;
        // Index 0 is the oldest return. For example, with N = 3 and returns 0.01, −0.02, 0.03 the
        // sum is 0.0002 + 0.0006 = 0.0008, giving about 0.00126 after the π/2 factor.
        double previous = window_.oldest();
        for (std::size_t i = 1; i < window_.size(); ++i) {
            const double current = window_[i];
            sum += std::fabs(previous * current);
            previous = current;
        }
        return 1.5707963267948966 * std::max(sum, 0.0);
    }

    // The count is one input beyond the N returns the window must hold.
    std::size_t warmup_period() const { return window_.capacity() + 1; }

private:
    explicit BipowerVariation(std::size_t period) : window_(period) {}

    LogReturnSource returns_;
    RingWindow<double> window_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(BipowerVariation, ostrel::BipowerVariation::create(p.count(0)))
