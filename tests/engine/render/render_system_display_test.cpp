// Frames drawn on OpenGL and read back: sharp upright blits, letterbox bars, fade, stencil, distortion.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/config_manager.h"
#include "render/render_system_dx8.h"
#include "support/gl_window_host.h"
#include "support/test_support.h"

namespace {

using QX::Platform::GLRenderDevice;

class WindowHost : public QXTest::GLWindowHost {
public:
    WindowHost(int width, int height) : GLWindowHost("render test", width, height) {}
    void afterScreenBlit(float scale) override { lastScale = scale; }
    float lastScale = 0;
};

struct Frame {
    Frame(int virtualW, int virtualH, int windowW, int windowH, uint32_t fitType = 0)
        : config(QXTest::platformOfSize({virtualW, virtualH}, fitType), "en"), host(windowW, windowH) {}
    bool start() {
        rs = host.createRenderSystem();
        return rs != nullptr;
    }
    GLRenderDevice& device() { return QXTest::glDevice(*rs); }
    std::vector<uint32_t> window(int x, int y, int w, int h) { return QXTest::readWindow(*rs, x, y, w, h); }
    uint32_t windowPixel(int x, int y) { return window(x, y, 1, 1)[0]; }

    QXTest::LogCapture log;
    QX::ConfigManager config;
    WindowHost host;
    std::unique_ptr<QX::RenderSystem> rs;
};

using QXTest::quadRecord;

std::unique_ptr<QX::TextureBase> imageTexture(
    QX::Platform::RenderDevice& device, int w, int h, const std::vector<uint32_t>& pixels,
    QX::Platform::TextureFormat format = QX::Platform::TextureFormat::A8R8G8B8) {
    auto t = std::make_unique<QX::TextureBase>(w, h);
    t->setDeviceTexture(device.createTexture(w, h, false, format, QX::Platform::Pool::Managed));
    QX::Platform::LockedRect lr = t->deviceTexture()->lock(true);
    for (int y = 0; y < h; ++y) std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch, &pixels[y * w], w * 4);
    t->deviceTexture()->unlock();
    return t;
}

int channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

using RenderDisplayTest = QXTest::DisplayTest;

TEST_F(RenderDisplayTest, ContextIsThreeThreeCoreWithTheDeviceCapabilities) {
    Frame f(32, 32, 32, 32);
    ASSERT_TRUE(f.start());
    EXPECT_GE(epoxy_gl_version(), 33);
    EXPECT_TRUE(f.rs->isShaderAvailable());
    EXPECT_TRUE(f.log.contains("  Pixel Shader 1.4: SUPPORTED"));
    EXPECT_TRUE(f.log.contains("Resetting done."));
    EXPECT_GE(f.rs->getDevice()->caps().maxTextureWidth, 2048);
}

// Texel centres land on pixel centres through both passes: the image into the scene, the scene into the
// window; row 0 stays on top in the render texture and in the window.
TEST_F(RenderDisplayTest, QuadBlitsSharpAndUpright) {
    const int w = 16, h = 8;
    Frame f(w, h, w, h);
    ASSERT_TRUE(f.start());
    std::vector<uint32_t> pixels(w * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            pixels[y * w + x] = 0xFF000000u | (x * 15) << 16 | (y * 30) << 8 | ((x + y) & 1) * 255;
    }
    auto texture = imageTexture(*f.rs->getDevice(), w, h, pixels);
    auto sprite = quadRecord(0, 0, float(w), float(h), 0xFFFFFFFFu, texture.get());

    ASSERT_TRUE(f.rs->beginScene());
    f.rs->addToBatch(sprite.get());
    f.rs->flush();
    std::vector<uint32_t> scene = f.device().readPixels(f.rs->sceneTexture()->deviceTexture()->surface(), 0, 0, w, h);
    f.rs->endScene();
    std::vector<uint32_t> shown = f.window(0, 0, w, h);
    for (int i = 0; i < w * h; ++i) {
        EXPECT_EQ(scene[i] & 0xFFFFFF, pixels[i] & 0xFFFFFF) << "scene texel " << i;
        EXPECT_EQ(shown[i] & 0xFFFFFF, pixels[i] & 0xFFFFFF) << "window pixel " << i;
    }
    EXPECT_EQ(f.host.lastScale, 1.0f);
    EXPECT_EQ(f.rs->getDevice()->present(), QX::Platform::DeviceResult::Ok);
}

TEST_F(RenderDisplayTest, UntexturedQuadCoversExactlyItsPixels) {
    Frame f(8, 8, 8, 8);
    ASSERT_TRUE(f.start());
    auto box = quadRecord(2, 3, 3, 2, 0xFF00FF00u);
    ASSERT_TRUE(f.rs->beginScene());
    f.rs->addToBatch(box.get());
    f.rs->endScene();
    const std::vector<uint32_t> shown = f.window(0, 0, 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 3 && y < 5;
            EXPECT_EQ(shown[y * 8 + x] & 0xFFFFFF, inside ? 0x00FF00u : 0u) << x << "," << y;
        }
}

// A 4:3 virtual screen in a wider and in a taller window: bars of the computed size, always black.
TEST_F(RenderDisplayTest, LetterboxBarsHaveTheComputedSize) {
    struct Case {
        int ww, wh;
        int left, top, fw, fh;
    };
    for (const Case c : {Case{100, 48, 18, 0, 64, 48}, Case{64, 80, 0, 16, 64, 48}}) {
        Frame f(64, 48, c.ww, c.wh);
        ASSERT_TRUE(f.start());
        auto all = quadRecord(0, 0, 64, 48, 0xFFFFFFFFu);
        ASSERT_TRUE(f.rs->beginScene());
        f.rs->addToBatch(all.get());
        f.rs->endScene();
        const std::vector<uint32_t> shown = f.window(0, 0, c.ww, c.wh);
        for (int y = 0; y < c.wh; ++y)
            for (int x = 0; x < c.ww; ++x) {
                const bool inside = x >= c.left && x < c.left + c.fw && y >= c.top && y < c.top + c.fh;
                const uint32_t p = shown[y * c.ww + x] & 0xFFFFFF;
                if (inside) {
                    ASSERT_EQ(p, 0xFFFFFFu) << c.ww << "x" << c.wh << " picture at " << x << "," << y;
                } else {
                    ASSERT_EQ(p, 0u) << c.ww << "x" << c.wh << " bar at " << x << "," << y;
                }
            }
    }
}

TEST_F(RenderDisplayTest, FadeDarkensTheFrame) {
    struct Case {
        float fade;
        int expected;
    };
    for (const Case c : {Case{0.5f, 100}, Case{0.0f, 0}, Case{1.0f, 200}}) {
        Frame f(16, 16, 16, 16);
        ASSERT_TRUE(f.start());
        auto grey = quadRecord(0, 0, 16, 16, 0xFFC8C8C8u);
        f.rs->setFade(c.fade);
        ASSERT_TRUE(f.rs->beginScene());
        f.rs->addToBatch(grey.get());
        f.rs->endScene();
        const uint32_t p = f.windowPixel(7, 9);
        EXPECT_NEAR(channel(p, 16), c.expected, 1) << "fade " << c.fade;
        EXPECT_NEAR(channel(p, 0), c.expected, 1) << "fade " << c.fade;
    }
}

TEST_F(RenderDisplayTest, StencilMaskedDrawAppearsOnlyInsideTheMask) {
    Frame f(32, 32, 32, 32);
    ASSERT_TRUE(f.start());
    auto mask = quadRecord(8, 4, 10, 12, 0xFFFFFFFFu);
    auto red = quadRecord(0, 0, 32, 32, 0xFFFF0000u);
    ASSERT_TRUE(f.rs->beginScene());
    f.rs->clearStencil();
    f.rs->beginStencilMask();
    f.rs->addToBatch(mask.get());  // writes the stencil only
    f.rs->useStencilMask();
    f.rs->restoreColorWriteMask();
    f.rs->addToBatch(red.get());
    f.rs->disableStencil();
    f.rs->endScene();
    const std::vector<uint32_t> shown = f.window(0, 0, 32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool inside = x >= 8 && x < 18 && y >= 4 && y < 16;
            ASSERT_EQ(shown[y * 32 + x] & 0xFFFFFF, inside ? 0xFF0000u : 0u) << x << "," << y;
        }
}

// Left half red, right half blue; or top red, bottom blue.
std::vector<uint32_t> frameWithDistortion(Frame& f, bool vertical, uint32_t mapColor, bool drawMap) {
    auto a = vertical ? quadRecord(0, 0, 64, 32, 0xFFFF0000u) : quadRecord(0, 0, 32, 64, 0xFFFF0000u);
    auto b = vertical ? quadRecord(0, 32, 64, 32, 0xFF0000FFu) : quadRecord(32, 0, 32, 64, 0xFF0000FFu);
    auto map = quadRecord(0, 0, 64, 64, mapColor);
    EXPECT_TRUE(f.rs->beginScene());
    f.rs->addToBatch(a.get());
    f.rs->addToBatch(b.get());
    f.rs->beginDistortionPass();
    if (drawMap) f.rs->addToBatch(map.get());
    f.rs->endDistortionPass();
    f.rs->endScene();
    return f.window(0, 0, 64, 64);
}

TEST_F(RenderDisplayTest, NeutralDistortionLeavesThePictureUnchanged) {
    Frame f(64, 64, 64, 64);
    ASSERT_TRUE(f.start());
    const std::vector<uint32_t> shown = frameWithDistortion(f, false, 0, false);
    for (int x = 0; x < 64; ++x) EXPECT_EQ(shown[10 * 64 + x] & 0xFFFFFF, x < 32 ? 0xFF0000u : 0x0000FFu) << x;
    const std::vector<uint32_t> drawnNeutral = frameWithDistortion(f, false, 0xFF7F7F00u, true);
    EXPECT_EQ(drawnNeutral, shown);
}

// Full red moves the lookup right by (1 - 0.498039) * 0.15 of the width: 4.82 of 64 pixels, so the edge
// moves left; no green moves it up by 0.0747 of the height, so the edge moves down. Lookups past the edge
// wrap around.
TEST_F(RenderDisplayTest, FullRangeDistortionShiftsTheLookup) {
    Frame f(64, 64, 64, 64);
    ASSERT_TRUE(f.start());
    const std::vector<uint32_t> right = frameWithDistortion(f, false, 0xFFFF7F00u, true);
    for (int x = 0; x < 64; ++x) {
        const uint32_t p = right[20 * 64 + x] & 0xFFFFFF;
        if (x <= 26 || x >= 60) {
            EXPECT_EQ(p, 0xFF0000u) << x;
        } else if (x >= 28 && x <= 57) {
            EXPECT_EQ(p, 0x0000FFu) << x;
        }
    }
    const std::vector<uint32_t> down = frameWithDistortion(f, true, 0xFF7F0000u, true);
    for (int y = 0; y < 64; ++y) {
        const uint32_t p = down[y * 64 + 20] & 0xFFFFFF;
        if (y >= 6 && y <= 35) {
            EXPECT_EQ(p, 0xFF0000u) << y;
        } else if (y >= 37 || y <= 3) {
            EXPECT_EQ(p, 0x0000FFu) << y;
        }
    }
}

// A texture without its own alpha samples opaque, and compressed textures look the same through S3TC and
// through the decoder.
TEST_F(RenderDisplayTest, TextureFormatsSampleAsDrawn) {
    Frame f(8, 8, 8, 8);
    ASSERT_TRUE(f.start());
    QX::Platform::RenderDevice& device = *f.rs->getDevice();
    auto x8 = imageTexture(device, 4, 4, std::vector<uint32_t>(16, 0x00336699u), QX::Platform::TextureFormat::X8R8G8B8);
    // One DXT1 block of 4x4: colour 0 pure red (0xF800), colour 1 pure blue (0x001F), every index 0.
    auto dxt = [&](bool cpu) {
        GLRenderDevice& gl = f.device();
        gl.forceCpuDxtDecode(cpu);
        auto t = std::make_unique<QX::TextureBase>(4, 4);
        t->setDeviceTexture(
            device.createTexture(4, 4, false, QX::Platform::TextureFormat::DXT1, QX::Platform::Pool::Managed));
        const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
        std::memcpy(t->deviceTexture()->lock(true).bits, block, 8);
        t->deviceTexture()->unlock();
        gl.forceCpuDxtDecode(false);
        return t;
    };
    auto hw = dxt(false), sw = dxt(true);
    for (QX::TextureBase* t : {x8.get(), hw.get(), sw.get()}) {
        auto sprite = quadRecord(0, 0, 8, 8, 0xFFFFFFFFu, t);
        ASSERT_TRUE(f.rs->beginScene());
        f.rs->addToBatch(sprite.get());
        f.rs->endScene();
        const uint32_t expected = t == x8.get() ? 0x336699u : 0xFF0000u;
        EXPECT_EQ(f.windowPixel(3, 3) & 0xFFFFFF, expected);
    }
}

TEST_F(RenderDisplayTest, SimulatedLossSkipsAFrameThenResetsAndDraws) {
    Frame f(8, 8, 8, 8);
    ASSERT_TRUE(f.start());
    auto green = quadRecord(0, 0, 8, 8, 0xFF00FF00u);
    f.device().simulateLoss(1);
    ASSERT_TRUE(f.rs->beginScene());
    f.rs->endScene();
    if (f.rs->getDevice()->present() == QX::Platform::DeviceResult::DeviceLost) f.rs->markDeviceLost();
    EXPECT_FALSE(f.rs->beginScene());
    ASSERT_TRUE(f.rs->beginScene());
    EXPECT_FALSE(f.rs->isDeviceLost());
    f.rs->addToBatch(green.get());
    f.rs->endScene();
    EXPECT_EQ(f.windowPixel(4, 4) & 0xFFFFFF, 0x00FF00u);
}

// The scene's stored alpha is not 1 where half-transparent quads were blended into it; the window shows
// its colours as they are, copied pixel for pixel at a one-to-one fit and drawn opaque when scaled.
TEST_F(RenderDisplayTest, TheWindowShowsTheSceneOpaqueAtEveryFit) {
    struct Case {
        int ww, wh;
        bool oneToOne;
    };
    for (const Case c : {Case{24, 16, true}, Case{48, 32, false}, Case{30, 16, false}}) {
        Frame f(24, 16, c.ww, c.wh);
        ASSERT_TRUE(f.start());
        auto left = quadRecord(0, 0, 12, 16, 0x80FF4020u);
        auto right = quadRecord(12, 0, 12, 16, 0x4020C0FFu);
        auto tinted = quadRecord(6, 4, 12, 8, 0xC0808080u);
        ASSERT_TRUE(f.rs->beginScene());
        f.rs->addToBatch(left.get());
        f.rs->addToBatch(right.get());
        f.rs->addToBatch(tinted.get());
        f.rs->flush();
        const std::vector<uint32_t> scene =
            f.device().readPixels(f.rs->sceneTexture()->deviceTexture()->surface(), 0, 0, 24, 16);
        f.rs->endScene();
        const std::vector<uint32_t> shown = f.window(0, 0, c.ww, c.wh);
        EXPECT_NE(scene[0] >> 24, 0xFFu) << "the scene keeps a blended alpha";
        if (c.oneToOne) {
            for (int i = 0; i < 24 * 16; ++i)
                ASSERT_EQ(shown[i] & 0xFFFFFF, scene[i] & 0xFFFFFF) << c.ww << "x" << c.wh << " pixel " << i;
        } else {
            // Inside each flat area the picture is the scene's colour, never darkened by its alpha.
            const float sx = float(c.ww) / 24, sy = float(c.wh) / 16;
            const int offset = (c.ww - int(24 * std::min(sx, sy))) / 2;
            const float s = std::min(sx, sy);
            const uint32_t flatLeft = shown[size_t(int(2 * s)) * c.ww + offset + int(2 * s)] & 0xFFFFFF;
            const uint32_t flatRight = shown[size_t(int(14 * s)) * c.ww + offset + int(22 * s)] & 0xFFFFFF;
            for (int shift : {0, 8, 16}) {
                EXPECT_NEAR(channel(flatLeft, shift), channel(scene[2 * 24 + 2], shift), 1) << c.ww << "x" << c.wh;
                EXPECT_NEAR(channel(flatRight, shift), channel(scene[14 * 24 + 22], shift), 1) << c.ww << "x" << c.wh;
            }
        }
    }
}

// Where the device leaves the alpha test out (it could only hold back fragments that leave the target as
// it is) the scene and the window get the same pixels as with the test run; where it keeps the test (the
// inverse-source-colour blend) the test does change the picture. Faint, stretched, half-transparent
// sprites give fragments of every small alpha, those the 8-bit target stores as 0 among them.
TEST_F(RenderDisplayTest, TheAlphaTestLeftOutDrawsTheSamePixels) {
    using QX::Platform::Compare;
    using QX::Platform::RenderState;
    struct Case {
        const char* name;
        uint32_t blendMode;
        Compare func;
        uint32_t ref;
        bool leftOut;
    };
    const Case cases[] = {
        {"blend, alpha from 1", 0, Compare::GreaterEqual, 1, true},
        {"blend, alpha above 0", 0, Compare::Greater, 0, true},
        {"additive, alpha from 1", 2, Compare::GreaterEqual, 1, true},
        {"additive, alpha not 0", 2, Compare::NotEqual, 0, true},
        {"inverse colour, alpha from 1", 1, Compare::GreaterEqual, 1, false},
        {"blend, alpha from 2", 0, Compare::GreaterEqual, 2, false},
    };
    const int w = 24, h = 16;
    std::vector<uint32_t> pixels(8 * 8);
    for (int i = 0; i < 64; ++i) {
        const uint32_t alpha = i % 9 == 0 ? 0xFFu : i % 7 == 0 ? 0x80u : uint32_t(i % 5);
        pixels[i] = alpha << 24 | uint32_t(255 - i * 3) << 16 | uint32_t(i * 4) << 8 | 0xF0u;
    }
    enum class Test { AsTheDeviceChooses, Kept, Off };
    auto draw = [&](const Case& c, Test test, std::vector<uint32_t>& scene) {
        Frame f(w, h, w, h);
        EXPECT_TRUE(f.start());
        if (!f.rs) return std::vector<uint32_t>();
        auto texture = imageTexture(*f.rs->getDevice(), 8, 8, pixels);
        auto back = quadRecord(0, 0, float(w), 8, 0xFF3070A0u);
        auto lower = quadRecord(0, 8, float(w), 8, 0xFFE0C020u);
        auto faint = quadRecord(1.25f, 0.75f, 21.5f, 13.25f, 0x30FFFFFFu, texture.get());
        auto half = quadRecord(3.5f, 2.25f, 17.75f, 11.5f, 0x80FF80FFu, texture.get());
        auto whole = quadRecord(0.5f, 4.5f, 9.25f, 10.75f, 0xFFFFFFFFu, texture.get());
        for (auto* sprite : {faint.get(), half.get(), whole.get()}) sprite->blendMode = c.blendMode;
        f.device().keepAlphaTest(test == Test::Kept);
        // Two frames: the second is drawn straight into the window.
        for (int frame = 0; frame < 2; ++frame) {
            EXPECT_TRUE(f.rs->beginScene());
            f.rs->addToBatch(back.get());
            f.rs->addToBatch(lower.get());
            f.rs->flush();
            QX::Platform::RenderDevice& device = *f.rs->getDevice();
            device.setRenderState(RenderState::AlphaTestEnable, test == Test::Off ? 0 : 1);
            device.setRenderState(RenderState::AlphaFunc, value(c.func));
            device.setRenderState(RenderState::AlphaRef, c.ref);
            for (auto* sprite : {faint.get(), half.get(), whole.get()}) f.rs->addToBatch(sprite);
            f.rs->flush();
            device.setRenderState(RenderState::AlphaTestEnable, 1);
            device.setRenderState(RenderState::AlphaFunc, value(Compare::GreaterEqual));
            device.setRenderState(RenderState::AlphaRef, 1);
            scene = f.device().readPixels(f.rs->sceneTexture()->deviceTexture()->surface(), 0, 0, w, h);
            f.rs->endScene();
            EXPECT_EQ(f.rs->getDevice()->present(), QX::Platform::DeviceResult::Ok);
        }
        return f.window(0, 0, w, h);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> scene, keptScene, offScene;
        const std::vector<uint32_t> shown = draw(c, Test::AsTheDeviceChooses, scene);
        const std::vector<uint32_t> kept = draw(c, Test::Kept, keptScene);
        const std::vector<uint32_t> off = draw(c, Test::Off, offScene);
        ASSERT_EQ(shown.size(), size_t(w * h));
        ASSERT_EQ(scene.size(), size_t(w * h));
        // The scene texture keeps its alpha channel: it must match as well.
        EXPECT_EQ(scene, keptScene);
        for (int i = 0; i < w * h; ++i) ASSERT_EQ(shown[i] & 0xFFFFFF, kept[i] & 0xFFFFFF) << "window pixel " << i;
        if (!c.leftOut) {
            EXPECT_NE(offScene, keptScene) << "the test changes this picture: it must stay";
        }
    }
}

// The same picture whether w is 1 at every vertex (drawn without perspective) or 2 (a homogeneous scale
// that changes no position, drawn with it): textured, stretched and blended quads give the same pixels.
TEST_F(RenderDisplayTest, AHomogeneousScaleDrawsTheSamePixels) {
    const int w = 24, h = 16;
    std::vector<uint32_t> pixels(8 * 8);
    for (int i = 0; i < 64; ++i)
        pixels[i] = uint32_t(0x40 + i * 3) << 24 | uint32_t(i * 4) << 16 | 0x80u << 8 | uint32_t(255 - i);
    auto draw = [&](float weight) {
        Frame f(w, h, w, h);
        EXPECT_TRUE(f.start());
        if (!f.rs) return std::vector<uint32_t>();
        auto texture = imageTexture(*f.rs->getDevice(), 8, 8, pixels);
        auto back = quadRecord(0, 0, float(w), float(h), 0xFF204060u);
        auto stretched = quadRecord(1.25f, 0.75f, 21.5f, 13.25f, 0xC0FFE0FFu, texture.get());
        auto small = quadRecord(14.5f, 3.25f, 5.75f, 9.5f, 0xFFFFFFFFu, texture.get());
        QX::Platform::Matrix4 world = QX::Platform::Matrix4::identity();
        for (int i = 0; i < 4; ++i) world.at(i, i) = weight;
        EXPECT_TRUE(f.rs->beginScene());
        f.rs->getDevice()->setTransform(QX::Platform::TransformState::World, world);
        f.rs->addToBatch(back.get());
        f.rs->addToBatch(stretched.get());
        f.rs->addToBatch(small.get());
        f.rs->flush();
        f.rs->getDevice()->setTransform(QX::Platform::TransformState::World, QX::Platform::Matrix4::identity());
        f.rs->endScene();
        return f.window(0, 0, w, h);
    };
    const std::vector<uint32_t> plain = draw(1.0f), weighted = draw(2.0f);
    ASSERT_EQ(plain.size(), size_t(w * h));
    ASSERT_EQ(weighted.size(), plain.size());
    for (int i = 0; i < w * h; ++i) ASSERT_EQ(weighted[i] & 0xFFFFFF, plain[i] & 0xFFFFFF) << "pixel " << i;
    EXPECT_NE(plain[5 * w + 6] & 0xFFFFFF, 0x204060u) << "the sprites are drawn";
}

// Whether the program in use passes the colour flat, as its shaders' source says.
bool programPassesColorFlat() {
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    GLuint shaders[4] = {};
    GLsizei count = 0;
    if (program) glGetAttachedShaders(GLuint(program), 4, &count, shaders);
    for (GLsizei i = 0; i < count; ++i) {
        GLint length = 0;
        glGetShaderiv(shaders[i], GL_SHADER_SOURCE_LENGTH, &length);
        std::string source(size_t(std::max(length, 1)), '\0');
        glGetShaderSource(shaders[i], length, nullptr, source.data());
        if (source.find("#define COLOR_INTERPOLATION flat") != std::string::npos) return true;
    }
    return false;
}

// Triangles with one colour at all their corners are drawn with the colour passed flat: the same pixels
// as interpolating it, with and without perspective, textured or not. One triangle of another colour at
// a corner keeps the whole draw interpolated.
TEST_F(RenderDisplayTest, OneColourTrianglesDrawTheSamePixelsFlat) {
    const int w = 32, h = 24;
    std::vector<uint32_t> pixels(8 * 8);
    for (int i = 0; i < 64; ++i)
        pixels[i] = uint32_t(i % 6 == 0 ? 0 : 0x30 + i * 3) << 24 | uint32_t(255 - i * 2) << 16 | uint32_t(i * 4) << 8 |
                    uint32_t(0x20 + i);
    struct Case {
        const char* name;
        bool textured;
        float weight;    // 1: no perspective; 2: a homogeneous scale that moves nothing
        bool oneCorner;  // a corner of the last quad has a colour of its own
    };
    const Case cases[] = {
        {"textured", true, 1.0f, false},
        {"textured, with perspective", true, 2.0f, false},
        {"untextured", false, 1.0f, false},
        {"textured, one corner apart", true, 1.0f, true},
        {"untextured, one corner apart, with perspective", false, 2.0f, true},
    };
    auto draw = [&](const Case& c, bool keepSmooth, bool& flat) {
        Frame f(w, h, w, h);
        EXPECT_TRUE(f.start());
        if (!f.rs) return std::vector<uint32_t>();
        auto texture = imageTexture(*f.rs->getDevice(), 8, 8, pixels);
        QX::TextureBase* t = c.textured ? texture.get() : nullptr;
        std::vector<std::unique_ptr<QX::RenderData>> quads;
        quads.push_back(quadRecord(0, 0, float(w), float(h), 0xFF203050u, t));
        quads.push_back(quadRecord(1.25f, 0.75f, 21.5f, 13.25f, 0xC0FFE0A0u, t));
        quads.push_back(quadRecord(9.5f, 5.25f, 17.75f, 15.5f, 0x7F40FF80u, t));
        quads.push_back(quadRecord(4.75f, 10.5f, 25.25f, 11.75f, 0x33FFFFFFu, t));
        if (c.oneCorner) quads.back()->vertices->vertices()[2].color = 0xE0102040u;
        QX::Platform::Matrix4 world = QX::Platform::Matrix4::identity();
        for (int i = 0; i < 4; ++i) world.at(i, i) = c.weight;
        f.device().keepSmoothColor(keepSmooth);
        // Two frames: the second is drawn straight into the window.
        for (int frame = 0; frame < 2; ++frame) {
            EXPECT_TRUE(f.rs->beginScene());
            f.rs->getDevice()->setTransform(QX::Platform::TransformState::World, world);
            for (const auto& q : quads) f.rs->addToBatch(q.get());
            f.rs->flush();
            flat = programPassesColorFlat();
            f.rs->getDevice()->setTransform(QX::Platform::TransformState::World, QX::Platform::Matrix4::identity());
            f.rs->endScene();
            if (frame == 0) {
                EXPECT_EQ(f.rs->getDevice()->present(), QX::Platform::DeviceResult::Ok);
            }
        }
        return f.window(0, 0, w, h);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool flat = false, keptFlat = true;
        const std::vector<uint32_t> shown = draw(c, false, flat);
        const std::vector<uint32_t> kept = draw(c, true, keptFlat);
        EXPECT_EQ(flat, !c.oneCorner);
        EXPECT_FALSE(keptFlat);
        ASSERT_EQ(shown.size(), size_t(w * h));
        ASSERT_EQ(kept.size(), shown.size());
        for (int i = 0; i < w * h; ++i) ASSERT_EQ(shown[i] & 0xFFFFFF, kept[i] & 0xFFFFFF) << "window pixel " << i;
        EXPECT_NE(shown[12 * w + 14] & 0xFFFFFF, shown[1 * w + 30] & 0xFFFFFF) << "the quads are drawn";
    }
}

// A clear of the window is seen by whatever uses the window next: a read, a draw beside it, the swap.
TEST_F(RenderDisplayTest, AWindowClearShowsWithoutAFrame) {
    Frame f(8, 8, 8, 8);
    ASSERT_TRUE(f.start());
    QX::Platform::RenderDevice& device = *f.rs->getDevice();
    device.setRenderTarget(device.backBuffer(), device.backBufferDepthStencil());
    device.clear(QX::Platform::kClearTarget, 0xFF3060C0u, 1.0f, 0);
    EXPECT_EQ(f.windowPixel(3, 5) & 0xFFFFFF, 0x3060C0u);
    device.clear(QX::Platform::kClearTarget, 0xFF00FF00u, 1.0f, 0);
    // Moving to another target first leaves the window cleared all the same.
    device.setRenderTarget(f.rs->sceneTexture()->deviceTexture()->surface(), nullptr);
    device.setRenderTarget(device.backBuffer(), device.backBufferDepthStencil());
    EXPECT_EQ(f.windowPixel(0, 0) & 0xFFFFFF, 0x00FF00u);
}

// After a frame shown whole, the next ones may be drawn straight into the window: every kind of frame
// then shows the same pixels as on a render system drawing its first frame, and the scene texture read in
// the middle of a frame holds what was drawn so far.
TEST_F(RenderDisplayTest, LaterFramesShowWhatAFirstFrameShows) {
    const int w = 40, h = 24;
    std::vector<uint32_t> pixels(8 * 8);
    for (int i = 0; i < 64; ++i) pixels[i] = 0xFF000000u | uint32_t(i * 4) << 16 | uint32_t(255 - i * 3) << 8 | 0x40;
    enum class Kind { Plain, ReadScene, Stencil, Faded };
    auto draw = [&](Frame& f, QX::TextureBase* texture, Kind kind, std::vector<uint32_t>* scene) {
        auto back = quadRecord(0, 0, float(w), float(h), 0xFF203040u);
        auto image = quadRecord(3, 2, 8, 8, 0xFFFFFFFFu, texture);
        auto glass = quadRecord(5.25f, 7.75f, 20.5f, 9.5f, 0x8040FF80u);
        auto stretched = quadRecord(20, 1, 16, 20, 0xC0FFFFFFu, texture);
        auto mask = quadRecord(10, 4, 14, 12, 0xFFFFFFFFu);
        if (kind == Kind::Faded) f.rs->setFade(0.5f);
        EXPECT_TRUE(f.rs->beginScene());
        f.rs->addToBatch(back.get());
        f.rs->addToBatch(image.get());
        if (kind == Kind::ReadScene) {
            f.rs->flush();
            *scene = f.device().readPixels(f.rs->sceneTexture()->deviceTexture()->surface(), 0, 0, w, h);
        }
        if (kind == Kind::Stencil) {
            f.rs->clearStencil();
            f.rs->beginStencilMask();
            f.rs->addToBatch(mask.get());
            f.rs->useStencilMask();
            f.rs->restoreColorWriteMask();
        }
        f.rs->addToBatch(glass.get());
        f.rs->addToBatch(stretched.get());
        if (kind == Kind::Stencil) f.rs->disableStencil();
        f.rs->endScene();
        f.rs->setFade(1.0f);
        return f.window(0, 0, w, h);
    };
    const Kind kinds[] = {Kind::Plain, Kind::ReadScene, Kind::Stencil, Kind::Faded};
    std::vector<uint32_t> expected[4], expectedScene;
    for (Kind kind : kinds) {
        Frame first(w, h, w, h);
        ASSERT_TRUE(first.start());
        auto texture = imageTexture(*first.rs->getDevice(), 8, 8, pixels);
        expected[int(kind)] = draw(first, texture.get(), kind, &expectedScene);
    }
    ASSERT_EQ(expectedScene.size(), size_t(w * h));

    Frame later(w, h, w, h);
    ASSERT_TRUE(later.start());
    auto texture = imageTexture(*later.rs->getDevice(), 8, 8, pixels);
    for (Kind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        for (int frame = 0; frame < 2; ++frame) {
            EXPECT_EQ(draw(later, texture.get(), Kind::Plain, nullptr), expected[int(Kind::Plain)]) << frame;
            EXPECT_EQ(later.rs->getDevice()->present(), QX::Platform::DeviceResult::Ok);
        }
        std::vector<uint32_t> scene;
        EXPECT_EQ(draw(later, texture.get(), kind, &scene), expected[int(kind)]);
        if (kind != Kind::ReadScene) continue;
        ASSERT_EQ(scene.size(), expectedScene.size());
        for (size_t i = 0; i < scene.size(); ++i)
            ASSERT_EQ(scene[i] & 0xFFFFFF, expectedScene[i] & 0xFFFFFF) << "scene texel " << i;
    }
}

// The window holds more than the scene after a frame (here a box drawn after the blit): a scene target
// set again and read before anything is drawn on it keeps its own picture, not the window's.
TEST_F(RenderDisplayTest, ASceneTargetSetAgainKeepsItsOwnPicture) {
    class BoxHost : public QXTest::GLWindowHost {
    public:
        BoxHost() : GLWindowHost("render test", 8, 8) {}
        void afterScreenBlit(float) override {
            if (box && QX::RenderSystem::instancePtr()) QX::RenderSystem::instancePtr()->addToBatch(box.get());
        }
        std::unique_ptr<QX::RenderData> box;
    };
    QXTest::LogCapture log;
    QX::ConfigManager config(QXTest::platformOfSize({8, 8}, 0), "en");
    BoxHost host;
    std::unique_ptr<QX::RenderSystem> rs = host.createRenderSystem();
    ASSERT_TRUE(rs);
    host.box = quadRecord(0, 0, 8, 4, 0xFF0000FFu);
    auto red = quadRecord(0, 0, 8, 8, 0xFFFF0000u);
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(rs->beginScene());
        rs->addToBatch(red.get());
        rs->endScene();
        EXPECT_EQ(QXTest::readWindow(*rs, 0, 0, 1, 1)[0] & 0xFFFFFF, 0x0000FFu);
        EXPECT_EQ(QXTest::readWindow(*rs, 0, 7, 1, 1)[0] & 0xFFFFFF, 0xFF0000u);
    }
    QX::Platform::RenderDevice& device = *rs->getDevice();
    QX::Platform::Surface* scene = rs->sceneTexture()->deviceTexture()->surface();
    device.setRenderTarget(scene, nullptr);
    const std::vector<uint32_t> kept = QXTest::glDevice(*rs).readPixels(scene, 0, 0, 8, 8);
    for (size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i] & 0xFFFFFF, 0xFF0000u) << "texel " << i;
    device.setRenderTarget(device.backBuffer(), device.backBufferDepthStencil());
}

struct GLCalls {
    int clears = 0;
    GLbitfield clearMasks = 0;
    int draws = 0, blits = 0, reads = 0, waits = 0, offscreenBinds = 0;
};

// Counts the GL calls made while it lives, standing in for epoxy's entry points (each wrapper passes the
// call on to the entry it replaced).
class GLCallCounter {
public:
    GLCallCounter() {
        counts = {};
        clear = epoxy_glClear;
        epoxy_glClear = [](GLbitfield mask) {
            ++counts.clears;
            counts.clearMasks |= mask;
            clear(mask);
        };
        drawElements = epoxy_glDrawElementsBaseVertex;
        epoxy_glDrawElementsBaseVertex = [](GLenum mode, GLsizei count, GLenum type, const void* at, GLint base) {
            ++counts.draws;
            drawElements(mode, count, type, at, base);
        };
        drawArrays = epoxy_glDrawArrays;
        epoxy_glDrawArrays = [](GLenum mode, GLint first, GLsizei count) {
            ++counts.draws;
            drawArrays(mode, first, count);
        };
        blit = epoxy_glBlitFramebuffer;
        epoxy_glBlitFramebuffer = [](GLint a, GLint b, GLint c, GLint d, GLint e, GLint f, GLint g, GLint h,
                                     GLbitfield mask, GLenum filter) {
            ++counts.blits;
            blit(a, b, c, d, e, f, g, h, mask, filter);
        };
        read = epoxy_glReadPixels;
        epoxy_glReadPixels = [](GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* out) {
            ++counts.reads;
            read(x, y, w, h, format, type, out);
        };
        finish = epoxy_glFinish;
        epoxy_glFinish = [] {
            ++counts.waits;
            finish();
        };
        flush = epoxy_glFlush;
        epoxy_glFlush = [] {
            ++counts.waits;
            flush();
        };
        bind = epoxy_glBindFramebuffer;
        epoxy_glBindFramebuffer = [](GLenum target, GLuint framebuffer) {
            if (framebuffer != 0) ++counts.offscreenBinds;
            bind(target, framebuffer);
        };
    }
    ~GLCallCounter() {
        epoxy_glClear = clear;
        epoxy_glDrawElementsBaseVertex = drawElements;
        epoxy_glDrawArrays = drawArrays;
        epoxy_glBlitFramebuffer = blit;
        epoxy_glReadPixels = read;
        epoxy_glFinish = finish;
        epoxy_glFlush = flush;
        epoxy_glBindFramebuffer = bind;
    }
    GLCallCounter(const GLCallCounter&) = delete;
    GLCallCounter& operator=(const GLCallCounter&) = delete;

    static inline GLCalls counts;

private:
    static inline PFNGLCLEARPROC clear = nullptr;
    static inline PFNGLDRAWELEMENTSBASEVERTEXPROC drawElements = nullptr;
    static inline PFNGLDRAWARRAYSPROC drawArrays = nullptr;
    static inline PFNGLBLITFRAMEBUFFERPROC blit = nullptr;
    static inline PFNGLREADPIXELSPROC read = nullptr;
    static inline PFNGLFINISHPROC finish = nullptr;
    static inline PFNGLFLUSHPROC flush = nullptr;
    static inline PFNGLBINDFRAMEBUFFERPROC bind = nullptr;
};

// Once a frame has been shown whole, a frame costs the driver what the window needs and no more: one
// clear of its colour, a draw for what the scene holds, the swap; no other target, copy, read or wait.
TEST_F(RenderDisplayTest, AFrameDrawsOnlyWhatItHoldsOnTheWindow) {
    const int w = 48, h = 32;
    Frame f(w, h, w, h);
    ASSERT_TRUE(f.start());
    auto box = quadRecord(4, 6, 10, 8, 0xFF20C040u);
    auto frame = [&](bool withBox, bool shown = true) {
        ASSERT_TRUE(f.rs->beginScene());
        if (withBox) f.rs->addToBatch(box.get());
        f.rs->endScene();
        if (shown) {
            EXPECT_EQ(f.rs->getDevice()->present(), QX::Platform::DeviceResult::Ok);
        }
    };
    for (bool withBox : {true, false, true}) frame(withBox);

    struct Case {
        bool withBox;
        int draws;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.withBox ? "a box" : "empty");
        GLCalls seen;
        {
            GLCallCounter counter;
            frame(c.withBox);
            seen = GLCallCounter::counts;
        }
        EXPECT_EQ(seen.clears, 1);
        EXPECT_EQ(seen.clearMasks, GLbitfield(GL_COLOR_BUFFER_BIT));
        EXPECT_EQ(seen.draws, c.draws);
        EXPECT_EQ(seen.blits, 0);
        EXPECT_EQ(seen.reads, 0);
        EXPECT_EQ(seen.waits, 0);
        EXPECT_EQ(seen.offscreenBinds, 0);
    }
    // A swap leaves the back buffer undefined: one more frame, not shown, to look at.
    frame(true, false);
    EXPECT_EQ(f.windowPixel(0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(f.windowPixel(5, 7) & 0xFFFFFF, 0x20C040u);
    EXPECT_EQ(f.windowPixel(14, 7) & 0xFFFFFF, 0u);
}

}  // namespace

// ---- one pass over the screen ----

// A view's frame as the game draws it: an opaque picture over the whole virtual screen, a sprite, and a
// transparent overlay (an idle fade), counted in passes over the whole window or target.
struct ViewFrame {
    explicit ViewFrame(Frame& f) : f(f) {
        std::vector<uint32_t> pixels(size_t(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) pixels[size_t(y) * kW + x] = 0xFF000000u | (x * 4) << 16 | (y * 5) << 8 | 0x40;
        picture = imageTexture(*f.rs->getDevice(), kW, kH, pixels);
        background = quadRecord(0, 0, kW, kH, 0xFFFFFFFFu, picture.get());
        sprite = quadRecord(10, 10, 8, 8, 0xFFFF0000u);
        overlay = quadRecord(0, 0, kW, kH, 0x00000000u);
    }
    uint64_t draw(bool distortion = false) {
        GLRenderDevice& device = f.device();
        device.countPasses(true);
        device.resetPassCount();
        EXPECT_TRUE(f.rs->beginScene());
        f.rs->addToBatch(background.get());
        if (distortion) {
            f.rs->beginDistortionPass();
            f.rs->addToBatch(sprite.get());
            f.rs->endDistortionPass();
        }
        f.rs->addToBatch(sprite.get());
        f.rs->addToBatch(overlay.get());
        f.rs->endScene();
        const uint64_t passes = device.fullScreenPasses();
        device.countPasses(false);
        return passes;
    }
    static constexpr int kW = 48, kH = 36;
    Frame& f;
    std::unique_ptr<QX::TextureBase> picture;
    std::unique_ptr<QX::RenderData> background, sprite, overlay;
};

TEST_F(RenderDisplayTest, AViewWithoutEffectsIsOnePassOverTheWindow) {
    struct Case {
        const char* what;
        int ww, wh;
    };
    for (const Case c : {Case{"the virtual size", 48, 36}, Case{"scaled up", 96, 72}, Case{"letterboxed", 80, 36}}) {
        Frame f(ViewFrame::kW, ViewFrame::kH, c.ww, c.wh);
        ASSERT_TRUE(f.start());
        ViewFrame view(f);
        // Through the scene target: the picture into it, then its copy into the window (with bars beside
        // it, the copy covers no whole window).
        const bool bars = c.ww * ViewFrame::kH != c.wh * ViewFrame::kW;
        EXPECT_EQ(view.draw(), bars ? 1u : 2u) << c.what;
        const std::vector<uint32_t> twoPass = f.window(0, 0, c.ww, c.wh);
        f.rs->setOnePass(true);
        EXPECT_EQ(view.draw(), bars ? 0u : 1u)
            << c.what << ": the picture alone; the transparent overlay is never drawn";
        const std::vector<uint32_t> onePass = f.window(0, 0, c.ww, c.wh);
        ASSERT_EQ(onePass.size(), twoPass.size());
        int differ = 0;
        for (size_t i = 0; i < onePass.size(); ++i) {
            const uint32_t a = onePass[i], b = twoPass[i];
            for (int shift : {0, 8, 16}) differ += std::abs(channel(a, shift) - channel(b, shift)) > 8 ? 1 : 0;
        }
        if (c.ww == ViewFrame::kW) {
            EXPECT_EQ(onePass, twoPass) << c.what << ": the same pixels";
        } else {
            // Scaled, the direct draw is sharper than the scaled copy; the bars and the layout stay.
            EXPECT_LT(differ, int(onePass.size()) / 4) << c.what;
        }
    }
}

TEST_F(RenderDisplayTest, OnePassKeepsTheBarsBlackUnderAViewThatDrawsBeyondTheScreen) {
    Frame f(48, 36, 80, 36);  // bars of 16 pixels left and right
    ASSERT_TRUE(f.start());
    f.rs->setOnePass(true);
    auto wide = quadRecord(-20, 0, 88, 36, 0xFFFFFFFFu);
    ASSERT_TRUE(f.rs->beginScene());
    EXPECT_TRUE(f.rs->sceneOnWindow());
    f.rs->addToBatch(wide.get());
    f.rs->endScene();
    const std::vector<uint32_t> shown = f.window(0, 0, 80, 36);
    for (int x : {0, 15, 64, 79}) EXPECT_EQ(shown[size_t(18) * 80 + x] & 0xFFFFFF, 0u) << x;
    for (int x : {16, 40, 63}) EXPECT_EQ(shown[size_t(18) * 80 + x] & 0xFFFFFF, 0xFFFFFFu) << x;
}

TEST_F(RenderDisplayTest, OnePassMasksThroughTheWindowsStencil) {
    Frame f(32, 32, 64, 64);
    ASSERT_TRUE(f.start());
    f.rs->setOnePass(true);
    auto mask = quadRecord(8, 8, 16, 16, 0xFFFFFFFFu);
    auto all = quadRecord(0, 0, 32, 32, 0xFF00FF00u);
    ASSERT_TRUE(f.rs->beginScene());
    f.rs->clearStencil();
    f.rs->beginStencilMask();
    f.rs->addToBatch(mask.get());
    f.rs->flush();
    f.rs->disableStencil();
    f.rs->restoreColorWriteMask();
    f.rs->useStencilMask();
    f.rs->addToBatch(all.get());
    f.rs->flush();
    f.rs->disableStencil();
    f.rs->endScene();
    EXPECT_EQ(f.windowPixel(32, 32) & 0xFFFFFF, 0x00FF00u) << "inside the mask";
    EXPECT_EQ(f.windowPixel(8, 8) & 0xFFFFFF, 0u) << "outside it";
}

TEST_F(RenderDisplayTest, AnOffsetMapTakesTheSceneTargetForTheFramesAfterIt) {
    Frame f(48, 36, 96, 72);
    ASSERT_TRUE(f.start());
    f.rs->setOnePass(true);
    ViewFrame view(f);
    EXPECT_EQ(view.draw(true), 1u) << "the frame that finds the map is drawn in the window";
    EXPECT_EQ(view.draw(true), 2u) << "then through the target, to be moved";
    EXPECT_EQ(view.draw(), 2u) << "the frame after the last map still through the target";
    EXPECT_EQ(view.draw(), 1u) << "and then in the window again";
}

// An opaque picture over the whole window is drawn without blending and hides the clear before it; a
// picture with any transparent texel, or drawn with a transparent tint, still blends over what is there.
TEST_F(RenderDisplayTest, OpaquePicturesReplaceWhatIsUnderThemAndOthersStillBlend) {
    Frame f(16, 16, 32, 32);
    ASSERT_TRUE(f.start());
    f.rs->setOnePass(true);
    std::vector<uint32_t> solid(16 * 16, 0xFF204060u), holed = solid;
    holed[0] = 0x00FFFFFFu;  // one transparent texel
    auto opaque = imageTexture(*f.rs->getDevice(), 16, 16, solid);
    auto transparent = imageTexture(*f.rs->getDevice(), 16, 16, holed);
    struct Case {
        const char* what;
        QX::TextureBase* texture;
        uint32_t tint;
        uint32_t shown;  // over a red screen
    };
    const Case cases[] = {
        {"opaque", opaque.get(), 0xFFFFFFFFu, 0x204060u},
        {"a transparent texel elsewhere", transparent.get(), 0xFFFFFFFFu, 0x204060u},
        {"half-transparent tint", opaque.get(), 0x80FFFFFFu, 0x8F2030u},
    };
    for (const Case& c : cases) {
        auto red = quadRecord(0, 0, 16, 16, 0xFFFF0000u);
        auto picture = quadRecord(0, 0, 16, 16, c.tint, c.texture);
        ASSERT_TRUE(f.rs->beginScene());
        f.rs->addToBatch(red.get());
        f.rs->flush();
        f.rs->addToBatch(picture.get());
        f.rs->endScene();
        const uint32_t p = f.windowPixel(16, 16) & 0xFFFFFF;
        for (int shift : {0, 8, 16}) EXPECT_NEAR(channel(p, shift), channel(c.shown, shift), 2) << c.what;
    }
    // Over the whole window the opaque picture alone makes the frame: nothing of the clear shows.
    auto whole = quadRecord(0, 0, 16, 16, 0xFFFFFFFFu, opaque.get());
    ASSERT_TRUE(f.rs->beginScene());
    f.rs->addToBatch(whole.get());
    f.rs->endScene();
    const std::vector<uint32_t> shown = f.window(0, 0, 32, 32);
    for (uint32_t p : shown) ASSERT_EQ(p & 0xFFFFFF, 0x204060u);
}

// ---- the window's depth and stencil ----

// The window is made without depth or stencil buffers; the device keeps a mask of one rectangle itself
// and draws through it as a scissor box, and takes anything else into an offscreen stand-in. Each case is
// drawn on the window and through the scene target (whose own stencil buffer is real), over two frames
// where the second uses what the first left, and both must show the same pixels.
struct MaskCases {
    explicit MaskCases(Frame& f) : f(f) {
        std::vector<uint32_t> pixels(size_t(16) * 16, 0xFFFFFFFFu);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) pixels[size_t(y) * 16 + x] = 0x00FFFFFFu;  // the left half held back
        halves = imageTexture(*f.rs->getDevice(), 16, 16, pixels);
        picture = quadRecord(0, 0, 32, 32, 0xFF2040A0u);
        rectangle = quadRecord(8, 4, 10, 12, 0xFFFFFFFFu);
        another = quadRecord(2, 20, 6, 6, 0xFFFFFFFFu);
        shape = quadRecord(12, 10, 16, 16, 0xFFFFFFFFu, halves.get());
        red = quadRecord(0, 0, 32, 32, 0xFFFF0000u);
        near = depthQuad(6, 6, 12, 12, 0.25f, 0xFF00FF00u);
        far = depthQuad(0, 0, 32, 32, 0.75f, 0xFF0000FFu);
    }
    static std::unique_ptr<QX::RenderData> depthQuad(float x, float y, float w, float h, float z, uint32_t color) {
        auto r = quadRecord(x, y, w, h, color);
        for (int i = 0; i < 4; ++i) r->vertices->vertices()[i].z = z;
        return r;
    }
    void mask(QX::RenderData* m) {
        f.rs->beginStencilMask();
        f.rs->addToBatch(m);
        f.rs->flush();
        f.rs->disableStencil();
        f.rs->restoreColorWriteMask();
    }
    // Red through the mask, where the stencil holds 1 ("equal"), or with another comparison.
    void through(QX::Platform::Compare compare = QX::Platform::Compare::Equal) {
        f.rs->useStencilMask();
        f.device().setRenderState(QX::Platform::RenderState::StencilFunc, QX::Platform::value(compare));
        f.rs->addToBatch(red.get());
        f.rs->flush();
        f.rs->disableStencil();
    }
    void depthTested() {
        GLRenderDevice& d = f.device();
        d.setRenderState(QX::Platform::RenderState::ZEnable, 1);
        d.setRenderState(QX::Platform::RenderState::ZWriteEnable, 1);
        f.rs->addToBatch(near.get());
        f.rs->flush();
        f.rs->addToBatch(far.get());
        f.rs->flush();
        d.setRenderState(QX::Platform::RenderState::ZEnable, 0);
        d.setRenderState(QX::Platform::RenderState::ZWriteEnable, 0);
    }
    // The picture, then the case's part of the frame.
    void frame(const std::function<void()>& part) {
        ASSERT_TRUE(f.rs->beginScene());
        f.rs->addToBatch(picture.get());
        f.rs->flush();
        if (part) part();
        f.rs->endScene();
    }
    Frame& f;
    std::unique_ptr<QX::TextureBase> halves;
    std::unique_ptr<QX::RenderData> picture, rectangle, another, shape, red, near, far;
};

TEST_F(RenderDisplayTest, TheWindowMasksAsARealStencilBufferDoes) {
    using QX::Platform::Compare;
    Frame f(32, 32, 32, 32);
    ASSERT_TRUE(f.start());
    MaskCases m(f);
    struct Case {
        const char* what;
        std::function<void()> first, second;
    };
    const Case cases[] = {
        {"a rectangle",
         [&] {
             f.rs->clearStencil();
             m.mask(m.rectangle.get());
             m.through();
         },
         nullptr},
        {"a rectangle kept into the next frame",
         [&] {
             f.rs->clearStencil();
             m.mask(m.rectangle.get());
         },
         [&] { m.through(); }},
        {"a cleared stencil passes nothing", [&] { f.rs->clearStencil(); }, [&] { m.through(); }},
        {"lines through a rectangle",
         [&] {
             f.rs->clearStencil();
             m.mask(m.rectangle.get());
             f.rs->useStencilMask();
             for (int y = 0; y < 32; y += 3)
                 f.rs->drawLine({0.0f, y + 0.5f}, {32.0f, y + 0.5f}, QX::Color(0xFFFF0000u));
             f.rs->flush();
             f.rs->disableStencil();
         },
         nullptr},
        {"outside a rectangle",
         [&] {
             f.rs->clearStencil();
             m.mask(m.rectangle.get());
             m.through(Compare::NotEqual);
         },
         nullptr},
        {"two rectangles",
         [&] {
             f.rs->clearStencil();
             m.mask(m.rectangle.get());
             m.mask(m.another.get());
             m.through();
         },
         nullptr},
        {"a shape its texels' alpha cuts, kept into the next frame",
         [&] {
             f.rs->clearStencil();
             m.mask(m.shape.get());
             m.through();
         },
         [&] { m.through(); }},
        {"a rectangle after a shape",
         [&] {
             f.rs->clearStencil();
             m.mask(m.shape.get());
         },
         [&] {
             f.rs->clearStencil();
             m.mask(m.rectangle.get());
             m.through();
         }},
        {"depth", [&] { m.depthTested(); }, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> shown[2];
        for (bool onePass : {false, true}) {
            f.rs->setOnePass(onePass);
            m.frame(nullptr);  // the frame before the case, drawn the same way, sets the path
            m.frame(c.first);
            if (c.second) m.frame(c.second);
            shown[onePass ? 1 : 0] = f.window(0, 0, 32, 32);
        }
        EXPECT_EQ(shown[1], shown[0]) << c.what;
        const auto reds =
            std::count_if(shown[1].begin(), shown[1].end(), [](uint32_t p) { return (p & 0xFFFFFF) == 0xFF0000u; });
        if (std::string(c.what) == "a cleared stencil passes nothing" || std::string(c.what) == "depth")
            EXPECT_EQ(reds, 0) << c.what;
        else
            EXPECT_GT(reds, 0) << c.what;
    }
}

// A mask of one rectangle costs the window nothing: the mask is not drawn, no other framebuffer is used
// and nothing is copied. Any other mask takes the window's picture into the stand-in and back.
TEST_F(RenderDisplayTest, ARectangleMaskIsAScissorBoxAndOtherMasksTakeTheStandIn) {
    Frame f(32, 32, 32, 32);
    ASSERT_TRUE(f.start());
    f.rs->setOnePass(true);
    MaskCases m(f);
    struct Case {
        const char* what;
        QX::RenderData* mask;
        int draws, blits;
        bool offscreen;
    };
    const Case cases[] = {
        {"a rectangle", m.rectangle.get(), 2, 0, false},
        {"a shape", m.shape.get(), 3, 2, true},
    };
    for (const Case& c : cases) {
        auto frame = [&] {
            m.frame([&] {
                f.rs->clearStencil();
                m.mask(c.mask);
                m.through();
            });
            EXPECT_EQ(f.rs->getDevice()->present(), QX::Platform::DeviceResult::Ok);
        };
        frame();
        GLCalls seen;
        {
            GLCallCounter counter;
            frame();
            seen = GLCallCounter::counts;
        }
        EXPECT_EQ(seen.draws, c.draws) << c.what;
        EXPECT_EQ(seen.blits, c.blits) << c.what;
        EXPECT_EQ(seen.offscreenBinds > 0, c.offscreen) << c.what;
        EXPECT_EQ(seen.reads, 0) << c.what;
    }
}

// Kept as a scissor box, a mask of one rectangle clips the pixels the real stencil would, wherever its
// edges fall on a scaled window.
TEST_F(RenderDisplayTest, AKeptRectangleClipsThePixelsOfTheStencilBuffer) {
    struct Case {
        const char* what;
        int ww, wh;
        float x, y, w, h;
    };
    const Case cases[] = {
        {"whole pixels", 48, 30, 8, 4, 10, 12},
        {"scaled by 8/7", 64, 40, 3.3f, 7.7f, 20.45f, 11.5f},
        {"scaled by 4/3 and letterboxed, edges on pixel centres", 64, 48, 0.375f, 0.375f, 12.75f, 27.75f},
        {"scaled by 4/3, edges off them", 64, 48, 0.5f, 0.25f, 13.1f, 27.8f},
        {"beyond the screen", 96, 60, -5, 20, 70, 40},
    };
    for (const Case& c : cases) {
        Frame f(48, 30, c.ww, c.wh);
        ASSERT_TRUE(f.start());
        f.rs->setOnePass(true);
        auto mask = quadRecord(c.x, c.y, c.w, c.h, 0xFFFFFFFFu);
        auto red = quadRecord(0, 0, 48, 30, 0xFFFF0000u);
        std::vector<uint32_t> shown[2];
        for (bool buffer : {false, true}) {
            f.device().keepStencilBuffer(buffer);
            ASSERT_TRUE(f.rs->beginScene());
            f.rs->clearStencil();
            f.rs->beginStencilMask();
            f.rs->addToBatch(mask.get());
            f.rs->flush();
            f.rs->disableStencil();
            f.rs->restoreColorWriteMask();
            f.rs->useStencilMask();
            f.rs->addToBatch(red.get());
            f.rs->flush();
            f.rs->disableStencil();
            f.rs->endScene();
            shown[buffer ? 1 : 0] = f.window(0, 0, c.ww, c.wh);
        }
        f.device().keepStencilBuffer(false);
        EXPECT_EQ(shown[0], shown[1]) << c.what;
        EXPECT_TRUE(std::count(shown[0].begin(), shown[0].end(), 0xFFFF0000u) > 0) << c.what;
    }
}
