// The whole game on the packed demo content and the recording device, driven by a scripted mouse
// and keyboard: the world of the playthrough and the monkey tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/timer_manager.h"
#include "game/core/app_state_manager.h"
#include "game/core/game_application.h"
#include "game/core/game_state/hub/game.h"
#include "game/core/game_state/tutorial/tutorial.h"
#include "game/core/game_state/views/view.h"
#include "input/input_manager_win_mac.h"
#include "platform/posix/clock.h"
#include "platform/recording_render_device.h"
#include "platform/sdl/mouse.h"
#include "render/render_system_dx8.h"
#include "render/texture_manager.h"
#include "sprite/sprite_manager.h"
#include "support/scripted_keys.h"
#include "ui/ui_manager.h"

namespace HOG::Testing {

// A mouse the test moves: the pointer in window pixels and the buttons held.
class ScriptedMouse : public QX::Platform::MouseSource {
public:
    bool read(QX::Platform::MouseState& state) override {
        state = QX::Platform::MouseState{};
        state.x = x;
        state.y = y;
        state.buttons[0] = left ? 0x80 : 0;
        state.buttons[1] = right ? 0x80 : 0;
        return true;
    }
    void cursorPosition(int& outX, int& outY) override {
        outX = x;
        outY = y;
    }

    int x = 0;
    int y = 0;
    bool left = false;
    bool right = false;
};

// The game application with its drawing on the recording device and its input from the script.
class StoryApplication : public GameApplication {
public:
    std::unique_ptr<QX::Platform::RenderBackend> createRenderBackend() override {
        return std::make_unique<QX::Platform::RecordingRenderBackend>();
    }
};

// The window is the size of the virtual screen, so window pixels are virtual coordinates.
class StoryWorld {
public:
    static constexpr int kWidth = 1680;
    static constexpr int kHeight = 1050;
    static constexpr float kFrame = 1.0f / 30.0f;

    StoryWorld() {
        app = std::make_unique<StoryApplication>();
        app->running = false;
        app->windowInfo->width = kWidth;
        app->windowInfo->height = kHeight;
        app->renderSystem->createDevice();
        app->inputManager->startDevices(&mouse, &keys);
        app->init();
        app->running = true;
    }

    ~StoryWorld() {
        app->shutdown();
        app.reset();
    }

    // One whole frame: the step, then the drawing.
    void frame() {
        // The frame's step is read from the clock: start its count one frame back, so every frame
        // steps the same time however fast it really ran.
        QX::TimerManager& timers = *app->timerManager;
        timers.lastCount = QX::Platform::monotonicNanoseconds() -
                           static_cast<int64_t>(static_cast<double>(kFrame) * static_cast<double>(timers.frequency));
        app->tick();
        app->renderFrame();
        for (uint8_t& key : keys.table) key = 0;
    }

    // Frames until the condition holds; false when it does not within the count.
    bool runUntil(const std::function<bool()>& condition, int maxFrames = 300) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            frame();
        }
        return condition();
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    // A left click at a point of the virtual screen: moved there, pressed a frame, released a frame.
    void click(int x, int y) {
        mouse.x = x;
        mouse.y = y;
        mouse.left = false;
        frame();
        mouse.left = true;
        frame();
        mouse.left = false;
        frame();
    }

    // The story's own play: the tutorial is turned off as a player's Skip turns it off, before any
    // part of it can show.
    void enterGame() {
        HOG::AppStateManager::instance().setState("Game");
        for (const std::unique_ptr<HOG::Tutorial>& tutorial : game().tutorials()) tutorial->turnOff();
        ASSERT_TRUE(runUntil([this] { return topIs("location01"); })) << topName();
    }

    HOG::Game& game() { return HOG::Game::instance(); }

    std::string topName() {
        HOG::Game* g = HOG::Game::instancePtr();
        HOG::View* top = g ? g->getActiveView() : nullptr;
        return top ? top->nameString() : std::string("(none)");
    }

    bool topIs(const std::string& name) {
        HOG::Game* g = HOG::Game::instancePtr();
        HOG::View* top = g ? g->getActiveView() : nullptr;
        return top && top->nameString() == name && top->isLoaded() && top->active;
    }

    std::string stateName() {
        HOG::IAppState* state = HOG::AppStateManager::instance().current();
        return state ? state->getName() : std::string();
    }

    // What the memory check compares: live sprites, textures of the default package, UI roots.
    struct LiveCounts {
        size_t sprites = 0;
        size_t textures = 0;
        size_t widgets = 0;
        bool operator==(const LiveCounts&) const = default;
    };
    LiveCounts liveCounts() {
        LiveCounts counts;
        counts.sprites = app->spriteManager->count();
        counts.textures = app->textureManager->textureCount("default");
        counts.widgets = app->uiManager->roots().size();
        return counts;
    }

    ScriptedMouse mouse;
    QXTest::ScriptedKeys keys;
    std::unique_ptr<StoryApplication> app;
};

}  // namespace HOG::Testing

#include "particles/particle_system.h"
#include "sound_system/sound_manager.h"
#include "text/ui_font_manager.h"

namespace HOG::Testing {

// More of what lives, for the memory checks beside StoryWorld::LiveCounts: the fast sprites, the
// particle effects playing, the sounds loaded, the fonts.
struct MoreLiveCounts {
    size_t fastSprites = 0;
    size_t effects = 0;
    size_t sounds = 0;
    size_t fonts = 0;
    bool operator==(const MoreLiveCounts&) const = default;
};

inline MoreLiveCounts moreLiveCounts(StoryWorld& w) {
    MoreLiveCounts counts;
    if (w.app->fastSpriteManager) counts.fastSprites = w.app->fastSpriteManager->count();
    if (w.app->particleSystem) counts.effects = w.app->particleSystem->activeEffects().size();
    if (QX::SoundManager* sounds = w.app->soundManager.get()) {
        for (unsigned int id = 1; id < static_cast<unsigned int>(QX::SoundManager::kIdSlots); ++id)
            if (sounds->soundBuffer(id)) ++counts.sounds;
    }
    if (w.app->uiFontManager) counts.fonts = w.app->uiFontManager->fontCount();
    return counts;
}

}  // namespace HOG::Testing
