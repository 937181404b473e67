// Tails: ring size, the add threshold, trimming, the texture spread, standing still, and finite
// values at zero time and zero distance.
#include "particles/particle_tail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "support/particle_test_world.h"
#include "particles/particle_shape_emitters.h"

namespace {

QX::ParticleTailSettings settings(int maxSegments = 17, float fade = 0.0f) {
    QX::ParticleTailSettings s;
    s.mMaxSegments = maxSegments;
    s.mPointsPerTail = maxSegments + 7;
    s.mHeadSize = 20;
    s.mHeadSizeTex = 32;
    s.mMinDistSegments = 5;
    s.mFadeSpeed = fade;
    s.mFrameWidth = 128;
    s.mFrameHeight = 16;
    return s;
}

bool finite(const QX::ParticleTail& tail) {
    for (const QX::ParticleTailPoint& p : tail.points) {
        const float values[] = {p.start.x, p.start.y, p.end.x,    p.end.y,   p.texU0,
                                p.texU1,   p.length,  p.offset.x, p.offset.y};
        for (float v : values) {
            if (!std::isfinite(v)) return false;
        }
        for (const QX::Vector2f& c : p.corners) {
            if (!std::isfinite(c.x) || !std::isfinite(c.y)) return false;
        }
    }
    return std::isfinite(tail.totalLength);
}

// Moves a tail along +x in steps, one update each.
void run(QX::ParticleTail& tail, float& x, int steps, float step, float dt = 0.1f) {
    for (int i = 0; i < steps; ++i) {
        x += step;
        tail.update(dt, {x, 0});
    }
}

TEST(ParticleTail, StartsOverThenGrowsAPointBeyondTheThreshold) {
    const QX::ParticleTailSettings s = settings();
    QX::ParticleTail tail;
    tail.init(nullptr, &s);
    tail.width = 4;
    EXPECT_EQ(tail.ringSize(), 24);
    float x = 0;
    run(tail, x, 1, 1.0f);  // the first movement lays three points on the particle
    EXPECT_EQ(tail.count, 3);
    EXPECT_EQ(tail.head, 2);
    EXPECT_EQ(tail.anchor, QX::Vector2f(1, 0));
    // More than 10 + 5 + 1 from the anchor adds a point.
    x = 17.0f - 0.5f;
    tail.update(0.1f, {x, 0});
    EXPECT_EQ(tail.count, 3);
    x = 17.5f;
    tail.update(0.1f, {x, 0});
    EXPECT_EQ(tail.count, 4);
    EXPECT_EQ(tail.anchor, QX::Vector2f(7.5f, 0));
    EXPECT_TRUE(finite(tail));

    // The head shows the frame's last 32 texels; the chain spreads the rest by length down to 0.
    run(tail, x, 30, 3.0f);
    const QX::ParticleTailPoint& head = tail.point(tail.head);
    EXPECT_EQ(head.texU0, 96.0f);
    EXPECT_EQ(head.texU1, 128.0f);
    run(tail, x, 1, 0.0f);  // one update without an add, so the spread covers the whole chain
    EXPECT_NEAR(tail.point(tail.head - 1).texU1, 96.0f, 1e-3f);
    EXPECT_NEAR(tail.point(tail.head - tail.count + 1).texU0, 0.0f, 1e-3f);
    for (int k = 1; k < tail.count - 1; ++k) {
        EXPECT_LE(tail.point(tail.head - k - 1).texU1, tail.point(tail.head - k).texU1 + 1e-3f);
    }
    EXPECT_LE(tail.count, tail.ringSize());
}

TEST(ParticleTail, AYoungTailGrowsWhenTheParticleIsNotMuchFasterThanTheFade) {
    // Just after a start-over the lead segment runs from the anchor back to the head's start, and it
    // passes through zero length as the head pulls away; eating it would restart the tail every few
    // frames and it would never grow.
    for (float dt : {1.0f / 60.0f, 1.0f / 30.0f}) {
        SCOPED_TRACE(dt);
        const QX::ParticleTailSettings s = settings(17, 60.0f);
        QX::ParticleTail tail;
        tail.init(nullptr, &s);
        tail.width = 4;
        float x = 0;
        int most = 0;
        for (int i = 0; i < int(0.75f / dt); ++i) {
            run(tail, x, 1, 120.0f * dt, dt);
            ASSERT_GE(tail.count, 2) << "step " << i;
            most = std::max(most, tail.count);
        }
        // 0.75 s at a net 60 units a second is about 45 units: seven points of about 6.1 behind the head.
        EXPECT_GE(most, 7);
        EXPECT_EQ(tail.count, most);
        EXPECT_TRUE(finite(tail));
    }
}

TEST(ParticleTail, TrimsAtMostAsManyPassesAsPoints) {
    QX::ParticleTailSettings s = settings(17, 1000.0f);
    QX::ParticleTail tail;
    tail.init(nullptr, &s);
    tail.width = 2;
    tail.count = 5;
    tail.head = 4;
    for (int i = 0; i < 5; ++i) {
        QX::ParticleTailPoint& p = tail.point(i);
        p.start = {static_cast<float>(i), 0};
        p.end = {static_cast<float>(i + 1), 0};
        p.updateSegment(2);
    }
    tail.lastPosition = tail.anchor = {5, 0};
    tail.update(1.0f, {5, 0});
    EXPECT_EQ(tail.count, 2);  // passes 1, 2, 3 drop a point each; pass 4 exceeds the count
    EXPECT_TRUE(finite(tail));
}

TEST(ParticleTail, NoFadeKeepsAShortTailAndAStillParticleIsStillEaten) {
    const QX::ParticleTailSettings keep = settings(17, 0.0f);
    QX::ParticleTail tail;
    tail.init(nullptr, &keep);
    tail.width = 2;
    float x = 0;
    run(tail, x, 40, 2.0f);
    const int count = tail.count;
    ASSERT_GT(count, 3);
    ASSERT_LE(count, keep.mMaxSegments);
    run(tail, x, 20, 0.0f);
    EXPECT_EQ(tail.count, count);
    EXPECT_FALSE(tail.moving);

    const QX::ParticleTailSettings fade = settings(17, 50.0f);
    QX::ParticleTail eaten;
    eaten.init(nullptr, &fade);
    eaten.width = 2;
    x = 0;
    run(eaten, x, 40, 2.0f, 0.01f);
    const int before = eaten.count;
    run(eaten, x, 100, 0.0f);  // standing still: no longer followed, shrinking towards the particle
    EXPECT_LT(eaten.count, before);
    EXPECT_FALSE(eaten.moving);
    EXPECT_TRUE(finite(eaten));
}

TEST(ParticleTail, ZeroTimeZeroDistanceAndTinyRingsStayFinite) {
    const QX::ParticleTailSettings s = settings(2, 0.0f);
    QX::ParticleTail tail;
    tail.init(nullptr, &s);
    tail.width = 3;
    float x = 0;
    run(tail, x, 20, 3.0f);
    ASSERT_GT(tail.count, s.mMaxSegments);
    // dt 0 with the particle moved: the speed would divide by zero.
    x += 5;
    tail.update(0.0f, {x, 0});
    EXPECT_TRUE(finite(tail));
    // Sitting exactly on the anchor while moving.
    tail.update(0.1f, tail.anchor);
    tail.update(0.1f, tail.anchor);
    EXPECT_TRUE(finite(tail));

    // A ring of no points (mMaxSegments -7) or fewer than three still works.
    for (int maxSegments : {-7, -20, -5}) {
        QX::ParticleTailSettings tiny = settings(maxSegments, 10.0f);
        QX::ParticleTail t;
        t.init(nullptr, &tiny);
        t.width = 1;
        float y = 0;
        run(t, y, 10, 4.0f);
        EXPECT_GE(t.ringSize(), 1);
        EXPECT_LE(t.count, t.ringSize());
        EXPECT_TRUE(finite(t));
    }
}

TEST(ParticleTail, EmittersMakeTailsAndRebuildThemWhenSegmentsChange) {
    QXTest::ParticleWorld world;
    auto* e = world.arena().construct<QX::ParticlePointEmitter>();
    e->mMaxParticlesCount = 3;
    e->mUseTails = true;
    e->mTailSettings.mMaxSegments = 17;
    e->init();
    ASSERT_NE(e->mParticles[0].tail, nullptr);
    EXPECT_EQ(e->mTailSettings.mPointsPerTail, 24);
    EXPECT_EQ(e->mParticles[2].tail->ringSize(), 24);
    e->mTailSettings.mMaxSegments = 3;
    e->update(0.0f);
    EXPECT_EQ(e->mParticles[2].tail->ringSize(), 10);
    EXPECT_EQ(e->mTailBuffersSegments, 3);
    // A document asking for an absurd tail gets the longest one there is, not an overflowed size.
    e->mTailSettings.mMaxSegments = std::numeric_limits<int>::max();
    e->update(0.0f);
    EXPECT_EQ(e->mParticles[2].tail->ringSize(), QX::ParticleTailSettings::kMaxSegmentsLimit + 7);
    e->reset();
    EXPECT_EQ(e->mTailSettings.mPointsPerTail, QX::ParticleTailSettings::kMaxSegmentsLimit + 7);
    e->mUseTails = false;
    e->reset();
    EXPECT_TRUE(e->mParticles[0].tail->points.empty());
    QX::destroyInPlace(e);
}

}  // namespace
