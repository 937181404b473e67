// Tail geometry: following, trimming, texture spread, adding points and starting over.
#include "particles/particle_tail.h"

#include <algorithm>
#include <cmath>

#include "particles/particle_drawing.h"

namespace QX {

void ParticleTailPoint::updateSegment(float halfWidth) {
    direction = end - start;
    length = direction.length();
    // A NaN length fails both tests, so it is caught by the negated range check.
    if (!(length >= 0.0001f && length <= 1e7f)) length = 1.0f;
    unitDirection = direction / length;
    offset = Vector2f(-unitDirection.y, unitDirection.x) * halfWidth;
}

void ParticleTailPoint::foldCorners() {
    const Vector2f c = corners[0] - corners[3];
    const Vector2f e(c.y, -c.x);
    if ((corners[1] - corners[0]).dot(e) < 0.0f) corners[0] = corners[1];
    if ((corners[2] - corners[3]).dot(e) < 0.0f) corners[3] = corners[2];
}

void ParticleTailPoint::updateCorners(const ParticleTailPoint& previous, const ParticleTailPoint& next,
                                      float halfWidth) {
    const Vector2f m1 = normalize(offset + previous.offset) * halfWidth;
    const Vector2f m2 = normalize(next.offset + offset) * halfWidth;
    const Vector2f q = start + unitDirection * 0.1f;
    corners[0] = q + m1;
    corners[1] = end + m2;
    corners[2] = end - m2;
    corners[3] = q - m1;
    foldCorners();
}

void ParticleTailPoint::updateEndCorners(const ParticleTailPoint& next, float halfWidth) {
    const Vector2f m2 = normalize(next.offset + offset) * halfWidth;
    corners[1] = end + m2;
    corners[2] = end - m2;
    foldCorners();
}

void ParticleTail::init(Sprite* boundSprite, const ParticleTailSettings* boundSettings) {
    sprite = boundSprite;
    settings = boundSettings;
    // A ring of no points would make every index a division by zero.
    const int n = std::max(1, settings ? settings->mPointsPerTail : 1);
    points.assign(static_cast<size_t>(n), ParticleTailPoint());
    count = head = 0;
}

void ParticleTail::releasePoints() {
    points.clear();
    points.shrink_to_fit();
    count = head = 0;
}

ParticleTailPoint& ParticleTail::point(int index) {
    const int n = ringSize();
    return points[static_cast<size_t>(((index % n) + n) % n)];
}

void ParticleTail::layHead(const Vector2f& p, const Vector2f& u) {
    const float hs = static_cast<float>(settings->mHeadSize);
    const float f = settings->mFrameWidth;
    const float t = static_cast<float>(settings->mHeadSizeTex);
    ParticleTailPoint& h = point(head);
    ParticleTailPoint& p1 = point(head - 1);
    ParticleTailPoint& p2 = point(head - 2);
    h.start = p - u * (hs / 2.0f);
    h.end = p + u * (hs / 2.0f);
    h.texU0 = f - t;
    h.texU1 = f;
    p1.start = anchor - u * 0.1f;
    p1.end = h.start;
    p1.texU0 = f - t - 10.0f;
    p1.texU1 = f - hs;
    p1.updateSegment(width);
    p2.updateSegment(width);
    h.updateSegment(width);
    h.updateCorners(h, h, width);
    p1.updateCorners(p2, p1, width);
    p2.updateEndCorners(p1, width);
}

void ParticleTail::update(float dt, const Vector2f& p) {
    if (!settings || points.empty()) return;
    const int n = ringSize();
    const float hs = static_cast<float>(settings->mHeadSize);
    const float f = settings->mFrameWidth;
    const float t = static_cast<float>(settings->mHeadSizeTex);

    head = ((head % n) + n) % n;
    const Vector2f d = p - anchor;
    const float dist = d.length();
    // Standing on the anchor gives no direction rather than 0 / 0.
    const Vector2f u = dist > 0.0f ? d / dist : Vector2f();
    bool add = false;
    const bool following = count < n && moving;

    if (following) {
        layHead(p, u);
        add = dist > hs * 0.5f + settings->mMinDistSegments + 1.0f;
    }

    // With no time passed nothing is eaten: the speed would be a division by zero.
    float speed = settings->mFadeSpeed;
    if (count > settings->mMaxSegments && dt > 0.0f) {
        const float v = (lastPosition - p).length() / dt * 0.9f;
        if (v > speed) speed = v;
    }

    if (count > 0) {
        float cut = dt > 0.0f ? speed * dt : 0.0f;
        for (int k = 1;; ++k) {
            const ParticleTailPoint& oldest = point(head - count + 1);
            if (cut < oldest.length || k > count) break;
            // The head and the segment leading to it are laid again from the anchor at every follow, so
            // eating them only throws the tail away: a young tail, whose lead segment passes through
            // zero length as the head pulls off the anchor, would start over for ever.
            if (following && count <= 2) break;
            count -= 1;
            cut -= oldest.length;
        }
        if (count > 0) {
            const int oldestIndex = head - count + 1;
            ParticleTailPoint& o = point(oldestIndex);
            o.start += o.unitDirection * cut;
            o.updateSegment(width);
            o.updateCorners(o, point(oldestIndex + 1), width);
        }
        totalLength = 0.0f;
        for (int k = 1; k <= count - 1; ++k) totalLength += point(head - k).length;
        float v = f - t;
        float acc = 0.0f;
        for (int k = 1; k <= count - 1; ++k) {
            ParticleTailPoint& q = point(head - k);
            q.texU1 = v;
            acc += q.length;
            v = (f - t) - acc * (1.0f / totalLength) * (f - t);
            q.texU0 = v;
        }
    }

    if (add) {
        head = head + 1 >= n ? 0 : head + 1;
        count += 1;
        anchor = p - u * (hs / 2.0f);
        layHead(p, u);
    }

    moving = true;
    if (std::fabs(lastPosition.x - p.x) <= 0.1f && std::fabs(lastPosition.y - p.y) <= 0.1f) {
        moving = false;
        return;
    }
    lastPosition = p;
    if (count < 2) {
        // A ring smaller than three points starts over with as many as it holds.
        for (int i = 0; i < 3; ++i) {
            ParticleTailPoint& fresh = point(i);
            fresh = ParticleTailPoint();
            fresh.start = fresh.end = p;
        }
        head = 2 % n;
        anchor = p;
        count = std::min(3, n);
        totalLength = 0.0f;
    }
}

void ParticleTail::draw() {
    if (count < 2 || !sprite || !settings || points.empty()) return;
    for (int j = 0; j < count; ++j) drawTailQuad(*sprite, point(head - count + 1 + j), *settings);
}

}  // namespace QX
