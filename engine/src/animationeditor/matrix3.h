// The scene graph's 3x3 affine matrices (row vectors, translation in row 2) and the angle helpers
// that turn a matrix back into position, rotation, scale and shear.
#pragma once

#include "base/vector2.h"

namespace AE {

// Degrees to radians and back, and the half turn, as the float constants the scene numbers rely on.
inline constexpr float kDegToRad = 0.01745329238474369f;
inline constexpr float kRadToDeg = 57.2957763671875f;
inline constexpr float kPi = 3.141592502593994f;

struct Matrix3Parts;

struct Matrix3 {
    // Row-major; a point p maps to p times the matrix.
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    constexpr Matrix3() {}  // the identity

    static Matrix3 identity() { return {}; }
    static Matrix3 translation(float x, float y);
    static Matrix3 scaling(float sx, float sy);
    static Matrix3 rotation(float radians);

    static Matrix3 multiply(const Matrix3& a, const Matrix3& b);
    // The adjugate over the determinant; a singular matrix gives non-finite entries.
    static Matrix3 inverse(const Matrix3& matrix);
    // T(-pivot) S(scale) shear R(rotation) T(position + pivot): scaled, sheared and turned about the
    // pivot, then moved by the position.
    static Matrix3 compose(QX::Vector2f pivot, QX::Vector2f scale, const Matrix3& shear, float rotationDegrees,
                           QX::Vector2f position);

    using Parts = Matrix3Parts;
    // Parts that compose gives the matrix back from, with the rotation kept near the previous one.
    static Parts decompose(const Matrix3& matrix, QX::Vector2f pivot, float previousRotationDegrees);

    QX::Vector2f transform(QX::Vector2f p) const {
        return {p.x * m[0][0] + p.y * m[1][0] + m[2][0], p.x * m[0][1] + p.y * m[1][1] + m[2][1]};
    }
    QX::Vector2f translationRow() const { return {m[2][0], m[2][1]}; }
    // The nine floats in row order, the layout sprites and fonts take.
    const float* data() const { return &m[0][0]; }

    friend Matrix3 operator*(const Matrix3& a, const Matrix3& b) { return multiply(a, b); }
    bool operator==(const Matrix3&) const = default;
};

struct Matrix3Parts {
    QX::Vector2f position;
    float rotation = 0;  // radians
    QX::Vector2f scale;
    Matrix3 shear;
};

// atan2(y, x), lifted by a whole turn when y is below -0.001.
float directionAngle(float x, float y);
// The angle moved by whole turns into the turn of the reference (both radians).
float alignAngle(float reference, float angle);

}  // namespace AE
