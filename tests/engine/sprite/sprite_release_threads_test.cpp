// A sprite given back on a loading thread stays alive until the main thread's end of scene, as a
// texture does, since the main thread may still draw it in this frame; on the main thread it goes at once.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "render/render_system_dx8.h"
#include "sprite/sprite_manager.h"
#include "support/scene_world.h"

namespace {

using QX::Sprite;
using QX::SpriteManager;

TEST(SpriteReleaseThreads, ASpriteReleasedOnAnotherThreadIsDeletedAtTheEndOfTheScene) {
    QXTest::SceneWorld world;
    SpriteManager<Sprite>& sprites = SpriteManager<Sprite>::instance();
    Sprite* drawn = sprites.createSprite(static_cast<QX::TextureBase*>(nullptr));
    Sprite* local = sprites.createSprite(static_cast<QX::TextureBase*>(nullptr));
    const size_t before = sprites.count();

    std::thread([&] { sprites.releaseSprite(drawn); }).join();
    EXPECT_EQ(sprites.count(), before - 1);
    EXPECT_FALSE(sprites.contains(drawn));
    EXPECT_EQ(sprites.deferredCount(), 1u);
    // Still whole for the rest of the frame.
    drawn->setPosition(3.0f, 4.0f);
    drawn->updateTransform();
    drawn->render();

    sprites.releaseSprite(local);
    EXPECT_EQ(sprites.deferredCount(), 1u);
    // A second release of the same sprite does nothing.
    std::thread([&] { sprites.releaseSprite(drawn); }).join();
    EXPECT_EQ(sprites.deferredCount(), 1u);

    QX::RenderSystem& rs = world.renderSystem();
    rs.endScene();
    EXPECT_EQ(sprites.deferredCount(), 0u);
    rs.beginScene();
}

TEST(SpriteReleaseThreads, AManagerGoingAwayDeletesWhatWasDeferred) {
    // No render system: nothing ends a scene, the destructor frees the sprite (ASan checks the leak).
    auto sprites = std::make_unique<SpriteManager<Sprite>>();
    Sprite* sprite = sprites->createSprite(static_cast<QX::TextureBase*>(nullptr));
    std::thread([&] { sprites->releaseSprite(sprite); }).join();
    EXPECT_EQ(sprites->deferredCount(), 1u);
    sprites.reset();
}

}  // namespace
