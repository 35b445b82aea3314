/*
 * Registers the Atr entry as a WilderAtr built from the first count parameter.
 */
#include "indicators/blocks/wilder_atr.hpp"

#include "indicators/core/catalogue.hpp"

OSTREL_FACTORY(Atr, ostrel::WilderAtr::create(p.count(0)))
