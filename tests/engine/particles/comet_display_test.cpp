// The demo comet drawn on OpenGL from the built pack after seeded steps, read back: its head and the ribbon
// behind it lie on the orbit that its linear-movement and rotate affectors give.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "files/config_manager.h"
#include "memory/engine_allocators.h"
#include "files/file_system.h"
#include "support/particle_test_world.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_motion_affectors.h"
#include "particles/particle_rotation_affectors.h"
#include "particles/particle_system.h"
#include "platform/gl/gl_render_device.h"
#include "platform/sdl/window.h"
#include "base/random.h"
#include "render/render_system_dx8.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"
#include "support/test_support.h"
#include "support/texture_fixture.h"
#include "render/texture_manager.h"
#include "base/timer_manager.h"

namespace {

using QX::Vector2f;

constexpr int kSize = 256;

class WindowHost : public QX::RenderHost {
public:
    WindowHost() : window(QX::Platform::Window::create("comet test", {kSize, kSize})) {}
    QX::Vector2i clientSize() const override { return window->drawableSize(); }
    std::unique_ptr<QX::Platform::RenderBackend> createRenderBackend() override {
        return QX::Platform::createGLRenderBackend(*window);
    }
    std::unique_ptr<QX::Platform::Window> window;
};

Vector2f turned(Vector2f v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Each step moves the particle by w = direction × speed × dt and then turns it by a = ω × dt about the
// emitter origin: p' = R(p + w). That map turns every point about its fixed point c = (I − R)⁻¹ R w, so a
// particle born at the origin runs on the circle through the origin about c.
struct Orbit {
    Vector2f centre;
    float radius = 0;
    float step = 0;  // radians per update

    Orbit(Vector2f w, float a) : step(a) {
        const Vector2f rw = turned(w, a);
        const float c = std::cos(a), s = std::sin(a);
        // I − R = [[1 − c, s], [−s, 1 − c]], whose determinant is (1 − c)² + s².
        const float det = (1 - c) * (1 - c) + s * s;
        centre = Vector2f(((1 - c) * rw.x - s * rw.y) / det, (s * rw.x + (1 - c) * rw.y) / det);
        radius = centre.length();
    }
    // Where the particle is after `turn` radians of its orbit.
    Vector2f at(float turn) const { return centre + turned(Vector2f() - centre, turn); }
};

class CometDisplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << "needs a display: " << SDL_GetError(); }

    // The demo's package lists, on a virtual screen the size of the window.
    static QX::ConfigManager::Platform screen() {
        QX::ConfigManager::Platform platform = QXTest::platformOfSize({kSize, kSize});
        platform.directories = {"data", "languages"};
        return platform;
    }

    CometDisplayTest() : config(screen(), "en") {
        fileSystem.loadFileLists();
        allocators.init();
    }

    void SetUp() override {
        ASSERT_NE(host.window, nullptr);
        rs = std::make_unique<QX::RenderSystem>(&host);
        rs->createDevice();
        textures = std::make_unique<QX::TextureManager>();
        sprites = std::make_unique<QX::SpriteManager<QX::Sprite>>();
        engine = std::make_unique<QXTest::ParticleEngine>();
        particles = &engine->system();
    }
    void TearDown() override {
        engine.reset();
        sprites.reset();
        textures.reset();
        rs.reset();
    }

    std::vector<uint32_t> frame(QX::ParticleFX& fx) {
        EXPECT_TRUE(rs->beginScene());
        for (QX::ParticleEmitter* e : fx.mParticleEmitters) e->render(&fx.mPosition);
        rs->endScene();
        auto* device = static_cast<QX::Platform::GLRenderDevice*>(rs->getDevice());
        std::vector<uint32_t> pixels = device->readPixels(device->backBuffer(), 0, 0, kSize, kSize);
        device->present();
        return pixels;
    }

    // The red channel at a point of the screen (row 0 on top).
    static int red(const std::vector<uint32_t>& pixels, Vector2f at) {
        const int x = int(std::floor(at.x)), y = int(std::floor(at.y));
        if (x < 0 || y < 0 || x >= kSize || y >= kSize) return -1;
        return int((pixels[size_t(y) * kSize + size_t(x)] >> 16) & 0xFF);
    }

    QXTest::LogCapture log;
    QX::FileSystem fileSystem;
    QX::ConfigManager config;
    QX::EngineAllocators allocators;
    QX::TimerManager timers;
    WindowHost host;
    std::unique_ptr<QX::RenderSystem> rs;
    std::unique_ptr<QX::TextureManager> textures;
    std::unique_ptr<QX::SpriteManager<QX::Sprite>> sprites;
    std::unique_ptr<QXTest::ParticleEngine> engine;
    QX::ParticleSystem* particles = nullptr;
};

TEST_F(CometDisplayTest, HeadAndTailLieOnTheOrbit) {
    QX::srand(1234);
    QX::ParticleFX* fx = particles->createFX("comet_fx");
    ASSERT_NE(fx, nullptr);
    ASSERT_EQ(fx->mParticleEmitters.size(), 1u);
    QX::ParticleEmitter& head = *fx->mParticleEmitters[0];
    ASSERT_TRUE(head.mUseTails);
    ASSERT_EQ(head.mParticleAffectors.size(), 2u);
    auto* linear = dynamic_cast<QX::ParticleLinearMovementAffector*>(head.mParticleAffectors[0]);
    auto* rotate = dynamic_cast<QX::ParticleRotateAffector*>(head.mParticleAffectors[1]);
    ASSERT_NE(linear, nullptr);
    ASSERT_NE(rotate, nullptr);
    // One straight direction and one rotate coefficient, so the seed only fixes draws that do not matter.
    ASSERT_EQ(linear->mInitialDirection.mMinVal, linear->mInitialDirection.mMaxVal);
    ASSERT_EQ(rotate->mInitialRotateCoeffMin, rotate->mInitialRotateCoeffMax);

    const Vector2f place(128, 24);
    fx->mPosition = place;
    const float dt = 1.0f / 30.0f;
    const int steps = 60;
    for (int i = 0; i < steps; ++i) fx->update(dt);

    // Born in the first step (the rate's interval is below dt), then moved and turned in every step.
    const Vector2f w = linear->mInitialDirection.mMinVal * (linear->mInitialVelocity.getValue(0) * dt);
    const Orbit orbit(w, rotate->mInitialAngleVelocity.getValue(0) * rotate->mInitialRotateCoeffMin * dt);
    const float travelled = orbit.step * steps;
    ASSERT_GT(orbit.radius, 50.0f);
    ASSERT_LT(orbit.radius, 110.0f);  // the whole orbit is on the screen
    ASSERT_GT(travelled, 1.5f);
    ASSERT_LT(travelled, 4.0f);  // under two thirds of a turn: the start and the far side are not yet passed
    const Vector2f particle = place + orbit.at(travelled);
    ASSERT_EQ(head.mAliveCount, 1);
    EXPECT_NEAR(head.mParticles[0].position.x + place.x, particle.x, 0.05f);
    EXPECT_NEAR(head.mParticles[0].position.y + place.y, particle.y, 0.05f);

    frame(*fx);  // the ribbon's picture reaches the device with its first use
    const std::vector<uint32_t> p = frame(*fx);

    // The tail is fed by the ageing pass, before the affectors move the particle, so the ribbon's head is
    // centred where the particle was one step earlier, and reaches half the head size (10) ahead of it.
    const Vector2f centre = place + orbit.at(travelled - orbit.step);
    const Vector2f along = QX::normalize(particle - centre);
    const Vector2f normal(-along.y, along.x);
    // The head shows the bright end of the picture in the particle's colour.
    const uint32_t shown = p[size_t(std::floor(centre.y)) * kSize + size_t(std::floor(centre.x))];
    EXPECT_NEAR(int((shown >> 16) & 0xFF), 0xFF, 8);
    EXPECT_NEAR(int((shown >> 8) & 0xFF), 0xE8, 12);
    EXPECT_NEAR(int(shown & 0xFF), 0xA0, 12);
    for (float k : {-8.0f, -4.0f, 4.0f, 8.0f}) EXPECT_GT(red(p, centre + along * k), 200) << k;
    EXPECT_EQ(red(p, centre + along * 13.0f), 0) << "nothing ahead of the head";
    EXPECT_EQ(red(p, centre + normal * 11.0f), 0);
    EXPECT_EQ(red(p, centre - normal * 11.0f), 0);

    // The chain: lit along the orbit behind the head, fading towards its end, no wider than the ribbon.
    int last = 256;
    for (float behind : {20.0f, 40.0f, 60.0f, 80.0f}) {
        const Vector2f at = place + orbit.at(travelled - orbit.step - behind / orbit.radius);
        const int shade = red(p, at);
        EXPECT_GT(shade, 20) << behind << " behind the head at " << at.x << ", " << at.y;
        EXPECT_LT(shade, last) << behind;
        last = shade;
        const Vector2f out = QX::normalize(at - (place + orbit.centre));
        EXPECT_EQ(red(p, at + out * 11.0f), 0) << behind;
        EXPECT_EQ(red(p, at - out * 11.0f), 0) << behind;
    }
    // The tail's end has been eaten: the start of the orbit, its far side and its centre stay dark.
    EXPECT_EQ(red(p, place), 0);
    EXPECT_EQ(red(p, place + orbit.at(travelled + 1.0f)), 0);
    EXPECT_EQ(red(p, place + orbit.centre), 0);

    // Every lit pixel lies within the ribbon's half width of the orbit.
    int lit = 0, astray = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (((p[size_t(y) * kSize + size_t(x)] >> 16) & 0xFF) < 16) continue;
            ++lit;
            const Vector2f pixel(float(x) + 0.5f, float(y) + 0.5f);
            if (std::fabs(QX::distance(pixel, place + orbit.centre) - orbit.radius) > 9.0f) ++astray;
        }
    }
    EXPECT_GT(lit, 600);
    EXPECT_EQ(astray, 0);
    particles->destroyFX(fx);
}

}  // namespace
