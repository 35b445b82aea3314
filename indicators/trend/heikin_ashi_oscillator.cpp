/*
 * Smooths the Heikin-Ashi body. Every candle advances a Heikin-Ashi step, and the difference
 * between the step's close and open goes to an exponential smoother whose output is returned.
 */
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/exp_smoother.hpp"
#include "indicators/blocks/heikin_ashi_step.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"

namespace ostrel {
namespace {

// The EMA(N) of the Heikin-Ashi body, close − open.
class HeikinAshiOscillator {
public:
    static constexpr InputKind input = InputKind::Candle;

    static std::expected<HeikinAshiOscillator, CoreError> create(std::uint64_t period) {
        if (auto e = period_error(period)) return std::unexpected(*e);
        return HeikinAshiOscillator(period);
    }

    std::optional<double> update(const Candle& c) {
        // The step runs on every candle, even while the EMA is still warming up, so the
        // Heikin-Ashi state builds from the first candle.
        const auto ha = heikin_ashi_.push(c.open, c.high, c.low, c.close);
        // Index 3 is the close and index 0 the open, so a positive body means the Heikin-Ashi
        // candle closed above its open.
        return ema_.push(ha[3] - ha[0]);
    }

    std::size_t warmup_period() const { return static_cast<std::size_t>(ema_.period()); }

private:
    explicit HeikinAshiOscillator(std::uint64_t period) : ema_(period) {}

    HeikinAshiStep heikin_ashi_;
    ExpSmoother ema_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(HeikinAshiOscillator, ostrel::HeikinAshiOscillator::create(p.count(0)))
