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

UserDialog::UserDialog() {
    bindAction("userDialog_btnCreateClicked", this, &UserDialog::userDialog_btnCreateClicked);
    bindAction("userDialog_btnDeleteClicked", this, &UserDialog::userDialog_btnDeleteClicked);
    bindAction("userDialog_btnOkClicked", this, &UserDialog::userDialog_btnOkClicked);
    bindAction("userDialog_btnExitClicked", this, &UserDialog::userDialog_btnExitClicked);
    bindAction("confirmDeleteDialog_btnOkClicked", this, &UserDialog::confirmDeleteDialog_btnOkClicked);
    bindAction("confirmDeleteDialog_btnCancelClicked", this, &UserDialog::confirmDeleteDialog_btnCancelClicked);
}

UserDialog::~UserDialog() { removeWindows(); }

void UserDialog::load() {
    removeWindows();
    if (loadWindow("user_dialog_ui", "UserDialog")) {
        window->hideForcibly();
        profileList = dynamic_cast<QX::UIListView*>(window->findChild("profileList"));
    }
    if (QX::UIManager* ui = QX::UIManager::instancePtr()) {
        confirmDeleteDialog = ui->load("confirm_delete_ui", "ConfirmDeleteDialog", nullptr, "default");
        if (confirmDeleteDialog) confirmDeleteDialog->hideForcibly();
    }
    fillList();
}

void UserDialog::removeWindows() {
    removeWindow();
    profileList = nullptr;
    if (confirmDeleteDialog) {
        if (QX::UIManager* ui = QX::UIManager::instancePtr()) ui->removeWidget(confirmDeleteDialog);
        confirmDeleteDialog = nullptr;
    }
}

void UserDialog::fillList() {
    ProfileSystem* profiles = ProfileSystem::instancePtr();
    if (!profileList || !profileList->scrollArea || !profiles) return;
    profileList->scrollArea->deleteChildren();
    for (int i = 0; i < profiles->profileCount(); ++i) {
        const Profile* profile = profiles->profile(i);
        if (!profile->userCreated) continue;
        if (QX::UILabel* label = profileList->addLabel()) label->setText(profile->name);
    }
    profileList->selectedIndex = 0;
    profileList->placeSelection();
}

void UserDialog::userDialog_btnCreateClicked() {
    MainMenu* menu = MainMenu::instancePtr();
    ProfileSystem* profiles = ProfileSystem::instancePtr();
    if (!menu || !profiles) return;
    if (profiles->profileCount() >= ProfileSystem::kMaxProfiles) {
        if (menu->infoMessageBox) menu->infoMessageBox->showMessage("#too_many_profiles");
        return;
    }
    if (menu->profileNameWindow) menu->profileNameWindow->show();
}

void UserDialog::userDialog_btnDeleteClicked() {
    ProfileSystem* profiles = ProfileSystem::instancePtr();
    if (profiles && profiles->profileCount() > 1) {
        if (confirmDeleteDialog) confirmDeleteDialog->show();
    } else if (MainMenu* menu = MainMenu::instancePtr(); menu && menu->infoMessageBox) {
        menu->infoMessageBox->showMessage("#profile_cant_be_removed");
    }
}

// The list shows the player profiles only; the default one, when present, comes first in the
// profile system, so a row is an index shifted past it.
static int profileIndexOfRow(ProfileSystem& profiles, int row) {
    int seen = 0;
    for (int i = 0; i < profiles.profileCount(); ++i) {
        if (!profiles.profile(i)->userCreated) continue;
        if (seen++ == row) return i;
    }
    return -1;
}

void UserDialog::userDialog_btnOkClicked() {
    ProfileSystem* profiles = ProfileSystem::instancePtr();
    if (profiles && profileList) {
        const int index = profileIndexOfRow(*profiles, profileList->selectedIndex);
        if (index >= 0) {
            profiles->setCurrentIndex(index);
            profiles->applyVolumes(profiles->getCurrentProfile());
        }
    }
    hideWindow(false);
}

void UserDialog::userDialog_btnExitClicked() {
    if (confirmDeleteDialog) confirmDeleteDialog->hideForcibly();
    hideWindow(false);
}

void UserDialog::confirmDeleteDialog_btnOkClicked() {
    ProfileSystem* profiles = ProfileSystem::instancePtr();
    if (profiles && profileList && profileList->selectedIndex >= 0) {
        const int index = profileIndexOfRow(*profiles, profileList->selectedIndex);
        if (index >= 0) profiles->deleteProfile(index);
        fillList();
    }
    if (confirmDeleteDialog) confirmDeleteDialog->hide();
}

void UserDialog::confirmDeleteDialog_btnCancelClicked() {
    if (confirmDeleteDialog) confirmDeleteDialog->hide();
}

}  // namespace HOG
