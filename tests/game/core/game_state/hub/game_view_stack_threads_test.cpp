// The view stack is read under its lock from other threads (the streamer, the task gate) while the
// main thread opens and closes views.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <tuple>

#include "game/core/game_state/hub/game_test_world.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_access.h"
#include "game/core/game_state/views/view_desc.h"

namespace HOG::Testing {
namespace {

TEST(GameViewStackThreadsTest, TheTopViewIsReadSafelyWhileViewsOpenAndClose) {
    GameTestWorld w;
    Game& game = w.makeGame();
    FakeView location("L1", 1);
    FakeView closeUp("C1", 11, GameViewAccess::kCloseUp);
    w.viewList = {&location, &closeUp};
    game.openView("L1");

    std::atomic<bool> done{false};
    std::atomic<int> seen{0};
    std::thread reader([&] {
        do {
            View* top = game.getActiveView();
            if (top == handleOf(location) || top == handleOf(closeUp)) seen.fetch_add(1);
            (void)game.isTopViewActive();
        } while (!done.load());
    });
    for (int round = 0; round < 200; ++round) {
        game.openView("C1");
        game.closeActiveView();
    }
    done.store(true);
    reader.join();
    EXPECT_EQ(game.getActiveView(), handleOf(location));
    EXPECT_GT(seen.load(), 0);
}

TEST(GameViewStackThreadsTest, PushesAndClosingAllAreSeenWholeByAReader) {
    GameTestWorld w;
    Game& game = w.makeGame();
    FakeView location("L1", 1);
    FakeView closeUp("C1", 11, GameViewAccess::kCloseUp);
    w.viewList = {&location, &closeUp};

    std::atomic<bool> done{false};
    std::atomic<int> strays{0};
    std::thread reader([&] {
        do {
            View* top = game.getActiveView();
            if (top && top != handleOf(location) && top != handleOf(closeUp)) strays.fetch_add(1);
        } while (!done.load());
    });
    for (int round = 0; round < 200; ++round) {
        game.openView("L1");
        game.openView("C1");
        game.closeAllViews();
    }
    done.store(true);
    reader.join();
    EXPECT_EQ(strays.load(), 0);
    EXPECT_EQ(game.getActiveView(), nullptr);
}

// A location the streamer is loading keeps its lock; a location opened over it, and leaving the
// game state, must not wait for it.
TEST(GameViewStackThreadsTest, AViewBusyOnAnotherThreadIsLeftRunningWhenALocationOpensOverIt) {
    GameTestWorld w;
    ViewAccess access;
    View first;
    View second;
    for (auto [view, name, id] : {std::tuple{&first, "L1", 1}, std::tuple{&second, "L2", 2}}) {
        ViewDesc desc;
        desc.name = name;
        desc.id = id;
        view->initFromDesc(desc);
    }
    GameSeams seams = w.seams();
    seams.views = &access;
    seams.findViewByName = [&](const std::string& name) -> View* {
        if (name == "L1") return &first;
        return name == "L2" ? &second : nullptr;
    };
    Game game(std::move(seams));
    game.openView("L1");

    std::promise<void> locked;
    std::promise<void> release;
    std::thread holder([&] {
        std::lock_guard<std::recursive_mutex> lock(first.mutex());
        locked.set_value();
        release.get_future().wait();
    });
    locked.get_future().wait();
    game.openView("L2");
    // Leaving the game state stops every stacked view's scene: the busy one is passed over too.
    game.onDeactivate();
    release.set_value();
    holder.join();
    EXPECT_EQ(game.getActiveView(), &second);
    EXPECT_FALSE(first.active);
}

}  // namespace
}  // namespace HOG::Testing
