// The main menu's message box: a localised text and OK, raised above the dialog that shows it.
#pragma once

#include <string>

#include "game/core/main_menu_state/menu_dialog.h"

namespace QX {
class UILabel;
}

namespace HOG {

class InfoMessageBox : public MenuDialog {
public:
    // Binds "infoMessageBox_btnOkClicked".
    InfoMessageBox();
    // Builds "InfoMessageBox" of "info_message_ui"; its first visibility is the table's.
    void load();
    // Removes the window; the action stays bound.
    void unload();
    // Puts a text key (or a text) into the label and shows the box above the other windows.
    void showMessage(const std::string& text);
    void infoMessageBox_btnOkClicked();

    QX::UILabel* textLabel = nullptr;
};

}  // namespace HOG
