// Where each shape places a new particle, with the generator seeded so the draws are known.
#include "particles/particle_shape_emitters.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/particle_test_world.h"
#include "base/random.h"

namespace {

// Places one particle at a time with the point, box, quad and circle emitters and compares where
// it lands with positions worked out by hand. Each test gets a shape from make(), sets its
// geometry and calls initParticlePosition(0) directly, so no update or emission runs. Exact
// comparisons rest on the global generator: peek() reveals the two fractions a seed yields and
// rewinds, and the shape must then be the next to draw. Where the draws are not known, only
// bounds, finiteness or counts are checked.
class ShapeTest : public ::testing::Test {
protected:
    template <typename Shape>
    Shape* make() {
        // The one-record pool is set up by hand because init() is not called here; without it
        // initParticlePosition(0) would have no record to write.
        auto* shape = world.arena().construct<Shape>();
        shape->mMaxParticlesCount = 1;
        shape->mParticles = world.arena().allocateArray<QX::Particle>(1);
        shape->mPoolSize = 1;
        return shape;
    }
    // The next two fractions the generator will give, without disturbing the sequence.
    static std::pair<float, float> peek(uint32_t seed) {
        QX::srand(seed);
        const float r1 = static_cast<float>(QX::rand()) / 32767.0f;
        const float r2 = static_cast<float>(QX::rand()) / 32767.0f;
        // Seeding again rewinds the sequence, so the shape called next draws r1 and then r2
        // itself.
        QX::srand(seed);
        return {r1, r2};
    }
    QXTest::ParticleWorld world;
};

TEST_F(ShapeTest, PointAndBoxTurnedAboutTheEmitterOrigin) {
    auto* point = make<QX::ParticlePointEmitter>();
    point->mParticles[0].position = {5, 5};
    point->initParticlePosition(0);
    EXPECT_EQ(point->mParticles[0].position, QX::Vector2f());

    auto* segment = make<QX::ParticleBoxEmitter>();
    segment->mRect = {0, 0, 10, 0};
    segment->mRectAngle = 90;
    auto* square = make<QX::ParticleBoxEmitter>();
    // The rectangle holds edges, not a size: x runs from 10 to 20, and the half turn negates both
    // coordinates, so r1 = 0.5 gives x = -15.
    square->mRect = {10, 10, 20, 20};
    square->mRectAngle = 180;
    for (uint32_t seed = 1; seed < 200; ++seed) {
        const auto [r1, r2] = peek(seed);
        segment->initParticlePosition(0);
        const QX::Vector2f s = segment->mParticles[0].position;
        EXPECT_NEAR(s.x, 0.0f, 1e-4f);
        EXPECT_NEAR(s.y, 10.0f * r1, 1e-4f);
        // The segment has drawn since peek(), so the generator is rewound for the square to get
        // the same r1 and r2.
        QX::srand(seed);
        square->initParticlePosition(0);
        const QX::Vector2f q = square->mParticles[0].position;
        EXPECT_NEAR(q.x, -(10.0f + 10.0f * r1), 1e-4f);
        EXPECT_NEAR(q.y, -(10.0f + 10.0f * r2), 1e-4f);
    }
}

TEST_F(ShapeTest, QuadPlacesAtTheCrossingAndDegenerateQuadsStayFinite) {
    using Q = QX::ParticleQuadEmitter;
    const QX::Vector2f lt(0, 0), lb(0, 10), rt(10, 0), rb(10, 10);
    struct Case {
        float u, v;
        QX::Vector2f expected;
    };
    // u runs along the top and bottom edges, v from the bottom edge up to the top one.
    const Case cases[] = {{0, 0, {0, 10}}, {1, 0, {10, 10}}, {0, 1, {0, 0}}, {1, 1, {10, 0}}, {0.5f, 0.25f, {5, 7.5f}}};
    for (const Case& c : cases) {
        const QX::Vector2f p = Q::placeInQuad(lt, lb, rt, rb, c.u, c.v);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
    }
    // A trapezoid: the crossing, not the parallelogram.
    const QX::Vector2f t = Q::placeInQuad({2, 0}, {0, 10}, {8, 0}, {10, 10}, 0.5f, 0.5f);
    // The midlines x = 5 and y = 5 cross here; adding half of the bottom and left edges to the
    // bottom left corner would give x = 6.
    EXPECT_NEAR(t.x, 5.0f, 1e-4f);
    EXPECT_NEAR(t.y, 5.0f, 1e-4f);

    auto* none = make<Q>();  // all four corners at (0, 0), as a document without them gives
    // With no height, the lines to be crossed coincide, and an unguarded division would yield NaN
    // or infinity.
    auto* flat = make<Q>();
    flat->mPointLeftTop = {0, 0};
    flat->mPointLeftBottom = {0, 0};
    flat->mPointRightTop = {10, 0};
    flat->mPointRightBottom = {10, 0};
    for (uint32_t seed = 1; seed < 50; ++seed) {
        QX::srand(seed);
        none->initParticlePosition(0);
        EXPECT_EQ(none->mParticles[0].position, QX::Vector2f());
        flat->initParticlePosition(0);
        const QX::Vector2f p = flat->mParticles[0].position;
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.x, 10.0f);
        EXPECT_EQ(p.y, 0.0f);
    }
}

TEST_F(ShapeTest, CirclesGatherTowardsTheCentre) {
    auto* dot = make<QX::ParticleCircleEmitter>();
    dot->mRadius = 0;
    dot->initParticlePosition(0);
    EXPECT_EQ(dot->mParticles[0].position.length(), 0.0f);

    auto* circle = make<QX::ParticleCircleEmitter>();
    circle->mRadius = 10;
    const auto [r1, r2] = peek(77);
    circle->initParticlePosition(0);
    const QX::Vector2f p = circle->mParticles[0].position;
    // r1 picks the angle and r2 the distance, in that order.
    EXPECT_NEAR(p.x, std::cos(r1 * 6.2831855f) * r2 * 10.0f, 1e-4f);
    EXPECT_NEAR(p.y, std::sin(r1 * 6.2831855f) * r2 * 10.0f, 1e-4f);

    QX::srand(12345);
    int inside = 0;
    for (int i = 0; i < 10000; ++i) {
        circle->initParticlePosition(0);
        const float d = circle->mParticles[0].position.length();
        EXPECT_LE(d, 10.0001f);
        if (d <= 5.0f) ++inside;
    }
    // Distance is linear in r2, so half the particles fall within half the radius; an even spread
    // over the area would put about 2500 there.
    EXPECT_NEAR(inside, 5000, 200);
}

}  // namespace
