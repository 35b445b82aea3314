/*
 * Exposes the shared inverted_hammer test over a single bar as InvertedHammer.
 */
#include "indicators/blocks/candle_pattern.hpp"
#include "indicators/core/catalogue.hpp"

OSTREL_FACTORY(InvertedHammer, candlestick::CandlePattern<1, candlestick::inverted_hammer>::create())
