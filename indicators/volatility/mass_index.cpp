/*
 * Mass index: each candle's high − low goes through an exponential average, and that average goes
 * through a second one of the same period. Their ratio enters a running sum over M candles. A step
 * stops at the first stage that has no value yet, so the stages fill strictly one after another.
 */
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/exp_smoother.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"
#include "indicators/rolling/running_sum.hpp"

namespace ostrel {
namespace {

// Sum over the last M candles of EMA(N)(high − low) / EMA(N)(EMA(N)(high − low)).
class MassIndex {
public:
    static constexpr InputKind input = InputKind::Candle;

    static std::expected<MassIndex, CoreError> create(std::uint64_t period, std::uint64_t sum_period) {
        if (auto e = period_error(period, sum_period)) return std::unexpected(*e);
        return MassIndex(period, sum_period);
    }

    std::optional<double> update(const Candle& c) {
        const std::optional<double> single = single_.push(c.high - c.low);
        if (!single) return std::nullopt;
        const std::optional<double> dbl = double_.push(*single);
        if (!dbl) return std::nullopt;
        // When the double average is exactly 0, the ratio counts as 1 rather than dividing by
        // zero.
        ratios_.push(*dbl == 0.0 ? 1.0 : *single / *dbl);
        if (!ratios_.full()) return std::nullopt;
        // The sum covers the last M ratios, so the value is sized in units of M: a steady range
        // gives a ratio near 1 each step and a result near M.
        return ratios_.sum();
    }

    // This count matches each average yielding from its Nth input: single at N, double at 2N − 1,
    // then M − 1 more. For example, N = 9 and M = 25 give 41.
    std::size_t warmup_period() const { return ratios_.period() + 2 * single_.period() - 2; }

private:
    MassIndex(std::uint64_t period, std::size_t sum_period)
        : single_(period), double_(period), ratios_(sum_period) {}

    ExpSmoother single_;
    ExpSmoother double_;
    RunningSum ratios_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(MassIndex, ostrel::MassIndex::create(p.count(0), p.count(1)))
