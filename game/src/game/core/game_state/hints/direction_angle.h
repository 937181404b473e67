// The direction from one point to another in degrees, [0, 360) as atan2 gives it, with the
// vertical axis read as 90 (down the screen) and 270 (up).
#pragma once

#include <cmath>
#include <numbers>

#include "base/vector2.h"

namespace HOG {

inline float directionAngle(QX::Vector2f from, QX::Vector2f to) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    if (dx == 0.0f) return dy > 0.0f ? 90.0f : dy < 0.0f ? 270.0f : 0.0f;
    float degrees = std::atan2(dy, dx) * 180.0f / std::numbers::pi_v<float>;
    if (degrees < 0.0f) degrees += 360.0f;
    // A tiny negative angle rounds up to 360 in float.
    return degrees >= 360.0f ? 0.0f : degrees;
}

}  // namespace HOG
