/*
 * Registers a Hull-style average over weighted windows, with one period.
 */
#include "indicators/blocks/weighted_window.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/moving_averages/hull_average.hpp"

OSTREL_FACTORY(Hma, HullAverage<WeightedWindow>::create(p.count(0)))
