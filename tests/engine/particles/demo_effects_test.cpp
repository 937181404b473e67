// The demo effects made by fxgen load from the built pack, run seeded and draw through their textured
// sprites on the recording device.
#include <gtest/gtest.h>

#include <string>

#include "files/config_manager.h"
#include "memory/engine_allocators.h"
#include "files/file_system.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "platform/recording_render_device.h"
#include "base/random.h"
#include "render/recording_render_host.h"
#include "render/render_system_dx8.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"
#include "support/particle_test_world.h"
#include "render/texture_manager.h"
#include "base/timer_manager.h"

namespace {

TEST(DemoEffects, EveryEffectLoadsRunsAndDraws) {
    QX::FileSystem fileSystem;
    QX::ConfigManager config;
    fileSystem.loadFileLists();
    QX::EngineAllocators allocators;
    allocators.init();
    QX::RecordingRenderHost host;
    QX::RenderSystem render(&host);
    render.createDevice();
    QX::TextureManager textures;
    QX::SpriteManager<QX::Sprite> sprites;
    QX::TimerManager timers;
    QXTest::ParticleEngine particles;
    QX::ParticleSystem& system = particles.system();
    auto* device = static_cast<QX::Platform::RecordingRenderDevice*>(render.getDevice());

    const char* names[] = {"comet_fx",     "burst_fx", "glow_fx",         "blackout_screen_fx", "backlight_fx",
                           "do_action_fx", "flash_fx", "top_particle_fx", "bottom_particle_fx"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        QX::srand(42);
        QX::ParticleFX* fx = system.createFX(name);
        ASSERT_NE(fx, nullptr);
        ASSERT_FALSE(fx->mParticleEmitters.empty());
        int alive = 0;
        uint32_t triangles = 0;
        for (int i = 0; i < 30; ++i) {
            fx->update(1.0f / 30.0f);
            ASSERT_TRUE(render.beginScene());
            for (QX::ParticleEmitter* e : fx->mParticleEmitters) {
                ASSERT_NE(e->mSprite, nullptr);
                // Every effect sprite has a picture, so whatever is drawn is textured.
                ASSERT_FALSE(e->mSprite->quadData->textures.empty());
                ASSERT_NE(e->mSprite->quadData->textures.front(), nullptr);
                e->render(&fx->mPosition);
                alive = std::max(alive, e->mAliveCount);
            }
            render.endScene();
            for (const auto& draw : device->draws) {
                // A picture reaches the device on its first use; from then on every draw shows it.
                if (i > 0) {
                    EXPECT_NE(draw.texture0, nullptr) << "frame " << i;
                }
                triangles += draw.primitiveCount;
            }
            device->draws.clear();
            device->calls.clear();
        }
        EXPECT_GT(alive, 0);
        EXPECT_GT(triangles, 0u);
        system.destroyFX(fx);
    }
    // The burst is a one-shot that ends by itself.
    QX::ParticleFX* burst = system.createFX("burst_fx");
    for (int i = 0; i < 40 && !burst->isDead(); ++i) burst->update(0.05f);
    EXPECT_TRUE(burst->isDead());
    system.destroyFX(burst);
}

}  // namespace
