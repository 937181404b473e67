// The script API on the game hub itself: registered through the hub's seam in every new script
// state, its switches and lock acting at once, and its requests reaching the game's features at
// the task pass.
#include "game/core/game_state/hub/script_api_game.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/core/game_cursor_manager.h"
#include "game/core/game_state/hub/game_test_world.h"
#include "game/core/game_state/in_game_ui/in_game_ui.h"
#include "game/core/game_state/inventory/panel/inventory_panel_ui.h"
#include "game/core/game_state/notebook/notebook_ui.h"
#include "game/core/game_state/in_game_ui/ui_message_manager.h"
#include "script/lua_script_2.h"

namespace HOG::Testing {
namespace {

class ScriptApiGameTest : public ::testing::Test {
protected:
    ScriptApiGameTest() {
        GameSeams seams = w.seams();
        seams.registerScriptApi = &ScriptApi::registerInto;
        w.game = std::make_unique<Game>(std::move(seams));
        w.game->load();
        services = std::make_unique<GameScriptServices>(*w.game, nullptr, nullptr);
        ScriptApi::install(services.get());
    }
    ~ScriptApiGameTest() override { ScriptApi::install(nullptr); }

    Game& game() { return *w.game; }
    void run(const std::string& text) { ASSERT_TRUE(game().scriptState().script()->runText(text, "=test")); }

    GameTestWorld w;
    std::unique_ptr<GameScriptServices> services;
};

TEST_F(ScriptApiGameTest, SwitchesAndTheLockActAtOnce) {
    run("gGame.lock(2)  gGame.lock(0/0)  gGame.setDebugTriggersEnabled(true)  gGame.setAutosaveEnabled(false)"
        "  gInventory.setInventoryPanelLocking(true)");
    EXPECT_FLOAT_EQ(game().lockTime(), 2.0f);  // the NaN added nothing
    EXPECT_TRUE(game().isLocked());
    EXPECT_TRUE(game().debugTriggers);
    EXPECT_FALSE(game().savingEnabled);
    EXPECT_TRUE(game().inGameUI().inventoryPanel().isLocked());
    EXPECT_TRUE(game().inGameUI().amuletsLock);
}

TEST_F(ScriptApiGameTest, RequestsReachTheFeaturesAtTheTaskPass) {
    run("gGame.endGame()  gUIMessageManager.showNonLocalizedMessage('hello', 2)  gGame.pushNotebookRecord('s', 'r')"
        "  gView.lockViewChanging(true)");
    EXPECT_FALSE(game().gameCompleted);
    EXPECT_EQ(game().viewChangeLock(), 0);
    game().tasks().flush();
    EXPECT_TRUE(game().gameCompleted);
    EXPECT_EQ(game().viewChangeLock(), 1);
    ASSERT_EQ(game().uiMessages().messages().size(), 1u);
    EXPECT_TRUE(game().inGameUI().notebook().hasRecord("s", "r"));

    // Showing a record never pushed adds nothing.
    run("gGame.showNotebookRecord('s', 'never')");
    game().tasks().flush();
    EXPECT_FALSE(game().inGameUI().notebook().hasRecord("s", "never"));
    run("gUIMessageManager.hideAllMessages()");
    EXPECT_TRUE(game().uiMessages().messages().empty());
}

// A movie shows the normal cursor, keeping the hot spot's as the previous one.
TEST_F(ScriptApiGameTest, AMovieSwitchesToTheNormalCursor) {
    GameCursorManager cursors;
    cursors.setCursor(3);
    run("gGame.playMovie('movie_xml')");
    EXPECT_EQ(cursors.currentCursor(), 3);  // at the task pass, with the movie
    game().tasks().flush();
    EXPECT_EQ(cursors.currentCursor(), 0);
    EXPECT_EQ(cursors.previousCursor(), 3);
}

TEST_F(ScriptApiGameTest, ANewGameStateGetsTheTablesAgain) {
    game().startNewGame();
    ASSERT_NE(game().scriptState().script(), nullptr);
    run("__f = type(gGame.lock) == 'function' and type(gProfile.enableAmuletsBtn) == 'function' and 1 or 0");
    double f = 0;
    EXPECT_TRUE(game().scriptState().script()->readNumber("__f", f));
    EXPECT_EQ(f, 1);
}

}  // namespace
}  // namespace HOG::Testing
