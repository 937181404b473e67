// The in-game menu: resume, options and exit to the main menu. While it is open the game is locked
// and views do not change. Stands in until the game features are built: opening and closing with
// their messages, the lock, the view-change lock and a small window with "Resume" and "Main menu"
// are real; the options are recorded.
#pragma once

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

class InGameMenu : public GameMessageListener {
public:
    explicit InGameMenu(FeatureGameLinks links = {});
    ~InGameMenu() override;

    static constexpr const char* kUiFile = "in_game_menu_ui";
    static constexpr const char* kUiTable = "in_game_menu";
    // The actions the window's buttons call.
    static constexpr const char* kHideAction = "hideWindow";
    static constexpr const char* kOptionsAction = "showOptions";
    static constexpr const char* kExitAction = "exitGame";

    InGameMenu(const InGameMenu&) = delete;
    InGameMenu& operator=(const InGameMenu&) = delete;

    void loadConfig();
    // Binds the actions and loads the window hidden (package "default"). Without a UI manager or
    // with a window that does not load the menu still opens and closes, with nothing shown.
    void load();
    // Draws the window while it is shown or fading out.
    void render();
    void onGameMessage(const GameMessage& message) override;

    // Shows the window on top, locks the game, broadcasts message 25 and raises the view-change
    // lock. Nothing when it is already shown.
    void showWindow();
    // Broadcasts message 26, lowers the view-change lock (not below 0), hides the window and
    // unlocks the game. Nothing when it is not shown, so the lock is lowered once per opening.
    void hideWindow();
    void showOptions();
    // Closes the menu and leaves for the main menu.
    void exitGame();

    bool isShown() const { return mShown; }
    bool isLoaded() const { return mLoaded; }
    QX::UIWidget* window() const { return mWindow; }

private:
    // To every listener: nobody is named as the sender.
    void sendToAll(GameMessageType type);
    void bindAction(const char* name, void (InGameMenu::*method)());
    void unbindActions();

    FeatureGameLinks mLinks;
    bool mLoaded = false;
    bool mShown = false;
    QX::UIWidget* mWindow = nullptr;  // a root of the UI manager
    std::vector<std::pair<std::string, const QX::ILexBinder*>> mActions;
};

}  // namespace HOG
