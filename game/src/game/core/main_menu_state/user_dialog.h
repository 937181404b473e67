// The profile list dialog: pick, create or delete a player profile.
// Standing in until the game features are built: the list shows the profiles' names, a picked row
// becomes the current profile on OK, "Create" opens the main menu's profile-name window.
#pragma once

#include "game/core/main_menu_state/menu_dialog.h"

namespace QX {
class UIListView;
}

namespace HOG {

class UserDialog : public MenuDialog {
public:
    // Binds the dialog's six actions.
    UserDialog();
    ~UserDialog() override;
    // Builds "UserDialog" of "user_dialog_ui" and "ConfirmDeleteDialog" of "confirm_delete_ui", both
    // hidden, and fills the list.
    void load();
    // Removes the delete confirmation's window too.
    void removeWindows();
    // Refills the list from the profile system.
    void fillList();

    // The actions.
    void userDialog_btnCreateClicked();
    void userDialog_btnDeleteClicked();
    void userDialog_btnOkClicked();
    void userDialog_btnExitClicked();
    void confirmDeleteDialog_btnOkClicked();
    void confirmDeleteDialog_btnCancelClicked();

    QX::UIWidget* confirmDeleteDialog = nullptr;  // a root of the UI manager
    QX::UIListView* profileList = nullptr;
};

}  // namespace HOG
