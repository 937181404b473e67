// The view streamer on its own thread: paused it runs no pass, resumed it loads the top view, pause
// waits for the pass under way, a view being loaded is never drawn half-made, and a soak of random
// moves through a network of the demo's shape with real content, drawn each frame by the main thread.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/function.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_desc.h"
#include "game/core/game_state/views/view_streamer.h"
#include "render/render_system_dx8.h"
#include "render/texture_manager.h"
#include "sprite/sprite_manager.h"
#include "ui/ui_manager.h"
#include "view_test_world.h"

namespace HOG::Testing {
namespace {

using Clock = std::chrono::steady_clock;

// Waits up to five seconds for the condition, checking every millisecond.
template <class Condition>
bool waitFor(Condition condition) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The demo's network: two locations that lead to each other and a close-up over the first, each
// with a background, a UI window and a scene.
class StreamerWorld : public ViewTest {
protected:
    static constexpr int kLocation01 = 0;
    static constexpr int kLocation02 = 1;
    static constexpr int kCloseUp01 = 2;

    StreamerWorld() {
        const char* names[] = {"location01", "location02", "closeup01"};
        for (int i = 0; i < 3; ++i) {
            auto view = std::make_unique<View>();
            ViewDesc desc;
            desc.name = names[i];
            desc.id = 10 + i;
            desc.backgroundFile = "bg_lua";
            desc.backgroundTable = "bg";
            desc.uiFile = "view_ui_lua";
            desc.uiTable = "window";
            desc.sceneFile = "view_scene_xml";
            desc.type = i == kCloseUp01 ? View::kTypeCloseUp : 0;
            desc.sizeX = 800;
            desc.sizeY = 600;
            view->initFromDesc(desc);
            list.push_back(view.get());
            mViews.push_back(std::move(view));
        }
        link(kLocation01, kLocation02);
        link(kLocation01, kCloseUp01);
        link(kLocation02, kLocation01);
        link(kCloseUp01, kLocation01);
        game.views = list;
    }

    ~StreamerWorld() override {
        // The views go before the world's managers.
        for (View* view : list) view->unloadContent();
        ui.update();
    }

    void link(int from, int to) {
        View& view = *list[static_cast<size_t>(from)];
        view.neighbours.at(view.neighbourCount++) = list[static_cast<size_t>(to)];
    }

    ViewStreamer::Links links() {
        ViewStreamer::Links l;
        l.viewList = [this] { return &list; };
        l.viewStack = [this](std::vector<View*>& out) { out = stack; };
        l.stackLock = [this] { return &stackLock; };
        return l;
    }

    void setStack(std::vector<View*> views) {
        std::lock_guard<QX::RecursiveMutex> lock(stackLock);
        stack = std::move(views);
    }

    std::vector<View*> stackCopy() {
        std::lock_guard<QX::RecursiveMutex> lock(stackLock);
        return stack;
    }

    // A main-thread frame over the stacked views, bottom first, with the end-of-scene work; false
    // when some drawn view lacked part of its content.
    bool frame(float dt) {
        bool whole = true;
        for (View* view : stackCopy()) {
            view->update(dt);
            view->render();
            std::unique_lock<std::recursive_mutex> lock(view->mutex(), std::try_to_lock);
            if (lock.owns_lock() && view->isLoaded()) {
                whole = whole && view->backgroundSprite() && view->uiWindow() && view->sceneRoot();
            }
        }
        ui.update();
        QX::RenderSystem& rs = world.renderSystem();
        rs.endScene();
        rs.beginScene();
        return whole;
    }

    std::vector<View*> list;
    std::vector<View*> stack;
    QX::RecursiveMutex stackLock;

private:
    std::vector<std::unique_ptr<View>> mViews;
};

class ViewStreamerThreadsTest : public StreamerWorld {};

// A UI listener that saves the game: it holds the streamer's lock for a moment, as the writer does.
class SavingListener : public QX::IFunction {
public:
    explicit SavingListener(ViewStreamer& streamer) : mStreamer(streamer) {}
    void call() override {
        mStreamer.lock();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ++saves;
        mStreamer.unlock();
    }
    int saves = 0;

private:
    ViewStreamer& mStreamer;
};

TEST_F(ViewStreamerThreadsTest, PausedItRunsNoPassAndResumedItLoadsTheTopFirst) {
    ViewStreamer streamer(links());
    setStack({list[kLocation02]});
    streamer.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(streamer.passCount(), 0u);
    EXPECT_FALSE(list[kLocation02]->isLoaded());

    std::vector<std::string> order;
    std::mutex orderLock;
    ViewStreamer::Links recording = links();
    recording.load = [&](View& view) {
        view.loadContent();
        std::lock_guard<std::mutex> lock(orderLock);
        order.push_back(view.nameString());
    };
    streamer.setLinks(recording);
    streamer.resume();
    ASSERT_TRUE(waitFor([&] { return list[kLocation01]->isLoaded() && list[kCloseUp01]->isLoaded(); }));
    streamer.pause();
    const uint32_t passes = streamer.passCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(streamer.passCount(), passes);
    streamer.stop();
    EXPECT_EQ(order, (std::vector<std::string>{"location02", "location01", "closeup01"}));
}

TEST_F(ViewStreamerThreadsTest, PauseReturnsOnlyOnceThePassUnderWayHasEnded) {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> loadEnded{false};
    ViewStreamer::Links l = links();
    l.load = [&](View& view) {
        entered.set_value();
        released.wait();
        view.loadContent();
        loadEnded.store(true);
    };
    ViewStreamer streamer(l);
    setStack({list[kLocation01]});
    streamer.setMaxLoadedViewCount(1);
    streamer.start();
    streamer.resume();
    entered.get_future().wait();
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release.set_value();
    });
    streamer.pause();
    EXPECT_TRUE(loadEnded.load());
    releaser.join();
    streamer.stop();
}

TEST_F(ViewStreamerThreadsTest, StopEndsAnIdleWaitAtOnce) {
    ViewStreamer streamer(links());
    streamer.start();
    streamer.resume();
    ASSERT_TRUE(waitFor([&] { return streamer.passCount() > 0; }));
    const auto begin = Clock::now();
    streamer.stop();
    EXPECT_LT(Clock::now() - begin, std::chrono::milliseconds(ViewStreamer::kIdleWaitMs));
    EXPECT_FALSE(streamer.isStarted());
}

TEST_F(ViewStreamerThreadsTest, AViewBeingLoadedIsNeverDrawnHalfMade) {
    game.runLua("define('__Generated_L10_onActivate')");
    ViewStreamer streamer(links());
    View& top = *list[kLocation01];
    top.activationPending = true;
    setStack({&top});
    streamer.start();
    streamer.resume();
    bool whole = true;
    ASSERT_TRUE(waitFor([&] {
        whole = frame(0.01f) && whole;
        EXPECT_EQ(top.active, top.isLoaded() && !top.activationPending);
        return top.active;
    }));
    EXPECT_TRUE(whole);
    streamer.stop();
}

TEST_F(ViewStreamerThreadsTest, SavingFromAUIListenerWhileWindowsLoadFinishes) {
    ViewStreamer streamer(links());
    SavingListener listener(streamer);
    std::vector<QX::IFunction*> listeners{&listener};
    streamer.start();
    streamer.resume();
    constexpr int kSaves = 300;
    for (int i = 0; i < kSaves; ++i) {
        setStack({list[static_cast<size_t>(i % 2 == 0 ? kLocation01 : kLocation02)]});
        ui.queueEvent(nullptr, &listeners);
        frame(1.0f / 60.0f);
    }
    streamer.stop();
    EXPECT_EQ(listener.saves, kSaves);
}

TEST_F(ViewStreamerThreadsTest, ASoakOfRandomMovesKeepsTheStackedViewsWholeAndLeavesNothingBehind) {
    const size_t spritesBefore = QX::SpriteManager<QX::Sprite>::instance().count();
    const size_t texturesBefore = QX::TextureManager::instance().textureCount("default");
    ViewStreamer streamer(links());
    streamer.start();
    streamer.resume();
    std::mt19937 random(20261227u);
    bool whole = true;
    int loadedTops = 0;
    for (int move = 0; move < 2000; ++move) {
        // Like the hub: a location replaces the stack, a close-up opens over its location.
        const int target = static_cast<int>(random() % 3);
        if (target == kCloseUp01)
            setStack({list[kLocation01], list[kCloseUp01]});
        else
            setStack({list[static_cast<size_t>(target)]});
        const int frames = 1 + static_cast<int>(random() % 3);
        for (int f = 0; f < frames; ++f) whole = frame(1.0f / 60.0f) && whole;
        if (stackCopy().back()->isLoaded()) ++loadedTops;
        // Now and then the player stays until the view is there.
        if (move % 100 == 0) {
            ASSERT_TRUE(waitFor([&] {
                whole = frame(1.0f / 60.0f) && whole;
                return stackCopy().back()->isLoaded();
            }));
        }
    }
    EXPECT_TRUE(whole);
    EXPECT_GT(loadedTops, 0);

    // With nothing on the stack every view is unloaded, and what they made is given back.
    setStack({});
    ASSERT_TRUE(waitFor([&] {
        frame(0.0f);
        for (View* view : list) {
            if (view->isLoaded()) return false;
        }
        return true;
    }));
    streamer.stop();
    frame(0.0f);
    EXPECT_EQ(QX::SpriteManager<QX::Sprite>::instance().count(), spritesBefore);
    EXPECT_EQ(QX::TextureManager::instance().textureCount("default"), texturesBefore);
}

}  // namespace
}  // namespace HOG::Testing
