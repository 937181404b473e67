// Geometric helpers: turning a point about a centre and the parallelogram test of the puzzle pieces.
#pragma once

#include <algorithm>

#include "base/vector2.h"

namespace QX {

inline constexpr float kDegToRad = 0.0174532924f;
inline constexpr float kRadToDeg = 57.29578f;

// Turns the point in place about the centre; with y growing downward a positive angle is clockwise.
Vector2f& rotatePoint(Vector2f& point, float angleDegrees, const Vector2f& centre);

// corners[0] is the reference corner O, corners[1] and corners[2] the ends A and B of its edges.
// Returns (u, v): the point's projections onto O->B and O->A, in edge lengths.
Vector2f projectOnParallelogram(const Vector2f corners[3], const Vector2f& point);
bool isPointInParallelogram(const Vector2f corners[3], const Vector2f& point);

// The middle one of three values: clamps a to the range of b and c even when they come reversed.
inline float middleOf(float a, float b, float c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

}  // namespace QX
