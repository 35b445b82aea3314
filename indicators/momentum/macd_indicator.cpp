/*
 * Registers MacdIndicator as MacdCore itself, from three count parameters.
 */
#include "indicators/blocks/macd_core.hpp"
#include "indicators/core/catalogue.hpp"

OSTREL_FACTORY(MacdIndicator, MacdCore::create(p.count(0), p.count(1), p.count(2)))
