/*
 * Registers the zero-lag exponential average from a single period parameter.
 */
#include "indicators/blocks/zlema.hpp"

#include "indicators/core/catalogue.hpp"

OSTREL_FACTORY(Zlema, Zlema::create(p.count(0)))
