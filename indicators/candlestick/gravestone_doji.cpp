/*
 * A doji with a lower shadow of at most 10% of its range and an upper shadow of at least half the
 * range scores −1.
 */
#include "indicators/blocks/candle_pattern.hpp"
#include "indicators/core/catalogue.hpp"

namespace ostrel::candlestick {
namespace {

double gravestone_doji(const Bars<1>& b) {
    const Bar& x = b[0];
    const double r = x.range();
    return is_doji(x) && x.lower_shadow() <= 0.1 * r && x.upper_shadow() >= 0.5 * r ? -1.0 : 0.0;
}

}  // namespace
}  // namespace ostrel::candlestick

OSTREL_FACTORY(GravestoneDoji, candlestick::CandlePattern<1, candlestick::gravestone_doji>::create())
