/*
 * Exposes the shared two-bar kicking function as Kicking; KickingByLength builds on it.
 */
#include "indicators/blocks/candle_pattern.hpp"
#include "indicators/core/catalogue.hpp"

OSTREL_FACTORY(Kicking, candlestick::CandlePattern<2, candlestick::kicking>::create())
