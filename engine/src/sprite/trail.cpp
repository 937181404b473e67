// Shifting, edge building and drawing of a ribbon trail.
#include "sprite/trail.h"

#include <cmath>

#include "sprite/animation.h"
#include "base/assertion.h"
#include "base/geometry.h"
#include "sprite/sprite.h"

namespace QX {

namespace {

// Keeps a ribbon of points that trails a moving head and draws it through one borrowed sprite. As
// time passes, update drops the oldest point, takes in head and rebuilds the headings and edges;
// render then stretches the sprite between each pair of neighbouring edges. Head and u are written
// from outside, directly or by a bound animation. The source rectangle, height and vertical scale
// are copied from the sprite at construction, so later changes to them do not reach the ribbon.
constexpr float kRadiansToDegrees = 57.29578f;

// acos in degrees, the argument clamped to [-1, 1].
float acosDegrees(float v) {
    if (v <= -1.0f) return 180.0f;
    if (v >= 1.0f) return 0.0f;
    return std::acos(v) * kRadiansToDegrees;
}

}  // namespace

Trail::Trail(Sprite* sprite, float duration, int count, Vector2f start)
    : mCount(count), mDuration(duration), mSprite(sprite) {
    // Every neighbour difference reads the point before: a ribbon needs two points at least.
    QX_ASSERT(count >= 2, "Trail needs at least two points");
    if (mSprite) {
        mSourceRect = mSprite->frames.empty() ? Rect() : mSprite->frames[0];
        mHeight = mSprite->size.y;
        mVerticalScale = mSprite->scale.y;
    }
    reset(start);
    head = Vector2f(0.0f, 0.0f);
}

void Trail::bindAnimation(Animation* animation) {
    if (!animation) return;
    animation->bindParameter<Vector2f>("pos", &head);
    animation->bindParameter<float>("u", &u);
}

void Trail::reset(Vector2f point) {
    mElapsed = 0.0f;
    head = point;
    const size_t n = mCount > 0 ? size_t(mCount) : 0;
    mPoints.assign(n, point);
    mEdges.assign(n, EdgePair{});
    mHeadings.assign(n, 0.0f);
    u = 0.0f;
}

float Trail::getLength() const {
    float length = 0.0f;
    for (size_t i = 1; i < mPoints.size(); ++i) length += distance(mPoints[i - 1], mPoints[i]);
    return length;
}

void Trail::update(float dt) {
    mInterval = mCount > 0 ? mDuration / float(mCount) : 0.0f;
    mElapsed += dt;
    if (mElapsed <= mInterval) return;
    // One step: the excess over the interval is dropped.
    mElapsed = 0.0f;
    if (mPoints.empty()) return;
    mPoints.back() = head;
    mPoints.erase(mPoints.begin());
    mPoints.push_back(head);
    rebuildEdges();
}

void Trail::rebuildEdges() {
    const int n = int(mPoints.size());
    if (n < 2) return;
    const Vector2f whole = mPoints[size_t(n - 1)] - mPoints[0];
    for (int i = 0; i < n; ++i) {
        const Vector2f& p = mPoints[size_t(i)];
        Vector2f d1 = i == 0 ? Vector2f(1.0f, 0.0f) : p - mPoints[size_t(i - 1)];
        Vector2f d2 = i < n - 1 ? mPoints[size_t(i + 1)] - p : p - mPoints[size_t(i - 1)];
        if (d1.length() < 0.05f) d1 = whole;
        if (d2.length() < 0.05f) d2 = whole;
        d1.normalize();
        d2.normalize();
        float turn = acosDegrees(d1.x * d2.x + d1.y * d2.y);
        float phi = acosDegrees(d1.x);
        if (d1.y > 0.0f) phi = -phi;
        // acos gives only 0 to 180 degrees, so the side of the turn comes from the sign of y once
        // d2 is rotated by phi.
        Vector2f rotated = d2;
        rotatePoint(rotated, phi, Vector2f(0.0f, 0.0f));
        if (rotated.y > 0.0f) turn = -turn;
        // The sum is not wrapped at 180, so averaging neighbours below works across it: 170 and
        // 190 give 180, where 170 and -170 would give 0.
        mHeadings[size_t(i)] = i == 0 ? turn : mHeadings[size_t(i - 1)] + turn;
    }
    const float h = mHeight * mVerticalScale;
    for (int i = 0; i < n; ++i) {
        float a;
        if (i == 0) {
            a = mHeadings[0];
        } else if (i < n - 1) {
            a = (mHeadings[size_t(i - 1)] + mHeadings[size_t(i)]) * 0.5f;
        } else {
            a = mHeadings[size_t(i)];  // the last point's own heading
        }
        const Vector2f& p = mPoints[size_t(i)];
        // Each border lies h from the point, so the ribbon is twice h wide.
        Vector2f edgeA(p.x + h, p.y), edgeB(p.x - h, p.y);
        rotatePoint(edgeA, 90.0f - a, p);
        rotatePoint(edgeB, 90.0f - a, p);
        mEdges[size_t(i)] = EdgePair(edgeA, edgeB);
    }
}

void Trail::render() {
    if (!mSprite || mEdges.size() < 2 || mPoints.size() < 2) return;
    const float length = getLength();
    float along = 0.0f;
    float w = mSourceRect.right - mSourceRect.left - u;
    if (!(w > 0.0f)) w = 0.0f;
    if (mSprite->frames.empty()) mSprite->frames.emplace_back();
    for (size_t i = 0; i + 1 < mPoints.size(); ++i) {
        const float s = distance(mPoints[i], mPoints[i + 1]);
        // Texture is shared out by length: with a source 100 wide from 0, u at 20 and segments of
        // 10 and 30, the first shows 0 to 20 and the second 20 to 80.
        const float left = length > 0.0f ? mSourceRect.left + w * along / length : 0.0f;
        along += s;
        const float right = length > 0.0f ? mSourceRect.left + w * along / length : 0.0f;
        mSprite->frames[0] = Rect(left, mSourceRect.top, right, mSourceRect.bottom);
        mSprite->updateTexCoords();
        mSprite->setVertexPosition(mEdges[i].first, 0, 0);
        mSprite->setVertexPosition(mEdges[i].second, 0, 1);
        mSprite->setVertexPosition(mEdges[i + 1].first, 1, 0);
        mSprite->setVertexPosition(mEdges[i + 1].second, 1, 1);
        mSprite->updateTransform();
        mSprite->render();
    }
}

}  // namespace QX
