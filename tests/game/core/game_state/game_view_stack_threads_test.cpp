// The view stack is read under its lock from other threads (the streamer, the task gate) while the
// main thread opens and closes views.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "game/core/game_state/game_test_world.h"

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

}  // namespace
}  // namespace HOG::Testing
