// The in-game menu.
#include "game/core/game_state/in_game_ui/in_game_menu.h"

#include <utility>

#include "files/xml_data_reader.h"
#include "game/core/app_state_manager.h"
#include "game/core/main_menu_state/difficult_selection_window.h"
#include "game/core/main_menu_state/options_window.h"
#include "render/render_system_dx8.h"
#include "script/lex_binder.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

// Runs the pause window of play and the options window that opens above it. The window's buttons
// reach the code through named actions bound in load, and showWindow works only once load has run
// to its end. Leaving goes through close, which announces the closing, lowers the view-change lock
// and hides the window; hideWindow and exitGame call it and then unlock the game themselves. Both
// windows are marked as drawn by their owner, so render has to be called for them to appear.
void setDistortion(bool on) {
    if (QX::RenderSystem* render = QX::RenderSystem::instancePtr()) render->setDistortionEnabled(on);
}

// Drawn by the menu on top of the other windows, not by the UI manager's pass beneath them.
void drawnByOwner(QX::UIWidget* window) {
    if (window) window->ownerDrawn = 1;
}

}  // namespace

InGameMenu::InGameMenu(FeatureGameLinks links)
    : mLinks(std::move(links)), mOptions(std::make_unique<OptionsWindow>()) {}

// The actions go first, because their binders hold a pointer to this menu and must not be callable
// while it is being taken apart.
InGameMenu::~InGameMenu() {
    unbindActions();
    if (mLoaded) {
        mOptions->unload();
        if (mWindow) {
            if (QX::UIManager* ui = QX::UIManager::instancePtr()) ui->removeWidget(mWindow);
        }
    }
    mWindow = nullptr;
    mOptions.reset();
}

void InGameMenu::loadConfig() {
    QX::XmlDataReader reader;
    if (!reader.open(kConfigName, "default")) return;
    const pugi::xml_node section = reader.cursor.child("MainMenuConfig");
    if (!section) return;
    reader.cursor = section;
    std::string text;
    if (reader.readString("UIInGameMenuFile", &text)) menuUiFile = fixedName(text);
    if (reader.readString("UIInGameMenuTable", &text)) menuUiTable = fixedName(text);
    if (reader.readString("UIOptionsFile", &text)) optionsUiFile = fixedName(text);
    if (reader.readString("UIOptionsTable", &text)) optionsUiTable = fixedName(text);
    mOptions->setConfig(optionsUiFile, optionsUiTable);
    reader.close();
}

// mLoaded is set only at the end. If the window cannot be loaded, the actions stay bound but
// showWindow does nothing, and close still announces and lowers the lock without touching a
// window.
void InGameMenu::load() {
    if (mLoaded) return;
    bindAction(kHideAction, &InGameMenu::hideWindow);
    bindAction(kOptionsAction, &InGameMenu::showOptions);
    bindAction(kExitAction, &InGameMenu::exitGame);
    QX::UIManager* ui = QX::UIManager::instancePtr();
    if (!ui || menuUiFile.empty()) return;
    mWindow = ui->load(menuUiFile, menuUiTable, nullptr, "default");
    if (!mWindow) return;
    mWindow->hideForcibly();
    drawnByOwner(mWindow);
    // The options names that loadConfig read are overwritten here, before the options window
    // loads.
    optionsUiFile = kOptionsUiFile;
    optionsUiTable = kOptionsUiTable;
    mOptions->setConfig(optionsUiFile, optionsUiTable);
    mOptions->prefix = kOptionsPrefix;
    // The credits leave the game state: the menu must not float over the game they return to.
    mOptions->beforeCredits = [this] { hideWindow(); };
    mOptions->load();
    // drawnByOwner accepts null, so the menu counts as loaded even when the options window did not
    // appear.
    drawnByOwner(mOptions->window);
    if (mOptions->difficultyWindow) drawnByOwner(mOptions->difficultyWindow->window);
    mLoaded = true;
}

// The options are drawn second so that they cover the menu.
void InGameMenu::render() {
    if (mWindow) mWindow->renderTree(true);
    if (mOptions && mOptions->loaded) mOptions->render();
}

// Only an accepted binder is remembered: a refused one is already deleted, and keeping it would
// leave unbindActions a dangling pointer.
void InGameMenu::bindAction(const char* name, void (InGameMenu::*method)()) {
    QX::LexBindedFunctionManager* registry = QX::LexBindedFunctionManager::instancePtr();
    if (!registry) return;
    auto* binder = new QX::LexBinder<InGameMenu>(this, method);
    // A binder that loses to an earlier registration is deleted by the manager.
    if (registry->registerFunction(name, binder)) mActions.emplace_back(name, binder);
}

void InGameMenu::unbindActions() {
    // Only our own binders: another menu may hold the names.
    if (QX::LexBindedFunctionManager* registry = QX::LexBindedFunctionManager::instancePtr()) {
        for (const auto& [name, binder] : mActions) registry->unregisterFunction(name, binder);
    }
    mActions.clear();
}

void InGameMenu::onGameMessage(const GameMessage&) {}

void InGameMenu::showWindow() {
    if (!mLoaded) return;
    setDistortion(false);
    mWindow->hideForcibly();
    mWindow->show();
    mShown = true;
}

// The message and the lock do not depend on mLoaded; only the window and the distortion pass do.
void InGameMenu::close() {
    sendToAll(GameMessageType::InGameMenuClosed);
    mLinks.lowerViewChangeLock();
    if (mLoaded) {
        mWindow->hide();
        mShown = false;
        setDistortion(true);
    }
}

void InGameMenu::hideWindow() {
    close();
    mLinks.setLocked(false);
}

void InGameMenu::showOptions() {
    // Opened from here, its credits come back to the game.
    if (mOptions) mOptions->open(false);
}

// The change of state is requested last, after the menu is closed, the profile list written and
// the game unlocked.
void InGameMenu::exitGame() {
    close();
    if (mLinks.saveProfileList) mLinks.saveProfileList();
    mLinks.setLocked(false);
    if (AppStateManager* states = AppStateManager::instancePtr()) states->setState("MainMenu");
}

// The dispatcher from the links is preferred, then the listener's own; with neither, the message
// is dropped.
void InGameMenu::sendToAll(GameMessageType type) {
    if (GameMessageDispatcher* bus = mLinks.dispatcher ? mLinks.dispatcher : dispatcher())
        bus->sendMessage(GameMessage(type));
}

}  // namespace HOG
