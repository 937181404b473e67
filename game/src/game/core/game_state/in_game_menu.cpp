// The in-game menu.
#include "game/core/game_state/in_game_menu.h"

#include <utility>

#include "game/core/app_state_manager.h"
#include "game/core/game_state/feature_call_journal.h"
#include "game/core/game_state/game_services.h"

namespace HOG {

InGameMenu::InGameMenu(GameServices* services) : mServices(services) {}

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
    mShown = true;
    if (mServices) mServices->setLockFlag(true);
    sendToAll(GameMessageType::InGameMenuOpened);
    if (mServices) mServices->raiseViewChangeLock();
}

void InGameMenu::hideWindow() {
    if (!mShown) return;
    sendToAll(GameMessageType::InGameMenuClosed);
    if (mServices) mServices->lowerViewChangeLock();
    mShown = false;
    if (mServices) mServices->setLockFlag(false);
}

void InGameMenu::showOptions() { FeatureCallJournal::record("InGameMenu::showOptions"); }

void InGameMenu::exitGame() {
    FeatureCallJournal::record("InGameMenu::exitGame");
    hideWindow();
    if (mServices) mServices->setLockFlag(false);
    if (AppStateManager* states = AppStateManager::instancePtr()) states->setState("MainMenu");
}

void InGameMenu::sendToAll(GameMessageType type) {
    GameMessageDispatcher* bus = mServices ? mServices->messageBus() : nullptr;
    if (!bus) bus = dispatcher();
    if (bus) bus->sendMessage(GameMessage(type));
}

}  // namespace HOG
