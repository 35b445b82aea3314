/*
 * Registers the volume-weighted moving average from a single period parameter.
 */
#include "indicators/blocks/vwma.hpp"

#include "indicators/core/catalogue.hpp"

OSTREL_FACTORY(Vwma, Vwma::create(p.count(0)))
