// Matrix algebra of the scene graph.
#include "animationeditor/matrix3.h"

#include <cmath>

namespace AE {

namespace {
constexpr float kTwoPi = 2.0f * kPi;

// The product, inlined where compose chains it with matrices of known zeros and ones: the compiler
// then drops only the steps that cannot change a bit (times one, plus minus zero) and keeps the rest.
[[gnu::always_inline]] inline Matrix3 product(const Matrix3& a, const Matrix3& b) {
    Matrix3 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
        }
    }
    return r;
}

// A row of three floats and a spare lane, so that a product takes a whole row at a time: each entry
// is still (a0 * b0j + a1 * b1j) + a2 * b2j, the same operations in the same order as the loop above.
using Row = float __attribute__((vector_size(16)));

inline Row loadRow(const float* row) { return Row{row[0], row[1], row[2], 0.0f}; }

}  // namespace

Matrix3 Matrix3::translation(float x, float y) {
    Matrix3 r;
    r.m[2][0] = x;
    r.m[2][1] = y;
    return r;
}

Matrix3 Matrix3::scaling(float sx, float sy) {
    Matrix3 r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    return r;
}

Matrix3 Matrix3::rotation(float radians) {
    Matrix3 r;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

Matrix3 Matrix3::multiply(const Matrix3& a, const Matrix3& b) {
    const Row b0 = loadRow(b.m[0]), b1 = loadRow(b.m[1]), b2 = loadRow(b.m[2]);
    Matrix3 r;
    for (int i = 0; i < 3; ++i) {
        const Row row = (a.m[i][0] * b0 + a.m[i][1] * b1) + a.m[i][2] * b2;
        r.m[i][0] = row[0];
        r.m[i][1] = row[1];
        r.m[i][2] = row[2];
    }
    return r;
}

Matrix3 Matrix3::inverse(const Matrix3& x) {
    const auto& m = x.m;
    const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    Matrix3 r;
    r.m[0][0] = c00 / det;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r.m[1][0] = c01 / det;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r.m[2][0] = c02 / det;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return r;
}

Matrix3 Matrix3::compose(QX::Vector2f pivot, QX::Vector2f scale, const Matrix3& shear, float rotationDegrees,
                         QX::Vector2f position) {
    // Left to right, as the products were always taken.
    const Matrix3 scaled = product(translation(-pivot.x, -pivot.y), scaling(scale.x, scale.y));
    const Matrix3 sheared = product(scaled, shear);
    const Matrix3 turned = product(sheared, rotation(rotationDegrees * kDegToRad));
    return product(turned, translation(position.x + pivot.x, position.y + pivot.y));
}

Matrix3::Parts Matrix3::decompose(const Matrix3& matrix, QX::Vector2f pivot, float previousRotationDegrees) {
    const float previous = previousRotationDegrees * kDegToRad;
    Parts out;
    float angle = alignAngle(previous, directionAngle(matrix.m[0][0], matrix.m[0][1]));

    Matrix3 linear = matrix;
    linear.m[2][0] = 0;
    linear.m[2][1] = 0;
    const Matrix3 toPivot = translation(-pivot.x, -pivot.y);
    const Matrix3 fromPivot = translation(pivot.x, pivot.y);
    out.position = (inverse(toPivot * linear * fromPivot) * matrix).translationRow();

    Matrix3 z = inverse(toPivot) * matrix *
                inverse(rotation(angle) * translation(out.position.x + pivot.x, out.position.y + pivot.y));
    float sx = std::sqrt(z.m[0][0] * z.m[0][0] + z.m[0][1] * z.m[0][1]);
    float sy = std::sqrt(z.m[1][0] * z.m[1][0] + z.m[1][1] * z.m[1][1]);
    z.m[0][0] /= sx;
    z.m[0][1] /= sx;
    z.m[1][0] /= sy;
    z.m[1][1] /= sy;
    // Zero in exact arithmetic; cleared so rounding noise does not become a translation.
    z.m[2][0] = 0;
    z.m[2][1] = 0;

    // A mirrored or half-turned matrix has two readings; keep the one whose rotation stays near the
    // previous one. Each change below leaves the composed matrix as it was.
    const bool mirrored = matrix.m[0][0] * matrix.m[1][1] - matrix.m[0][1] * matrix.m[1][0] < 0;
    const bool far = std::fabs(previous - angle) > 1.0f;
    const auto halfTurn = [&] { angle += previous > angle ? kPi : -kPi; };
    const auto negateShearRow1 = [&] {
        z.m[1][0] = -z.m[1][0];
        z.m[1][1] = -z.m[1][1];
    };
    if (mirrored && far) {
        halfTurn();
        sx = -sx;
        negateShearRow1();
    } else if (mirrored) {
        sy = -sy;
        negateShearRow1();
    } else if (far) {
        halfTurn();
        sx = -sx;
        sy = -sy;
    }
    out.rotation = angle;
    out.scale = {sx, sy};
    out.shear = z;
    return out;
}

float directionAngle(float x, float y) {
    float a = std::atan2(y, x);
    if (y < -0.001f) a += kTwoPi;
    return a;
}

float alignAngle(float reference, float angle) {
    const float f = std::copysign(std::fmod(std::fabs(reference), kTwoPi), reference);
    const float whole = reference - f;
    if (angle < 0 && !(f < 0)) angle += kTwoPi;
    if (!(angle < 0) && f < 0) angle -= kTwoPi;
    return angle + whole;
}

}  // namespace AE
