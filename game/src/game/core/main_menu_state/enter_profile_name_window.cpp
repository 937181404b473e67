// A profile-name dialog.
#include "game/core/main_menu_state/enter_profile_name_window.h"

#include <algorithm>
#include <vector>

#include "game/core/game_state/saves/profile_system.h"
#include "game/core/main_menu_state/info_message_box.h"
#include "game/core/main_menu_state/main_menu.h"
#include "game/core/main_menu_state/user_dialog.h"
#include "ui/ui_label.h"
#include "ui/ui_list_view.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_text_edit.h"

namespace HOG {

namespace {

// Runs the name dialogs that create a profile from typed text. Loading binds the actions and
// builds a hidden window, showing it empties the edit, and OK reads the text, asks the profile
// system for a new profile, refills the owner's list and closes. The constructor and destructor
// keep a shared registry of the dialogs, because one "closeClick" action has to reach whichever of
// them is visible.
void scrollToEnd(QX::UIListView* list) {
    if (!list || !list->scrollArea) return;
    QX::UIScrollArea* area = list->scrollArea;
    if (area->bar) {
        area->bar->setProgressNow(1.0f);
        return;
    }
    area->updateContentSize();
    // The bottom offset is the content height less the visible height: 300 over 200 scrolls to
    // 100, while 120 over 200 is clamped to 0.
    area->setScroll(std::max(0.0f, area->contentHeight - area->visibleSize.y));
}

// Every name dialog, so the shared "closeClick" closes whichever one is shown.
std::vector<EnterProfileNameWindow*>& nameWindows() {
    // Built on first use, so it exists by the time a dialog's constructor registers itself.
    static std::vector<EnterProfileNameWindow*> windows;
    return windows;
}

}  // namespace

EnterProfileNameWindow::EnterProfileNameWindow() { nameWindows().push_back(this); }

EnterProfileNameWindow::~EnterProfileNameWindow() {
    unload();
    auto& windows = nameWindows();
    // A pointer left here would be dereferenced by the next closeClick of another dialog.
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

void EnterProfileNameWindow::setConfig(const std::string& file, const std::string& table, const std::string& ok) {
    uiFile = fixedName(file);
    uiTable = fixedName(table);
    okAction = fixedName(ok);
}

void EnterProfileNameWindow::clearText() {
    if (QX::UILabel* caption = textEdit->caption) caption->setText(QX::WString());
    textEdit->cursor = 0;
}

void EnterProfileNameWindow::load() {
    if (loaded) return;
    bindAction(okAction, this, &EnterProfileNameWindow::validateName);
    bindAction("closeClick", this, &EnterProfileNameWindow::closeClick);
    if (!loadWindow(uiFile, uiTable)) return;
    window->hideForcibly();
    textEdit = dynamic_cast<QX::UITextEdit*>(window->findChild("textedit"));
    // Leaving loaded false keeps show and validateName from using a null textEdit.
    if (!textEdit) return;
    textEdit->initCaption();
    clearText();
    loaded = true;
}

void EnterProfileNameWindow::unload() {
    removeWindow();
    textEdit = nullptr;
    scrollList = nullptr;
    loaded = false;
    visible = false;
}

void EnterProfileNameWindow::show() {
    if (!loaded) return;
    clearText();
    hideWindow(true);
    showWindow();
    visible = true;
}

void EnterProfileNameWindow::showMessage(const std::string& key) {
    if (owner && owner->infoMessageBox) owner->infoMessageBox->showMessage(key);
}

void EnterProfileNameWindow::validateName() {
    if (!loaded) return;
    name = textEdit->getText();
    if (name.empty()) {
        showMessage("#empty_name");
        return;
    }
    ProfileSystem* profiles = ProfileSystem::instancePtr();
    if (!profiles) return;
    // A refusal is put down to a taken name only while there is room; at kMaxProfiles it brings no
    // message.
    if (!profiles->createProfile(name) && profiles->profileCount() < ProfileSystem::kMaxProfiles)
        showMessage("#name_exist");
    // Refused or not, the window closes over a list that shows what there is.
    profiles->saveProfileOptions(profiles->currentIndex());
    if (owner && owner->userDialog) owner->userDialog->fillList();
    // Scrolling follows the refill, so that the end includes a new row.
    scrollToEnd(scrollList);
    closeClick();
}

void EnterProfileNameWindow::closeClick() {
    for (EnterProfileNameWindow* window : nameWindows())
        if (window->visible) window->close();
}

void EnterProfileNameWindow::close() {
    if (!loaded) return;
    hideWindow(false);
    visible = false;
}

}  // namespace HOG
