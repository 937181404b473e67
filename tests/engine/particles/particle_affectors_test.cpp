// Affectors on seeded particles: gravity, gravity point, linear movement, graphic move, rotate,
// rotate sprite and auto rotate, and their per-particle arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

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
    // The pool fields are filled before an affector is attached, because the tests use four
    // affector records straight after add.
    void SetUp() override {
        emitter = world.arena().construct<QX::ParticlePointEmitter>();
        emitter->mMaxParticlesCount = 4;
        emitter->mParticles = world.arena().allocateArray<QX::Particle>(4);
        emitter->mPoolSize = 4;
        emitter->mEmitterLifeTime = 10;
        emitter->mTime = 1;
    }
    // The emitter was constructed in the arena, so its destructor is run in place instead of
    // through delete. The world is a fixture member and outlives this call.
    void TearDown() override { QX::destroyInPlace(emitter); }
    template <typename A>
    A* add() {
        A* affector = world.arena().construct<A>();
        // The list order is the order in which born and step run the affectors.
        emitter->mParticleAffectors.push_back(affector);
        affector->attach(emitter);
        return affector;
    }
    // Brings record i to life and lets the affectors attached so far prepare their own record i.
    // Values used at birth, such as the rotate coefficients, must therefore be set before this
    // call. Age and angle are not reset here, so a test that reuses a record has to set them
    // itself where they matter.
    QX::Particle& born(int i, QX::Vector2f at = {}) {
        QX::Particle& p = emitter->mParticles[i];
        p.dead = 0;
        p.position = at;
        p.life = 10;
        for (QX::ParticleAffector* a : emitter->mParticleAffectors) a->initParticle(i);
        return p;
    }
    // Runs the affectors alone, without the emitter's own update, so a test that needs a certain
    // particle age writes it by hand.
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
    // The move uses the mean of the old and new speed: the speed goes from 0 to 1, so the particle
    // moves 0.5 × 0.1 = 0.05. The next step goes from 1 to 2 and adds 1.5 × 0.1 = 0.15, giving
    // 0.2.
    EXPECT_NEAR(p.position.y, 0.05f, 1e-6f);
    EXPECT_NEAR(gravity->mSpeed.data[0], 1.0f, 1e-6f);
    step(0.1f);
    EXPECT_NEAR(p.position.y, 0.2f, 1e-6f);
    EXPECT_NEAR(gravity->mSpeed.data[0], 2.0f, 1e-6f);

    // A direction of length 2 doubles the move of a first step, from 0.05 to 0.1, since it is not
    // normalised.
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
    // In global coordinates the centre of the pull is the emitter's position, so a particle at 0,
    // 0 has to move towards positive x.
    emitter->mGlobalCoords = true;
    emitter->mPosition = {100, 0};
    auto* point = add<QX::ParticleGravityPointAffector>();
    point->mForce = flat(10);
    QX::Particle& toward = born(0, {0, 0});
    QX::Particle& onCentre = born(1, {100, 0});
    // Four numbers are thrown away to learn the fifth one of this seed, then the seed is set
    // again. If the step takes exactly four, the next call returns that fifth number.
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
    // A fresh record is used so that the speed gathered by the earlier particles does not hide the
    // effect of the negative force.
    QX::Particle& away = born(2, {0, 0});
    step(0.1f);
    EXPECT_LT(away.position.x, 0.0f);
    // The owner is a local that dies before TearDown destroys the emitter, so the pointer to it is
    // cleared first.
    emitter->mOwner = nullptr;
}

TEST_F(AffectorTest, LinearMovementDrawsOneFractionForBothComponents) {
    auto* linear = add<QX::ParticleLinearMovementAffector>();
    // Equal ends make the direction certain whatever is drawn: two steps of 0.5 s at speed 50 give
    // 50 along x.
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
    // Seeding again makes the birth start from the same number as r. One shared fraction gives x =
    // 2r and y = 4r, so the direction stays on the line between the two ends; separate draws could
    // land off it.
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
    // Some start angle is set at birth, but the move checked below follows the 90 degrees of the
    // curve.
    EXPECT_GE(graphic->mAngle.data[0], 0.0f);
    EXPECT_LT(graphic->mAngle.data[0], 360.0f);
    // With 10 s of life left this is 0.3 of 10.3 s, about 2.9 on a curve that runs from 0 to 100.
    p.age = 0.3f;  // off integer curve-time boundaries
    // Ten steps of 0.1 s at speed 10 add up to 10, and 90 degrees points along positive y. The
    // sprite's own angle must stay 0.
    for (int i = 0; i < 10; ++i) step(0.1f);
    EXPECT_NEAR(p.position.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.position.y, 10.0f, 1e-4f);
    EXPECT_EQ(p.angle, 0.0f);
}

TEST_F(AffectorTest, RecordsFollowThePool) {
    auto* gravity = add<QX::ParticleGravityAffector>();
    // The values 1 to 4 show which records survive: shrinking to 2 keeps the first two, and
    // growing to 5 keeps those and starts record 4 at zero.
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
    // A record no particle has used yet holds coefficient 1, not 0.
    EXPECT_EQ(rotate->mRecords.data[3].coefficient, 1.0f);

    // More records than the pool: loops stop at the pool.
    gravity->mForce = flat(10);
    // Record 3 is the last one in the pool, while gravity now has a fifth record with no particle
    // behind it.
    born(3);
    step(0.1f);
    EXPECT_NEAR(emitter->mParticles[3].position.y, 0.05f, 1e-6f);
}

TEST_F(AffectorTest, RotateOrbitsTheLocalOriginOrTheGlobalPlace) {
    auto* rotate = add<QX::ParticleRotateAffector>();
    // This speed is in radians per second: a quarter turn in one second takes 10, 0 to 0, 10.
    rotate->mInitialAngleVelocity = flat(1.5707964f);
    rotate->mInitialRotateCoeffMin = rotate->mInitialRotateCoeffMax = 1;
    QX::Particle& p = born(0, {10, 0});
    step(1.0f);
    EXPECT_NEAR(p.position.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.position.y, 10.0f, 1e-4f);

    // Now the turn is about the emitter's position. Half a turn about 100, 100 takes 110, 100 to
    // 90, 100, whereas a turn about the origin would end near -110, -100.
    emitter->mGlobalCoords = true;
    emitter->mPosition = {100, 100};
    rotate->mInitialAngleVelocity = flat(3.1415927f);
    QX::Particle& q = born(1, {110, 100});
    step(1.0f);
    EXPECT_NEAR(q.position.x, 90.0f, 1e-3f);
    EXPECT_NEAR(q.position.y, 100.0f, 1e-3f);

    // The coefficient multiplies the angular speed, so 0 holds the particle still although the
    // speed is still half a turn per second.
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
    // Both affectors add their 45 degrees to the same particle angle; if either overwrote it, the
    // result would be 45.
    EXPECT_FLOAT_EQ(p.angle, 90.0f);
    second->mInitialMinAngle = second->mInitialMaxAngle = 0;
    // The speed is read during the step, so setting it after the birth works, while the
    // coefficient 2 was fixed at birth. The angle grows by 90 × 2 × 0.1 = 18 degrees, from 90 to
    // 108.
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
    // The angle is the direction of the last move in degrees plus the 10 of mDiffAngle, counted
    // from 0 upwards: straight along negative y gives 270 + 10 = 280, not -80. The rows depend on
    // their order, because the last move is too small to give a direction and must keep the 280 of
    // the row before.
    const Case cases[] = {{{5, 0}, 10}, {{0, 5}, 100}, {{-3, 0}, 190}, {{0, -5}, 280}, {{0.0003f, 0}, 280}};
    for (const Case& c : cases) {
        p.position += c.move;
        step(0.1f);
        EXPECT_NEAR(p.angle, c.angle, 1e-3f) << c.move.x << "," << c.move.y;
    }
}

// ---- exact results: each formula is worked out in double and rounded to a float once, where it is
// stored, so every build gives the same bits. Each row differs in at least one bit from a float-by-float
// evaluation.

uint32_t bitsOf(float f) {
    uint32_t b;
    // Copying the bytes is the defined way to read a float's bits. Comparing them catches a
    // difference in the last place and also tells 0 from -0, which compare equal as floats.
    std::memcpy(&b, &f, sizeof b);
    return b;
}

TEST_F(AffectorTest, GravityStepsAreRoundedOnceAtTheEnd) {
    struct Case {
        float x, y, speed, force, dt, dirX, dirY;
        uint32_t newX, newY, newSpeed;
    };
    // The first row can be followed by hand: the speed becomes 10 × 0.1 = 1, stored as 0x3F800000,
    // and y becomes 0.5 × 0.1 = 0.05, stored as 0x3D4CCCCD.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 10.0f, 0.1f, 0.0f, 1.0f, 0x00000000u, 0x3D4CCCCDu, 0x3F800000u},
        {-34.25f, -48.5f, 1.14f, -26.43f, 0.0333f, 1.52f, 0.4f, 0xC208DBB9u, 0xC241F674u, 0x3E850F1Du},
        {-25.05f, -31.02f, 9.58f, 26.42f, 0.0333f, 0.75f, -0.45f, 0xC1C665E5u, 0xC1F95C77u, 0x41275B49u},
        {20.46f, -24.3f, 12.95f, 5.79f, 0.1f, 0.08f, 1.72f, 0x41A486FEu, 0xC1B02EB4u, 0x415876C9u},
        {-18.11f, 49.94f, -16.99f, 2.77f, 0.016f, 1.6f, 0.95f, 0xC1945AE3u, 0x4246BA75u, 0xC18790C1u},
        {40.57f, 16.0f, -2.32f, 23.5f, 0.1f, -0.38f, -1.0f, 0x4222743Cu, 0x4180EA7Fu, 0x3CF5C2C6u},
        {6.4f, 14.1f, -3.79f, -18.6f, 0.1f, -1.05f, -1.44f, 0x40DCA8C1u, 0x416C7992u, 0xC0B4CCCDu},
        {-48.44f, 0.47f, -18.51f, -9.48f, 0.02f, 1.07f, -0.05f, 0xC2435A42u, 0x3EFA2A69u, 0xC19598C8u},
    };
    auto* gravity = add<QX::ParticleGravityAffector>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " at speed " << c.speed);
        gravity->mForce = flat(c.force);
        // The expected bits hold only for exactly this force, so the row stops here if the curve
        // returns it changed by even one bit.
        ASSERT_EQ(bitsOf(gravity->mForce.getValue(emitter->getCurveTime())), bitsOf(c.force));
        gravity->mDirection = {c.dirX, c.dirY};
        QX::Particle& p = born(0, {c.x, c.y});
        // Written after born, so that preparing the record at birth cannot replace it.
        gravity->mSpeed.data[0] = c.speed;
        step(c.dt);
        EXPECT_EQ(bitsOf(p.position.x), c.newX);
        EXPECT_EQ(bitsOf(p.position.y), c.newY);
        EXPECT_EQ(bitsOf(gravity->mSpeed.data[0]), c.newSpeed);
    }
}

TEST_F(AffectorTest, GravityPointStepsAreRoundedOnceAtTheEnd) {
    struct Case {
        QX::Vector2f centre, position;
        float speed, force, dt;
        uint32_t seed;
        uint32_t newX, newY, newSpeed;
    };
    const Case cases[] = {
        {{77.8f, -73.5f}, {-82.37f, -22.42f}, -2.61f, 26.47f, 0.05f, 809u, 0xC2A4ECF5u, 0xC1B31F8Bu, 0xBFA4AC07u},
        {{41.0f, -59.9f}, {25.6f, 59.77f}, -16.16f, 4.19f, 0.1f, 934u, 0x41CB2BDCu, 0x42756874u, 0xC17BDB23u},
        {{-80.3f, -49.8f}, {81.13f, 10.01f}, 0.31f, 28.03f, 0.05f, 867u, 0x42A22A4Cu, 0x411FE10Bu, 0x3FDB126Fu},
        {{50.9f, -22.0f}, {79.51f, 49.67f}, -17.99f, 29.33f, 0.1f, 76u, 0x42A03EC5u, 0x424CD181u, 0xC170E979u},
        {{-45.7f, 37.0f}, {12.98f, 18.34f}, 5.32f, 15.2f, 0.0333f, 975u, 0x414CD9ACu, 0x41932B80u, 0x40BA6FE7u},
        {{-38.0f, 82.1f}, {20.74f, 39.02f}, -0.21f, 15.85f, 0.1f, 290u, 0x41A58B52u, 0x421C37C2u, 0x3FB00001u},
        {{-24.4f, -82.1f}, {-7.07f, 8.27f}, -19.03f, -8.28f, 0.016f, 822u, 0xC0E0660Au, 0x41091F04u, 0xC1994CC3u},
        // Exactly on its centre: the random direction alone.
        {{100.0f, 0.0f}, {100.0f, 0.0f}, 0.0f, 10.0f, 0.1f, 9u, 0x42C7EA50u, 0xBCD9A09Bu, 0x3F800000u},
    };
    auto* point = add<QX::ParticleGravityPointAffector>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y << " seed " << c.seed);
        point->mForce = flat(c.force);
        QX::Particle& p = born(0, c.position);
        // Centre and speed go straight into the record after the birth, so the row's own centre is
        // used and not one taken from the emitter.
        point->mRecords.data[0].centre = c.centre;
        point->mRecords.data[0].speed = c.speed;
        // Seeded after born, so that nothing drawn at birth can shift the two numbers the step
        // takes for its one live particle.
        QX::srand(c.seed);
        step(c.dt);
        EXPECT_EQ(bitsOf(p.position.x), c.newX);
        EXPECT_EQ(bitsOf(p.position.y), c.newY);
        EXPECT_EQ(bitsOf(point->mRecords.data[0].speed), c.newSpeed);
    }
}

TEST_F(AffectorTest, RotationCoefficientIsDrawnInDoubleAndRoundedOnce) {
    struct Case {
        float low, high;
        uint32_t seed;
        uint32_t drawn;  // of the first draw after the seed
    };
    // Low may be greater than high, as in the first row, which runs from 2.73 down towards 0.52
    // and gives about 2.534. The draw must not sort or reject such a pair.
    const Case cases[] = {
        {2.73f, 0.52f, 878u, 0x40222E33u},  {0.04f, -2.89f, 193u, 0xBCA1A51Cu}, {-0.33f, 2.18f, 729u, 0xBE142C85u},
        {-0.29f, 1.38f, 245u, 0xBE7D39BCu}, {0.12f, -2.22f, 904u, 0xBDBF8A76u}, {-1.05f, -2.62f, 917u, 0xBF99005Bu},
        {0.01f, -1.23f, 280u, 0xBCD53582u},
    };
    auto* rotate = add<QX::ParticleRotateAffector>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " to " << c.high << " seed " << c.seed);
        rotate->mInitialRotateCoeffMin = c.low;
        rotate->mInitialRotateCoeffMax = c.high;
        QX::srand(c.seed);
        born(0);
        EXPECT_EQ(bitsOf(rotate->mRecords.data[0].coefficient), c.drawn);
    }
    // The sprite spin draws its first angle with the same formula.
    rotate->mInitialRotateCoeffMin = rotate->mInitialRotateCoeffMax = 1;
    auto* spin = add<QX::ParticleRotateSpriteAffector>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " to " << c.high << " seed " << c.seed);
        spin->mInitialMinAngle = c.low;
        spin->mInitialMaxAngle = c.high;
        QX::Particle& p = emitter->mParticles[1];
        // The birth adds to the angle instead of setting it, so without this reset the rows would
        // pile up.
        p.angle = 0;
        QX::srand(c.seed);
        // Called directly instead of through born, which would run the rotate affector first and
        // let it use up the first number after the seed.
        spin->initParticle(1);
        EXPECT_EQ(bitsOf(p.angle), c.drawn);
    }
}

TEST_F(AffectorTest, RotationStepsAreRoundedOnceAtTheEnd) {
    struct Case {
        float angleSpeed, coefficient, dt;
        QX::Vector2f position;
        uint32_t newX, newY;
    };
    // In the first row the turn is -4.92 × 1.93 × 0.02, about -0.19 radians about the origin,
    // which takes 83.43, -85.24 to about 65.84, -99.46.
    const Case cases[] = {
        {-4.92f, 1.93f, 0.02f, {83.43f, -85.24f}, 0x4283AD96u, 0xC2C6E9DAu},
        {4.89f, -1.97f, 0.05f, {-43.09f, -49.82f}, 0xC2751137u, 0xC1C18536u},
        {5.85f, -1.87f, 0.02f, {83.28f, 16.98f}, 0x42A9F5D7u, 0xBFC013A1u},
        {1.13f, 1.08f, 0.016f, {21.62f, -52.93f}, 0x41B531DDu, 0xC251FDB9u},
        {-0.71f, 1.09f, 0.0333f, {-48.06f, 8.83f}, 0xC23F441Bu, 0x41210C34u},
        {4.23f, 0.41f, 0.1f, {-92.93f, 19.37f}, 0xC2BDC1C5u, 0x4042C495u},
        {2.58f, 0.29f, 0.0333f, {-34.99f, 21.66f}, 0xC20E1332u, 0x41A640B2u},
    };
    auto* rotate = add<QX::ParticleRotateAffector>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y);
        rotate->mInitialAngleVelocity = flat(c.angleSpeed);
        rotate->mInitialRotateCoeffMin = rotate->mInitialRotateCoeffMax = c.coefficient;
        QX::Particle& p = born(0, c.position);
        // Equal ends have to give back exactly that coefficient, or the expected positions would
        // not apply.
        ASSERT_EQ(bitsOf(rotate->mRecords.data[0].coefficient), bitsOf(c.coefficient));
        step(c.dt);
        EXPECT_EQ(bitsOf(p.position.x), c.newX);
        EXPECT_EQ(bitsOf(p.position.y), c.newY);
    }
}

// The graphic move samples its curves at the particle curve time the emitter's ageing uses: 0.29 s
// of a 1 s life is curve time 28, not 29.
TEST_F(AffectorTest, GraphicMoveSamplesAtTheParticleCurveTime) {
    auto* graphic = add<QX::ParticleGraphicMoveAffector>();
    graphic->mAngleGraphic = flat(0);
    // An empty curve replaces the default one, so that only the points added below decide the
    // velocity.
    graphic->mVelocityGraphic = QX::TimedValueInterval<float>();
    graphic->mVelocityGraphic.addPoint(0, 0, 0.0f);
    // The value doubles between 28 and 29, so a curve time that is off by one moves the particle
    // 20 instead of 10.
    graphic->mVelocityGraphic.addPoint(0, 28, 10.0f);
    graphic->mVelocityGraphic.addPoint(0, 29, 20.0f);
    graphic->mVelocityGraphic.addPoint(0, 100, 20.0f);
    QX::Particle& p = born(0);
    p.age = 0.29f;
    // Life holds the time left, not the whole span: 0.29 + 0.71 makes the life of 1 s.
    p.life = 0.71f;
    step(1.0f);
    EXPECT_EQ(p.position.x, 10.0f);
    EXPECT_EQ(p.position.y, 0.0f);
}

}  // namespace
