// The main menu dialogs' shared window and action handling.
#include "game/core/main_menu_state/menu_dialog.h"

#include <algorithm>

#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {
constexpr size_t kMaxName = 127;
}

std::string fixedName(const std::string& value) { return value.substr(0, std::min(value.size(), kMaxName)); }

MenuDialog::~MenuDialog() {
    removeWindow();
    unbindActions();
}

bool MenuDialog::isShown() const { return window && window->shown; }

bool MenuDialog::loadWindow(const std::string& file, const std::string& table) {
    removeWindow();
    if (QX::UIManager* ui = QX::UIManager::instancePtr()) window = ui->load(file, table, nullptr, "default");
    return window != nullptr;
}

void MenuDialog::removeWindow() {
    if (!window) return;
    if (QX::UIManager* ui = QX::UIManager::instancePtr()) ui->removeWidget(window);
    window = nullptr;
}

void MenuDialog::showWindow() {
    if (window) window->show();
}

void MenuDialog::hideWindow(bool atOnce) {
    if (!window) return;
    if (atOnce)
        window->hideForcibly();
    else
        window->hide();
}

void MenuDialog::unbindActions() {
    if (QX::LexBindedFunctionManager* registry = QX::LexBindedFunctionManager::instancePtr()) {
        for (const auto& [name, binder] : mActions) registry->unregisterFunction(name, binder);
    }
    mActions.clear();
}

}  // namespace HOG
