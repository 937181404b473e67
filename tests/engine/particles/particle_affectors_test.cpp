// Affectors on seeded particles: gravity, gravity point, linear movement, graphic move, rotate,
// rotate sprite and auto rotate, and their per-particle arrays.
#include <gtest/gtest.h>

#include <cmath>

#include "support/particle_test_world.h"
#include "particles/particle_fx.h"
#include "particles/particle_motion_affectors.h"
#include "particles/particle_rotation_affectors.h"
#include "particles/particle_shape_emitters.h"
#include "base/random.h"

namespace {

using QXTest::flat;

// An emitter of `count` records, all alive, that never emits; affectors are attached by `add`.
class AffectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        emitter = world.arena().construct<QX::ParticlePointEmitter>();
        emitter->mMaxParticlesCount = 4;
        emitter->mParticles = world.arena().allocateArray<QX::Particle>(4);
        emitter->mPoolSize = 4;
        emitter->mEmitterLifeTime = 10;
        emitter->mTime = 1;
    }
    void TearDown() override { QX::destroyInPlace(emitter); }
    template <typename A>
    A* add() {
        A* affector = world.arena().construct<A>();
        emitter->mParticleAffectors.push_back(affector);
        affector->attach(emitter);
        return affector;
    }
    QX::Particle& born(int i, QX::Vector2f at = {}) {
        QX::Particle& p = emitter->mParticles[i];
        p.dead = 0;
        p.position = at;
        p.life = 10;
        for (QX::ParticleAffector* a : emitter->mParticleAffectors) a->initParticle(i);
        return p;
    }
    void step(float dt) {
        for (QX::ParticleAffector* a : emitter->mParticleAffectors) a->update(dt);
    }
    QXTest::ParticleWorld world;
    QX::ParticleEmitter* emitter = nullptr;
};

TEST_F(AffectorTest, GravityAcceleratesAlongItsUnnormalisedDirection) {
    auto* gravity = add<QX::ParticleGravityAffector>();
    EXPECT_EQ(gravity->mForce.getValue(30), 2.5f);  // the default force
    EXPECT_EQ(gravity->mDirection, QX::Vector2f(0, 1));
    gravity->mForce = flat(10);
    QX::Particle& p = born(0);
    step(0.1f);
    EXPECT_NEAR(p.position.y, 0.05f, 1e-6f);
    EXPECT_NEAR(gravity->mSpeed.data[0], 1.0f, 1e-6f);
    step(0.1f);
    EXPECT_NEAR(p.position.y, 0.2f, 1e-6f);
    EXPECT_NEAR(gravity->mSpeed.data[0], 2.0f, 1e-6f);

    gravity->mDirection = {0, 2};
    QX::Particle& q = born(1);
    step(0.1f);
    EXPECT_NEAR(q.position.y, 0.1f, 1e-6f);
    emitter->mParticles[2].position = {3, 3};  // dead records are left alone
    step(0.1f);
    EXPECT_EQ(emitter->mParticles[2].position, QX::Vector2f(3, 3));
}

TEST_F(AffectorTest, GravityPointPullsTowardsItsCentreWithTwoDrawsPerParticle) {
    QX::ParticleFX owner;
    emitter->mOwner = &owner;
    emitter->mGlobalCoords = true;
    emitter->mPosition = {100, 0};
    auto* point = add<QX::ParticleGravityPointAffector>();
    point->mForce = flat(10);
    QX::Particle& toward = born(0, {0, 0});
    QX::Particle& onCentre = born(1, {100, 0});
    QX::srand(9);
    QX::rand();
    QX::rand();
    QX::rand();
    QX::rand();
    const int fifth = QX::rand();
    QX::srand(9);
    step(0.1f);
    EXPECT_GT(toward.position.x, 0.0f);
    EXPECT_NEAR(toward.position.y, 0.0f, 1e-6f);
    EXPECT_GT(distance(onCentre.position, {100, 0}), 0.01f);  // moved off in a random direction
    EXPECT_EQ(QX::rand(), fifth);                             // exactly 2 draws for each of the two live particles

    point->mForce = flat(-10);
    QX::Particle& away = born(2, {0, 0});
    step(0.1f);
    EXPECT_LT(away.position.x, 0.0f);
    emitter->mOwner = nullptr;
}

TEST_F(AffectorTest, LinearMovementDrawsOneFractionForBothComponents) {
    auto* linear = add<QX::ParticleLinearMovementAffector>();
    linear->mInitialDirection = {{1, 0}, {1, 0}};
    linear->mInitialVelocity = flat(50);
    QX::Particle& p = born(0);
    step(0.5f);
    step(0.5f);
    EXPECT_NEAR(p.position.x, 50.0f, 1e-4f);
    EXPECT_EQ(p.position.y, 0.0f);

    linear->mInitialDirection = {{0, 0}, {2, 4}};
    QX::srand(3);
    const float r = static_cast<float>(QX::rand() / 32767.0);
    QX::srand(3);
    born(1);
    EXPECT_NEAR(linear->mRecords.data[1].direction.x, 2 * r, 1e-6f);
    EXPECT_NEAR(linear->mRecords.data[1].direction.y, 4 * r, 1e-6f);
}

TEST_F(AffectorTest, GraphicMoveHeadsAlongItsAngleCurve) {
    auto* graphic = add<QX::ParticleGraphicMoveAffector>();
    graphic->mAngleGraphic = flat(90);
    graphic->mVelocityGraphic = flat(10);
    QX::Particle& p = born(0);
    EXPECT_GE(graphic->mAngle.data[0], 0.0f);
    EXPECT_LT(graphic->mAngle.data[0], 360.0f);
    p.age = 0.3f;  // off integer curve-time boundaries
    for (int i = 0; i < 10; ++i) step(0.1f);
    EXPECT_NEAR(p.position.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.position.y, 10.0f, 1e-4f);
    EXPECT_EQ(p.angle, 0.0f);
}

TEST_F(AffectorTest, RecordsFollowThePool) {
    auto* gravity = add<QX::ParticleGravityAffector>();
    for (int i = 0; i < 4; ++i) gravity->mSpeed.data[i] = static_cast<float>(i + 1);
    gravity->resize(2);
    EXPECT_EQ(gravity->mSpeed.count, 2);
    EXPECT_EQ(gravity->mSpeed.data[1], 2.0f);
    gravity->resize(5);
    EXPECT_EQ(gravity->mSpeed.count, 5);
    EXPECT_EQ(gravity->mSpeed.data[1], 2.0f);
    EXPECT_EQ(gravity->mSpeed.data[4], 0.0f);
    gravity->initParticle(99);  // beyond the records: ignored
    auto* rotate = add<QX::ParticleRotateAffector>();
    EXPECT_EQ(rotate->mRecords.data[3].coefficient, 1.0f);

    // More records than the pool: loops stop at the pool.
    gravity->mForce = flat(10);
    born(3);
    step(0.1f);
    EXPECT_NEAR(emitter->mParticles[3].position.y, 0.05f, 1e-6f);
}

TEST_F(AffectorTest, RotateOrbitsTheLocalOriginOrTheGlobalPlace) {
    auto* rotate = add<QX::ParticleRotateAffector>();
    rotate->mInitialAngleVelocity = flat(1.5707964f);
    rotate->mInitialRotateCoeffMin = rotate->mInitialRotateCoeffMax = 1;
    QX::Particle& p = born(0, {10, 0});
    step(1.0f);
    EXPECT_NEAR(p.position.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.position.y, 10.0f, 1e-4f);

    emitter->mGlobalCoords = true;
    emitter->mPosition = {100, 100};
    rotate->mInitialAngleVelocity = flat(3.1415927f);
    QX::Particle& q = born(1, {110, 100});
    step(1.0f);
    EXPECT_NEAR(q.position.x, 90.0f, 1e-3f);
    EXPECT_NEAR(q.position.y, 100.0f, 1e-3f);

    rotate->mInitialRotateCoeffMin = rotate->mInitialRotateCoeffMax = 0;
    QX::Particle& still = born(2, {110, 100});
    step(1.0f);
    EXPECT_NEAR(still.position.x, 110.0f, 1e-4f);
    EXPECT_EQ(still.angle, 0.0f);
}

TEST_F(AffectorTest, RotateSpriteAddsItsAngleAndSpins) {
    auto* first = add<QX::ParticleRotateSpriteAffector>();
    auto* second = add<QX::ParticleRotateSpriteAffector>();
    for (auto* a : {first, second}) {
        a->mInitialMinAngle = a->mInitialMaxAngle = 45;
        a->mInitialRotateCoeffMin = a->mInitialRotateCoeffMax = 2;
    }
    QX::Particle& p = born(0);
    EXPECT_FLOAT_EQ(p.angle, 90.0f);
    second->mInitialMinAngle = second->mInitialMaxAngle = 0;
    first->mInitialAngleVelocity = flat(90);
    second->mInitialAngleVelocity = flat(0);
    step(0.1f);
    EXPECT_NEAR(p.angle, 108.0f, 1e-4f);
}

TEST_F(AffectorTest, AutoRotateFacesTheMotion) {
    auto* face = add<QX::ParticleAutoRotateAffector>();
    face->mDiffAngle = 10;
    QX::Particle& p = born(0, {0, 0});
    struct Case {
        QX::Vector2f move;
        float angle;
    };
    const Case cases[] = {{{5, 0}, 10}, {{0, 5}, 100}, {{-3, 0}, 190}, {{0, -5}, 280}, {{0.0003f, 0}, 280}};
    for (const Case& c : cases) {
        p.position += c.move;
        step(0.1f);
        EXPECT_NEAR(p.angle, c.angle, 1e-3f) << c.move.x << "," << c.move.y;
    }
}

}  // namespace
