// The in-game menu: resume, options and exit to the main menu. While it is open the game is locked
// and views do not change. Stands in until the game features are built: opening and closing with
// their messages, the lock and the view-change lock are real; the window is recorded.
#pragma once

#include "game/core/game_state/game_message_dispatcher.h"
#include "game/core/game_state/feature_game_links.h"

namespace HOG {

class InGameMenu : public GameMessageListener {
public:
    explicit InGameMenu(FeatureGameLinks links = {});
    ~InGameMenu() override;

    void loadConfig();
    void load();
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

private:
    // To every listener: nobody is named as the sender.
    void sendToAll(GameMessageType type);

    FeatureGameLinks mLinks;
    bool mLoaded = false;
    bool mShown = false;
};

}  // namespace HOG
