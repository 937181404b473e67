// The demo game played into one of its views, on a render device of the caller's choice: what the
// frame benchmarks start from. The tutorial is turned off as a player's Skip turns it off, so nothing
// of it holds the view change or shows over the view.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/timer_manager.h"
#include "files/base_paths.h"
#include "game/core/app_state_manager.h"
#include "game/core/game_application.h"
#include "game/core/game_state/hub/game.h"
#include "game/core/game_state/tutorial/tutorial.h"
#include "game/core/game_state/views/view.h"
#include "input/input_manager_win_mac.h"
#include "platform/posix/clock.h"
#include "platform/recording_render_device.h"
#include "render/render_system_dx8.h"

namespace QXBench {

// The demo view whose frame costs the most: the close-up of the first location's cupboard, drawn over
// the location with a half-dark veil between them, fills 2.75 screens of pixels a frame against 1.05 to
// 1.35 for every other view (their quad counts differ less: 38 to 131 against its 118), and takes the
// longest a frame on software GL.
inline constexpr const char* kHeaviestView = "closeup01";

// Where the game starts.
inline constexpr const char* kFirstView = "location01";

inline constexpr float kFrame = 1.0f / 60.0f;

// The frame's step is read from the clock: its count starts one frame back, so every frame steps the
// same time however fast it really ran.
inline void stepClock(QX::TimerManager& timers) {
    timers.lastCount = QX::Platform::monotonicNanoseconds() -
                       static_cast<int64_t>(static_cast<double>(kFrame) * static_cast<double>(timers.frequency));
}

inline std::string topView() {
    HOG::Game* game = HOG::Game::instancePtr();
    HOG::View* top = game ? game->getActiveView() : nullptr;
    return top ? top->nameString() : std::string("(none)");
}

inline bool onView(const std::string& name) {
    HOG::Game* game = HOG::Game::instancePtr();
    HOG::View* top = game ? game->getActiveView() : nullptr;
    return top && top->nameString() == name && top->isLoaded() && top->active;
}

// The packed demo content beside the program as the content folder, before the application's file
// system opens its pack: another benchmark may have left the folder at a fixture of its own.
struct DemoContentFolder {
    DemoContentFolder() { QX::setContentFolder(std::string(QX_BENCH_MEDIA_DIR)); }
};

// Bases are made in the order they are named: the folder is set before the application is made.
class GameOnView : private DemoContentFolder, public GameApplication {
public:
    using Backend = std::unique_ptr<QX::Platform::RenderBackend> (*)();
    explicit GameOnView(Backend backend) : mBackend(backend) {}
    std::unique_ptr<QX::Platform::RenderBackend> createRenderBackend() override { return mBackend(); }

    // Into the view at a window's client size, past its fades; false (with the view on top in `why`)
    // when it does not open.
    bool start(QX::Vector2i client, const std::string& view, std::string& why) {
        running = false;
        windowInfo->width = client.x;
        windowInfo->height = client.y;
        renderSystem->createDevice();
        inputManager->startDevices(nullptr, nullptr);
        init();
        running = true;
        HOG::AppStateManager::instance().setState("Game");
        if (HOG::Game* game = HOG::Game::instancePtr())
            for (const auto& tutorial : game->tutorials()) tutorial->turnOff();
        framesUntil([] { return onView(kFirstView); });
        if (HOG::Game* game = HOG::Game::instancePtr()) game->openView(view);
        framesUntil([&] { return onView(view); });
        // Past the fades, into the still view.
        for (int i = 0; i < 120; ++i) frame();
        if (onView(view)) return true;
        HOG::Game* game = HOG::Game::instancePtr();
        HOG::View* top = game ? game->getActiveView() : nullptr;
        why = view + " did not open; on top: " + topView() +
              (top ? std::string(top->isLoaded() ? ", loaded" : ", not loaded") +
                         (top->active ? ", active" : ", inactive")
                   : std::string());
        return false;
    }

    // Frames until the condition holds, for at most 30 s: the view streamer loads on its own thread,
    // as fast as the machine lets it, so the wait is one of time and not of frames.
    template <typename Condition>
    void framesUntil(Condition condition) {
        const int64_t end = QX::Platform::monotonicNanoseconds() + int64_t(30) * 1000000000;
        for (int i = 0; !condition() && (i < 300 || QX::Platform::monotonicNanoseconds() < end); ++i) {
            frame();
            if (i >= 300) QX::Platform::sleepMilliseconds(1);
        }
    }

    void frame() {
        stepClock(*timerManager);
        tick();
        renderFrame();
    }

    QX::Platform::RecordingRenderDevice* recordingDevice() {
        return dynamic_cast<QX::Platform::RecordingRenderDevice*>(renderSystem->getDevice());
    }

private:
    Backend mBackend;
};

inline std::unique_ptr<QX::Platform::RenderBackend> recordingBackend() {
    return std::make_unique<QX::Platform::RecordingRenderBackend>();
}

}  // namespace QXBench
