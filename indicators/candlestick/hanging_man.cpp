/*
 * Exposes the shared hammer test over a single bar as HangingMan.
 */
#include "indicators/blocks/candle_pattern.hpp"
#include "indicators/core/catalogue.hpp"

OSTREL_FACTORY(HangingMan, candlestick::CandlePattern<1, candlestick::hammer>::create())
