// The demo effects made by fxgen load, run seeded and draw through their sprites without harm.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/particles/particle_test_world.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "random.h"
#include "sprite_manager.h"

namespace {

std::string source(const std::string& relative) {
    std::ifstream in(std::string(QX_TEST_SOURCE_DIR) + "/content/media/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DemoEffects, EveryEffectLoadsRunsAndDraws) {
    QXTest::ParticleWorld world;
    QX::SpriteManager<QX::Sprite> sprites;
    world.files().addFile("fx_sprites_lua", source("particles/fx_sprites.lua"));
    const char* names[] = {"comet_fx",     "burst_fx", "glow_fx",         "blackout_screen_fx", "backlight_fx",
                           "do_action_fx", "flash_fx", "top_particle_fx", "bottom_particle_fx"};
    for (const char* name : names) {
        const std::string document = source(std::string("particles/") + name + ".xml");
        ASSERT_FALSE(document.empty()) << name;
        world.addEffect(name, document);
        QX::srand(42);
        QX::ParticleFX* fx = world.system().createFX(name);
        ASSERT_NE(fx, nullptr) << name;
        ASSERT_FALSE(fx->mParticleEmitters.empty()) << name;
        int alive = 0;
        for (int i = 0; i < 30; ++i) {
            fx->update(1.0f / 30.0f);
            for (QX::ParticleEmitter* e : fx->mParticleEmitters) {
                ASSERT_NE(e->mSprite, nullptr) << name;
                e->render(&fx->mPosition);
                alive = std::max(alive, e->mAliveCount);
            }
        }
        EXPECT_GT(alive, 0) << name;
        world.system().destroyFX(fx);
    }
    // The burst is a one-shot that ends by itself.
    QX::ParticleFX* burst = world.system().createFX("burst_fx");
    for (int i = 0; i < 40 && !burst->isDead(); ++i) burst->update(0.05f);
    EXPECT_TRUE(burst->isDead());
}

}  // namespace
