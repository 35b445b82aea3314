/*
 * Registers the shared true-range block as a catalogue indicator with no parameters.
 */
#include "indicators/blocks/true_range.hpp"

#include "indicators/core/catalogue.hpp"

OSTREL_FACTORY(TrueRange, ostrel::TrueRange::create())
