/*
 * Rescales one column in place. Statistics come from its finite values only, and NaN and
 * infinities stay where they are; a column with no finite value is left unchanged.
 */
#include "store/engine/scaling.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel::store {

namespace {

void min_max(std::span<double> column) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    bool any = false;
    for (const double v : column) {
        if (!std::isfinite(v)) continue;
        any = true;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (!any) return;
    const double range = hi - lo;
    for (double& v : column) {
        // Example: {2, NaN, 6, 4} has lo 2 and range 4, giving {0, NaN, 1, 0.5}; a constant column
        // maps to all zeros.
        if (std::isfinite(v)) v = range == 0.0 ? 0.0 : (v - lo) / range;
    }
}

void z_score(std::span<double> column) {
    std::size_t k = 0;
    double sum = 0.0;
    bool constant = true;
    double first = 0.0;
    for (const double v : column) {
        if (!std::isfinite(v)) continue;
        if (k == 0) first = v;
        else if (v != first) constant = false;
        ++k;
        sum += v;
    }
    if (k == 0) return;
    const double mean = sum / static_cast<double>(k);
    double squares = 0.0;
    for (const double v : column) {
        if (std::isfinite(v)) squares += (v - mean) * (v - mean);
    }
    // Population variance, divided by k rather than k - 1: {1, 3} has mean 2 and variance 1, and
    // becomes {-1, 1}.
    const double variance = squares / static_cast<double>(k);
    // Equal values have no spread even when their mean is inexact.
    const bool flat = constant || variance == 0.0;
    const double sd = std::sqrt(variance);
    for (double& v : column) {
        if (std::isfinite(v)) v = flat ? 0.0 : (v - mean) / sd;
    }
}

}  // namespace

void scale_column(std::span<double> column, ScalingMode mode) {
    // Any mode other than MinMax uses the z-score.
    if (mode == ScalingMode::MinMax) min_max(column);
    else z_score(column);
}

}  // namespace ostrel::store
