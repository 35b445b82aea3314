/*
 * Registers the simple moving average from a single period parameter.
 */
#include "indicators/blocks/sma.hpp"

#include "indicators/core/catalogue.hpp"

OSTREL_FACTORY(Sma, Sma::create(p.count(0)))
