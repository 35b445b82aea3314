/*
 * Registers ShortLine, built entirely by LineLength<false>::create() with no pattern function.
 */
#include "indicators/blocks/candle_pattern.hpp"
#include "indicators/core/catalogue.hpp"

OSTREL_FACTORY(ShortLine, candlestick::LineLength<false>::create())
