// The profile list dialog: choose, create or delete a player profile, with a question before a
// profile is deleted. Refusals are shown in the main menu's message box.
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
    // Removes both windows; the actions stay bound.
    void unload();
    // Rebuilds the list from the profile system, every profile in its order, the current one selected.
    void fillList();

    // The actions.
    void userDialog_btnCreateClicked();
    void userDialog_btnDeleteClicked();
    void userDialog_btnOkClicked();
    void userDialog_btnExitClicked();
    void confirmDeleteDialog_btnOkClicked();
    void confirmDeleteDialog_btnCancelClicked();

    QX::UIWidget* confirmDeleteDialog = nullptr;  // a root of the UI manager
    QX::UIListView* userList = nullptr;

private:
    void hideBoth();
};

}  // namespace HOG
