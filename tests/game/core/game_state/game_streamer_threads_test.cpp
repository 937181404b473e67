// The hub with the real view streamer: the streamer's lock is held through every save and load, so
// no view is loaded or unloaded while a saved game is written or read.
#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "game/core/game_state/game.h"
#include "game/core/game_state/view_streamer.h"
#include "game_test_world.h"

namespace HOG::Testing {
namespace {

// Notes, at each save and load, whether another thread could have taken the streamer's lock.
class LockCheckingPersistence : public FakePersistence {
public:
    LockCheckingPersistence(Journal& journal, ViewStreamer& streamer) : FakePersistence(journal), mStreamer(streamer) {}
    bool loadGame() override {
        loadsUnlocked += lockFreeElsewhere() ? 1 : 0;
        ++loads;
        return FakePersistence::loadGame();
    }
    bool saveGame() override {
        savesUnlocked += lockFreeElsewhere() ? 1 : 0;
        ++saves;
        return FakePersistence::saveGame();
    }
    int loads = 0;
    int saves = 0;
    int loadsUnlocked = 0;
    int savesUnlocked = 0;

private:
    bool lockFreeElsewhere() {
        return std::async(std::launch::async,
                          [this] {
                              if (!mStreamer.mutex().try_lock()) return false;
                              mStreamer.mutex().unlock();
                              return true;
                          })
            .get();
    }
    ViewStreamer& mStreamer;
};

TEST(GameStreamerThreadsTest, SavesAndLoadsHoldTheStreamersLock) {
    GameTestWorld world;
    ViewStreamer streamer;
    LockCheckingPersistence persistence(world.journal, streamer);
    GameSeams seams = world.seams();
    seams.persistence = &persistence;
    seams.streamer = &streamer;
    {
        Game game(seams);
        game.load();
        EXPECT_TRUE(streamer.isStarted());
        game.onActivate();
        EXPECT_FALSE(streamer.isPaused());
        game.autosavePeriod = 0.5f;
        game.update(1.0f);
        game.onDeactivate();
        EXPECT_TRUE(streamer.isPaused());
        game.unload();
    }
    EXPECT_FALSE(streamer.isStarted());
    EXPECT_EQ(persistence.loads, 1);
    EXPECT_EQ(persistence.saves, 2);
    EXPECT_EQ(persistence.loadsUnlocked, 0);
    EXPECT_EQ(persistence.savesUnlocked, 0);
}

}  // namespace
}  // namespace HOG::Testing
