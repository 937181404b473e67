// A 2D point, offset or size; float vectors are in virtual-screen units.
#pragma once

#include <cmath>

namespace QX {

// Gives a plain pair of components with arithmetic, and lengths computed in float whatever the
// component type. The plain operators return new vectors and the compound ones change the vector
// itself. Normalising follows the same split: the member changes its vector, the free function
// works on a copy.
template <typename T>
struct Vector2 {
    T x{};
    T y{};

    constexpr Vector2() = default;
    constexpr Vector2(T x_, T y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(T s) const { return {x * s, y * s}; }
    // The divisor is not tested, so integer vectors must not be divided by zero; they also drop
    // the remainder, (3, 5) / 2 giving (1, 2).
    constexpr Vector2 operator/(T s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(const Vector2& o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(const Vector2& o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vector2& operator*=(T s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vector2& o) const = default;

    T dot(const Vector2& o) const { return x * o.x + y * o.y; }
    // Converted before multiplying, so integer components such as 50000 do not overflow when
    // squared.
    float length() const { return std::sqrt(static_cast<float>(x) * x + static_cast<float>(y) * y); }

    // Divides in place by the length; a vector of no length stays as it is.
    Vector2& normalize() {
        // Taken once, before x changes, or y would be divided by a different length. (3, 4) has
        // length 5 and becomes (0.6, 0.8).
        const float len = length();
        if (len > 0.0f) {
            x = static_cast<T>(x / len);
            y = static_cast<T>(y / len);
        }
        return *this;
    }
};

using Vector2f = Vector2<float>;
using Vector2i = Vector2<int>;

inline float distance(const Vector2f& p, const Vector2f& q) {
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

inline Vector2f normalize(Vector2f v) { return v.normalize(); }

}  // namespace QX
