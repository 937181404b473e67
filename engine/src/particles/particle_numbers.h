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
    // One test for the common case: everything strictly between these truncates into the range.
    if (value > -2147483649.0 && value < 2147483648.0) return static_cast<int32_t>(value);
    if (std::isnan(value)) return 0;
    return value > 0.0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}

// A value worked out in double, stored in a float: out of the float range it becomes the infinity
// of its sign instead of an undefined conversion.
inline float toFloat(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    // One test for the common case; NaN fails it and is converted below.
    if (std::fabs(value) <= kMax) return static_cast<float>(value);
    if (value > kMax) return std::numeric_limits<float>::infinity();
    if (value < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// The share of its whole life a particle has lived, in percent: age / (age + life) rounded to a float,
// then times 100 in double, truncated toward zero (0.29 of 1.0 gives 28, not the 29 a float product
// rounds up to); 0 when age and life add up to 0. The emitter's ageing and the graphic move share it.
inline int32_t particleCurveTime(float age, float life) {
    const double whole = static_cast<double>(age) + static_cast<double>(life);
    if (whole == 0.0) return 0;
    const float ratio = toFloat(static_cast<double>(age) / whole);
    return toCurveTime(static_cast<double>(ratio) * 100.0);
}

// The low 8 bits of the value truncated toward zero through 64 bits (out of range or NaN: 0).
inline uint8_t toColorByte(double value) { return truncateToByte(value); }

// A particle's alpha as drawn: its share of 255 in float, times the emitter's alpha coefficient and
// 255 in double, truncated to a byte.
inline uint8_t particleDrawAlpha(uint8_t alpha, float coef) {
    const float share = static_cast<float>(alpha) / 255.0f;
    return toColorByte(255.0 * static_cast<double>(share) * static_cast<double>(coef));
}

}  // namespace QX
