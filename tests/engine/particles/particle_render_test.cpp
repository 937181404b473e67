// How emitters pose their one sprite for each particle and each tail segment: place, colour with the
// alpha coefficient, blend mode, and tails drawn where their points are.
#include <gtest/gtest.h>

#include "support/particle_test_world.h"
#include "particles/particle_emitter.h"
#include "particles/particle_shape_emitters.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"

namespace {

using QXTest::flat;

class RenderTest : public ::testing::Test {
protected:
    RenderTest() { world.files().addFile("dots_lua", "s_dot = { Size = { 8, 4 } }"); }
    QX::ParticleEmitter* make(bool tails) {
        auto* e = world.arena().construct<QX::ParticlePointEmitter>();
        e->mMaxParticlesCount = 1;
        e->mPosition = {10, 20};
        e->mEmitRate = flat(10);
        e->mInitialLifeTime = flat(100);
        e->mInitialScaleX = flat(2);
        e->mInitialScaleY = flat(1);
        e->mParticleColor.addPoint(0, 0, QX::Color::fromBytes(10, 20, 30, 200));
        e->mEmitterLifeTime = -1;
        e->mLooped = true;
        e->mBlendMode = 2;
        e->mSpriteFileName = "dots_lua";
        e->mSpriteTableName = "s_dot";
        e->mUseTails = tails;
        e->mTailSettings.mMaxSegments = 10;
        e->mTailSettings.mHeadSize = 4;
        e->mTailSettings.mMinDistSegments = 2;
        made.push_back(e);
        e->init();
        return e;
    }
    ~RenderTest() override {
        for (QX::ParticleEmitter* e : made) QX::destroyInPlace(e);
    }
    QXTest::ParticleWorld world;
    QX::SpriteManager<QX::Sprite> sprites;
    std::vector<QX::ParticleEmitter*> made;
};

TEST_F(RenderTest, EachParticleIsPosedAtItsPlaceInTheBlendModeWithItsAlpha) {
    QX::ParticleEmitter* e = make(false);
    ASSERT_NE(e->mSprite, nullptr);
    e->update(0.15f);
    ASSERT_EQ(e->mAliveCount, 1);
    e->mParticles[0].position = {1, 2};
    e->setAlpha(0.5f);
    const QX::Vector2f offset(100, 200);
    e->render(&offset);
    const QX::Sprite& s = *e->mSprite;
    // particle + emitter + offset - half, with half = size * scale / 2 = (8, 2).
    EXPECT_EQ(s.position, QX::Vector2f(1 + 10 + 100 - 8, 2 + 20 + 200 - 2));
    EXPECT_EQ(s.rotationCenter, QX::Vector2f(8, 2));
    EXPECT_EQ(s.scale, QX::Vector2f(2, 1));
    EXPECT_EQ(s.quadData->blendMode, 2u);
    ASSERT_FALSE(s.vertexColors.empty());
    EXPECT_EQ(*s.vertexColors[0], QX::Color::fromBytes(10, 20, 30, 100));
    EXPECT_EQ(s.cornerPosition(0), QX::Vector2f(103, 220));

    e->mGlobalCoords = true;
    e->render(&offset);
    EXPECT_EQ(e->mSprite->position, QX::Vector2f(1 - 8, 2 - 2));  // the offset is ignored
}

TEST_F(RenderTest, TailsAreDrawnWhereTheirPointsAre) {
    QX::ParticleEmitter* e = make(true);
    e->update(0.15f);
    ASSERT_EQ(e->mAliveCount, 1);
    QX::Particle& p = e->mParticles[0];
    for (int i = 0; i < 6; ++i) {
        p.position.x += 5;
        p.angle = 30;
        e->update(0.05f);
    }
    ASSERT_NE(p.tail, nullptr);
    ASSERT_GE(p.tail->count, 2);
    const QX::Vector2f offset(500, 500);
    e->render(&offset);
    // The points hold particle + emitter positions already: the sprite sits at the origin, unturned
    // and unscaled, so the last quad drawn (the head) has exactly the head's corners.
    const QX::Sprite& s = *e->mSprite;
    EXPECT_EQ(s.position, QX::Vector2f());
    EXPECT_EQ(s.angle, 0.0f);
    const QX::ParticleTailPoint& head = p.tail->point(p.tail->head);
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t corner[] = {0, 1, 3, 2};  // grid order: top left, top right, bottom left, bottom right
        EXPECT_EQ(s.cornerPosition(corner[k]), head.corners[k]) << k;
    }
    EXPECT_NEAR(head.end.x - head.start.x, 4.0f, 1e-4f);
    EXPECT_NEAR((head.start.x + head.end.x) / 2, p.position.x + e->mPosition.x, 1e-4f);
}

}  // namespace
