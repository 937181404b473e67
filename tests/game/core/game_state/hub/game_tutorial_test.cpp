// The game's tutorial and its box as the hub makes them: the box's window loaded, the tutorial reading
// the menu, the notebook and the inventory through the game, the hint pressed without its charge, the
// notebook's lock, and a new game or a restored one that hides a box left up and frees the notebook.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/timer_manager.h"
#include "game/core/game_state/hub/game.h"
#include "game/core/game_state/hub/game_persistence.h"
#include "game/core/game_state/hints/hint_system.h"
#include "game/core/game_state/in_game_ui/in_game_menu.h"
#include "game/core/game_state/in_game_ui/in_game_ui.h"
#include "game/core/game_state/notebook/notebook_ui.h"
#include "game/core/game_state/saves/profile_system.h"
#include "game/core/game_state/saves/save_load_game_progress_system.h"
#include "game/core/game_state/services/feature_call_journal.h"
#include "game/core/game_state/tutorial/tutorial.h"
#include "game/core/game_state/tutorial/tutorial_message_box.h"
#include "game/core/game_state/tutorial/tutorial_world.h"
#include "game_test_world.h"
#include "ui/ui_manager.h"

namespace HOG::Testing {
namespace {

class GameTutorialTest : public ::testing::Test {
protected:
    GameTutorialTest() {
        w.world.files().addFile("tutorial_box_ui", kBoxWindow);
        w.world.files().addFile(TutorialMessageBox::kConfigName, kBoxConfig);
        FeatureCallJournal::clear();
    }
    ~GameTutorialTest() override { w.game.reset(); }

    GameTestWorld w;
    QX::TimerManager timers;
    QX::UIManager ui;
};

TEST_F(GameTutorialTest, TheTutorialReachesTheGamesMenuNotebookAndInventory) {
    Game& game = w.makeGame();
    TutorialMessageBox& box = game.tutorialMessageBox();
    ASSERT_NE(box.window, nullptr);
    const Tutorial& tutorial = *game.tutorials().front();
    EXPECT_EQ(tutorial.box(), &box);
    const FeatureGameLinks& links = tutorial.links();
    ASSERT_TRUE(links.inGameMenuShown && links.notebookOpened && links.itemHeld && links.activeView);

    EXPECT_FALSE(links.notebookOpened());
    game.inGameUI().notebook().setOpened(true);
    EXPECT_TRUE(links.notebookOpened());
    game.inGameUI().notebook().setOpened(false);

    EXPECT_FALSE(links.inGameMenuShown());
    game.inGameUI().menuClicked();
    EXPECT_EQ(links.inGameMenuShown(), game.inGameUI().menu().isShown());
    game.inGameUI().menu().hideWindow();

    EXPECT_FALSE(links.itemHeld("key"));
    EXPECT_EQ(links.activeView(), game.getActiveView());
}

TEST_F(GameTutorialTest, TheBoxPressesTheHintWithoutItsChargeAndLocksTheNotebook) {
    Game& game = w.makeGame();
    TutorialMessageBox& box = game.tutorialMessageBox();
    int searches = 0;
    HintSystem& hints = game.inGameUI().hintSystem();
    hints.setSearch([&searches](HintResult& result) {
        ++searches;
        result = {};
        result.type = HT_DO_ACTION;
    });
    hints.progress = 0.5f;  // half charged: a press that used the charge would empty it
    box.targetItem = "key";
    box.setLockMode(TutorialMessageBox::kLockNotebook);
    box.show(TutorialMessageBox::kButtonSkip, nullptr);
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(hints.progress, 0.5f);
    EXPECT_TRUE(game.inGameUI().notebook().locked);
    EXPECT_EQ(game.viewChangeLock(), 1);

    // A new game: the box left up goes, with its locks.
    game.startNewGame();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(game.viewChangeLock(), 0);
    EXPECT_FALSE(game.inGameUI().notebook().locked);
    EXPECT_EQ(box.lockMode, TutorialMessageBox::kLockNothing);
}

// A restored part starts again from waiting: the saved game's loader hides the box first, and no lock
// of a part that is not shown outlives the load.
TEST_F(GameTutorialTest, ARestoreHidesTheBoxAndFreesTheNotebook) {
    Game& game = w.makeGame();
    TutorialMessageBox& box = game.tutorialMessageBox();
    box.setLockMode(TutorialMessageBox::kLockNotebook);
    box.show(TutorialMessageBox::kButtonSkip, nullptr);
    ProfileSystem profiles;
    GameSavePersistence persistence(profiles);
    persistence.setGame(&game);
    const SaveGameParts parts = persistence.parts();
    ASSERT_TRUE(parts.hideTutorialBox);
    parts.hideTutorialBox();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(game.viewChangeLock(), 0);
    EXPECT_FALSE(game.inGameUI().notebook().locked);
}

}  // namespace
}  // namespace HOG::Testing
