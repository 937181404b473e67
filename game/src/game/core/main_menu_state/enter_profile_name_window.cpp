// A profile-name dialog.
#include "game/core/main_menu_state/enter_profile_name_window.h"

#include <algorithm>
#include <vector>

#include "game/core/game_state/saves/profile_system.h"
#include "ui/ui_label.h"
#include "ui/ui_text_edit.h"

namespace HOG {

namespace {

std::vector<EnterProfileNameWindow*>& nameWindows() {
    static std::vector<EnterProfileNameWindow*> windows;
    return windows;
}

}  // namespace

EnterProfileNameWindow::EnterProfileNameWindow() { nameWindows().push_back(this); }

EnterProfileNameWindow::~EnterProfileNameWindow() {
    auto& windows = nameWindows();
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
    if (!textEdit) return;
    textEdit->initCaption();
    clearText();
    loaded = true;
}

void EnterProfileNameWindow::unloadWindow() {
    removeWindow();
    textEdit = nullptr;
    loaded = false;
    visible = false;
}

void EnterProfileNameWindow::show() {
    if (!loaded) return;
    clearText();
    showWindow();
    visible = true;
}

void EnterProfileNameWindow::validateName() {
    if (!loaded || !visible) return;
    const QX::WString name = textEdit->getText();
    ProfileSystem* profiles = ProfileSystem::instancePtr();
    // An empty or taken name keeps the dialog open for another try.
    if (name.empty() || !profiles || !profiles->createProfile(name)) return;
    close();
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
