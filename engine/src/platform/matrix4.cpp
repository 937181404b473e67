// Matrix builders with Direct3D's conventions (row vectors, left-handed projection).
#include "platform/matrix4.h"

#include <cmath>

namespace QX::Platform {

// Builds 4x4 matrices for row vectors and applies them. Each builder sets just the elements that
// differ from a zero or identity start, so a translation ends up in row 3. The product and
// transform both sum a row against a column, which is why a * b applies a first.
Matrix4 Matrix4::identity() { return scaling(1, 1, 1); }

Matrix4 Matrix4::scaling(float sx, float sy, float sz) {
    Matrix4 r;
    r.at(0, 0) = sx;
    r.at(1, 1) = sy;
    r.at(2, 2) = sz;
    r.at(3, 3) = 1;
    return r;
}

Matrix4 Matrix4::translation(float tx, float ty, float tz) {
    Matrix4 r = identity();
    r.at(3, 0) = tx;
    r.at(3, 1) = ty;
    r.at(3, 2) = tz;
    return r;
}

Matrix4 Matrix4::rotationZ(float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    Matrix4 r = identity();
    r.at(0, 0) = c;
    r.at(0, 1) = s;
    r.at(1, 0) = -s;
    r.at(1, 1) = c;
    return r;
}

Matrix4 Matrix4::orthoOffCenterLH(float l, float r, float b, float t, float n, float f) {
    Matrix4 o;
    o.at(0, 0) = 2 / (r - l);
    o.at(1, 1) = 2 / (t - b);
    o.at(2, 2) = 1 / (f - n);
    // With l = 0 and r = 800 the scale is 2/800 and this offset is -1, so x = 0 maps to -1 and x =
    // 800 to 1. The box needs a nonzero extent on each axis, as each is a divisor.
    o.at(3, 0) = (l + r) / (l - r);
    o.at(3, 1) = (t + b) / (b - t);
    o.at(3, 2) = n / (n - f);
    o.at(3, 3) = 1;
    return o;
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.at(i, k) * b.at(k, j);
            r.at(i, j) = sum;
        }
    }
    return r;
}

Vector4 transform(const Vector4& p, const Matrix4& m) {
    const float in[4] = {p.x, p.y, p.z, p.w};
    float out[4];
    for (int j = 0; j < 4; ++j) {
        out[j] = in[0] * m.at(0, j) + in[1] * m.at(1, j) + in[2] * m.at(2, j) + in[3] * m.at(3, j);
    }
    return {out[0], out[1], out[2], out[3]};
}

}  // namespace QX::Platform
