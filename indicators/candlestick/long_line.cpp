#include "indicators/blocks/candle_pattern.hpp"
#include "indicators/core/catalogue.hpp"

OSTREL_FACTORY(LongLine, candlestick::LineLength<true>::create())
