// The hint ribbons: the flight's frame timing, the starts spread over the delay, the path keys
// (straight without a bow, ending on the target), the one arrival burst, a relaunch, stopping,
// the end of a flight, and the degenerate settings that must still give finite paths.
#include "game/core/game_state/hints/hint_ribbons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/random.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "sprite/animation.h"
#include "sprite/trail.h"
#include "support/particle_test_world.h"

namespace HOG {
namespace {

using QX::Vector2f;

// Flies sets of ribbons from a button to a target in a small particle world and checks the numbers
// they compute. Building a set fixes the frame lengths; launch() then draws the random starts and
// paths, and update() moves the heads, fires the arrival burst and ends the flight. In each
// animation frame 0 is the wait at the button and the frames after it are the path, which is why
// path checks begin at index 1. Both test effects, burst and spark, share one endlessly looping
// emitter, so they stop only when the set stops them.
std::string sparkEffect() {
    return "<root><ParticleFX class_name=\"\"><mParticleEmitters sz=\"1\"><e0 class_name=\"ParticlePointEmitter\">"
           "<mMaxParticlesCount v=\"10\"/>" +
           QXTest::flatCurve("mEmitRate", "5") + QXTest::flatCurve("mInitialLifeTime", "1") +
           QXTest::flatColorCurve("mParticleColor", 255, 255, 255, 255) + QXTest::flatCurve("mInitialScaleX", "1") +
           QXTest::flatCurve("mInitialScaleY", "1") +
           "<mEmitterLifeTime v=\"-1\"/><mLooped v=\"true\"/></e0></mParticleEmitters>"
           "<mAnimationFilename v=\"\"/><mLoopedAnimation v=\"true\"/></ParticleFX></root>";
}

// The effects must be in the world before make() builds a set that names them. The fixed seed
// makes the random starts, bows and jitter the same on every run.
class HintRibbonsTest : public ::testing::Test {
protected:
    HintRibbonsTest() {
        world.addEffect("burst_fx", sparkEffect());
        world.addEffect("spark_fx", sparkEffect());
        QX::srand(11);
    }
    // The defaults of the settings, with the effects above.
    HintRibbons make(int count = 5, float curvature = 0.5f, int frames = 5, const std::string& head = "") {
        // In order after the null: ribbon count, curvature, flying time 0.7 s, start delay 4 s, 15
        // trail segments, another 0.7, path frames, arrival effect and head effect. An empty head
        // name gives ribbons without head effects.
        return HintRibbons(nullptr, count, curvature, 0.7f, 4.0f, 15, 0.7f, frames, "burst_fx", head);
    }
    static Vector2f key(const HintRibbons& set, int ribbon, unsigned frame) {
        return set.animation(ribbon).getParameterKey<Vector2f>("pos", frame);
    }
    // Adds up float steps until the time is reached, so a run may go past it by up to one step.
    // Callers leave a margin wider than that.
    static void runFor(HintRibbons& set, float seconds, float step = 1.0f / 60.0f) {
        for (float t = 0.0f; t < seconds; t += step) set.update(step);
    }
    QXTest::ParticleWorld world;
};

// Path frame k, counted from 0, lasts flyingTime / frames * (1 - 0.7 * k / frames). For 0.7 s and
// 5 frames that is 0.14, then 0.14 * 0.86 = 0.1204, down to 0.14 * 0.44 = 0.0616. The leading 1 s
// is the wait as built, which launch() replaces with the ribbon's real start.
TEST_F(HintRibbonsTest, EachPathFrameIsShorterThanTheOneBefore) {
    struct Case {
        float flyingTime;
        int frames;
        std::vector<float> durations;
    };
    const std::vector<Case> cases = {
        {0.7f, 5, {1.0f, 0.14f, 0.1204f, 0.1008f, 0.0812f, 0.0616f}},
        {1.0f, 2, {1.0f, 0.5f, 0.325f}},
        {0.7f, 1, {1.0f, 0.7f}},
        {0.7f, 0, {1.0f, 0.7f}},  // no frame count: one path frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        HintRibbons set(nullptr, 2, 0.5f, c.flyingTime, 4.0f, 15, 0.7f, c.frames, "burst_fx", "");
        const auto& durations = set.animation(1).durations();
        ASSERT_EQ(durations.size(), c.durations.size());
        for (size_t i = 0; i < durations.size(); ++i) EXPECT_NEAR(durations[i], c.durations[i], 1e-5) << i;
        EXPECT_FALSE(set.animation(0).loop);
        EXPECT_FALSE(set.animation(0).playing);
    }
}

// Starts never go backwards from one ribbon to the next, the first is above zero, and the last one
// lands on the full delay of 4 s whatever was drawn.
TEST_F(HintRibbonsTest, StartsAreSpreadOverTheDelayAndTheLastIsExactlyAtIt) {
    HintRibbons set = make();
    set.launch(Vector2f(300, 200), Vector2f(1520, 917));
    float before = 0.0f;
    for (int i = 0; i < set.count(); ++i) {
        const float start = set.animation(i).durations()[0];
        EXPECT_GE(start, before) << i;
        before = start;
    }
    EXPECT_GT(set.animation(0).durations()[0], 0.0f);
    EXPECT_NEAR(set.animation(4).durations()[0], 4.0f, 1e-4);
    // The planned length stays as built, frame 0 at 1 s.
    EXPECT_NEAR(set.animation(4).total, 1.0f + 0.7f * (1.0f - 0.7f * 0.4f), 1e-4);
}

TEST_F(HintRibbonsTest, PathsStartAtTheButtonAndEndExactlyOnTheTarget) {
    HintRibbons set = make();
    // The fractional target lets the exact comparisons below catch a last key that is calculated
    // along the path, with rounding or jitter, instead of being set to the target.
    const Vector2f start(1520, 917), target(333.3f, 211.7f);
    set.launch(target, start);
    for (int i = 0; i < set.count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(key(set, i, 0).x, start.x);
        EXPECT_EQ(key(set, i, 0).y, start.y);
        EXPECT_EQ(key(set, i, 5).x, target.x);
        EXPECT_EQ(key(set, i, 5).y, target.y);
        // The first path key is the start moved across the path by the jitter only.
        const Vector2f first = key(set, i, 1) - start;
        EXPECT_LE(std::sqrt(first.x * first.x + first.y * first.y), 50.0f + 1e-3f);
        // The head waits at the button.
        EXPECT_NEAR(set.trail(i).head.x, start.x, 1e-3);
        EXPECT_NEAR(set.trail(i).head.y, start.y, 1e-3);
        EXPECT_FLOAT_EQ(set.trail(i).getDuration(), 1.0f);
    }
}

// With no curvature the keys divide the path evenly: over 1000 units and 5 path frames, key j lies
// at 250 * (j - 1), so 0, 250, 500, 750 and 1000. The path runs along x and the jitter goes across
// it, so it appears in y alone, up to 50.
TEST_F(HintRibbonsTest, WithoutABowPathsAreStraightButForTheJitter) {
    HintRibbons set = make(5, 0.0f);
    const Vector2f start(0, 0), target(1000, 0);
    set.launch(target, start);
    for (int i = 0; i < set.count(); ++i) {
        for (unsigned j = 1; j <= 5; ++j) {
            const Vector2f p = key(set, i, j);
            EXPECT_NEAR(p.x, 250.0f * static_cast<float>(j - 1), 1e-2) << i << " " << j;
            EXPECT_LE(std::fabs(p.y), 50.0f) << i << " " << j;
        }
    }
}

// The bow scales with the distance: a curvature of 0.5 over 1000 units allows 500 sideways, and
// the jitter may add 50 more.
TEST_F(HintRibbonsTest, BowsStayWithinTheCurvatureOfThePathLength) {
    HintRibbons set = make(5, 0.5f);
    set.launch(Vector2f(1000, 0), Vector2f(0, 0));
    for (int i = 0; i < set.count(); ++i)
        for (unsigned j = 1; j <= 5; ++j) EXPECT_LE(std::fabs(key(set, i, j).y), 500.0f + 50.0f) << i << " " << j;
}

// Five heads arrive but only the first sets off the burst. It is placed where that head was when
// it came within kArrivalDistance, so it lies near the target and not exactly on it.
TEST_F(HintRibbonsTest, TheBurstStartsOnceAtTheFirstHeadToArrive) {
    HintRibbons set = make();
    const Vector2f target(400, 300);
    set.launch(target, Vector2f(1520, 917));
    ASSERT_NE(set.arrivalEffect(), nullptr);
    EXPECT_FALSE(set.isArrivalShown());
    // The last ribbon starts at 4 s and flies for 0.504 s, so 6 s lets every head arrive.
    runFor(set, 6.0f);
    EXPECT_EQ(set.arrivalCount(), 1);
    EXPECT_TRUE(set.isArrivalShown());
    EXPECT_TRUE(set.arrivalEffect()->mPlaying);
    const Vector2f at = set.arrivalEffect()->mPosition - target;
    EXPECT_LT(std::sqrt(at.x * at.x + at.y * at.y), HintRibbons::kArrivalDistance);
    EXPECT_TRUE(set.isFinished());

    // The next launch may set it off again, once.
    set.launch(target, Vector2f(10, 10));
    EXPECT_FALSE(set.hasArrived());
    runFor(set, 6.0f);
    EXPECT_EQ(set.arrivalCount(), 2);
}

// The relaunch comes at 2.5 s, before the last ribbon has started. Every animation must go back to
// time 0, and the whole trail, not just its head, must be gathered at the new start, or a streak
// from the old flight would remain.
TEST_F(HintRibbonsTest, ASecondLaunchRestartsEveryRibbonFromTheNewStart) {
    HintRibbons set = make();
    set.launch(Vector2f(400, 300), Vector2f(1520, 917));
    runFor(set, 2.5f);
    const Vector2f restart(50, 60);
    set.launch(Vector2f(900, 700), restart);
    for (int i = 0; i < set.count(); ++i) {
        EXPECT_EQ(set.animation(i).time, 0.0f) << i;
        EXPECT_TRUE(set.animation(i).playing) << i;
        EXPECT_NEAR(set.trail(i).head.x, restart.x, 1e-3) << i;
        for (const Vector2f& p : set.trail(i).getPoints()) EXPECT_NEAR(p.y, restart.y, 1e-3) << i;
    }
    EXPECT_FALSE(set.isFinished());
}

// The 6 s run makes sure the burst is showing, so that stop() has something to put away. A stopped
// set can still be updated and launched again.
TEST_F(HintRibbonsTest, StopHidesTheSetAndPutsTheBurstAway) {
    HintRibbons set = make();
    set.launch(Vector2f(400, 300), Vector2f(1520, 917));
    runFor(set, 6.0f);
    ASSERT_TRUE(set.isArrivalShown());
    set.stop();
    EXPECT_FALSE(set.isActive());
    EXPECT_FALSE(set.isArrivalShown());
    EXPECT_FALSE(set.arrivalEffect()->mPlaying);
    set.update(0.1f);  // still moving unseen, nothing breaks
    set.launch(Vector2f(400, 300), Vector2f(0, 0));
    EXPECT_TRUE(set.isActive());
}

// A set without ribbons, or with a negative count, which is taken as 0, has nothing to wait for
// and is finished at once.
TEST_F(HintRibbonsTest, TheFlightEndsByItsPlannedLength) {
    HintRibbons empty = make(0);
    EXPECT_TRUE(empty.isFinished());
    HintRibbons negative = make(-3);
    EXPECT_EQ(negative.count(), 0);

    HintRibbons set = make(1);
    set.launch(Vector2f(400, 300), Vector2f(1520, 917));  // one ribbon: it starts at 4 s
    const float planned = set.animation(0).total;
    // The planned length is 1.504 s, so this run ends near 1.454 s and the next near 1.554 s. The
    // step of 0.01 s keeps any overshoot well inside the 0.05 s margin.
    runFor(set, planned - 0.05f, 0.01f);
    EXPECT_FALSE(set.isFinished());
    runFor(set, 0.1f, 0.01f);
    // Planned with frame 0 at 1 s: the flight counts as over long before the late ribbon arrives.
    EXPECT_TRUE(set.isFinished());
    EXPECT_FALSE(set.hasArrived());
}

// Each ribbon has its own head effect. When the trail has collapsed the effect is kept, but its
// emitters' mEmitCoef goes from 1 to 0, so no new particles are emitted. An unknown effect name
// leaves the pointer null.
TEST_F(HintRibbonsTest, HeadEffectsRideTheHeadsAndStopOnceTheTrailCollapses) {
    HintRibbons set = make(2, 0.5f, 5, "spark_fx");
    ASSERT_NE(set.headEffect(0), nullptr);
    set.launch(Vector2f(400, 300), Vector2f(1520, 917));
    EXPECT_TRUE(set.headEffect(0)->mPlaying);
    for (QX::ParticleEmitter* emitter : set.headEffect(0)->mParticleEmitters) EXPECT_EQ(emitter->mEmitCoef, 1.0f);
    // The last head arrives at about 4.5 s; running to 8 s leaves its trail time to collapse as
    // well.
    runFor(set, 8.0f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(set.headEffect(i)->mPosition.x, 400.0f, 1e-2) << i;
        for (QX::ParticleEmitter* emitter : set.headEffect(i)->mParticleEmitters) EXPECT_EQ(emitter->mEmitCoef, 0.0f);
    }
    HintRibbons missing = make(1, 0.5f, 5, "no_such_fx");
    EXPECT_EQ(missing.headEffect(0), nullptr);
}

TEST_F(HintRibbonsTest, AllWeightsDrawnZeroStillSpreadTheStarts) {
    HintRibbons set = make(1);
    // The generator's next draw is 0: the one ribbon's weight, and so their sum, is zero.
    QX::srand(2708534849u);
    set.launch(Vector2f(400, 300), Vector2f(1520, 917));
    EXPECT_FLOAT_EQ(set.animation(0).durations()[0], 4.0f);
    for (unsigned j = 0; j <= 5; ++j) EXPECT_TRUE(std::isfinite(key(set, 0, j).x)) << j;
}

// Both cases remove a divisor. With one path frame, the even division (j - 1) / (frames - 1) would
// be 0 / 0; with the start on the target, the path has no length and so no direction to bow or
// jitter across.
TEST_F(HintRibbonsTest, DegenerateSettingsStillGiveFinitePaths) {
    struct Case {
        const char* what;
        int frames;
        Vector2f start, target;
    };
    const std::vector<Case> cases = {
        {"one path frame", 1, {0, 0}, {100, 50}},
        {"start on the target", 5, {200, 200}, {200, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HintRibbons set(nullptr, 3, 0.5f, 0.7f, 4.0f, 1, 0.7f, c.frames, "", "");
        EXPECT_EQ(set.arrivalEffect(), nullptr);
        set.launch(c.target, c.start);
        for (int i = 0; i < set.count(); ++i) {
            for (unsigned j = 0; j < set.animation(i).durations().size(); ++j) {
                EXPECT_TRUE(std::isfinite(key(set, i, j).x) && std::isfinite(key(set, i, j).y)) << i << " " << j;
                EXPECT_TRUE(std::isfinite(set.animation(i).durations()[j]));
            }
            EXPECT_EQ(set.trail(i).getPoints().size(), 2u);  // a segment count below 2 makes 2
        }
        runFor(set, 6.0f);
        EXPECT_TRUE(set.hasArrived());  // and no arrival effect to start
        set.stop();
    }
}

}  // namespace
}  // namespace HOG
