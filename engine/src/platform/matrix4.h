// 4x4 matrices for row vectors (p' = p * M), with the few builders the renderer needs.
#pragma once

#include <array>

namespace QX::Platform {

struct Matrix4 {
    std::array<float, 16> m{};  // row-major: m[row * 4 + column]

    float& at(int row, int column) { return m[row * 4 + column]; }
    float at(int row, int column) const { return m[row * 4 + column]; }
    bool operator==(const Matrix4&) const = default;

    static Matrix4 identity();
    static Matrix4 scaling(float sx, float sy, float sz);
    static Matrix4 translation(float tx, float ty, float tz);
    // Counter-clockwise about z for a y axis that points up.
    static Matrix4 rotationZ(float radians);
    // Left-handed orthographic projection onto the box l..r, b..t, n..f (depth 0..1).
    static Matrix4 orthoOffCenterLH(float l, float r, float b, float t, float n, float f);
};

// a * b: a's transform first, then b's.
Matrix4 operator*(const Matrix4& a, const Matrix4& b);

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 1;
};
Vector4 transform(const Vector4& p, const Matrix4& m);

}  // namespace QX::Platform
