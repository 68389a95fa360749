// Conversions from floating point to the whole numbers stored in objects.
#pragma once

#include <cmath>

#include "module/host/types.h"

namespace emfsrc {

constexpr double kPi = 3.14159265358979323846;

// trunc(value + 0.5), clamped to the i32 range so that no value, however large or
// non-finite, makes an undefined conversion. NaN gives 0.
inline i32 roundToWhole(double value) {
    double shifted = std::trunc(value + 0.5);
    if (!(shifted == shifted)) return 0;
    if (shifted >= 2147483647.0) return INT32_MAX;
    if (shifted <= -2147483648.0) return INT32_MIN;
    return static_cast<i32>(shifted);
}

// To the nearest whole number, halves away from zero (as the host's point mapping rounds), with
// roundToWhole's clamping. Unlike trunc(value + 0.5) it does not pull negative values up by a
// unit: -399.0 stays -399.
inline i32 roundHalfAwayFromZero(double value) {
    return value < 0 ? -roundToWhole(-value) : roundToWhole(value);
}

}  // namespace emfsrc
