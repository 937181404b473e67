// Sprites drawn on OpenGL and read back: a rotated, clipped and mirrored sprite, and an animated one at
// two given times.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "sprite/animation.h"
#include "files/config_manager.h"
#include "sprite/fast_sprite.h"
#include "render/render_system_dx8.h"
#include "sprite/sprite.h"
#include "support/gl_window_host.h"
#include "support/test_support.h"

namespace {

constexpr int kSize = 64;

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

class SpriteDisplayTest : public QXTest::DisplayTest {
protected:
    SpriteDisplayTest() : config(QXTest::platformOfSize({kSize, kSize}), "en"), host("sprite test", kSize, kSize) {}

    void SetUp() override {
        ASSERT_NE(host.window, nullptr);
        rs = host.createRenderSystem();
        // 16 x 16 in four quadrants: red, green over blue, white.
        std::vector<uint32_t> pixels(16 * 16);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x)
                pixels[y * 16 + x] = y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite);
        }
        texture = std::make_unique<QX::TextureBase>(16, 16);
        texture->setDeviceTexture(rs->getDevice()->createTexture(16, 16, false, QX::Platform::TextureFormat::A8R8G8B8,
                                                                 QX::Platform::Pool::Managed));
        QX::Platform::LockedRect lr = texture->deviceTexture()->lock(true);
        for (int y = 0; y < 16; ++y) std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch, &pixels[y * 16], 64);
        texture->deviceTexture()->unlock();
    }

    // Draws the sprites in one frame and returns the window's pixels (row 0 on top).
    template <typename Draw>
    std::vector<uint32_t> frame(Draw draw) {
        EXPECT_TRUE(rs->beginScene());
        draw();
        rs->endScene();
        return QXTest::readWindow(*rs, 0, 0, kSize, kSize);
    }

    static uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) {
        return pixels[y * kSize + x] | 0xFF000000u;
    }

    QXTest::LogCapture log;
    QX::ConfigManager config;
    QXTest::GLWindowHost host;
    std::unique_ptr<QX::RenderSystem> rs;
    std::unique_ptr<QX::TextureBase> texture;
};

TEST_F(SpriteDisplayTest, RotatedClippedMirroredSprite) {
    {
        QX::Sprite s;
        s.create(texture.get());
        s.setPosition(8, 8);  // covers 8..24 both ways, turned about its centre (16, 16)
        s.angle = 180;
        s.mirrorH = true;  // with the half turn, only the vertical flip is left
        s.clipRect = QX::Rect(16, 0, kSize, kSize);
        s.clipEnabled = true;
        s.updateTransform();
        const auto p = frame([&] { s.render(); });
        // The left half is cut; the right half shows the texture's right half upside down.
        EXPECT_EQ(at(p, 12, 12), 0xFF000000u);
        EXPECT_EQ(at(p, 12, 20), 0xFF000000u);
        EXPECT_EQ(at(p, 20, 12), kWhite);
        EXPECT_EQ(at(p, 20, 20), kGreen);
        EXPECT_EQ(at(p, 26, 20), 0xFF000000u);
    }
    // The same texture as a fast sprite, unrotated and unclipped: upright quadrants.
    QX::FastSprite f;
    f.create(texture.get());
    f.position = QX::Vector2f(40, 40);
    const auto p = frame([&] { f.draw(); });
    EXPECT_EQ(at(p, 44, 44), kRed);
    EXPECT_EQ(at(p, 52, 44), kGreen);
    EXPECT_EQ(at(p, 44, 52), kBlue);
    EXPECT_EQ(at(p, 52, 52), kWhite);
}

TEST_F(SpriteDisplayTest, AnimatedSpriteAtGivenTimes) {
    QX::Sprite s;
    s.create(texture.get());
    s.setSize(QX::Vector2f(8, 8));
    QX::Animation a;
    s.bindAnimation(a);
    a.addFrame(1);
    a.addFrame(1);
    for (unsigned k = 0; k < 2; ++k) {
        a.getParameterKey<QX::Vector2f>("scale", k) = QX::Vector2f(1, 1);
        a.getParameterKey<QX::Vector2f>("pos", k) = QX::Vector2f(32.0f + 16.0f * k, 32);
        a.getParameterKey<QX::Rect>("SrcRect0", k) = QX::Rect(8.0f * k, 0, 8.0f * k + 8, 8);  // red, then green
    }
    a.getParameterKey<QX::Color>("color", 0) = QX::Color(0xFFFFFFFFu);
    a.getParameterKey<QX::Color>("color", 1) = QX::Color(0xFF000000u);

    a.update(0.5f);  // halfway to the second key: (40, 32), the red frame at half brightness
    s.updateTransform();
    auto p = frame([&] { s.render(); });
    const uint32_t half = at(p, 44, 36);
    EXPECT_NEAR(int((half >> 16) & 0xFF), 127, 2);
    EXPECT_EQ(half & 0xFFFF, 0u);
    EXPECT_EQ(at(p, 36, 36), 0xFF000000u);  // it has left its start
    EXPECT_EQ(at(p, 52, 36), 0xFF000000u);

    a.update(1.75f);  // past the end: the last key, (48, 32), the green frame, black
    s.updateTransform();
    p = frame([&] { s.render(); });
    EXPECT_EQ(at(p, 44, 36), 0xFF000000u);
    a.getParameterKey<QX::Color>("color", 1) = QX::Color(0xFFFFFFFFu);
    a.update(0);
    p = frame([&] { s.render(); });
    EXPECT_EQ(at(p, 52, 36), kGreen);
    EXPECT_FALSE(a.isPlaying());
    EXPECT_TRUE(a.isFinished());
}

}  // namespace
