// Rounding of a double to a whole output coordinate: half away from zero, clamped, NaN to 0.
#pragma once

#include <cstdint>

#include "module/host/types.h"

namespace emfsrc::detail {

// The same results as clamping std::round(value) to the i32 range, without a library call:
// round(v) reaches INT32_MAX exactly when v >= 2147483646.5 and INT32_MIN when
// v <= -2147483647.5; between the two, truncation is exact and so is v - trunc(v), and the
// fraction alone says which way to go, a half going away from zero.
inline i32 roundToI32(double value) {
    if (value < 2147483646.5 && value > -2147483647.5) {
        const i32 whole = static_cast<i32>(value);
        const double fraction = value - static_cast<double>(whole);
        // Comparisons turned into 0 or 1, not branches: fractions are as good as random, and a
        // branch on them would be mispredicted half the time.
        return whole + static_cast<i32>(fraction >= 0.5) - static_cast<i32>(fraction <= -0.5);
    }
    if (value >= 2147483646.5) return INT32_MAX;
    if (value <= -2147483647.5) return INT32_MIN;
    return 0;  // NaN
}

}  // namespace emfsrc::detail
