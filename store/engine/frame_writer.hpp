/*
 * Declares the JSON and CSV text writers of a feature frame.
 */
#pragma once

#include <string>

#include "store/engine/build.hpp"

namespace ostrel::store {

std::string write_json(const FeatureFrame& frame);
std::string write_csv(const FeatureFrame& frame);

}  // namespace ostrel::store
