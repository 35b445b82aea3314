/*
 * Turns each candle into one price. No state is kept between candles, so no history is needed and
 * the warm-up is 1.
 */
#include <cmath>
#include <expected>
#include <optional>

#include "indicators/blocks/heikin_ashi_step.hpp"
#include "indicators/core/catalogue.hpp"

namespace ostrel {
namespace {

// Mean of the four prices of a candle.
class AvgPrice {
public:
    static constexpr InputKind input = InputKind::Candle;

    static std::expected<AvgPrice, CoreError> create() { return AvgPrice(); }

    std::optional<double> update(const Candle& c) { return avg_price(c.open, c.high, c.low, c.close); }

    std::size_t warmup_period() const { return 1; }
};

}  // namespace
}  // namespace ostrel

OSTREL_FACTORY(AvgPrice, AvgPrice::create())
