// An axis-aligned rectangle in floats, y growing downward.
#pragma once

#include "base/vector2.h"

namespace QX {

// Stores four edges and derives the size from them, so moving an edge needs no other update.
// Nothing orders the edges: a right smaller than left gives a negative width and a rectangle that
// contains no point.
struct Rect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    constexpr float width() const { return right - left; }
    constexpr float height() const { return bottom - top; }
    constexpr bool operator==(const Rect&) const = default;

    // Borders count as inside.
    constexpr bool contains(const Vector2f& p) const {
        // A default rectangle has no size but still contains (0, 0).
        return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
    }
};

constexpr bool contains(const Vector2f& p, const Rect& r) { return r.contains(p); }

}  // namespace QX
