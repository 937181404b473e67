// The hub with the real view streamer: while a saved game is written or read the streamer is paused or
// its lock is held, so no view is loaded or unloaded meanwhile.
#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "game/core/game_state/hub/game.h"
#include "game/core/game_state/views/view_streamer.h"
#include "game_test_world.h"

namespace HOG::Testing {
namespace {

// Notes, at each save and load, whether the streamer could have run a pass: not paused and its lock
// free for another thread.
class LockCheckingPersistence : public FakePersistence {
public:
    LockCheckingPersistence(Journal& journal, ViewStreamer& streamer) : FakePersistence(journal), mStreamer(streamer) {}
    bool loadGame() override {
        loadsUnlocked += passPossible() ? 1 : 0;
        ++loads;
        return FakePersistence::loadGame();
    }
    bool saveGame() override {
        savesUnlocked += passPossible() ? 1 : 0;
        if (!mStreamer.isPaused()) ++runningSaves;
        ++saves;
        return FakePersistence::saveGame();
    }
    int loads = 0;
    int saves = 0;
    int loadsUnlocked = 0;
    int savesUnlocked = 0;
    int runningSaves = 0;

private:
    bool passPossible() { return !mStreamer.isPaused() && lockFreeElsewhere(); }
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

TEST(GameStreamerThreadsTest, NoPassRunsWhileTheGameIsSavedOrLoaded) {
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
    // The autosave ran while the streamer was running: its lock kept the pass out.
    EXPECT_EQ(persistence.runningSaves, 1);
}

}  // namespace
}  // namespace HOG::Testing
