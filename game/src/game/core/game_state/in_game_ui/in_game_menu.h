// The pause menu of play: back to the game, the options, or out to the main menu. The in-game UI
// opens it; while it is open the game is locked, views do not change and the screen's distortion
// pass is off.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/core/game_state/services/feature_game_links.h"
#include "game/core/game_state/services/game_message_dispatcher.h"

namespace QX {
class ILexBinder;
class UIWidget;
}  // namespace QX

namespace HOG {

class OptionsWindow;

class InGameMenu : public GameMessageListener {
public:
    static constexpr const char* kConfigName = "ingame_menu_config";
    // The options window the menu opens, whatever the settings name.
    static constexpr const char* kOptionsUiFile = "ingame_options_ui";
    static constexpr const char* kOptionsUiTable = "options_window";
    static constexpr const char* kOptionsPrefix = "IGOptions";
    // The actions the window's buttons call.
    static constexpr const char* kHideAction = "hideWindow";
    static constexpr const char* kOptionsAction = "showOptions";
    static constexpr const char* kExitAction = "exitGame";

    explicit InGameMenu(FeatureGameLinks links = {});
    ~InGameMenu() override;
    InGameMenu(const InGameMenu&) = delete;
    InGameMenu& operator=(const InGameMenu&) = delete;

    // Reads "ingame_menu_config"; a missing document or section leaves the names as they are.
    void loadConfig();
    // Binds the actions and loads the window hidden with its options window; nothing when loaded.
    void load();
    // The window on top of the others and the options window, when they exist.
    void render();
    void onGameMessage(const GameMessage& message) override;

    // The window part of the opening (the in-game UI locks and announces): the distortion pass off,
    // the window on top of the stack and shown. Nothing when the menu is not loaded.
    void showWindow();
    // Announces the closing (message 26), lowers the view-change lock (not below 0), hides the window,
    // turns the distortion pass back on and unlocks the game.
    void hideWindow();
    // Opens the options window over the menu, with the current settings.
    void showOptions();
    // Closes the menu, writes the profile list and leaves for the main menu.
    void exitGame();

    bool isShown() const { return mShown; }
    bool isLoaded() const { return mLoaded; }
    QX::UIWidget* window() const { return mWindow; }
    OptionsWindow* optionsWindow() const { return mOptions.get(); }

    // The settings' names, at most 127 characters each.
    std::string menuUiFile;
    std::string menuUiTable;
    std::string optionsUiFile;
    std::string optionsUiTable;

private:
    // The closing's first three steps, shared by hideWindow and exitGame.
    void close();
    void sendToAll(GameMessageType type);
    void bindAction(const char* name, void (InGameMenu::*method)());
    void unbindActions();

    FeatureGameLinks mLinks;
    std::unique_ptr<OptionsWindow> mOptions;
    bool mLoaded = false;
    bool mShown = false;
    QX::UIWidget* mWindow = nullptr;  // a root of the UI manager
    std::vector<std::pair<std::string, const QX::ILexBinder*>> mActions;
};

}  // namespace HOG
