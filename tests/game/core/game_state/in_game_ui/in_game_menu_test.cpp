// The in-game menu's window: loaded hidden, shown while the menu is open, and its two actions, which
// resume play or close the menu and leave for the main menu.
#include "game/core/game_state/in_game_ui/in_game_menu.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/core/recording_app_state.h"
#include "base/timer_manager.h"
#include "game/support/feature_links.h"
#include "game/support/feature_message_log.h"
#include "game/core/app_state_manager.h"
#include "game/support/fake_game_services.h"
#include "script/lex_binder.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

using HOG::GameMessageType;
using HOG::InGameMenu;

// The window's shape as the demo has it: a root with the two buttons, each fading in and out.
constexpr char kMenuWindow[] = R"(
local function idle(t)
    local function fade(value) return { { target = t.id, property = "transparency", value = value, duration = 0.25 } } end
    t.states = { { id = "onIdle", propertyChanges = fade(1) }, { id = "onHide", propertyChanges = fade(0) } }
    return t
end
in_game_menu = idle({ id = "in_game_menu", class = "UIWidget",
    childs = { idle({ id = "btnResume", class = "UIWidget" }), idle({ id = "btnMainMenu", class = "UIWidget" }) } })
)";

class InGameMenuTest : public ::testing::Test {
protected:
    explicit InGameMenuTest(bool withWindow = true) {
        if (withWindow) files.addFile(InGameMenu::kUiFile, kMenuWindow);
        services.bus.addListener(&recorder);
        menu = std::make_unique<InGameMenu>(HOG::Testing::linksOf(services));
        services.bus.addListener(menu.get());
        menu->loadConfig();
        menu->load();
    }

    void act(const char* name) {
        QX::ILexBinder* binder = actions.findFunction(name);
        ASSERT_NE(binder, nullptr) << name;
        binder->invoke();
    }

    QXTest::LogCapture log;
    QXTest::MemoryFileSystem files;
    QX::LexBindedFunctionManager actions;
    QX::TimerManager timers;
    apptest::Journal journal;
    QX::UIManager ui;
    HOG::AppStateManager states;
    HOG::Testing::FakeGameServices services;
    HOG::Testing::FeatureMessageLog recorder;
    std::unique_ptr<InGameMenu> menu;
};

TEST_F(InGameMenuTest, LoadsItsWindowHiddenAndShowsItWhileOpen) {
    ASSERT_TRUE(menu->isLoaded());
    QX::UIWidget* window = menu->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->name, "in_game_menu");
    EXPECT_FALSE(window->shown);

    menu->showWindow();
    ui.update();  // the window's states move on with the frame
    EXPECT_TRUE(menu->isShown());
    EXPECT_TRUE(window->shown);
    EXPECT_TRUE(services.locked);
    EXPECT_EQ(services.changeLock, 1);
    EXPECT_TRUE(ui.isWidgetReachable(window->findChild("btnMainMenu")));
}

TEST_F(InGameMenuTest, ResumeClosesTheWindowAndUnlocksPlay) {
    menu->showWindow();
    ui.update();
    act(InGameMenu::kHideAction);
    ui.update();
    EXPECT_FALSE(menu->isShown());
    EXPECT_FALSE(services.locked);
    EXPECT_EQ(services.changeLock, 0);
    EXPECT_FALSE(ui.isWidgetReachable(menu->window()->findChild("btnResume")));
    // A second close changes nothing.
    act(InGameMenu::kHideAction);
    EXPECT_EQ(services.changeLock, 0);
    EXPECT_EQ(recorder.count(GameMessageType::InGameMenuOpened), 1u);
    EXPECT_EQ(recorder.count(GameMessageType::InGameMenuClosed), 1u);
}

TEST_F(InGameMenuTest, MainMenuClosesTheWindowThenLeavesForTheMenu) {
    auto game = std::make_unique<apptest::RecordingState>("Game", journal);
    apptest::RecordingState* gameState = game.get();
    bool closedBeforeLeaving = false;
    gameState->onUnload = [&] { closedBeforeLeaving = !menu->isShown() && !services.locked; };
    states.addState(std::move(game));
    states.addState(std::make_unique<apptest::RecordingState>("MainMenu", journal));
    states.setState("Game");
    gameState->loaded = true;

    menu->showWindow();
    act(InGameMenu::kExitAction);
    EXPECT_TRUE(closedBeforeLeaving);
    ASSERT_NE(states.current(), nullptr);
    EXPECT_STREQ(states.current()->getName(), "MainMenu");
    EXPECT_FALSE(menu->isShown());
    EXPECT_EQ(services.changeLock, 0);
    EXPECT_EQ(recorder.count(GameMessageType::InGameMenuClosed), 1u);
}

TEST_F(InGameMenuTest, LeavingTakesTheActionsAndTheWindowAway) {
    const size_t roots = ui.roots().size();
    menu.reset();
    EXPECT_EQ(actions.findFunction(InGameMenu::kHideAction), nullptr);
    EXPECT_EQ(actions.findFunction(InGameMenu::kExitAction), nullptr);
    EXPECT_EQ(ui.roots().size(), roots - 1);
}

class InGameMenuWithoutWindowTest : public InGameMenuTest {
protected:
    InGameMenuWithoutWindowTest() : InGameMenuTest(false) {}
};

// A window that does not load leaves the menu working as before: it opens, locks and closes.
TEST_F(InGameMenuWithoutWindowTest, StillOpensAndCloses) {
    EXPECT_EQ(menu->window(), nullptr);
    menu->showWindow();
    EXPECT_TRUE(services.locked);
    act(InGameMenu::kHideAction);
    EXPECT_FALSE(menu->isShown());
    EXPECT_FALSE(services.locked);
}

}  // namespace
