// The UI manager between two threads: a loader that holds its own lock while it registers and
// removes trees, and a main thread whose listener waits for that lock during the frame update.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "base/timer_manager.h"
#include "engine/ui/ui_probe.h"
#include "script/lex_binder.h"
#include "ui/ui_manager.h"

namespace {

using uitest::addProbe;
using uitest::Probe;

class Call : public QX::IFunction {
public:
    explicit Call(std::function<void()> f) : f(std::move(f)) {}
    void call() override { f(); }
    std::function<void()> f;
};

TEST(UIManagerThreads, AListenerWaitingForTheLoadersLockDoesNotDeadlock) {
    QX::LexBindedFunctionManager actions;
    QX::TimerManager timers;
    timers.setFrameTime(0.016f);
    QX::UIManager ui;

    // Stands for the view streamer's lock, held through a whole load and through a save.
    std::mutex streamerLock;
    std::atomic<int> saves{0};
    auto* menu = new Probe("menu", nullptr);
    menu->fireOnUpdate = true;  // a click every frame
    menu->listeners.push_back(new Call([&] {
        std::lock_guard<std::mutex> save(streamerLock);
        ++saves;
    }));
    ui.registerRoot(menu);

    constexpr int kLoads = 300;
    std::atomic<int> loads{0};
    std::thread loader([&] {
        for (int i = 0; i < kLoads; ++i) {
            std::lock_guard<std::mutex> hold(streamerLock);
            auto* window = new Probe("view", nullptr);
            addProbe(window, "slot");
            window->addDefaultHideState();
            ui.registerRoot(window);
            ui.show("slot");
            if (i % 2) std::this_thread::yield();
            EXPECT_EQ(ui.removeWidget(window), 0);
            ++loads;
        }
    });
    while (loads < kLoads || saves < 10) {
        ui.update();
        ui.render();
    }
    loader.join();
    ui.update();
    EXPECT_EQ(ui.roots(), (std::vector<QX::UIWidget*>{menu}));
    EXPECT_EQ(ui.windowStack(), (std::vector<QX::UIWidget*>{menu}));
}

}  // namespace
