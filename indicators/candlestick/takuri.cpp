/*
 * Scores one doji, +1 only, with almost no upper shadow and a lower shadow of at least 70% of its
 * range.
 */
#include "indicators/blocks/candle_pattern.hpp"
#include "indicators/core/catalogue.hpp"

namespace ostrel::candlestick {
namespace {

double takuri(const Bars<1>& b) {
    const Bar& x = b[0];
    const double r = x.range();
    return is_doji(x) && x.upper_shadow() <= 0.05 * r && x.lower_shadow() >= 0.7 * r ? 1.0 : 0.0;
}

}  // namespace
}  // namespace ostrel::candlestick

OSTREL_FACTORY(Takuri, candlestick::CandlePattern<1, candlestick::takuri>::create())
