// Geometric helpers.
#include "base/geometry.h"

#include <cmath>

namespace QX {

// Turns points about a centre and tests them against a parallelogram given by three corners. The
// inside test rests on the projection, which measures along each edge and divides by its length,
// so 0 to 1 spans the edge.
Vector2f& rotatePoint(Vector2f& point, float angleDegrees, const Vector2f& centre) {
    const float a = angleDegrees * kDegToRad;
    const float c = std::cos(a);
    const float s = std::sin(a);
    const float dx = point.x - centre.x;
    const float dy = point.y - centre.y;
    // Both offsets are taken beforehand because each new coordinate needs both old ones. Turning
    // (1, 0) by 90 degrees about (0, 0) gives about (0, 1).
    point = {centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
    return point;
}

Vector2f projectOnParallelogram(const Vector2f corners[3], const Vector2f& point) {
    const Vector2f d = point - corners[0];
    const Vector2f toB = corners[2] - corners[0];
    const Vector2f toA = corners[1] - corners[0];
    const float lenB = toB.length();
    const float lenA = toA.length();
    // A degenerate edge has no inside.
    if (!(lenA > 0.0f) || !(lenB > 0.0f)) return {-1.0f, -1.0f};
    // With O (0, 0), A (0, 2) and B (4, 0), the point (1, 1) gives (0.25, 0.5).
    return {d.dot(normalize(toB)) / lenB, d.dot(normalize(toA)) / lenA};
}

bool isPointInParallelogram(const Vector2f corners[3], const Vector2f& point) {
    const Vector2f uv = projectOnParallelogram(corners, point);
    // The (-1, -1) of a degenerate edge fails here, so such a shape contains no point.
    return uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f;
}

}  // namespace QX
