/*
 * Measures bull and bear power. Each candle's close updates an exponential moving average, and the
 * candle's high and low are then taken relative to that average.
 */
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>

#include "indicators/blocks/exp_smoother.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/core/period.hpp"

namespace ostrel {
namespace {

// Elder ray: the candle's high and low measured from the EMA(N) of the close.
class ElderRay {
public:
    static constexpr InputKind input = InputKind::Candle;

    static std::expected<ElderRay, CoreError> create(std::uint64_t period) {
        if (auto e = period_error(period)) return std::unexpected(*e);
        return ElderRay(period);
    }

    // bull_power, bear_power.
    std::optional<std::array<double, 2>> update(const Candle& c) {
        // The EMA is fed before the differences are taken, so the average already includes this
        // candle's close. Until it reports a value, no pair is returned.
        const auto e = ema_.push(c.close);
        if (!e) return std::nullopt;
        // High 105, low 98 and an EMA of 100 give bull power 5 and bear power −2.
        return std::array<double, 2>{c.high - *e, c.low - *e};
    }

    std::size_t warmup_period() const { return static_cast<std::size_t>(ema_.period()); }

private:
    explicit ElderRay(std::uint64_t period) : ema_(period) {}
    ExpSmoother ema_;
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(ElderRay, ostrel::ElderRay::create(p.count(0)))
