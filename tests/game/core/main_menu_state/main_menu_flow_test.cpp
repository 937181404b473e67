// The game's own start on the demo content, frame by frame on the recording device: the logos give
// way to the main menu, the first player is named, Play opens the difficulty and its OK enters the
// game; back in the menu, Exit saves the profiles and asks to quit.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "base/timer_manager.h"
#include "game/core/app_state_manager.h"
#include "game/core/game_application.h"
#include "game/core/game_state/saves/profile_system.h"
#include "game/core/main_menu_state/difficult_selection_window.h"
#include "game/core/main_menu_state/enter_profile_name_window.h"
#include "game/core/main_menu_state/main_menu.h"
#include "input/input_manager_win_mac.h"
#include "main_menu_world.h"
#include "platform/recording_render_device.h"
#include "script/lex_binder.h"
#include "support/fake_window_system.h"
#include "ui/ui_label.h"
#include "ui/ui_text_edit.h"
#include "ui/ui_widget.h"

namespace {

class DemoApplication : public GameApplication {
public:
    std::unique_ptr<QX::Platform::RenderBackend> createRenderBackend() override {
        return std::make_unique<QX::Platform::RecordingRenderBackend>(script);
    }
    std::shared_ptr<QX::Platform::RecordingScript> script = std::make_shared<QX::Platform::RecordingScript>();
};

std::string currentState() {
    HOG::IAppState* state = HOG::AppStateManager::instance().current();
    return state ? state->getName() : "-";
}

TEST(MainMenuFlowTest, LogosMenuPlayDifficultyGameAndExit) {
    QXTest::TempDir data;
    QXTest::ScopedEnv home("XDG_DATA_HOME", data.path().c_str());
    DemoApplication app;
    QXTest::FakeWindowSystem system;
    QX::MainWindow window(app, system);
    window.create();
    app.inputManager->startDevices();
    app.init();
    // One pass of the pump; false once the application asked to quit.
    const auto frame = [&] { return window.runPass(); };
    const auto press = [&](const char* action) {
        QX::ILexBinder* binder = app.lexBindedFunctionManager->findFunction(action);
        if (!binder) {
            ADD_FAILURE() << action << " is not bound";
            return false;
        }
        binder->invoke();
        return frame();
    };

    // The demo starts on its logos; their timing and skipping are the logo state's tests'. Here the
    // run leaves them as their end does.
    ASSERT_TRUE(frame());
    ASSERT_EQ(currentState(), "LogoGameState");
    HOG::AppStateManager::instance().setState("MainMenu");
    ASSERT_TRUE(frame());
    ASSERT_EQ(currentState(), "MainMenu");
    HOG::MainMenu& menu = HOG::MainMenu::instance();
    ASSERT_NE(menu.root, nullptr);
    EXPECT_TRUE(menu.root->shown);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(frame());
    ASSERT_NE(menu.profileNameLabel, nullptr);
    EXPECT_FALSE(menu.root->findChild("more_games")->enabled);

    // Only the default profile: the first name window asks for a name.
    ASSERT_TRUE(menu.firstProfileNameWindow->visible);
    menu.firstProfileNameWindow->textEdit->caption->setText(QX::WString(u"Ada"));
    ASSERT_TRUE(press("firstEnterProfileName_btnOkClicked"));
    EXPECT_FALSE(menu.firstProfileNameWindow->visible);
    EXPECT_EQ(menu.profileNameLabel->text(), u"Ada");

    ASSERT_TRUE(press("mainMenu_btnPlayClicked"));
    ASSERT_TRUE(menu.difficultyWindow->visible);
    ASSERT_TRUE(press("MMDiffOK"));
    EXPECT_EQ(currentState(), "Game");
    EXPECT_EQ(menu.root, nullptr);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(frame());

    // Back to the menu, then out through the exit question.
    HOG::AppStateManager::instance().setState("MainMenu");
    ASSERT_TRUE(frame());
    ASSERT_EQ(currentState(), "MainMenu");
    EXPECT_FALSE(menu.firstProfileNameWindow->visible);
    ASSERT_TRUE(press("mainMenu_btnExitClicked"));
    EXPECT_TRUE(menu.confirmExitDialog->shown);
    EXPECT_FALSE(app.quitRequested);
    EXPECT_FALSE(press("confirmExitDialog_btnOkClicked"));
    EXPECT_TRUE(app.quitRequested);
    HOG::ProfileSystem& profiles = HOG::ProfileSystem::instance();
    EXPECT_TRUE(std::filesystem::exists(HOG::ProfileSystem::userFolder() + "profilelist.dat"));
    EXPECT_TRUE(std::filesystem::exists(profiles.getProfileFilePath(profiles.currentIndex(), "opt")));
    app.shutdown();
}

}  // namespace
