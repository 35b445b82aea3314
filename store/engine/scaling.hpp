#pragma once

#include <cstddef>
#include <span>

#include "store/documents/feature_spec.hpp"

namespace ostrel::store {

// Rescales one feature column over all its rows (every symbol's).
void scale_column(std::span<double> column, ScalingMode mode);

}  // namespace ostrel::store
