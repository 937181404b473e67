// The particle system: the three roads of createFX, recycle identity and order, one read per file
// name, the frame-time clamp, the automatic update, missing and broken documents, a full arena.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/particle_test_world.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "support/test_support.h"

namespace {

// One looped point emitter at 10 particles a second that live 0.5 s.
std::string steadyEffect(const std::string& extra = "") {
    // The empty class_name means the declared class. BrokenDocuments shows that naming a class on
    // the effect element gives null instead. The position (5, 6) is read back by the first test to
    // prove that a copy carries the values of the document.
    return "<root><ParticleFX class_name=\"\"><mPosition x=\"5\" y=\"6\"/>"
           "<mParticleEmitters sz=\"1\"><e0 class_name=\"ParticlePointEmitter\">"
           "<mMaxParticlesCount v=\"20\"/>" +
           QXTest::flatCurve("mEmitRate", "10") + QXTest::flatCurve("mInitialLifeTime", "0.5") +
           QXTest::flatColorCurve("mParticleColor", 255, 255, 255, 255) + QXTest::flatCurve("mInitialScaleX", "1") +
           QXTest::flatCurve("mInitialScaleY", "1") +
           "<mEmitterLifeTime v=\"-1\"/><mLooped v=\"true\"/></e0></mParticleEmitters>" + extra +
           "<mAnimationFilename v=\"\"/><mLoopedAnimation v=\"true\"/></ParticleFX></root>";
}

// A one-shot emitter that is finished at once: lifetime 0, not looped.
const char* kDeadEffect =
    "<root><ParticleFX><mParticleEmitters sz='1'><e0 class_name='ParticlePointEmitter'>"
    "<mMaxParticlesCount v='4'/><mEmitterLifeTime v='0'/><mLooped v='false'/></e0></mParticleEmitters>"
    "<mDestroyIfDead v='true'/></ParticleFX></root>";

// Every test gets a fresh world with three registered effects. steady_fx and other_fx hold the
// same document under two names, so a test can tell that effects are kept apart by file name and
// not by content.
class ParticleSystemTest : public ::testing::Test {
protected:
    ParticleSystemTest() {
        world.addEffect("steady_fx", steadyEffect());
        world.addEffect("other_fx", steadyEffect());
        world.addEffect("dead_fx", kDeadEffect);
    }
    QXTest::ParticleWorld world;
    // Must stay declared after world: members are initialised in order of declaration, and this
    // reference is taken from it.
    QX::ParticleSystem& system = world.system();
};

TEST_F(ParticleSystemTest, CopiesOfOnePrototypeReadTheDocumentOnce) {
    QX::ParticleFX* a = system.createFX("steady_fx");
    QX::ParticleFX* b = system.createFX("steady_fx");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // One open for two effects: the second is copied from the prototype stored by the first call,
    // and the prototype itself does not appear in the active list below.
    EXPECT_EQ(world.files().reader().opens(), 1);
    EXPECT_EQ(system.prototypeCount(), 1u);
    EXPECT_EQ(system.activeEffects(), (std::vector<QX::ParticleFX*>{a, b}));
    EXPECT_EQ(a->mFileName, "steady_fx");
    EXPECT_EQ(a->mPosition, QX::Vector2f(5, 6));
    EXPECT_TRUE(a->mPlaying);
    EXPECT_FALSE(a->mFinished);
    ASSERT_EQ(a->mParticleEmitters.size(), 1u);
    // Copies are deep. Each effect has its own emitter, and that emitter's mOwner points to the
    // copy it belongs to, not to the prototype.
    EXPECT_NE(a->mParticleEmitters[0], b->mParticleEmitters[0]);
    EXPECT_EQ(a->mParticleEmitters[0]->mOwner, a);
    EXPECT_EQ(a->mParticleEmitters[0]->getClassName(), "ParticlePointEmitter");
}

TEST_F(ParticleSystemTest, AGivenBackEffectComesBackRestarted) {
    QX::ParticleFX* a = system.createFX("steady_fx");
    // At 10 particles a second, 0.3 s emits about three, and with a life of 0.5 s none has expired
    // yet. Together with mPlaying set to false this gives the restart something visible to undo.
    a->update(0.3f);
    a->mPlaying = false;
    EXPECT_GT(a->mParticleEmitters[0]->mAliveCount, 0);
    system.destroyFX(a);
    EXPECT_TRUE(system.activeEffects().empty());
    EXPECT_EQ(system.recycledCount("steady_fx"), 1u);

    // Taken after the effect is parked, so any allocation made by the next createFX would move it.
    const uint32_t top = world.arena().top();
    QX::ParticleFX* again = system.createFX("steady_fx");
    EXPECT_EQ(again, a);
    EXPECT_EQ(world.arena().top(), top);  // nothing new from the arena
    EXPECT_TRUE(again->mPlaying);
    EXPECT_EQ(again->mParticleEmitters[0]->mTime, 0.0f);
    EXPECT_EQ(again->mParticleEmitters[0]->mAliveCount, 0);
    // A recycled effect is handed out without being entered in the active list, unlike a freshly
    // copied one.
    EXPECT_TRUE(system.activeEffects().empty());
    EXPECT_EQ(system.recycledCount("steady_fx"), 0u);
}

TEST_F(ParticleSystemTest, ParkedEffectsComeBackInTheOrderGiven) {
    QX::ParticleFX* a = system.createFX("steady_fx");
    QX::ParticleFX* b = system.createFX("steady_fx");
    QX::ParticleFX* c = system.createFX("other_fx");
    // Parked effects form a queue for each name: b goes in before a, so b comes out first, and c,
    // parked between them, is only given for its own name.
    system.destroyFX(b);
    system.destroyFX(c);
    system.destroyFX(a);
    EXPECT_EQ(system.createFX("steady_fx"), b);
    EXPECT_EQ(system.createFX("steady_fx"), a);
    EXPECT_EQ(system.createFX("other_fx"), c);
}

TEST_F(ParticleSystemTest, EveryGivenBackEffectIsParkedOnceAndTheArenaStaysFlat) {
    // Null is accepted and does nothing.
    system.destroyFX(nullptr);
    // Taken from the cache while nothing is active: still parked when given back.
    QX::ParticleFX* a = system.createFX("steady_fx");
    system.destroyFX(a);
    EXPECT_EQ(system.createFX("steady_fx"), a);
    system.destroyFX(a);
    system.destroyFX(a);  // twice: parked once, never handed to two owners
    EXPECT_EQ(system.recycledCount("steady_fx"), 1u);

    // By now the prototype and its one copy exist, so a thousand further rounds must live off the
    // same block.
    const uint32_t top = world.arena().top();
    for (int i = 0; i < 1000; ++i) {
        QX::ParticleFX* fx = system.createFX("steady_fx");
        ASSERT_EQ(fx, a);
        system.destroyFX(fx);
    }
    EXPECT_EQ(world.arena().top(), top);
}

TEST_F(ParticleSystemTest, FrameTimesAreClampedToATenth) {
    struct Case {
        float in;
        float out;
    };
    // Values up to 0.1 pass unchanged, zero included. NaN and infinity both end at the upper
    // limit, so a broken timer cannot put NaN into the emitter times.
    const Case cases[] = {{0.25f, 0.1f},
                          {0.05f, 0.05f},
                          {0.1f, 0.1f},
                          {0.0f, 0.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.1f},
                          {std::numeric_limits<float>::infinity(), 0.1f}};
    for (const Case& c : cases) EXPECT_EQ(QX::ParticleSystem::clampFrameTime(c.in), c.out) << c.in;

    QX::ParticleFX* fx = system.createFX("steady_fx");
    // The same clamp seen through update(): 0.25 counts as 0.1, and the following 0.05 brings the
    // emitter to 0.15.
    world.timers().setFrameTime(0.25f);
    system.update();
    EXPECT_FLOAT_EQ(fx->mParticleEmitters[0]->mTime, 0.1f);
    world.timers().setFrameTime(0.05f);
    system.update();
    EXPECT_FLOAT_EQ(fx->mParticleEmitters[0]->mTime, 0.15f);

    // With the automatic update off, update() advances nothing and the time stays at 0.15.
    system.setAutoUpdate(false);
    system.update();
    EXPECT_FLOAT_EQ(fx->mParticleEmitters[0]->mTime, 0.15f);
}

TEST_F(ParticleSystemTest, DeadEffectsLeaveTheActiveListButStayUsable) {
    QX::ParticleFX* dead = system.createFX("dead_fx");
    QX::ParticleFX* behind = system.createFX("steady_fx");
    QX::ParticleFX* keep = system.createFX("dead_fx");
    // The document sets mDestroyIfDead for both dead effects. Clearing it on this one copy keeps
    // it listed although it is just as dead.
    keep->mDestroyIfDead = false;
    // Dead before any update, because the lifetime is 0 and the emitter does not loop.
    ASSERT_TRUE(dead->isDead());
    world.timers().setFrameTime(0.05f);
    system.update();
    // The dead effect stood first in the list, so its removal must neither skip the one behind it
    // nor change the order of the rest.
    EXPECT_EQ(system.activeEffects(), (std::vector<QX::ParticleFX*>{behind, keep}));
    EXPECT_FLOAT_EQ(behind->mParticleEmitters[0]->mTime, 0.05f);  // advanced in the same pass

    // Its owner still holds it: giving it back parks it whole, and it comes back restarted.
    EXPECT_EQ(dead->mFileName, "dead_fx");
    system.destroyFX(dead);
    EXPECT_EQ(system.createFX("dead_fx"), dead);
    EXPECT_EQ(dead->mParticleEmitters.size(), 1u);
}

TEST_F(ParticleSystemTest, MissingAndEmptyNamesGiveNull) {
    QXTest::LogCapture log;
    // An empty name returns null without a log line, while an unknown name logs an error. Neither
    // leaves a prototype behind.
    EXPECT_EQ(system.createFX(""), nullptr);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(system.createFX("no_such_fx"), nullptr);
    EXPECT_TRUE(log.contains("ERROR: Failed to open particle effect file: no_such_fx"));
    EXPECT_EQ(system.prototypeCount(), 0u);
}

TEST_F(ParticleSystemTest, BrokenDocuments) {
    // A document that does not parse is a failed assertion.
    world.addEffect("garbled_fx", "<root><ParticleFX><mPosition x='1'");
    EXPECT_THROW(system.createFX("garbled_fx"), QXTest::AssertionFailure);
    // An effect element naming a class (none is registered for effects, or one of another family)
    // and a document without an effect give null and store nothing.
    world.addEffect("named_fx", "<root><ParticleFX class_name='ParticleFX'/></root>");
    world.addEffect("emitter_fx", "<root><ParticleFX class_name='ParticleBoxEmitter'/></root>");
    world.addEffect("empty_fx", "<root/>");
    world.addEffect("no_root_fx", "<other><ParticleFX/></other>");
    EXPECT_EQ(system.createFX("named_fx"), nullptr);
    EXPECT_EQ(system.createFX("emitter_fx"), nullptr);
    QX::ParticleFX* empty = system.createFX("empty_fx");  // a missing element: the declared class
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->mParticleEmitters.empty());
    // An effect without emitters counts as dead from the start.
    EXPECT_TRUE(empty->isDead());
    // A root element of another name still yields an effect rather than null.
    EXPECT_NE(system.createFX("no_root_fx"), nullptr);
}

TEST(ParticleSystemArena, AFullArenaRefusesCopiesButStillRecycles) {
    QXTest::ParticleWorld world(64 * 1024);
    QX::ParticleSystem& system = world.system();
    world.addEffect("steady_fx", steadyEffect());
    QX::ParticleFX* parked = system.createFX("steady_fx");
    ASSERT_NE(parked, nullptr);
    // Parked before the arena fills up, so the first round of the loop below gets this effect back
    // without needing room.
    system.destroyFX(parked);

    std::vector<QX::ParticleFX*> made;
    uint32_t top = world.arena().top();
    for (;;) {
        QX::ParticleFX* fx = system.createFX("steady_fx");
        // Happens once, since the loop gives nothing back. It is counted as made, but skips the
        // check of the arena top because recycling allocates nothing.
        if (fx == parked) {
            made.push_back(fx);
            continue;
        }
        EXPECT_GE(world.arena().top(), top);
        // Updated before the null check, so it also includes whatever the refused call may have
        // taken.
        top = world.arena().top();
        if (!fx) break;
        made.push_back(fx);
        // Stops the loop if the arena never refuses.
        ASSERT_LT(made.size(), 1000u);
    }
    // A further refusal must leave the top where it is, so repeated failures cost nothing.
    EXPECT_EQ(system.createFX("steady_fx"), nullptr);
    EXPECT_EQ(world.arena().top(), top);
    // Giving one back makes createFX work again although the arena is still full.
    system.destroyFX(made.back());
    EXPECT_EQ(system.createFX("steady_fx"), made.back());
}

}  // namespace
