/*
 * Registers ProjectionBands, created from its first parameter as a count.
 */
#include "indicators/blocks/projection_bands.hpp"

#include "indicators/core/catalogue.hpp"

OSTREL_FACTORY(ProjectionBands, ostrel::ProjectionBands::create(p.count(0)))
