// The in-game menu.
#include "game/core/game_state/in_game_menu.h"

#include <utility>

#include "game/core/app_state_manager.h"
#include "game/core/game_state/feature_call_journal.h"

namespace HOG {

// Opens and closes the menu as a matched pair: showing locks the game, sends the opened message
// and raises the view-change lock, and hiding reverses the locks once, guarded by mShown. Leaving
// for the main menu closes the window first, then changes the application state.
InGameMenu::InGameMenu(FeatureGameLinks links) : mLinks(std::move(links)) {}

InGameMenu::~InGameMenu() = default;

void InGameMenu::loadConfig() { FeatureCallJournal::record("InGameMenu::loadConfig"); }

void InGameMenu::load() {
    if (mLoaded) return;
    FeatureCallJournal::record("InGameMenu::load");
    mLoaded = true;
}

void InGameMenu::onGameMessage(const GameMessage&) {}

void InGameMenu::showWindow() {
    if (mShown) return;
    // Set before the message goes out, so a listener that calls showWindow() again returns at once
    // instead of raising the lock twice.
    mShown = true;
    mLinks.setLocked(true);
    sendToAll(GameMessageType::InGameMenuOpened);
    mLinks.raiseViewChangeLock();
}

void InGameMenu::hideWindow() {
    if (!mShown) return;
    sendToAll(GameMessageType::InGameMenuClosed);
    mLinks.lowerViewChangeLock();
    mShown = false;
    mLinks.setLocked(false);
}

void InGameMenu::showOptions() { FeatureCallJournal::record("InGameMenu::showOptions"); }

void InGameMenu::exitGame() {
    FeatureCallJournal::record("InGameMenu::exitGame");
    hideWindow();
    mLinks.setLocked(false);
    if (AppStateManager* states = AppStateManager::instancePtr()) states->setState("MainMenu");
}

void InGameMenu::sendToAll(GameMessageType type) {
    // The linked dispatcher comes first and the listener's own is the fallback; with neither, the
    // message is dropped.
    if (GameMessageDispatcher* bus = mLinks.dispatcher ? mLinks.dispatcher : dispatcher())
        bus->sendMessage(GameMessage(type));
}

}  // namespace HOG
