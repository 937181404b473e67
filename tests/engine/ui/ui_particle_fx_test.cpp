// The particle widget: drawn only above alpha 0.01 and advanced only above 0, its emitters faded
// with the widget, placed at the widget, given back with it, and the "filename" a table must give.
#include "ui/ui_particle_fx.h"

#include <gtest/gtest.h>

#include "engine/ui/ui_kinds_world.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "support/particle_test_world.h"

namespace {

using uitest::KindsWorld;

// One looped point emitter at 10 particles a second that live 0.5 s, drawn as 8 × 4 dots.
std::string steadyEffect() {
    return "<root><ParticleFX class_name=\"\"><mPosition x=\"5\" y=\"6\"/>"
           "<mParticleEmitters sz=\"1\"><e0 class_name=\"ParticlePointEmitter\">"
           "<mMaxParticlesCount v=\"20\"/><mSpriteFileName v=\"dots_lua\"/><mSpriteTableName v=\"s_dot\"/>" +
           QXTest::flatCurve("mEmitRate", "10") + QXTest::flatCurve("mInitialLifeTime", "0.5") +
           QXTest::flatColorCurve("mParticleColor", 255, 255, 255, 255) + QXTest::flatCurve("mInitialScaleX", "1") +
           QXTest::flatCurve("mInitialScaleY", "1") +
           "<mEmitterLifeTime v=\"-1\"/><mLooped v=\"true\"/></e0></mParticleEmitters>"
           "<mAnimationFilename v=\"\"/><mLoopedAnimation v=\"true\"/></ParticleFX></root>";
}

class UIParticleFXTest : public ::testing::Test {
protected:
    UIParticleFXTest() {
        world.fonts.files.addFile("steady_fx", steadyEffect());
        world.fonts.files.addFile("dots_lua", "s_dot = { Size = { 8, 4 } }");
        // Owners advance their effects; the system's own pass stays out of the way.
        world.particles.setAutoUpdate(false);
    }
    KindsWorld world;
};

struct AlphaCase {
    float alpha;
    bool advanced;
    bool drawn;
};

TEST_F(UIParticleFXTest, DrawsAndAdvancesByTheWidgetsAlpha) {
    const AlphaCase cases[] = {{1.0f, true, true}, {0.02f, true, true}, {0.005f, true, false}, {0.0f, false, false}};
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(c.alpha);
        QX::UIParticleFX w("fx", nullptr, world.particles.createFX("steady_fx"));
        ASSERT_NE(w.effect(), nullptr);
        w.alpha = c.alpha;
        QX::ParticleEmitter* emitter = w.effect()->mParticleEmitters.at(0);
        w.update(0.35f);
        EXPECT_EQ(emitter->mAliveCount > 0, c.advanced);
        if (!c.advanced) {
            // Nothing to draw either way: let it live to see that render still holds back.
            w.effect()->update(0.35f);
        }
        world.fonts.takeVertices();
        w.render();
        EXPECT_EQ(!world.fonts.takeVertices().empty(), c.drawn);
    }
}

TEST_F(UIParticleFXTest, FadesAndPlacesItsEmittersWithTheWidget) {
    QX::UIWidget parent("parent", nullptr);
    parent.position = {100, 50};
    auto* w = new QX::UIParticleFX("fx", &parent, world.particles.createFX("steady_fx"));
    parent.insertChild(0, w);
    w->position = {7, 8};
    w->tint = QX::Color::fromBytes(255, 255, 255, 128);
    w->alpha = 0.5f;
    w->update(0.35f);
    w->render();
    EXPECT_EQ(w->effect()->mPosition, (QX::Vector2f{107, 58}));
    EXPECT_FLOAT_EQ(w->effect()->mParticleEmitters[0]->mAlpha, 128.0f / 255.0f * 0.5f);
}

TEST_F(UIParticleFXTest, GivesItsEffectBackForReuse) {
    QX::ParticleFX* effect = world.particles.createFX("steady_fx");
    { QX::UIParticleFX w("fx", nullptr, effect); }
    EXPECT_EQ(world.particles.recycledCount("steady_fx"), 1u);
    QX::UIParticleFX empty("fx", nullptr, nullptr);
    empty.update(0.1f);
    empty.render();
    EXPECT_TRUE(world.fonts.takeVertices().empty());
}

// With the system's automatic pass off, the widget alone moves its effect; with it on, an effect the
// pass retires while the widget holds it is still given back safely.
TEST_F(UIParticleFXTest, TheSystemsOwnPassLeavesTheWidgetsEffectAlone) {
    QX::UIParticleFX w("fx", nullptr, world.particles.createFX("steady_fx"));
    QX::ParticleEmitter* emitter = w.effect()->mParticleEmitters.at(0);
    w.update(0.05f);
    const float time = emitter->mTime;
    for (int i = 0; i < 5; ++i) world.particles.update();
    EXPECT_EQ(emitter->mTime, time);

    world.fonts.files.addFile("dead_fx",
                              "<root><ParticleFX><mParticleEmitters sz='1'><e0 class_name='ParticlePointEmitter'>"
                              "<mMaxParticlesCount v='4'/><mEmitterLifeTime v='0'/><mLooped v='false'/></e0>"
                              "</mParticleEmitters><mDestroyIfDead v='true'/></ParticleFX></root>");
    world.particles.setAutoUpdate(true);
    {
        QX::UIParticleFX dead("dead", nullptr, world.particles.createFX("dead_fx"));
        ASSERT_NE(dead.effect(), nullptr);
        world.particles.update();
        dead.update(0.1f);
        dead.render();
    }
    EXPECT_EQ(world.particles.recycledCount("dead_fx"), 1u);
}

TEST_F(UIParticleFXTest, ATableMustNameItsEffectFile) {
    world.addTable("ui.lua", "good", R"({ id = "fx", class = "UIParticleFX", filename = "steady_fx" })");
    world.addTable("ui.lua", "missing", R"({ id = "fx", class = "UIParticleFX", filename = "nothere_fx" })");
    world.addTable("ui.lua", "bad", R"({ id = "fx", class = "UIParticleFX" })");
    auto* good = dynamic_cast<QX::UIParticleFX*>(world.load("ui.lua", "good"));
    ASSERT_NE(good, nullptr);
    EXPECT_NE(good->effect(), nullptr);
    auto* missing = dynamic_cast<QX::UIParticleFX*>(world.load("ui.lua", "missing"));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->effect(), nullptr);
    try {
        world.load("ui.lua", "bad");
        ADD_FAILURE() << "no assertion";
    } catch (const QXTest::AssertionFailure& failure) {
        EXPECT_EQ(failure.description, "Failed to read filename for UIParticleFX");
    }
}

}  // namespace
