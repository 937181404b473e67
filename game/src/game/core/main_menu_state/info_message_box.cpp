// The main menu's message box.
#include "game/core/main_menu_state/info_message_box.h"

#include "ui/ui_label.h"
#include "ui/ui_widget.h"

namespace HOG {

// Shows a text in a small window and hides it on OK. The constructor binds the action once, so
// load and unload replace only the window and the label pointer into it.
InfoMessageBox::InfoMessageBox() {
    bindAction("infoMessageBox_btnOkClicked", this, &InfoMessageBox::infoMessageBox_btnOkClicked);
}

void InfoMessageBox::load() {
    // Cleared first, so a failed load leaves no label from an earlier window.
    textLabel = nullptr;
    if (!loadWindow("info_message_ui", "InfoMessageBox")) return;
    textLabel = dynamic_cast<QX::UILabel*>(window->findChild("textLabel"));
}

void InfoMessageBox::unload() {
    removeWindow();
    textLabel = nullptr;
}

void InfoMessageBox::showMessage(const std::string& text) {
    if (!window) return;
    if (textLabel) textLabel->setText(text);
    showWindow();
}

void InfoMessageBox::infoMessageBox_btnOkClicked() { hideWindow(false); }

}  // namespace HOG
