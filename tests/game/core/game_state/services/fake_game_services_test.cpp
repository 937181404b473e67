// The feature tests' stand-in for the game core keeps the core's rules for the lock and the
// view-change lock, and reaches a real bus and task queue.
#include "game/support/fake_game_services.h"

#include <gtest/gtest.h>

#include <limits>

namespace HOG::Testing {
namespace {

TEST(FakeGameServicesTest, LockFollowsTheFlagAndTheEpsilonThreshold) {
    FakeGameServices game;
    EXPECT_FALSE(game.isLocked());
    game.addLockTime(std::numeric_limits<float>::epsilon() / 2.0f);
    EXPECT_FALSE(game.isLocked());
    game.addLockTime(std::numeric_limits<float>::epsilon());
    EXPECT_TRUE(game.isLocked());
    game.addLockTime(std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isfinite(game.lockTime()));
    game.time = 0.0f;
    game.setLockFlag(true);
    EXPECT_TRUE(game.isLocked());
}

TEST(FakeGameServicesTest, ViewChangeLockNeverGoesBelowZero) {
    FakeGameServices game;
    game.lowerViewChangeLock();
    EXPECT_EQ(game.viewChangeLock(), 0);
    game.raiseViewChangeLock();
    EXPECT_EQ(game.viewChangeLock(), 1);
}

TEST(FakeGameServicesTest, TasksRunThroughItsGateAndCallsAreJournaled) {
    FakeGameServices game;
    game.openViewWithFade("location02");
    game.setNodeEnabled(3, "door", false);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"openViewWithFade location02", "setNodeEnabled 3 door 0"}));
    EXPECT_EQ(game.journal().count(), 1u);

    FakeGameServices* target = &game;
    game.tasks().queueCallWithName(target, &FakeGameServices::openView, std::string("location03"));
    game.tasks().update();
    EXPECT_EQ(game.calls.back(), "openView location03");
}

}  // namespace
}  // namespace HOG::Testing
