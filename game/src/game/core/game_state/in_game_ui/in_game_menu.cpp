// The in-game menu.
#include "game/core/game_state/in_game_ui/in_game_menu.h"

#include <utility>

#include "game/core/app_state_manager.h"
#include "game/core/game_state/services/feature_call_journal.h"
#include "script/lex_binder.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace HOG {

InGameMenu::InGameMenu(FeatureGameLinks links) : mLinks(std::move(links)) {}

InGameMenu::~InGameMenu() {
    unbindActions();
    if (mWindow) {
        if (QX::UIManager* ui = QX::UIManager::instancePtr()) ui->removeWidget(mWindow);
        mWindow = nullptr;
    }
}

void InGameMenu::loadConfig() { FeatureCallJournal::record("InGameMenu::loadConfig"); }

void InGameMenu::load() {
    if (mLoaded) return;
    FeatureCallJournal::record("InGameMenu::load");
    bindAction(kHideAction, &InGameMenu::hideWindow);
    bindAction(kOptionsAction, &InGameMenu::showOptions);
    bindAction(kExitAction, &InGameMenu::exitGame);
    if (QX::UIManager* ui = QX::UIManager::instancePtr()) {
        mWindow = ui->load(kUiFile, kUiTable, nullptr, "default");
        if (mWindow) mWindow->hideForcibly();
    }
    mLoaded = true;
}

void InGameMenu::render() {
    if (!mWindow) return;
    mWindow->renderTree(true);
    // Nobody else clears the drawn flags during play.
    mWindow->resetRenderedFlag();
}

void InGameMenu::bindAction(const char* name, void (InGameMenu::*method)()) {
    QX::LexBindedFunctionManager* registry = QX::LexBindedFunctionManager::instancePtr();
    if (!registry) return;
    auto* binder = new QX::LexBinder<InGameMenu>(this, method);
    // A binder that loses to an earlier registration is deleted by the manager.
    if (registry->registerFunction(name, binder)) mActions.emplace_back(name, binder);
}

void InGameMenu::unbindActions() {
    if (QX::LexBindedFunctionManager* registry = QX::LexBindedFunctionManager::instancePtr()) {
        for (const auto& [name, binder] : mActions) registry->unregisterFunction(name, binder);
    }
    mActions.clear();
}

void InGameMenu::onGameMessage(const GameMessage&) {}

void InGameMenu::showWindow() {
    if (mShown) return;
    mShown = true;
    if (mWindow) mWindow->show();
    mLinks.setLocked(true);
    sendToAll(GameMessageType::InGameMenuOpened);
    mLinks.raiseViewChangeLock();
}

void InGameMenu::hideWindow() {
    if (!mShown) return;
    sendToAll(GameMessageType::InGameMenuClosed);
    mLinks.lowerViewChangeLock();
    if (mWindow) mWindow->hide();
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
    if (GameMessageDispatcher* bus = mLinks.dispatcher ? mLinks.dispatcher : dispatcher())
        bus->sendMessage(GameMessage(type));
}

}  // namespace HOG
