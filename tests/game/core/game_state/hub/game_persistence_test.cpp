// The hub's persistence over the profile system: the current profile's saved game written and
// loaded through the game's own parts and views, and the profile flags the hub reads.
#include "game/core/game_state/hub/game_persistence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "game/core/game_state/services/feature_call_journal.h"
#include "game/core/game_state/hub/game_test_world.h"
#include "game/core/game_state/in_game_ui/in_game_ui.h"
#include "game/core/game_state/inventory/inventory.h"
#include "game/core/game_state/inventory/inventory_item_factory.h"
#include "game/core/game_state/inventory/panel/objects_list_panel_behaviour.h"
#include "game/core/game_state/inventory/panel/panel_documents.h"
#include "game/core/game_state/saves/profile.h"
#include "game/core/game_state/saves/profile_system.h"
#include "game/core/game_state/tutorial/tutorial.h"
#include "support/scoped_env.h"
#include "ui/ui_manager.h"

namespace HOG::Testing {
namespace {

// Counts the locks taken and released around a save or load.
class LockingStreamer : public ViewStreamerControl {
public:
    // The playback controls do nothing; only the lock and unlock calls are of interest here.
    void start() override {}
    void stop() override {}
    void pause() override {}
    void resume() override {}
    void lock() override { ++locks; }
    void unlock() override { ++unlocks; }
    int locks = 0;
    int unlocks = 0;
};

// A loaded game wired to a real save persistence and profile system, with fake views and a
// temporary data directory. Member order matters: the directory and the environment variable come
// before the profile system, and the game comes last.
class GamePersistenceTest : public ::testing::Test {
protected:
    GamePersistenceTest() {
        persistence.setViewAccess(&w.views);
        persistence.setStreamer(&streamer);
        // Supplies the views that take part in a save or load, so each of the three fake views
        // must be listed here.
        persistence.addViewParts = [this](SaveGameParts& parts) {
            parts.views = {handleOf(location), handleOf(closeUp), handleOf(other)};
        };
        w.viewList = {&location, &closeUp, &other};
        addPanelDocuments(w.world.files());
        // Defines the item "key", which the save test adds to the inventory; it has to be in place
        // before the game loads.
        w.world.files().addFile(InventoryItemFactory::kItemListName,
                                "<root><items><v0><name v='key'/><id v='1'/></v0></items></root>");
        GameSeams seams = w.seams();
        seams.persistence = &persistence;
        game = std::make_unique<Game>(seams);
        // The game and the persistence refer to each other. The game receives its side through the
        // seams at construction, so the way back can only be set once it exists, and it is set
        // before load().
        persistence.setGame(game.get());
        game->load();
    }
    // The game goes while the persistence, the world and the views it points to are all still
    // alive.
    ~GamePersistenceTest() override { game.reset(); }

    // Counts whole-line matches in the world's call journal, which is separate from the game's own
    // journal of records.
    size_t count(const std::string& line) const { return size_t(std::count(w.journal.begin(), w.journal.end(), line)); }

    QXTest::TempDir dir;
    // Set before the profile system is constructed, so that profiles and saves land in the
    // temporary directory.
    QXTest::ScopedEnv home{"XDG_DATA_HOME", dir.path().c_str()};
    ProfileSystem profiles;
    GameSavePersistence persistence{profiles};
    GameTestWorld w;
    // The inventory panel's window, so the game reaches a real items list.
    QX::UIManager ui;
    LockingStreamer streamer;
    FakeView location{"location01", 1};
    FakeView closeUp{"closeup01", 2, GameViewAccess::kCloseUp};
    FakeView other{"location02", 3};
    std::unique_ptr<Game> game;
};

// Saves a known state, changes the stack, the journal and the panel, then loads. What is checked
// afterwards must therefore come from the file and not from what was left in memory.
TEST_F(GamePersistenceTest, TheCurrentProfilesSaveRestoresTheStackAndTheParts) {
    ASSERT_TRUE(profiles.createProfile(u"Ann"));
    const std::string path = profiles.getSaveGamePath(profiles.currentIndex());
    game->pushViewForTest(handleOf(location));
    game->pushViewForTest(handleOf(other));
    game->journal().add(AnimationStateRecord(1, AnimationStateRecord::kEnable, "door", 1));
    ASSERT_EQ(game->inventory().addItem("key", false), 0);
    ASSERT_TRUE(persistence.saveGame());
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(w.log.contains("savegame in "));

    game->pushViewForTest(handleOf(closeUp));
    game->journal().clear();
    // Emptied so that the activation counts below cover the load alone, without the pushes made
    // while setting up.
    w.journal.clear();
    auto* list = dynamic_cast<ObjectsListPanelBehaviour*>(
        game->inGameUI().inventoryPanel().findBehaviour(ObjectsListPanelBehaviour::kName));
    ASSERT_NE(list, nullptr);
    InventoryItem stale;
    InventoryItem::setText(stale.name, "stale");
    list->putItem(0, &stale, nullptr, true);
    ASSERT_TRUE(persistence.loadGame());
    // The panel's slots are emptied before the items are replaced and filled after: the saved key
    // alone is listed, first.
    ASSERT_NE(list->slot(0).item, nullptr);
    EXPECT_EQ(list->slot(0).item->nameText(), "key");
    EXPECT_FALSE(list->slot(1).used);
    // Bottom to top as saved; the close-up pushed after the save is gone.
    EXPECT_EQ(game->viewStack(), (std::vector<View*>{handleOf(location), handleOf(other)}));
    EXPECT_EQ(game->journal().count(), 1u);
    EXPECT_EQ(count("activate location01"), 1u);
    // Once as the reset closes the running stack, once as location02 is restored over it.
    EXPECT_EQ(count("deactivate location01"), 2u);
    EXPECT_EQ(count("activate location02"), 1u);
    EXPECT_EQ(count("activate closeup01"), 0u);
    // One lock for the save and one for the load, each matched by an unlock.
    EXPECT_EQ(streamer.locks, 2);
    EXPECT_EQ(streamer.unlocks, 2);
}

TEST_F(GamePersistenceTest, ADamagedSaveIsAFailedLoad) {
    game->pushViewForTest(handleOf(location));
    ASSERT_TRUE(persistence.saveGame());
    const std::string path = profiles.getSaveGamePath(profiles.currentIndex());
    // Leaves only the first 11 bytes, so the file exists but its content is cut short.
    std::filesystem::resize_file(path, 11);
    EXPECT_FALSE(persistence.loadGame());
    // A failed load does not bring back the running state: the view pushed before it is gone as
    // well.
    EXPECT_TRUE(game->viewStack().empty());
    std::filesystem::remove(path);
    // A missing file is reported the same way as a damaged one, by returning false.
    EXPECT_FALSE(persistence.loadGame());
}

TEST_F(GamePersistenceTest, ALoadStartsFromAResetHub) {
    game->pushViewForTest(handleOf(location));
    ASSERT_TRUE(persistence.saveGame());
    // From here to the queued call, each step dirties a piece of hub state after the save, so that
    // a reset that skipped one would show in the checks below.
    game->pushViewForTest(handleOf(other));
    game->addLockTime(2.0f);
    game->setLockFlag(true);
    game->raiseViewChangeLock();
    game->tasks().queueFreeCall<uint32_t>([](uint32_t) {}, 0u);
    ASSERT_TRUE(persistence.loadGame());
    EXPECT_EQ(game->lockTime(), 0.0f);
    EXPECT_FALSE(game->lockFlag());
    EXPECT_EQ(game->viewChangeLock(), 0);
    // The queued free call must have been dropped: had it survived beside the sound's task, the
    // sum would be 2.
    EXPECT_EQ(game->tasks().deferredCount() + game->tasks().immediateCount(), 1u);  // the view's sound
    EXPECT_EQ(game->viewStack(), std::vector<View*>{handleOf(location)});
    EXPECT_EQ(game->takenObjectId(), -1);
    EXPECT_EQ(game->selectedItem(), nullptr);
}

TEST_F(GamePersistenceTest, TheProfileFlagsAreReadAndSet) {
    ASSERT_TRUE(profiles.createProfile(u"Bo"));
    Profile* profile = persistence.currentProfile();
    ASSERT_EQ(profile, profiles.getCurrentProfile());
    EXPECT_EQ(persistence.currentOptions(), &profile->options);
    // Set by hand so the result does not depend on how a new profile starts. Taking the flag reads
    // and clears it, hence true and then false.
    profile->newGame = 1;
    EXPECT_TRUE(persistence.takeNewGameFlag());
    EXPECT_FALSE(persistence.takeNewGameFlag());
    persistence.setGameCompleted();
    EXPECT_EQ(profile->options.gameCompleted, 1);
    persistence.saveProfileOptions();
    EXPECT_TRUE(std::filesystem::exists(profiles.getProfileFilePath(profiles.currentIndex(), "opt")));
}

// Loaded at the game's start, every player has their own options, not only the current one: a
// switch of player in the dialog must not leave defaults to be written over the other's file.
TEST(GamePersistenceProfilesTest, EveryProfileGetsItsOwnOptions) {
    // Ann and Bea each get a different changed option, saved under index 0 and 1. The inner scope
    // destroys the first profile system, so the second one can only know these values from disk.
    // As just one profile can be current, both checks pass only if the other's options were loaded
    // too.
    QXTest::TempDir dir;
    QXTest::ScopedEnv home("XDG_DATA_HOME", dir.path().c_str());
    {
        ProfileSystem profiles;
        ASSERT_TRUE(profiles.createProfile(u"Ann"));
        profiles.getCurrentProfile()->options.musicVolume = 0.2f;
        ASSERT_TRUE(profiles.saveProfileOptions(0));
        ASSERT_TRUE(profiles.createProfile(u"Bea"));
        profiles.getCurrentProfile()->options.difficulty = 1;
        ASSERT_TRUE(profiles.saveProfileOptions(1));
    }
    ProfileSystem profiles;
    GameSavePersistence persistence(profiles);
    persistence.loadProfiles();
    ASSERT_EQ(profiles.profileCount(), 2);
    EXPECT_FLOAT_EQ(profiles.profile(0)->options.musicVolume, 0.2f);
    EXPECT_EQ(profiles.profile(1)->options.difficulty, 1);
}

// A game begun is written at once: the list's new-game flag and the difficulty chosen.
TEST(GamePersistenceProfilesTest, TakingTheNewGameFlagWritesTheListAndTheOptions) {
    QXTest::TempDir dir;
    QXTest::ScopedEnv home("XDG_DATA_HOME", dir.path().c_str());
    ProfileSystem profiles;
    ASSERT_TRUE(profiles.createProfile(u"Ann"));
    // Changed in memory only, with no explicit save, so finding it on disk later shows that taking
    // the flag wrote the options.
    profiles.getCurrentProfile()->options.difficulty = 1;
    GameSavePersistence persistence(profiles);
    // A freshly created profile already carries the flag; nothing in this test sets it.
    ASSERT_TRUE(persistence.takeNewGameFlag());
    // A second system over the same directory reads back what was written while the first is still
    // alive, so the write cannot have waited for its destruction.
    ProfileSystem again;
    GameSavePersistence reread(again);
    reread.loadProfiles();
    ASSERT_EQ(again.profileCount(), 1);
    EXPECT_EQ(again.profile(0)->newGame, 0);
    EXPECT_EQ(again.profile(0)->options.difficulty, 1);
}

}  // namespace
}  // namespace HOG::Testing
