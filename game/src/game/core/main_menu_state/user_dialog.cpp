// The profile list dialog.
#include "game/core/main_menu_state/user_dialog.h"

#include "game/core/game_state/saves/profile_system.h"
#include "game/core/main_menu_state/enter_profile_name_window.h"
#include "game/core/main_menu_state/info_message_box.h"
#include "game/core/main_menu_state/main_menu.h"
#include "ui/ui_label.h"
#include "ui/ui_list_view.h"
#include "ui/ui_manager.h"
#include "ui/ui_scroll_area.h"

namespace HOG {

namespace {

// Without a main menu or its message box the refusal passes silently.
void showMessage(const std::string& key) {
    MainMenu* menu = MainMenu::instancePtr();
    if (menu && menu->infoMessageBox) menu->infoMessageBox->showMessage(key);
}

}  // namespace

// Bound here and not in load, because unload leaves the actions in place and the base destructor
// removes them. They can therefore run while no window is loaded, which is why the handlers check
// their pointers.
UserDialog::UserDialog() {
    bindAction("userDialog_btnCreateClicked", this, &UserDialog::userDialog_btnCreateClicked);
    bindAction("userDialog_btnDeleteClicked", this, &UserDialog::userDialog_btnDeleteClicked);
    bindAction("userDialog_btnOkClicked", this, &UserDialog::userDialog_btnOkClicked);
    bindAction("userDialog_btnExitClicked", this, &UserDialog::userDialog_btnExitClicked);
    bindAction("confirmDeleteDialog_btnOkClicked", this, &UserDialog::confirmDeleteDialog_btnOkClicked);
    bindAction("confirmDeleteDialog_btnCancelClicked", this, &UserDialog::confirmDeleteDialog_btnCancelClicked);
}

// The base destructor removes only the main window; the question dialog is a separate root and has
// to be taken down here.
UserDialog::~UserDialog() { unload(); }

void UserDialog::load() {
    // Clears both windows first, so that loading again does not leave a second question dialog
    // with the UI manager.
    unload();
    if (loadWindow("user_dialog_ui", "UserDialog"))
        userList = dynamic_cast<QX::UIListView*>(window->findChild("userList"));
    if (QX::UIManager* ui = QX::UIManager::instancePtr()) {
        confirmDeleteDialog = ui->load("confirm_delete_ui", "ConfirmDeleteDialog", nullptr, "default");
        if (confirmDeleteDialog) confirmDeleteDialog->hide();
    }
    fillList();
    hideWindow(true);
    if (userList) userList->hideForcibly();
}

void UserDialog::unload() {
    removeWindow();
    userList = nullptr;
    if (confirmDeleteDialog) {
        if (QX::UIManager* ui = QX::UIManager::instancePtr()) ui->removeWidget(confirmDeleteDialog);
        confirmDeleteDialog = nullptr;
    }
}

void UserDialog::fillList() {
    ProfileSystem* profiles = ProfileSystem::instancePtr();
    if (!userList || !userList->scrollArea || !profiles) return;
    userList->scrollArea->deleteChildren();
    // The old selection pointed at a label that has just been deleted.
    userList->selectedIndex = -1;
    // Labels are added in profile order, so a row's index doubles as the profile's index; the OK
    // and delete handlers pass selectedIndex straight to the profile system.
    for (int i = 0; i < profiles->profileCount(); ++i) {
        if (QX::UILabel* label = userList->addLabel()) label->setText(profiles->profile(i)->name);
    }
    // With profiles present but none current, the first becomes current. Filling the list can thus
    // change the profile system, for example after a deletion that leaves no current profile.
    if (!profiles->getCurrentProfile() && profiles->profileCount() > 0) profiles->setCurrentIndex(0);
    userList->selectedIndex = profiles->currentIndex();
    userList->layoutItems();
    userList->placeSelection();
    // A new item shows at once; in a hidden window it would be drawn over the menu.
    if (!isShown()) userList->hideForcibly();
}

void UserDialog::userDialog_btnCreateClicked() {
    ProfileSystem* profiles = ProfileSystem::instancePtr();
    MainMenu* menu = MainMenu::instancePtr();
    if (!profiles || !menu) return;
    // The limit is tested before the name window opens: with kMaxProfiles profiles already there,
    // the player gets the message instead.
    if (profiles->profileCount() >= ProfileSystem::kMaxProfiles) {
        showMessage("#too_many_profiles");
        return;
    }
    if (!menu->profileNameWindow) return;
    menu->profileNameWindow->scrollList = userList;
    menu->profileNameWindow->show();
}

void UserDialog::userDialog_btnDeleteClicked() {
    ProfileSystem* profiles = ProfileSystem::instancePtr();
    // The last remaining profile cannot be deleted, and a missing profile system ends in the same
    // message. This step only asks; confirmDeleteDialog_btnOkClicked does the deleting.
    if (profiles && profiles->profileCount() > 1) {
        if (confirmDeleteDialog) confirmDeleteDialog->show();
    } else {
        showMessage("#profile_cant_be_removed");
    }
}

void UserDialog::hideBoth() {
    // The question is its own root, so hiding the main window would leave it on the screen.
    if (confirmDeleteDialog) confirmDeleteDialog->hide();
    hideWindow(false);
}

// The steps build on one another: make the selected row current, save the list, read that
// profile's options, then apply them to the display and the sound. A selection of -1 or past the
// end leaves the current profile as it was.
void UserDialog::userDialog_btnOkClicked() {
    ProfileSystem* profiles = ProfileSystem::instancePtr();
    if (profiles) {
        if (userList && userList->selectedIndex >= 0 && userList->selectedIndex < profiles->profileCount())
            profiles->setCurrentIndex(userList->selectedIndex);
        profiles->saveProfileList();
        // Asked again instead of using the selection, which may have been out of range and not
        // taken over.
        const int current = profiles->currentIndex();
        if (current >= 0 && current < profiles->profileCount()) {
            // When nothing can be read, the profile keeps the options it holds in memory, and
            // those are applied below.
            if (const auto bytes = profiles->readProfileOptions(current))
                profiles->setProfileOptions(current, bytes->data(), bytes->size());
        }
        if (const Profile* profile = profiles->getCurrentProfile()) {
            applyDisplaySettings(profile->options.fullscreen != 0, profile->options.useSystemCursor != 0);
            profiles->applyVolumes(profile);
        }
    }
    hideBoth();
}

// Closes without making the selected row current; a deletion already confirmed is not undone.
void UserDialog::userDialog_btnExitClicked() { hideBoth(); }

void UserDialog::confirmDeleteDialog_btnOkClicked() {
    ProfileSystem* profiles = ProfileSystem::instancePtr();
    // The selection is read when the player answers, not when the question was asked, so its range
    // is checked again here.
    if (profiles && userList && userList->selectedIndex >= 0 && userList->selectedIndex < profiles->profileCount())
        profiles->deleteProfile(userList->selectedIndex);
    // Rebuilt at once so that the rows match the profile indexes again; otherwise a later click
    // could act on a different profile than the one shown.
    fillList();
    if (confirmDeleteDialog) confirmDeleteDialog->hide();
}

void UserDialog::confirmDeleteDialog_btnCancelClicked() {
    if (confirmDeleteDialog) confirmDeleteDialog->hide();
}

}  // namespace HOG
