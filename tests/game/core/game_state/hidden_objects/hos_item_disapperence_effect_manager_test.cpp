// The found item's disappearance: the grid of pieces an item breaks into, their start delays and
// fading, the eight slots and their end after 1.7 s, the settings, and slots driven only by the
// extension that started them.
#include "game/core/game_state/hidden_objects/hos_item_disapperence_effect_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/random.h"
#include "particles/particle_fx.h"
#include "sprite/sprite.h"
#include "support/scene_world.h"
#include "support/sprite_fixtures.h"

namespace HOG {
namespace {

using Manager = HOSItemDisapperenceEffectManager;

// A small looped effect with a single point emitter, enough for the settings test to load one for
// each slot and see it start.
std::string glow() {
    return "<root><ParticleFX class_name=\"\"><mParticleEmitters sz=\"1\"><e0 class_name=\"ParticlePointEmitter\">"
           "<mMaxParticlesCount v=\"4\"/><mEmitterLifeTime v=\"-1\"/><mLooped v=\"true\"/></e0></mParticleEmitters>"
           "<mAnimationFilename v=\"\"/><mLoopedAnimation v=\"true\"/></ParticleFX></root>";
}

// Offers item sprites over a texture of known size, 100 by 40, in a world that records the drawn
// vertices. The sprites belong to the sprite manager, so the fixture keeps a list to hand them
// back.
class HOSDisappearanceTest : public ::testing::Test {
protected:
    // The pieces get random delays and speeds, so a fixed seed makes each run the same.
    HOSDisappearanceTest() : texture(100, 40) { QX::srand(7); }
    ~HOSDisappearanceTest() override {
        // Released in the destructor's body, while the world and the texture the sprites point to
        // are still there.
        for (QX::Sprite* sprite : made) QX::SpriteManager<QX::Sprite>::instance().releaseSprite(sprite);
    }

    // An item sprite of that size over the test texture, its frame the whole texture.
    QX::Sprite* itemSprite(float w, float h) {
        QX::Sprite* sprite = QX::SpriteManager<QX::Sprite>::instance().createSprite(&texture);
        sprite->setSize({w, h});
        made.push_back(sprite);
        return sprite;
    }

    QXTest::SceneWorld world;
    QXTest::SizedTexture texture;
    std::vector<QX::Sprite*> made;
};

// Each axis is cut into half as many pieces as it has units, rounded down and held to 64, and the
// piece takes an equal share: 300 gives 64 pieces of 4.6875, and 3 gives a single piece of 3. At
// 1.5 units the columns round to 0; then there are no pieces and both sides of the piece size are
// 0, not just the width.
TEST_F(HOSDisappearanceTest, AnItemBreaksIntoAGridOfAboutTwoUnitPiecesAtMost64ToAnAxis) {
    struct Case {
        float w, h;
        uint32_t columns, rows;
        float pieceW, pieceH;
    };
    const Case cases[] = {
        {100, 40, 50, 20, 2.0f, 2.0f},
        {300, 300, 64, 64, 4.6875f, 4.6875f},
        {100, 3, 50, 1, 2.0f, 3.0f},
        {1.5f, 10, 0, 5, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        Manager effects;
        const int32_t slot = effects.startEffect(itemSprite(c.w, c.h), {10, 20}, {0, 0}, 0.0f);
        ASSERT_EQ(slot, 0);
        const Manager::Slot& s = effects.slots()[0];
        EXPECT_EQ(s.columns, c.columns);
        EXPECT_EQ(s.rows, c.rows);
        EXPECT_FLOAT_EQ(s.basePieceSize.x, c.pieceW);
        EXPECT_FLOAT_EQ(s.basePieceSize.y, c.pieceH);
        EXPECT_FLOAT_EQ(s.centre.x, 10 + c.w * 0.5f);
        EXPECT_FLOAT_EQ(s.centre.y, 20 + c.h * 0.5f);
        // Runs zero times for the item without columns. For the others it checks that the delays
        // are finite and lie between 0 and 1 s, so each piece leaves before the slot ends at 1.7
        // s.
        for (uint32_t i = 0; i < s.columns * s.rows; ++i) {
            const auto& piece = effects.fragment(0, i);
            ASSERT_TRUE(std::isfinite(piece.delay)) << i;
            EXPECT_GE(piece.delay, 0.0f);
            EXPECT_LE(piece.delay, 1.0f);
            EXPECT_GE(piece.velocity.x, 256.0f);
            EXPECT_LE(piece.velocity.x, 382.0f);
        }
        // With no columns the unsigned columns - 1 would wrap round to a huge index.
        if (s.columns > 0) {
            // The top-right piece leaves first; its texture rectangle is the last column's.
            const auto& topRight = effects.fragment(0, s.columns - 1);
            EXPECT_FLOAT_EQ(topRight.delay, 0.0f);
            // The texture rectangle is kept in texels, so its right edge is 100 for each of these
            // items, whatever their own width. The position is the piece's left edge: for the
            // first case 10 + 100 - 2 = 108.
            EXPECT_FLOAT_EQ(topRight.uv.right, 100.0f);
            EXPECT_FLOAT_EQ(topRight.position.x, 10 + c.w - c.pieceW);
        }
        // Small or not, the slot runs its 1.7 s.
        effects.update(1.69f);
        EXPECT_TRUE(effects.slots()[0].active);
        effects.update(0.02f);
        EXPECT_FALSE(effects.slots()[0].active);
    }
}

TEST_F(HOSDisappearanceTest, PiecesStayOpaqueUntilTheirDelayThenFadeByTheirAge) {
    Manager effects;
    effects.startEffect(itemSprite(100, 40), {0, 0}, {0, 0}, 0.0f);
    // The 100 by 40 item has 20 rows of 50 pieces, so this is the first piece of the last row,
    // number 950. It lies farthest from the top-right corner, where the scattering begins, and so
    // waits longest.
    const uint32_t bottomLeft = 19 * 50;
    const QX::Vector2f start = effects.fragment(0, bottomLeft).position;
    // 0.9 s in all, still short of the delay of this piece, so it has neither faded nor moved.
    for (int i = 0; i < 9; ++i) effects.update(0.1f);
    EXPECT_EQ(effects.fragment(0, bottomLeft).colour.a(), 255);
    EXPECT_EQ(effects.fragment(0, bottomLeft).position.x, start.x);
    // Its delay (about 0.99 s) is over: it is late and already faded by its age.
    effects.update(0.2f);
    const auto& late = effects.fragment(0, bottomLeft);
    // The bound is the alpha at an age of 1 s, 255 * (1 - 1.2 / 1.7), plus 2 for rounding: about
    // 77. The clock stands at 1.1 s. Had the fade begun only at the piece's own delay, a tenth of
    // a second would have left it nearly opaque.
    EXPECT_LT(late.colour.a(), 255 * (1.0f - 1.2f * 1.0f / 1.7f) + 2);
    EXPECT_GT(late.position.x, start.x);
    // The first piece has moved away and shrunk the pieces, never below half their size.
    EXPECT_LT(effects.slots()[0].pieceSize.x, 2.0f);
    // One size is shared by all pieces of the slot. The base size is 2, so half of it is the lower
    // limit of 1.
    EXPECT_GE(effects.slots()[0].pieceSize.x, 1.0f);
}

TEST_F(HOSDisappearanceTest, EightSlotsAtMostAndEachGivesItsTextureReferencesBackAtItsEnd) {
    std::vector<QX::Sprite*> items;
    for (int i = 0; i < 10; ++i) items.push_back(itemSprite(20, 20));
    Manager effects;
    // Taken after the ten sprites are made, so that whatever they hold on the texture is part of
    // the baseline and only the slots' references make the difference.
    const int before = texture.references();
    for (int32_t i = 0; i < Manager::kSlotCount; ++i) EXPECT_EQ(effects.startEffect(items[i], {}, {}, 0), i);
    // With all eight slots busy the call returns -1 and leaves the running effects alone. After 1
    // s none has ended yet, so the answer is the same; at 1.71 s all end together and slot 0 is
    // handed out again.
    EXPECT_EQ(effects.startEffect(items[8], {}, {}, 0), -1);
    EXPECT_EQ(effects.activeCount(), 8);
    EXPECT_GT(texture.references(), before);
    effects.update(1.0f);
    EXPECT_EQ(effects.startEffect(items[8], {}, {}, 0), -1);
    effects.update(0.71f);
    EXPECT_EQ(effects.activeCount(), 0);
    EXPECT_EQ(texture.references(), before);
    EXPECT_EQ(effects.startEffect(items[9], {}, {}, 0), 0);
}

TEST_F(HOSDisappearanceTest, EachOwnerDrivesAndDrawsOnlyItsOwnSlots) {
    Manager effects;
    // Only the addresses of these two serve as owners; their values are never read.
    int first = 0;
    int second = 0;
    ASSERT_EQ(effects.startEffect(itemSprite(8, 4), {}, {}, 0, &first), 0);
    ASSERT_EQ(effects.startEffect(itemSprite(8, 4), {}, {}, 0, &second), 1);
    // Taking the vertices empties the recording, so that the next count holds just what the
    // following render draws.
    world.frame().takeVertices();
    effects.render(&first);
    // The eight pieces of one slot, four corners each.
    EXPECT_EQ(world.frame().takeVertices().size(), 8u * 4u);
    // Time given with an owner reaches that owner's slots only. The first slot ends at 1.8 s while
    // the second has not aged at all.
    effects.update(1.0f, &first);
    EXPECT_FLOAT_EQ(effects.slots()[0].elapsed, 1.0f);
    EXPECT_FLOAT_EQ(effects.slots()[1].elapsed, 0.0f);
    effects.update(0.8f, &first);
    EXPECT_FALSE(effects.slots()[0].active);
    EXPECT_TRUE(effects.slots()[1].active);
    // The slot sprite stays one cell, drawn at each piece's place with its colour.
    EXPECT_EQ(effects.slots()[1].sprite->columns, 1u);
    // An item of 8 by 4 makes 4 columns and 2 rows, so the second owner's slot draws 32 vertices
    // as well, although the first slot has ended by now.
    effects.render(&second);
    const std::vector<QX::Vertex> quads = world.frame().takeVertices();
    ASSERT_EQ(quads.size(), 32u);
    EXPECT_FLOAT_EQ(quads[0].x, effects.fragment(1, 0).position.x);
    // Each piece shows its own quarter of the item's texture across, scaled to 0..1.
    std::vector<float> us;
    // Rounded to hundredths before sorting, so that nearly equal floats fall together and unique
    // leaves just the five column edges.
    for (const QX::Vertex& v : quads) us.push_back(std::round(v.u * 100.0f) / 100.0f);
    std::sort(us.begin(), us.end());
    us.erase(std::unique(us.begin(), us.end()), us.end());
    EXPECT_EQ(us, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
}

// The centre lies (10, 5) from the corner the item turns about. A quarter turn swaps the two
// distances, to 5 across and 10 down; the absolute values leave the direction of the turn open.
TEST_F(HOSDisappearanceTest, ARotatedItemScattersFromItsRotatedCorners) {
    Manager effects;
    effects.startEffect(itemSprite(20, 10), {100, 100}, {100, 100}, 90.0f);
    const Manager::Slot& s = effects.slots()[0];
    // The centre (110, 105) turned 90 degrees about the item's corner.
    EXPECT_NEAR(std::fabs(s.centre.x - 100.0f), 5.0f, 1e-3);
    EXPECT_NEAR(std::fabs(s.centre.y - 100.0f), 10.0f, 1e-3);
    // Each piece also takes the item's angle, so the grid still looks like the turned item before
    // it scatters.
    EXPECT_FLOAT_EQ(effects.fragment(0, 0).rotation, 90.0f);
    EXPECT_EQ(s.sprite->rotationCenter.x, 0.0f);
}

TEST_F(HOSDisappearanceTest, TheSettingsNameTheSlotsEffectAndKeepTheWindPower) {
    struct Case {
        const char* what;
        const char* document;
        float wind;
        bool effects;
    };
    // The order matters: the document added for one case stays in the world for the next, so the
    // case without one must come first. A missing document keeps the wind at 512, while a Config
    // that leaves WindPower out gives 0.
    const Case cases[] = {
        {"no document", nullptr, 512.0f, false},
        {"Config without WindPower", "<root><Config/></root>", 0.0f, false},
        {"complete", "<root><Config><ParticleFXFilename v=\"glow_fx\"/><WindPower v=\"40\"/></Config></root>", 40.0f,
         true},
    };
    world.files().addFile("glow_fx", glow());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.document) world.files().addFile(Manager::kConfigName, c.document);
        // The constructor reads the settings, so the documents have to be in place by now.
        Manager effects;
        EXPECT_FLOAT_EQ(effects.windPower(), c.wind);
        // The effect is made for all the slots at once, before any of them is used.
        for (const Manager::Slot& slot : effects.slots()) EXPECT_EQ(slot.effect != nullptr, c.effects);
        if (c.effects) {
            effects.startEffect(itemSprite(20, 20), {0, 0}, {0, 0}, 0.0f);
            EXPECT_TRUE(effects.slots()[0].effect->mPlaying);
            // The effect starts with the slot and stands at the item's centre, 0 + 20 / 2 = 10,
            // not at its corner.
            EXPECT_FLOAT_EQ(effects.slots()[0].effect->mPosition.x, 10.0f);
        }
    }
}

}  // namespace
}  // namespace HOG
