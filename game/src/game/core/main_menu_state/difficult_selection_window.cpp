// The difficulty dialog.
#include "game/core/main_menu_state/difficult_selection_window.h"

#include "base/log_system.h"
#include "game/core/app_state_manager.h"
#include "game/core/game_state/saves/profile_system.h"
#include "ui/ui_check_box.h"
#include "ui/ui_widget.h"

namespace HOG {

void DifficultSelectionWindow::setConfig(const std::string& file, const std::string& table) {
    uiFile = fixedName(file);
    uiTable = fixedName(table);
}

void DifficultSelectionWindow::load() {
    if (loaded) return;
    bindAction(name + "Hide", this, &DifficultSelectionWindow::onHide);
    bindAction(name + "OK", this, &DifficultSelectionWindow::onOk);
    if (!loadWindow(uiFile, uiTable)) return;
    window->hideForcibly();
    easyCheckbox = dynamic_cast<QX::UICheckBox*>(window->findChild("easyCheckbox"));
    hardCheckbox = dynamic_cast<QX::UICheckBox*>(window->findChild("hardCheckbox"));
    blackQuad = window->findChild("blackQuad");
    loaded = true;
}

void DifficultSelectionWindow::unload() {
    // A load without a window left its actions bound; they go too, as their object may go next.
    unbindActions();
    if (!loaded) return;
    removeWindow();
    easyCheckbox = hardCheckbox = nullptr;
    blackQuad = nullptr;
    loaded = false;
    visible = false;
}

void DifficultSelectionWindow::check(uint8_t difficulty) {
    choice = difficulty;
    if (easyCheckbox) easyCheckbox->ticked = difficulty == 0 ? 1 : 0;
    if (hardCheckbox) hardCheckbox->ticked = difficulty == 0 ? 0 : 1;
}

void DifficultSelectionWindow::update() {
    if (!loaded) return;
    // The boxes' own clicks flip them; the choice made here overrides that in the same frame.
    if (leftButtonReleased()) {
        const QX::Vector2f at = virtualMousePosition();
        if (insideWidget(easyCheckbox, at)) choice = 0;
        if (insideWidget(hardCheckbox, at)) choice = 1;
    }
    check(choice);
}

void DifficultSelectionWindow::show() {
    const Profile* profile = currentMenuProfile();
    if (!profile) return;
    check(profile->options.difficulty == 0 ? 0 : 1);
    showWindow();
    visible = true;
}

void DifficultSelectionWindow::onHide() {
    hideWindow(true);
    visible = false;
}

void DifficultSelectionWindow::onOk() {
    Profile* profile = currentMenuProfile();
    if (!profile) return;
    profile->options.difficulty = choice;
    if (startsGame) {
        if (AppStateManager* states = AppStateManager::instancePtr()) states->setState("Game");
        QX::log("profile gameBegin = %i\n", profile->newGame);
        return;
    }
    // Kept at once; a game about to start writes it as it begins.
    if (ProfileSystem* profiles = ProfileSystem::instancePtr()) profiles->saveProfileOptions(profiles->currentIndex());
    onHide();
}

}  // namespace HOG
