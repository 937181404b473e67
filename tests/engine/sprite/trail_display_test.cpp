// A ribbon drawn on OpenGL behind a point moved along a straight path, read back: it covers the path
// at its half-width, with the texture laid from its oldest end (red half) to its newest (blue half).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "files/config_manager.h"
#include "memory/engine_allocators.h"
#include "writers/png_writer.h"
#include "render/render_system_dx8.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"
#include "support/gl_window_host.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "render/texture_manager.h"
#include "sprite/trail.h"

namespace {

constexpr int kW = 256, kH = 192;

// 64 x 8: the left half red, the right half blue.
std::string halvesPng() {
    std::vector<uint8_t> rgba(64 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &rgba[size_t(y * 64 + x) * 4];
            p[0] = x < 32 ? 255 : 0;
            p[1] = 0;
            p[2] = x < 32 ? 0 : 255;
            p[3] = 255;
        }
    return QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), 64, 8));
}

using TrailDisplayTest = QXTest::DisplayTest;

TEST_F(TrailDisplayTest, TheRibbonCoversThePathWithTheTextureFromOldestToNewest) {
    QXTest::LogCapture log;
    QXTest::MemoryFileSystem files;
    files.addFile("halves_png", halvesPng());
    QX::EngineAllocators allocators;
    allocators.init();
    QX::ConfigManager config(QXTest::platformOfSize({kW, kH}), "en");
    QXTest::GLWindowHost host("trail test", kW, kH);
    ASSERT_NE(host.window, nullptr);
    auto rs = host.createRenderSystem();
    auto textures = std::make_unique<QX::TextureManager>();
    auto sprites = std::make_unique<QX::SpriteManager<QX::Sprite>>();
    QX::Sprite* sprite = sprites->createSprite("halves_png", "default");
    ASSERT_NE(sprite, nullptr);

    // The head moves right by 20 each step along y = 96; nine points, a shift every 0.1 s.
    QX::Trail trail(sprite, 0.9f, 9, QX::Vector2f(20, 96));
    for (int k = 1; k <= 9; ++k) {
        trail.head = QX::Vector2f(20.0f + 20.0f * k, 96);
        trail.update(0.2f);
    }
    ASSERT_FLOAT_EQ(trail.getPoints().front().x, 60.0f);
    ASSERT_FLOAT_EQ(trail.getPoints().back().x, 200.0f);

    std::vector<uint32_t> shown;
    for (int pass = 0; pass < 2; ++pass) {  // the first frame uploads the texture
        ASSERT_TRUE(rs->beginScene());
        trail.render();
        rs->endScene();
        shown = QXTest::readWindow(*rs, 0, 0, kW, kH);
        rs->getDevice()->present();
    }
    auto rgb = [&](int x, int y) { return shown[size_t(y) * kW + x] & 0xFFFFFFu; };
    // Half-width 8 across the path; red towards the old end, blue towards the new one.
    for (int x : {64, 80, 100, 120}) {
        EXPECT_EQ(rgb(x, 96), 0xFF0000u) << x;
        EXPECT_EQ(rgb(x, 90), 0xFF0000u) << x;
        EXPECT_EQ(rgb(x, 102), 0xFF0000u) << x;
    }
    for (int x : {140, 160, 180, 196}) EXPECT_EQ(rgb(x, 96), 0x0000FFu) << x;
    for (auto [x, y] : {std::pair{40, 96}, {220, 96}, {100, 80}, {100, 112}, {180, 110}})
        EXPECT_EQ(rgb(x, y), 0u) << x << "," << y;

    sprites->releaseSprite(sprite);
    sprites.reset();
    textures.reset();
    rs.reset();
}

}  // namespace
