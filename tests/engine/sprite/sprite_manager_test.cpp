// The sprite managers: creation in every form, copies, release of registered and unknown pointers,
// the failing load, and shut-down giving the textures back before the texture manager goes.
#include "sprite/sprite_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "writers/png_writer.h"
#include "support/image_fixtures.h"
#include "support/test_support.h"
#include "support/texture_fixture.h"

namespace {

using QX::FastSprite;
using QX::Sprite;
using QX::SpriteManager;

// Follows sprites through their managers by counting the references held on one shared picture.
// The fixture serves an in-memory image and a Lua table naming it, the managers create sprites
// from them, and each creation, copy and release must move the count by a fixed step. A textured
// Sprite holds two references and a textured FastSprite one, so the expected totals are sums of
// these. The managers have to go before the texture world, since their sprites still hold its
// textures.
std::string png(uint32_t w, uint32_t h) {
    const auto rgba = QXTest::solidRGBA(w, h, 0xFF0000FF);
    return QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), w, h));
}

class SpriteManagerTest : public ::testing::Test {
protected:
    SpriteManagerTest() {
        world.files.addFile("img_png", png(32, 16));
        world.files.addFile("t_lua", "t = { Image0 = 'img_png', Color = {255, 0, 0, 255} }");
    }
    // Looks the texture up without taking a reference, so asking does not change the count. A
    // texture that the manager no longer finds counts as 0.
    int references() {
        QX::Texture* t = world.manager->findTexture("img_png", "default");
        return t ? t->getRefCount() : 0;
    }

    // Declared before the managers and therefore destroyed after them: sprites still alive at the
    // end of a test can give their textures back.
    QXTest::TextureWorld world;
    SpriteManager<Sprite> sprites;
    SpriteManager<FastSprite> fastSprites;
};

// An empty fast sprite is registered like any other, draws nothing, and a copy of a picture made
// from it shares the picture's texture until both are released.
TEST_F(SpriteManagerTest, AnEmptyFastSpriteAndACopyOfAPicture) {
    FastSprite* empty = fastSprites.createSprite();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(fastSprites.contains(empty));
    EXPECT_EQ(empty->renderData, nullptr);
    EXPECT_EQ(empty->size, QX::Vector2f(0, 0));
    // Drawing has to cope with the missing render data.
    empty->draw();

    FastSprite* picture = fastSprites.createSprite("t_lua", "t", "default");
    FastSprite* copy = fastSprites.createSprite(*picture);
    EXPECT_EQ(copy->size, picture->size);
    EXPECT_EQ(references(), 2);
    EXPECT_EQ(fastSprites.count(), 3u);
    fastSprites.releaseSprite(copy);
    // The copy gives back only its own reference; the picture still holds one.
    EXPECT_EQ(references(), 1);
    fastSprites.releaseSprite(picture);
    fastSprites.releaseSprite(empty);
    EXPECT_EQ(fastSprites.count(), 0u);
    EXPECT_EQ(references(), 0);
}

TEST_F(SpriteManagerTest, SingletonsOfBothKinds) {
    // Constructing a manager makes it the instance of its sprite type, and the two types do not
    // share one.
    EXPECT_EQ(&SpriteManager<Sprite>::instance(), &sprites);
    EXPECT_EQ(&SpriteManager<FastSprite>::instance(), &fastSprites);
}

TEST_F(SpriteManagerTest, CreatesInEveryFormAndReleases) {
    Sprite* fromTable = sprites.createSprite("t_lua", "t", "default");
    Sprite* fromName = sprites.createSprite("img_png", "default");
    Sprite* untextured = sprites.createSprite(static_cast<QX::TextureBase*>(nullptr));
    Sprite* loaded = sprites.loadSprite("t_lua", "t", "default");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(sprites.count(), 4u);
    // Three textured sprites with two references each; the untextured one adds none.
    EXPECT_EQ(references(), 6);
    EXPECT_EQ(untextured->size, QX::Vector2f(32, 32));
    EXPECT_EQ(fromName->size, QX::Vector2f(32, 16));

    Sprite* copy = sprites.createSprite(*fromTable);
    // A copied Sprite takes its own two references, 6 + 2 = 8.
    EXPECT_EQ(references(), 8);
    EXPECT_EQ(*copy->vertexColors[0], QX::Color::fromBytes(255, 0, 0, 255));

    FastSprite* fast = fastSprites.createSprite("t_lua", "t", "default");
    FastSprite* fastByName = fastSprites.createSpriteFromTexture("img_png", "default");
    FastSprite* fastCopy = fastSprites.createSprite(*fast);
    // Three fast sprites add one each, 8 + 3 = 11.
    EXPECT_EQ(references(), 11);
    // The table's colour is red, yet the copy's corner is white: copying a fast sprite does not
    // carry its colour over, unlike the Sprite copy above.
    EXPECT_EQ(fastCopy->vertex(0).color, 0xFFFFFFFFu);
    EXPECT_EQ(fastSprites.count(), 3u);

    // Unknown pointers are ignored: null, another manager's, one already released.
    sprites.releaseSprite(nullptr);
    // The address belongs to a FastSprite, so the manager may only compare it with its own and
    // must not use it as a Sprite.
    sprites.releaseSprite(reinterpret_cast<Sprite*>(fast));
    EXPECT_EQ(sprites.count(), 5u);
    EXPECT_EQ(fastSprites.count(), 3u);
    sprites.releaseSprite(fromName);
    sprites.releaseSprite(fromName);
    EXPECT_EQ(sprites.count(), 4u);
    EXPECT_FALSE(sprites.contains(fromName));
    EXPECT_TRUE(sprites.contains(copy));
    // Releasing fromName twice takes its two references away once, 11 - 2 = 9.
    EXPECT_EQ(references(), 9);
    fastSprites.releaseSprite(fastByName);
    EXPECT_EQ(references(), 8);
    fastSprites.releaseSprite(fastByName);
    fastSprites.releaseSprite(nullptr);
    EXPECT_EQ(fastSprites.count(), 2u);

    // Three Sprites with two references each and two fast sprites with one make the 8 that are
    // left; clearing both managers returns them all.
    sprites.clear();
    fastSprites.clear();
    EXPECT_EQ(sprites.count(), 0u);
    EXPECT_EQ(references(), 0);
}

TEST_F(SpriteManagerTest, AFailedLoadRegistersNothing) {
    QXTest::LogCapture log;
    EXPECT_EQ(sprites.loadSprite("missing_lua", "t", "default"), nullptr);
    EXPECT_TRUE(log.contains("ERROR: Failed to load sprite missing_lua t"));
    EXPECT_EQ(sprites.loadSprite("t_lua", "absent", "default"), nullptr);
    EXPECT_EQ(sprites.count(), 0u);
    // Fast sprites have the logging form too.
    log.clear();
    // The log was emptied first, so the message found next must come from this call and not from
    // the Sprite manager's failure.
    EXPECT_EQ(fastSprites.loadSprite("missing_lua", "t", "default"), nullptr);
    EXPECT_TRUE(log.contains("Failed to load sprite missing_lua t"));
    EXPECT_EQ(fastSprites.loadSprite("t_lua", "absent", "default"), nullptr);
    FastSprite* loaded = fastSprites.loadSprite("t_lua", "t", "default");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(fastSprites.count(), 1u);
    fastSprites.releaseSprite(loaded);
    // Where loadSprite logs and returns null, createSprite asserts; the counts below show that the
    // throw leaves no half-made sprite registered.
    EXPECT_THROW(sprites.createSprite("missing_lua", "t", "default"), QXTest::AssertionFailure);
    EXPECT_THROW(fastSprites.createSprite("missing_lua", "t", "default"), QXTest::AssertionFailure);
    EXPECT_EQ(sprites.count(), 0u);
    EXPECT_EQ(fastSprites.count(), 0u);
}

// Releases in any order take out exactly the sprite named, whichever end of the list it sits at.
TEST_F(SpriteManagerTest, ReleasesInAnyOrderKeepTheOthers) {
    // From the front, from the back, and mixed so that entries go from the middle as well.
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}};
    for (const auto& order : orders) {
        std::vector<Sprite*> made;
        for (int i = 0; i < 4; ++i) made.push_back(sprites.createSprite(static_cast<QX::TextureBase*>(nullptr)));
        std::vector<bool> released(made.size(), false);
        for (int index : order) {
            sprites.releaseSprite(made[static_cast<size_t>(index)]);
            released[static_cast<size_t>(index)] = true;
            // Checked after each single release, so a wrong removal is caught at the step that
            // made it.
            for (size_t k = 0; k < made.size(); ++k) {
                if (!released[k]) {
                    EXPECT_TRUE(sprites.contains(made[k])) << k;
                }
            }
        }
        EXPECT_EQ(sprites.count(), 0u);
    }
}

// Works without the fixture because the managers must be destroyed in the middle of the test while
// the texture world lives on.
TEST(SpriteManagerShutdown, LiveSpritesGiveTheirTexturesBackFirst) {
    QXTest::TextureWorld world({1024, 768});
    world.files.addFile("img_png", png(8, 8));
    auto sprites = std::make_unique<SpriteManager<Sprite>>();
    auto fastSprites = std::make_unique<SpriteManager<FastSprite>>();
    sprites->createSprite("img_png", "default");
    fastSprites->createSpriteFromTexture("img_png", "default");
    QX::Texture* t = world.manager->findTexture("img_png", "default");
    ASSERT_NE(t, nullptr);
    // Two references from the Sprite and one from the FastSprite.
    EXPECT_EQ(t->getRefCount(), 3);
    // The application's order: the sprite managers before the texture manager.
    sprites.reset();
    fastSprites.reset();
    EXPECT_EQ(SpriteManager<Sprite>::instancePtr(), nullptr);
    EXPECT_EQ(world.manager->findTexture("img_png", "default"), nullptr);  // queued for destruction
    EXPECT_EQ(world.manager->destroyCount(), 1u);
}

}  // namespace
