#pragma once

#include <cstdint>
#include <optional>

#include "indicators/core/period.hpp"

namespace ostrel {

// A member's own minimum length (failing with `message`, InvalidPeriod) comes first, so a
// minimum above 1 also answers a length of 0; then the common window check.
inline std::optional<CoreError> window_error(std::uint64_t n, std::uint64_t min, const char* message) {
    if (min > 1 && n < min) return CoreError::invalid_period(message);
    return period_error(n);
}

}  // namespace ostrel
