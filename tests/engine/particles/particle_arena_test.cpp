// The arena and the particle classes' creators: aligned bumps, null when full with the top left
// alone, counts that cannot wrap, and the eleven classes made and copied by name.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <typeinfo>

#include "support/particle_test_world.h"
#include "particles/particle.h"
#include "particles/particle_emitter.h"
#include "particles/particle_motion_affectors.h"
#include "particles/particle_rotation_affectors.h"
#include "particles/particle_shape_emitters.h"

namespace {

// Sizes are rounded up to a multiple of 16, so each block starts aligned as long as the one before
// it did. The test walks a 256-byte arena from empty to full and reads top() after both the
// successes and a refusal.
TEST(ParticleArena, BumpsAlignedBlocksUntilFull) {
    QX::ParticleArena arena(256);
    void* a = arena.allocate(1);
    void* b = arena.allocate(17);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 16);
    // allocate(1) takes 16 bytes and allocate(17) takes 32, which makes 48.
    EXPECT_EQ(arena.top(), 48u);
    // 48 + 256 is past the end. The refusal must leave top() at 48, or the 208 bytes asked for
    // next would no longer fit.
    EXPECT_EQ(arena.allocate(256), nullptr);
    EXPECT_EQ(arena.top(), 48u);
    EXPECT_NE(arena.allocate(208), nullptr);  // exactly what is left
    EXPECT_EQ(arena.top(), 256u);
    EXPECT_EQ(arena.allocate(1), nullptr);
    EXPECT_EQ(QX::ParticleArena::kDefaultCapacity, 80u * 1024 * 1024);
}

TEST(ParticleArena, ArraysAreDefaultRecordsAndCountsNeverWrap) {
    QX::ParticleArena arena(4096);
    QX::Particle* pool = arena.allocateArray<QX::Particle>(3);
    ASSERT_NE(pool, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pool[i].dead);
        EXPECT_EQ(pool[i].scaleX, 1.0f);
        EXPECT_EQ(pool[i].color, QX::Color());
        EXPECT_EQ(pool[i].tail, nullptr);
    }
    // Read after the pool is in place, so that the four refused requests below are all measured
    // against the same value.
    const uint32_t top = arena.top();
    EXPECT_EQ(arena.allocateArray<QX::Particle>(0), nullptr);
    EXPECT_EQ(arena.allocateArray<QX::Particle>(-1), nullptr);
    // The byte count of this many records does not fit in 32 bits. A product that wrapped could
    // look small enough to fit and return a block far shorter than the array.
    EXPECT_EQ(arena.allocateArray<QX::Particle>(std::numeric_limits<int>::max()), nullptr);
    // This is 2^64 - 4. Rounding it up to 16 in 64 bits wraps to 0, so a size check made only
    // after the rounding would take it for an empty request and succeed.
    EXPECT_EQ(arena.allocate(std::numeric_limits<uint64_t>::max() - 3), nullptr);
    EXPECT_EQ(arena.top(), top);
}

TEST(ParticleFactory, MakesAndCopiesTheElevenClassesInTheArena) {
    QXTest::ParticleWorld world;
    QX::ObjectFactory& factory = QX::ObjectFactory::instance();
    // The four emitters come first and the seven affectors after them; the loop picks the family
    // by index (i < 4), so a new name has to go into the right part.
    const char* names[] = {"ParticlePointEmitter",
                           "ParticleBoxEmitter",
                           "ParticleQuadEmitter",
                           "ParticleCircleEmitter",
                           "ParticleLinearMovementAffector",
                           "ParticleGraphicMoveAffector",
                           "ParticleRotateAffector",
                           "ParticleRotateSpriteAffector",
                           "ParticleGravityAffector",
                           "ParticleGravityPointAffector",
                           "ParticleAutoRotateAffector"};
    for (int i = 0; i < 11; ++i) {
        const std::string name = names[i];
        // Taken before the creation, so the growth checked below belongs to this one object.
        const uint32_t top = world.arena().top();
        if (i < 4) {
            QX::ParticleEmitter* e = factory.createAs<QX::ParticleEmitter>(name);
            ASSERT_NE(e, nullptr) << name;
            EXPECT_EQ(e->getClassName(), name);
            EXPECT_TRUE(world.arena().contains(e));
            // A shape is at least as large as its base, so the base size is a lower bound that
            // holds for all four classes.
            EXPECT_GE(world.arena().top() - top, sizeof(QX::ParticleEmitter));
            // The way back from type to name. typeid needs the dereferenced object to give the
            // dynamic class; on the pointer it would give the same static type each time.
            EXPECT_EQ(factory.getRegisteredName(typeid(*e).name()), name);
            EXPECT_EQ(factory.createAs<QX::ParticleAffector>(name), nullptr);  // the other family
            // The object sits inside the arena's block and has no heap allocation of its own, so
            // it must not be ended with delete.
            QX::destroyInPlace(e);
        } else {
            QX::ParticleAffector* a = factory.createAs<QX::ParticleAffector>(name);
            ASSERT_NE(a, nullptr) << name;
            EXPECT_EQ(a->getClassName(), name);
            EXPECT_EQ(factory.getRegisteredName(typeid(*a).name()), name);
            EXPECT_EQ(factory.createAs<QX::ParticleEmitter>(name), nullptr);
            QX::destroyInPlace(a);
        }
    }
    // Names are matched with their case: the right letters in lower case are as unknown as a class
    // that does not exist.
    EXPECT_EQ(factory.create("particleboxemitter"), nullptr);
    EXPECT_EQ(factory.create("ParticleStarEmitter"), nullptr);
    // The plain base has no registered name. Effect documents show the same thing as
    // class_name="".
    EXPECT_EQ(factory.getRegisteredName(typeid(QX::ParticleEmitter).name()), "");

    // The first registration stays in charge.
    factory.registerCreator<QX::ParticleCircleEmitter>("ParticleBoxEmitter");
    // The factory is one shared instance, so if a later registration won, any test that ran
    // afterwards in this process would get circles where it asked for boxes.
    QX::ParticleEmitter* box = factory.createAs<QX::ParticleEmitter>("ParticleBoxEmitter");
    EXPECT_EQ(typeid(*box), typeid(QX::ParticleBoxEmitter));
    QX::destroyInPlace(box);
}

TEST(ParticleFactory, ClonesTheDynamicClassOrTheBase) {
    QXTest::ParticleWorld world;
    QX::ObjectFactory& factory = QX::ObjectFactory::instance();
    QX::ParticleQuadEmitter quad;
    quad.mPointLeftTop = {1, 2};
    quad.mPointRightBottom = {7, 8};
    // The source owns an affector so that the clone has something nested to copy; its 3 below is
    // the value to look for on the other side.
    quad.mParticleAffectors.push_back(factory.createAs<QX::ParticleAffector>("ParticleRotateAffector"));
    static_cast<QX::ParticleRotateAffector*>(quad.mParticleAffectors[0])->mInitialRotateCoeffMax = 3;
    QX::ParticleEmitter* copy = factory.clone<QX::ParticleEmitter>(quad);
    // The clone is requested through the base type, yet must come back as a quad. A copy made as
    // the static type would drop the corner points.
    ASSERT_EQ(typeid(*copy), typeid(QX::ParticleQuadEmitter));
    EXPECT_EQ(static_cast<QX::ParticleQuadEmitter*>(copy)->mPointLeftTop, QX::Vector2f(1, 2));
    EXPECT_EQ(static_cast<QX::ParticleQuadEmitter*>(copy)->mPointRightBottom, QX::Vector2f(7, 8));
    ASSERT_EQ(copy->mParticleAffectors.size(), 1u);
    // A different pointer with an equal value: the affector was cloned too. With a shared one, a
    // change through either emitter would show in both.
    EXPECT_NE(copy->mParticleAffectors[0], quad.mParticleAffectors[0]);
    EXPECT_EQ(typeid(*copy->mParticleAffectors[0]), typeid(QX::ParticleRotateAffector));
    EXPECT_EQ(static_cast<QX::ParticleRotateAffector*>(copy->mParticleAffectors[0])->mInitialRotateCoeffMax, 3.0f);

    // The base is not registered, so there is no creator to find by its dynamic type; clone must
    // then copy it as the type named in the template argument.
    QX::ParticleEmitter plain;
    plain.mMaxParticlesCount = 9;
    QX::ParticleEmitter* plainCopy = factory.clone<QX::ParticleEmitter>(plain);
    EXPECT_EQ(typeid(*plainCopy), typeid(QX::ParticleEmitter));
    EXPECT_EQ(plainCopy->mMaxParticlesCount, 9);
    EXPECT_TRUE(world.arena().contains(plainCopy));
    QX::destroyInPlace(copy);
    QX::destroyInPlace(plainCopy);
}

TEST(ParticleFactory, AFullArenaGivesNullAndLeavesTheTop) {
    QXTest::ParticleWorld world(1024);
    QX::ObjectFactory& factory = QX::ObjectFactory::instance();
    // Keeps each emitter that fitted, so all can be destroyed at the end while the world that
    // holds their memory still exists.
    std::vector<QX::ParticleEmitter*> made;
    while (QX::ParticleEmitter* e = factory.createAs<QX::ParticleEmitter>("ParticleCircleEmitter")) made.push_back(e);
    // The loop stops at the first null, so from here the arena has no room for another circle;
    // both ways of making an object, by name and by copy, must now fail without moving this value.
    const uint32_t top = world.arena().top();
    EXPECT_EQ(factory.create("ParticleBoxEmitter"), nullptr);
    // Built on the stack, so a full arena does not keep the test from having something to clone.
    QX::ParticleCircleEmitter source;
    EXPECT_EQ(factory.clone<QX::ParticleEmitter>(source), nullptr);
    EXPECT_EQ(world.arena().top(), top);
    for (QX::ParticleEmitter* e : made) QX::destroyInPlace(e);
}

}  // namespace
