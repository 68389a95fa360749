// Rounding of a double to a whole output coordinate: half away from zero, clamped, NaN to 0.
#pragma once

#include <cmath>
#include <cstdint>

#include "module/host/types.h"

namespace emfsrc::detail {

inline i32 roundToI32(double value) {
    if (std::isnan(value)) return 0;
    double rounded = std::round(value);
    if (rounded >= 2147483647.0) return INT32_MAX;
    if (rounded <= -2147483648.0) return INT32_MIN;
    return static_cast<i32>(rounded);
}

}  // namespace emfsrc::detail
