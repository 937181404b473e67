// Emitters: the lifetime, delay and loop table, the rate accumulator, the coefficient and alpha
// tables, birth and ageing values, global coordinates, reset, and hostile pools and rates.
#include "particles/particle_emitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/particle_test_world.h"
#include "particles/particle_fx.h"
#include "particles/particle_numbers.h"
#include "particles/particle_shape_emitters.h"
#include "base/random.h"

namespace {

using QXTest::flat;

class EmitterTest : public ::testing::Test {
protected:
    // A point emitter of long-lived particles at `rate` a second.
    QX::ParticleEmitter* make(float rate, float lifetime, bool looped, int pool = 200, float life = 100.0f) {
        auto* e = world.arena().construct<QX::ParticlePointEmitter>();
        e->mMaxParticlesCount = pool;
        e->mEmitRate = flat(rate);
        e->mInitialLifeTime = flat(life);
        e->mInitialScaleX = flat(1);
        e->mInitialScaleY = flat(1);
        e->mEmitterLifeTime = lifetime;
        e->mLooped = looped;
        made.push_back(e);
        return e;
    }
    static std::vector<int> aliveAfterSteps(QX::ParticleEmitter* e, int steps, float dt) {
        std::vector<int> counts;
        for (int i = 0; i < steps; ++i) {
            e->update(dt);
            counts.push_back(e->mAliveCount);
        }
        return counts;
    }
    ~EmitterTest() override {
        for (QX::ParticleEmitter* e : made) QX::destroyInPlace(e);
    }
    QXTest::ParticleWorld world;
    std::vector<QX::ParticleEmitter*> made;
};

TEST_F(EmitterTest, LifetimeDelayAndLoopDecideWhenItEmits) {
    QX::ParticleEmitter* noLifetime = make(10, 0, true);
    noLifetime->init();
    EXPECT_EQ(aliveAfterSteps(noLifetime, 5, 0.5f).back(), 0);

    QX::ParticleEmitter* forever = make(10, -1, true);
    forever->init();
    EXPECT_GE(aliveAfterSteps(forever, 10, 1.05f).back(), 100);
    EXPECT_FALSE(forever->isFinished());

    QX::ParticleEmitter* neverLooped = make(10, -1, false);
    neverLooped->init();
    EXPECT_EQ(aliveAfterSteps(neverLooped, 5, 0.5f).back(), 0);
    EXPECT_TRUE(neverLooped->isFinished());

    // Delay 2, lifetime 5, looped, two a second in steps of 0.5 s: the accumulator fills from 2.5 s,
    // so births come at 3, 3.5, 4 and 4.5 s; none at 5 (the lifetime) or 5.5 (back to 0); in the next
    // cycle the half interval left over gives a birth at 2.5 s already.
    QX::ParticleEmitter* delayed = make(2, 5, true);
    delayed->mEmitterDelay = 2;
    delayed->init();
    const std::vector<int> counts = aliveAfterSteps(delayed, 22, 0.5f);
    const std::vector<int> expected = {0, 0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4, 4, 4, 4, 5, 6, 7, 8, 9, 9, 9};
    EXPECT_EQ(counts, expected);

    QX::ParticleEmitter* noDelay = make(10, 5, false);
    noDelay->init();
    noDelay->update(0.0f);
    EXPECT_EQ(noDelay->mAliveCount, 0);
    noDelay->update(0.15f);
    EXPECT_EQ(noDelay->mAliveCount, 1);
}

TEST_F(EmitterTest, TheAccumulatorSpendsWholeIntervals) {
    QX::ParticleEmitter* e = make(10, -1, true);
    e->init();
    e->update(0.25f);
    EXPECT_EQ(e->mAliveCount, 2);
    EXPECT_NEAR(e->mEmitAccumulator, 0.05f, 1e-5f);

    QX::ParticleEmitter* equal = make(4, -1, true);
    equal->init();
    equal->update(0.25f);
    EXPECT_EQ(equal->mAliveCount, 0);  // an accumulator equal to the interval waits
    equal->update(0.01f);
    EXPECT_EQ(equal->mAliveCount, 1);

    for (float rate : {0.0f, -3.0f}) {
        QX::ParticleEmitter* none = make(rate, -1, true);
        none->init();
        EXPECT_EQ(aliveAfterSteps(none, 10, 1.0f).back(), 0);
    }

    // A full pool clears the accumulator: no burst when particles die.
    QX::ParticleEmitter* full = make(10, -1, true, 2, 0.35f);
    full->init();
    full->update(0.25f);
    EXPECT_EQ(full->mAliveCount, 2);
    full->update(0.05f);
    EXPECT_EQ(full->mEmitAccumulator, 0.0f);
}

TEST_F(EmitterTest, TheCoefficientScalesTheRateAndAlphaScalesTheDrawnAlpha) {
    for (auto [coef, births] : {std::pair{0.0f, 0}, std::pair{1.0f, 2}, std::pair{2.0f, 5}}) {
        QX::ParticleEmitter* e = make(10, -1, true);
        e->init();
        e->setEmitCoef(coef);
        e->update(0.26f);
        EXPECT_EQ(e->mAliveCount, births) << coef;
    }
    struct Case {
        uint8_t alpha;
        float coef;
        uint8_t drawn;
    };
    const Case cases[] = {{200, 0.5f, 100}, {255, 0.5f, 127}, {255, 1.0f, 255},
                          {0, 1.0f, 0},     {255, 2.0f, 254}, {100, std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) EXPECT_EQ(QX::ParticleEmitter::drawAlpha(c.alpha, c.coef), c.drawn) << int(c.alpha);
}

TEST_F(EmitterTest, BirthAndAgeingValues) {
    QX::ParticleEmitter* e = make(10, 4, true, 10, 0.0f);
    e->mInitialLifeTime = QX::TimedValueInterval<float>();
    e->mInitialLifeTime.addPoint(0, 0, 1.0f);
    e->mInitialLifeTime.addPoint(0, 100, 3.0f);  // 1 s at the start of the cycle, 3 s at its end
    e->mParticleColor.mLinesCount = 2;
    e->mParticleColor.addPoint(0, 0, QX::Color::fromBytes(200, 0, 0, 255));
    e->mParticleColor.addPoint(1, 0, QX::Color::fromBytes(0, 0, 200, 255));
    e->mInitialScaleX = QX::TimedValueInterval<float>();
    e->mInitialScaleX.addPoint(0, 0, 1.0f);
    e->mInitialScaleX.addPoint(0, 100, 3.0f);
    e->init();
    e->update(0.15f);
    ASSERT_EQ(e->mAliveCount, 1);
    const QX::Particle& p = e->mParticles[0];
    // Born at emitter curve time 3 (0.15 s of 4): life 1.06, aged 0.15 at once.
    EXPECT_NEAR(p.life + p.age, 1.06f, 1e-5f);
    EXPECT_EQ(p.color, QX::Color::fromBytes(200, 0, 0, 255));  // line 0 only, not the mean of both
    EXPECT_EQ(QX::ParticleEmitter::particleCurveTime(p), 14);
    EXPECT_NEAR(p.scaleX, 1.28f, 1e-5f);
    EXPECT_EQ(p.angle, 0.0f);

    QX::ParticleEmitter* stillborn = make(10, -1, true, 10, 0.0f);
    stillborn->init();
    stillborn->update(0.5f);
    EXPECT_EQ(stillborn->mAliveCount, 0);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(stillborn->mParticles[i].dead);
}

TEST_F(EmitterTest, CurveTimes) {
    QX::ParticleEmitter* e = make(1, 4, false);
    e->mTime = 1;
    EXPECT_EQ(e->getCurveTime(), 25);
    e->mEmitterLifeTime = 0;
    e->mTime = 2.5f;
    EXPECT_EQ(e->getCurveTime(), 25);
    e->mTime = 0.09f;
    EXPECT_EQ(e->getCurveTime(), 0);
    e->mTime = std::numeric_limits<float>::infinity();
    EXPECT_EQ(e->getCurveTime(), std::numeric_limits<int32_t>::max());
    QX::Particle p;
    EXPECT_EQ(QX::ParticleEmitter::particleCurveTime(p), 0);
    p.age = 1;
    p.life = 3;
    EXPECT_EQ(QX::ParticleEmitter::particleCurveTime(p), 25);
}

// The ratio is rounded to a float and the product taken in double: a ratio just below a whole
// percent stays below it (a float product would round 0.29 of 1.0 up to 29).
TEST(ParticleCurveTime, TruncatesTheFloatRatioTimesAHundredInDouble) {
    struct Case {
        float age, life;
        int expected;
    };
    const Case cases[] = {
        {0.29f, 0.71f, 28}, {0.57f, 0.43f, 56}, {0.58f, 0.42f, 57}, {0.5f, 0.5f, 50},
        {0.07f, 0.93f, 7},  {3.3f, 6.7f, 33},   {2.9f, 7.1f, 29},   {0.999f, 0.001f, 99},
        {0.0f, 1.0f, 0},    {0.0f, 0.0f, 0},    {1.0f, 0.0f, 100},
    };
    for (const Case& c : cases) {
        QX::Particle p;
        p.age = c.age;
        p.life = c.life;
        EXPECT_EQ(QX::ParticleEmitter::particleCurveTime(p), c.expected) << c.age << " of " << c.age + c.life;
        EXPECT_EQ(QX::particleCurveTime(c.age, c.life), c.expected);
    }
}

TEST_F(EmitterTest, GlobalCoordinatesLeaveParticlesWhereTheyWereBorn) {
    world.addEffect("global_fx",
                    "<root><ParticleFX><mPosition x='100' y='50'/><mParticleEmitters sz='1'>"
                    "<e0 class_name='ParticlePointEmitter'><mPosition x='1' y='2'/><mMaxParticlesCount v='10'/>" +
                        QXTest::flatCurve("mEmitRate", "10") + QXTest::flatCurve("mInitialLifeTime", "10") +
                        "<mEmitterLifeTime v='-1'/><mLooped v='true'/><mGlobalCoords v='true'/></e0>"
                        "</mParticleEmitters></ParticleFX></root>");
    QX::ParticleFX* fx = world.system().createFX("global_fx");
    QX::ParticleEmitter* e = fx->mParticleEmitters[0];
    fx->update(0.15f);
    ASSERT_EQ(e->mAliveCount, 1);
    EXPECT_EQ(e->mParticles[0].position, QX::Vector2f(101, 52));
    fx->mPosition = {0, 0};
    fx->update(0.1f);
    EXPECT_EQ(e->mParticles[0].position, QX::Vector2f(101, 52));
    EXPECT_EQ(e->mParticles[1].position, QX::Vector2f(1, 2));
    world.system().destroyFX(fx);
}

TEST_F(EmitterTest, ResetClearsEveryParticleAndRestartsTheCycle) {
    QX::ParticleEmitter* e = make(10, 3, false);
    e->init();
    aliveAfterSteps(e, 10, 0.5f);
    EXPECT_GT(e->mAliveCount, 0);
    EXPECT_FALSE(e->isFinished());
    e->reset();
    EXPECT_EQ(e->mTime, 0.0f);
    EXPECT_EQ(e->mAliveCount, 0);
    EXPECT_EQ(e->mEmitAccumulator, 0.0f);
    for (int i = 0; i < e->poolCount(); ++i) EXPECT_TRUE(e->mParticles[i].dead);
    EXPECT_FALSE(e->isFinished());  // a positive lifetime not yet reached
    e->update(0.25f);
    EXPECT_EQ(e->mAliveCount, 2);

    QX::ParticleEmitter* zero = make(10, 0, false);
    zero->init();
    EXPECT_TRUE(zero->isFinished());
}

TEST_F(EmitterTest, HostilePoolsAndRatesFinish) {
    QX::ParticleEmitter* negative = make(10, -1, true, -5);
    negative->init();
    aliveAfterSteps(negative, 5, 0.5f);
    EXPECT_EQ(negative->poolCount(), 0);
    EXPECT_EQ(negative->mMaxParticlesCount, -5);  // written back as read

    // A huge finite rate with a small pool: the births stop at the pool and the accumulator is
    // brought down at once instead of one pass per interval.
    QX::ParticleEmitter* flood = make(1e9f, -1, true, 10);
    flood->init();
    flood->update(0.5f);
    EXPECT_EQ(flood->mAliveCount, 10);
    EXPECT_GT(flood->mEmitAccumulator, 0.0f);
    EXPECT_LE(flood->mEmitAccumulator, 1e-9f);

    for (float rate : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        QX::ParticleEmitter* odd = make(rate, -1, true, 10);
        odd->init();
        EXPECT_EQ(aliveAfterSteps(odd, 3, 0.5f).back(), 0);
    }

    // The arena cannot hold the pool: an empty pool, never touched, that is retried and finishes.
    QXTest::ParticleWorld small(2048);
    auto* starved = small.arena().construct<QX::ParticlePointEmitter>();
    ASSERT_NE(starved, nullptr);
    starved->mMaxParticlesCount = 1000;
    starved->mEmitRate = flat(100);
    starved->mEmitterLifeTime = 1;
    starved->init();
    EXPECT_EQ(starved->mParticles, nullptr);
    EXPECT_EQ(starved->poolCount(), 0);
    for (int i = 0; i < 20; ++i) starved->update(0.1f);
    EXPECT_TRUE(starved->isFinished());
    QX::Vector2f at;
    starved->render(&at);
    QX::destroyInPlace(starved);
}

TEST_F(EmitterTest, ResizingThePoolKeepsTheFirstRecords) {
    QX::ParticleEmitter* e = make(10, -1, true, 4);
    e->init();
    e->update(0.35f);
    ASSERT_EQ(e->mAliveCount, 3);
    e->mMaxParticlesCount = 2;
    e->update(0.0f);
    EXPECT_EQ(e->poolCount(), 2);
    EXPECT_EQ(e->mAliveCount, 2);
    e->mMaxParticlesCount = 6;
    e->update(0.0f);
    EXPECT_EQ(e->poolCount(), 6);
    EXPECT_EQ(e->mAliveCount, 2);
    EXPECT_TRUE(e->mParticles[5].dead);
}

TEST_F(EmitterTest, BirthsFillTheLowestFreeRecordsAsParticlesDieOutOfOrder) {
    // Lives shrink over the cycle, so later (higher) records die before earlier ones and births must
    // come back to the holes below; a reset and pool changes on the way start the search anew.
    QX::ParticleEmitter* e = make(20, 2, true, 16);
    e->mInitialLifeTime = QX::TimedValueInterval<float>();
    e->mInitialLifeTime.addPoint(0, 0, 1.5f);
    e->mInitialLifeTime.addPoint(0, 100, 0.2f);
    e->init();
    int holesFilled = 0;
    for (int step = 0; step < 240; ++step) {
        SCOPED_TRACE(step);
        if (step == 80) e->reset();
        if (step == 120) e->mMaxParticlesCount = 10;
        if (step == 170) e->mMaxParticlesCount = 24;
        std::vector<bool> deadBefore(size_t(e->poolCount()));
        for (int i = 0; i < e->poolCount(); ++i) deadBefore[size_t(i)] = e->mParticles[i].dead != 0;
        e->update(0.05f);
        // A record that was free and is now alive was born in this step (no life is as short as a step).
        auto wasFree = [&](int i) { return size_t(i) >= deadBefore.size() || deadBefore[size_t(i)]; };
        int highestBorn = -1;
        for (int i = 0; i < e->poolCount(); ++i) {
            if (wasFree(i) && !e->mParticles[i].dead) highestBorn = i;
        }
        for (int i = 0; i < highestBorn; ++i) {
            EXPECT_FALSE(wasFree(i) && e->mParticles[i].dead) << "record " << i << " skipped below " << highestBorn;
        }
        for (int i = highestBorn + 1; highestBorn >= 0 && i < e->poolCount(); ++i) {
            if (!e->mParticles[i].dead && !wasFree(i)) {
                ++holesFilled;
                break;
            }
        }
    }
    EXPECT_GT(holesFilled, 0);
}

}  // namespace
