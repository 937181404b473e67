// The demo's sprite tables and animation, read from the built pack with their generated pictures.
#include <gtest/gtest.h>

#include <string>

#include "sprite/animation.h"
#include "files/base_paths.h"
#include "files/config_manager.h"
#include "memory/engine_allocators.h"
#include "files/file_system.h"
#include "platform/recording_render_device.h"
#include "render/recording_render_host.h"
#include "render/render_system_dx8.h"
#include "sprite/sprite_manager.h"
#include "render/texture_manager.h"

namespace {

// Runs the sprite pipeline end to end in one test: mount the pack, create the device, read sprites
// from tables, drive one by an animation, then draw and count triangles. The file lists are loaded
// before any sprite is requested, and the device is created before the texture manager.
TEST(DemoSprites, TablesAndAnimationLoadFromThePack) {
    QX::setContentFolder(std::string(QX_TEST_BINARY_DIR) + "/bin/media/");
    QX::FileSystem fileSystem;
    QX::ConfigManager config;
    fileSystem.loadFileLists();
    QX::EngineAllocators allocators;
    allocators.init();
    QX::RecordingRenderHost host(QX::Vector2i{1680, 1050});
    QX::RenderSystem render(&host);
    render.createDevice();
    QX::TextureManager textures;
    QX::SpriteManager<QX::Sprite> sprites;
    QX::SpriteManager<QX::FastSprite> fastSprites;

    QX::Sprite* tile = sprites.loadSprite("demo_sprites_lua", "demo_tile", "default");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->size, QX::Vector2f(64, 64));
    EXPECT_EQ(tile->angle, 15.0f);
    QX::Sprite* mesh = sprites.createSprite("demo_sprites_lua", "demo_mesh", "default");
    EXPECT_TRUE(mesh->meshLoaded);
    EXPECT_EQ(mesh->cornerCount(), 9u);
    // Nine corners form a 3 by 3 grid, so index 4 is the middle corner, and the mesh has 2 by 2
    // cells to draw.
    EXPECT_EQ(mesh->baseGrid[4], QX::Vector2f(72, 56));
    QX::Sprite* strip = sprites.createSprite("demo_sprites_lua", "demo_strip", "default");
    EXPECT_EQ(strip->size, QX::Vector2f(32, 32));
    EXPECT_EQ(strip->quadData->blendMode, 2u);
    QX::FastSprite* fast = fastSprites.createSprite("demo_sprites_lua", "demo_tile", "default");
    EXPECT_EQ(fast->size, QX::Vector2f(64, 64));

    QX::Animation animation;
    // Bound before the update so that the animation writes straight into this sprite's frame
    // rectangle and texture coordinates, which are checked below.
    strip->bindAnimation(animation);
    ASSERT_TRUE(animation.load("demo_animation_lua", "default", ""));
    EXPECT_EQ(animation.getFrameCount(), 4);
    EXPECT_TRUE(animation.loop);
    animation.update(0.6f);  // the third frame
    // Cells are 32 wide, so the third one starts at 2 * 32 = 64 and ends at 96.
    EXPECT_EQ(strip->frames[0], QX::Rect(64, 0, 96, 32));
    EXPECT_EQ(strip->texCoords[0], QX::Vector2f(64, 0));

    ASSERT_TRUE(render.beginScene());
    for (QX::Sprite* s : {tile, mesh, strip}) {
        s->updateTransform();
        s->render();
    }
    fast->draw();
    // Flushed before counting, so that quads still waiting in a batch reach the recorded draws.
    render.flush();
    uint32_t triangles = 0;
    for (const auto& draw : static_cast<QX::Platform::RecordingRenderDevice*>(render.getDevice())->draws) {
        triangles += draw.primitiveCount;
    }
    // Tile 1, mesh 4, strip 1 and fast sprite 1 make 7 quads, or 14 triangles.
    EXPECT_EQ(triangles, 2u * (1 + 4 + 1 + 1));  // one quad per cell
    render.endScene();
    sprites.clear();
    fastSprites.clear();
}

}  // namespace
