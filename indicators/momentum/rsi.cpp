/*
 * Registers Rsi as WilderRsi itself, with its period from the first count.
 */
#include "indicators/blocks/wilder_rsi.hpp"
#include "indicators/core/catalogue.hpp"

OSTREL_FACTORY(Rsi, WilderRsi::create(p.count(0)))
