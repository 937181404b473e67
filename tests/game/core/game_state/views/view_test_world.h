// A view on the recording device with real content: a background sprite script, a UI window, a
// scene of two nodes and a highlight effect, over the fake game and the recording scripts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/core/game_state/triggers/area_trigger.h"
#include "game/core/game_state/views/test_view_extension.h"
#include "script/lex_binder.h"
#include "support/particle_test_world.h"
#include "support/scene_world.h"
#include "support/test_support.h"
#include "game/core/game_state/triggers/trigger_test_fixture.h"
#include "ui/ui_manager.h"

namespace HOG::Testing {

// The test extension, writing what the view asks of it into the call journal.
class JournalExtension : public TestViewExtension {
public:
    explicit JournalExtension(std::vector<std::string>& journal) : mJournal(journal) {}
    void reset() override { mJournal.push_back("extension reset"); }
    void onDeactivate() override { mJournal.push_back("extension onDeactivate"); }
    void onLoad() override { mJournal.push_back("extension onLoad"); }
    void onUnload() override { mJournal.push_back("extension onUnload"); }
    void update(float) override { ++updates; }
    int updates = 0;

private:
    std::vector<std::string>& mJournal;
};

// A small looping point emitter; the extra elements go into the emitter (its sprite, say).
inline std::string glowEffect(const std::string& emitterExtra = "") {
    return "<root><ParticleFX class_name=\"\"><mParticleEmitters sz=\"1\"><e0 class_name=\"ParticlePointEmitter\">"
           "<mMaxParticlesCount v=\"10\"/>" +
           QXTest::flatCurve("mEmitRate", "5") + QXTest::flatCurve("mInitialLifeTime", "1") +
           QXTest::flatColorCurve("mParticleColor", 255, 255, 255, 255) + QXTest::flatCurve("mInitialScaleX", "1") +
           QXTest::flatCurve("mInitialScaleY", "1") + emitterExtra +
           "<mEmitterLifeTime v=\"-1\"/><mLooped v=\"true\"/></e0></mParticleEmitters>"
           "<mAnimationFilename v=\"\"/><mLoopedAnimation v=\"true\"/></ParticleFX></root>";
}

class ViewTest : public TriggerTest {
protected:
    ViewTest() {
        game.scriptFiles = &world.files();
        world.addImage("bg_png", 16, 16);
        world.files().addFile("bg_lua", "bg = { Image0 = 'bg_png' }\n");
        world.files().addFile("view_ui_lua", "window = { id = 'win', class = 'UIWidget' }\n");
        world.files().addFile("view_scene_xml",
                              "<?xml version=\"1.0\"?>\n<Scene><Object name=\"cup\"/><Object name=\"spoon\"/></Scene>");
        world.files().addFile("glow_fx", glowEffect());
    }

    // A view with all three contents at (100, 50).
    void describeFull() {
        ViewDesc desc;
        desc.name = "Hall";
        desc.id = kViewId;
        desc.backgroundFile = "bg_lua";
        desc.backgroundTable = "bg";
        desc.uiFile = "view_ui_lua";
        desc.uiTable = "window";
        desc.sceneFile = "view_scene_xml";
        desc.positionX = 100;
        desc.positionY = 50;
        desc.sizeX = 800;
        desc.sizeY = 600;
        view.initFromDesc(desc);
    }

    QXTest::SceneWorld world;
    QX::LexBindedFunctionManager actions;
    QX::UIManager ui;
};

}  // namespace HOG::Testing
