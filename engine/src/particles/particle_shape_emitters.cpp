// Placement of new particles by shape; one or two draws of the program's generator each.
#include "particles/particle_shape_emitters.h"

#include <cmath>

#include "base/geometry.h"
#include "base/random.h"

namespace QX {
namespace {

float fraction() { return static_cast<float>(QX::rand()) / static_cast<float>(kRandMax); }

float cross(const Vector2f& a, const Vector2f& b) { return a.x * b.y - a.y * b.x; }

}  // namespace

void ParticlePointEmitter::initParticlePosition(int index) { mParticles[index].position = Vector2f(); }

void ParticleBoxEmitter::initParticlePosition(int index) {
    const float r1 = fraction();
    const float x = mRect.left + r1 * (mRect.right - mRect.left);
    const float r2 = fraction();
    const float y = mRect.top + r2 * (mRect.bottom - mRect.top);
    const float a = mRectAngle * kDegToRad;
    const float c = std::cos(a);
    const float s = std::sin(a);
    mParticles[index].position = Vector2f(x * c - y * s, x * s + y * c);
}

Vector2f ParticleQuadEmitter::placeInQuad(const Vector2f& lt, const Vector2f& lb, const Vector2f& rt,
                                          const Vector2f& rb, float u, float v) {
    const Vector2f p1 = lb + (lt - lb) * v;
    const Vector2f p2 = rb + (rt - rb) * v;
    const Vector2f p3 = lt + (rt - lt) * u;
    const Vector2f p4 = lb + (rb - lb) * u;
    const float denominator = cross(p2 - p1, p4 - p3);
    // Parallel lines do not cross (a quad whose corners coincide, for one): the parallelogram
    // through the bottom-left corner gives a point of the shape instead of a division by zero.
    if (!(std::fabs(denominator) >= 1e-6f)) return lb + (rb - lb) * u + (lt - lb) * v;
    const float t = cross(p2 - p1, p4 - p1) / denominator;
    return p4 + (p3 - p4) * t;
}

void ParticleQuadEmitter::initParticlePosition(int index) {
    const float u = fraction();
    const float v = fraction();
    mParticles[index].position = placeInQuad(mPointLeftTop, mPointLeftBottom, mPointRightTop, mPointRightBottom, u, v);
}

void ParticleCircleEmitter::initParticlePosition(int index) {
    const float angle = fraction() * 6.2831855f;
    const float distance = fraction() * mRadius;
    mParticles[index].position = Vector2f(std::cos(angle) * distance, std::sin(angle) * distance);
}

}  // namespace QX
