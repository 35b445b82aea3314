/*
 * Registers a Hull-style average over exponential smoothers, with one period.
 */
#include "indicators/blocks/exp_smoother.hpp"
#include "indicators/core/catalogue.hpp"
#include "indicators/moving_averages/hull_average.hpp"

OSTREL_FACTORY(Ehma, HullAverage<ExpSmoother>::create(p.count(0)))
