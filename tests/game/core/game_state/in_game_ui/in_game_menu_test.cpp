// The in-game menu: its settings, its window loaded hidden with the options window beside it, the
// distortion pass off while it is shown, its three actions (back to the game, the options, out to
// the main menu in the order that unlocks everything before the switch), and a menu whose window did
// not load.
#include "game/core/game_state/in_game_ui/in_game_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/timer_manager.h"
#include "game/core/app_state_manager.h"
#include "game/core/main_menu_state/options_window.h"
#include "game/core/recording_app_state.h"
#include "game/support/fake_game_services.h"
#include "game/support/feature_links.h"
#include "game/support/feature_message_log.h"
#include "script/lex_binder.h"
#include "support/memory_file_reader.h"
#include "support/sprite_fixtures.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

using HOG::GameMessageType;
using HOG::InGameMenu;

// Runs a real InGameMenu on in-memory documents, with a fake set of game services around it. The
// fixture has the managers in place before it builds the menu, so the menu's named actions can be
// found and invoked, and messages on the services' bus reach both the recorder and the menu. Tests
// open the menu directly, close or leave it through its actions, and then read the outcome from
// the fake services, the recorder, the render system and the shared order list.
constexpr char kConfig[] = R"(<root><MainMenuConfig>
  <UIInGameMenuFile v='in_game_menu_ui'/><UIInGameMenuTable v='in_game_menu'/>
  <UIOptionsFile v='some_options_ui'/><UIOptionsTable v='some_table'/>
</MainMenuConfig></root>)";

// The window's shape as the demo has it: a root with the three buttons, each fading in and out.
constexpr char kMenuWindow[] = R"(
local function idle(t)
    local function fade(value) return { { target = t.id, property = "transparency", value = value, duration = 0.25 } } end
    t.states = { { id = "onIdle", propertyChanges = fade(1) }, { id = "onHide", propertyChanges = fade(0) } }
    return t
end
in_game_menu = idle({ id = "in_game_menu", class = "UIWidget",
    childs = { idle({ id = "btnResume", class = "UIWidget" }), idle({ id = "btnOptions", class = "UIWidget" }),
               idle({ id = "btnMainMenu", class = "UIWidget" }) } })
)";

// The table is called options_window, not some_table as in the settings, so it loads only if the
// menu puts its own names in place of the configured ones.
constexpr char kOptionsWindow[] = R"(
options_window = { id = "options_window", class = "UIWidget",
    states = { { id = "onIdle", propertyChanges = { { target = "options_window", property = "transparency", value = 1,
                                                     duration = 0.25 } } } } }
)";

// The menu is the last member, so it is destroyed first, while the action manager, the UI manager
// and the services it was set up with still exist.
class InGameMenuTest : public ::testing::Test {
protected:
    // With withWindow false only the menu's own window document is left out; the settings and the
    // options window's document are still there.
    explicit InGameMenuTest(bool withWindow = true) {
        files.addFile(InGameMenu::kConfigName, kConfig);
        if (withWindow) files.addFile("in_game_menu_ui", kMenuWindow);
        files.addFile(InGameMenu::kOptionsUiFile, kOptionsWindow);
        services.bus.addListener(&recorder);
        HOG::FeatureGameLinks links = HOG::Testing::linksOf(services);
        // The menu does not exist yet when this link is made; the lambda looks it up only when the
        // list is saved. Its entry tells whether the window was still up at that moment.
        links.saveProfileList = [this] { order.push_back(menu->isShown() ? "list saved, shown" : "list saved"); };
        menu = std::make_unique<InGameMenu>(links);
        services.bus.addListener(menu.get());
        // The settings must be read before load(), which finds the window by the file and table
        // names they give.
        menu->loadConfig();
        menu->load();
    }

    // Goes through the registered name, so it also checks that the action is bound. A failed
    // assertion ends only this helper, not the test that called it.
    void act(const char* name) {
        QX::ILexBinder* binder = actions.findFunction(name);
        ASSERT_NE(binder, nullptr) << name;
        binder->invoke();
    }

    bool distortionOn() { return frame.renderSystem().isDistortionEnabled(); }

    QXTest::LogCapture log;
    QXTest::RecordingFrame frame;
    QXTest::MemoryFileSystem files;
    QX::LexBindedFunctionManager actions;
    QX::TimerManager timers;
    apptest::Journal journal;
    QX::UIManager ui;
    HOG::AppStateManager states;
    HOG::Testing::FakeGameServices services;
    HOG::Testing::FeatureMessageLog recorder;
    // Shared by the save link and the exit test's unload hook, so that their relative order can be
    // compared.
    std::vector<std::string> order;
    std::unique_ptr<InGameMenu> menu;
};

TEST_F(InGameMenuTest, ReadsItsSettingsAndLoadsTheGamesOptionsWindowBesideIt) {
    EXPECT_EQ(menu->menuUiFile, "in_game_menu_ui");
    EXPECT_EQ(menu->menuUiTable, "in_game_menu");
    ASSERT_TRUE(menu->isLoaded());
    QX::UIWidget* window = menu->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->name, "in_game_menu");
    EXPECT_FALSE(window->shown);
    // The settings' options names only matter until the menu loads.
    EXPECT_EQ(menu->optionsUiFile, InGameMenu::kOptionsUiFile);
    HOG::OptionsWindow* options = menu->optionsWindow();
    ASSERT_TRUE(options->loaded);
    EXPECT_EQ(options->prefix, "IGOptions");
    EXPECT_EQ(options->uiTable, "options_window");
    EXPECT_NE(actions.findFunction("IGOptionsHide"), nullptr);
    for (const char* name : {InGameMenu::kHideAction, InGameMenu::kOptionsAction, InGameMenu::kExitAction})
        EXPECT_NE(actions.findFunction(name), nullptr) << name;
}

TEST_F(InGameMenuTest, LongNamesInTheSettingsAreCut) {
    // Adding the file under the same name replaces the fixture's settings for the next
    // loadConfig().
    files.addFile(InGameMenu::kConfigName, "<root><MainMenuConfig><UIInGameMenuTable v='" + std::string(300, 't') +
                                               "'/></MainMenuConfig></root>");
    InGameMenu other;
    other.loadConfig();
    // Of the 300 characters 127 are kept. The file name, absent from these settings, stays empty.
    EXPECT_EQ(other.menuUiTable, std::string(127, 't'));
    EXPECT_TRUE(other.menuUiFile.empty());
}

TEST_F(InGameMenuTest, ShownOnTopWithTheDistortionPassOff) {
    menu->showWindow();
    ui.update();  // the window's states move on with the frame
    EXPECT_TRUE(menu->isShown());
    EXPECT_TRUE(menu->window()->shown);
    EXPECT_EQ(ui.getTopWindow(), menu->window());
    EXPECT_FALSE(distortionOn());
    EXPECT_TRUE(ui.isWidgetReachable(menu->window()->findChild("btnMainMenu")));
    // Locking and the announcement are the in-game UI's part of the opening.
    EXPECT_FALSE(services.locked);
    EXPECT_EQ(recorder.count(GameMessageType::InGameMenuOpened), 0u);
}

TEST_F(InGameMenuTest, ResumeClosesTheWindowAndUnlocksPlay) {
    menu->showWindow();
    // showWindow() locks nothing itself, so the lock and the counter are set by hand to give the
    // close something to undo.
    services.locked = true;
    services.changeLock = 1;
    ui.update();
    act(InGameMenu::kHideAction);
    ui.update();
    EXPECT_FALSE(menu->isShown());
    EXPECT_TRUE(distortionOn());
    EXPECT_FALSE(services.locked);
    EXPECT_EQ(services.changeLock, 0);
    EXPECT_FALSE(ui.isWidgetReachable(menu->window()->findChild("btnResume")));
    ASSERT_EQ(recorder.count(GameMessageType::InGameMenuClosed), 1u);
    EXPECT_EQ(recorder.entries.back().sender, nullptr);
    // A second close keeps the counter at 0.
    act(InGameMenu::kHideAction);
    // The first close took the counter from 1 to 0; the second must not take it to -1, which would
    // leave the next lock at 0.
    EXPECT_EQ(services.changeLock, 0);
}

TEST_F(InGameMenuTest, MainMenuClosesEverythingBeforeLeavingForTheMenu) {
    auto game = std::make_unique<apptest::RecordingState>("Game", journal);
    apptest::RecordingState* gameState = game.get();
    // Runs while the Game state is being left and notes what still holds then. A hidden window, no
    // lock and one closed message give "left after 26"; a window still up would give "left
    // locked".
    gameState->onUnload = [&] {
        order.push_back(std::string("left") + (menu->isShown() || services.locked ? " locked" : "") +
                        (recorder.count(GameMessageType::InGameMenuClosed) == 1 ? " after 26" : ""));
    };
    states.addState(std::move(game));
    states.addState(std::make_unique<apptest::RecordingState>("MainMenu", journal));
    states.setState("Game");
    gameState->loaded = true;

    menu->showWindow();
    services.locked = true;
    services.changeLock = 1;
    act(InGameMenu::kExitAction);
    // The plain "list saved" shows that the window was hidden before the profile list was saved,
    // and its place shows that the save came before the state was left.
    EXPECT_EQ(order, (std::vector<std::string>{"list saved", "left after 26"}));
    // No update runs between the action and this check, so the switch has to happen within the
    // action.
    ASSERT_NE(states.current(), nullptr);
    EXPECT_STREQ(states.current()->getName(), "MainMenu");
    EXPECT_EQ(services.changeLock, 0);
    EXPECT_TRUE(distortionOn());
}

TEST_F(InGameMenuTest, TheOptionsOpenOverTheMenuAndComeBackToTheGame) {
    menu->showWindow();
    HOG::OptionsWindow& options = *menu->optionsWindow();
    // Set to 1 beforehand so that the 0 below can only come from the options action.
    options.fromMainMenu = 1;
    act(InGameMenu::kOptionsAction);
    EXPECT_TRUE(options.isShown());
    EXPECT_EQ(options.fromMainMenu, 0);
    EXPECT_EQ(ui.getTopWindow(), options.window);
    EXPECT_TRUE(options.window->ownerDrawn);  // drawn with the menu, over the rest
    // Escape closes the menu and leaves the options window to its own button.
    act(InGameMenu::kHideAction);
    EXPECT_TRUE(options.isShown());
    act("IGOptionsHide");
    EXPECT_FALSE(options.isShown());

    // The credits close the menu first: it must not float over the game they come back to.
    menu->showWindow();
    act(InGameMenu::kOptionsAction);
    act("IGOptionsAuthors");
    EXPECT_FALSE(menu->isShown());
    // One message from the hide action earlier in this test and one from the credits.
    EXPECT_EQ(recorder.count(GameMessageType::InGameMenuClosed), 2u);
}

TEST_F(InGameMenuTest, LeavingTakesTheActionsAndTheWindowsAway) {
    const size_t roots = ui.roots().size();
    menu.reset();
    for (const char* name : {InGameMenu::kHideAction, InGameMenu::kOptionsAction, InGameMenu::kExitAction,
                             "IGOptionsHide", "IGOptionsAuthors"})
        EXPECT_EQ(actions.findFunction(name), nullptr) << name;
    // The two roots that go are the menu's window and the options window.
    EXPECT_EQ(ui.roots().size(), roots - 2);
}

class InGameMenuWithoutWindowTest : public InGameMenuTest {
protected:
    InGameMenuWithoutWindowTest() : InGameMenuTest(false) {}
};

TEST_F(InGameMenuWithoutWindowTest, StaysUnloadedAndShowsNothing) {
    EXPECT_FALSE(menu->isLoaded());
    EXPECT_EQ(menu->window(), nullptr);
    // The options document is available here, so it is the missing menu window that keeps the
    // options from loading.
    EXPECT_FALSE(menu->optionsWindow()->loaded);
    menu->showWindow();
    EXPECT_FALSE(menu->isShown());
    // The distortion pass must stay on: with no window shown, there would be no close button to
    // bring it back.
    EXPECT_TRUE(distortionOn());
    // The actions are bound even without a window, since act() would fail otherwise; this one
    // simply shows nothing.
    act(InGameMenu::kOptionsAction);
    EXPECT_FALSE(menu->optionsWindow()->isShown());
    // Closing still unlocks what a caller locked.
    services.locked = true;
    act(InGameMenu::kHideAction);
    EXPECT_FALSE(services.locked);
}

}  // namespace
