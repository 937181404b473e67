// Float-to-integer steps of the particle code (curve times, colour channels), defined for every
// input: a cast of NaN or of a value out of range would be undefined.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/number_conversion.h"

namespace QX {

// Truncated toward zero and saturated to the 32-bit range; NaN gives 0.
inline int32_t toCurveTime(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The low 8 bits of the value truncated toward zero through 64 bits (out of range or NaN: 0).
inline uint8_t toColorByte(double value) { return truncateToByte(value); }

}  // namespace QX
