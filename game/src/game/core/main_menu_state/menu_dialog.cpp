// The main menu dialogs' shared window and action handling.
#include "game/core/main_menu_state/menu_dialog.h"

#include <algorithm>

#include "app/main_window.h"
#include "base/log_system.h"
#include "files/config_manager.h"
#include "game/core/game_application.h"
#include "game/core/game_state/saves/profile_system.h"
#include "input/input_manager_win_mac.h"
#include "input/mouse_device_win.h"
#include "render/render_system_dx8.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {
constexpr size_t kMaxName = 127;
}

// The length is counted in bytes: a value of 127 passes unchanged, one of 130 loses its last 3.
// The log line quotes only the first 32.
std::string fixedName(const std::string& value) {
    if (value.size() <= kMaxName) return value;
    QX::log("WARNING: the name \"%s...\" is longer than %zu characters and is cut there",
            value.substr(0, 32).c_str(), kMaxName);
    return value.substr(0, kMaxName);
}

Profile* currentMenuProfile() {
    ProfileSystem* profiles = ProfileSystem::instancePtr();
    return profiles ? profiles->getCurrentProfile() : nullptr;
}

QX::Vector2f virtualMousePosition() {
    QX::InputManager* input = QX::InputManager::instancePtr();
    QX::MouseDevice* mouse = input ? input->mouse() : nullptr;
    if (!mouse) return {0.0f, 0.0f};
    const QX::ConfigManager* config = QX::ConfigManager::instancePtr();
    if (config && config->currentPlatform)
        mouse->virtualPosition = QX::windowToVirtual(QX::Vector2i(mouse->x, mouse->y));
    else
        mouse->virtualPosition = QX::Vector2i(mouse->x, mouse->y);
    return {static_cast<float>(mouse->virtualPosition.x), static_cast<float>(mouse->virtualPosition.y)};
}

bool leftButtonReleased() {
    QX::InputManager* input = QX::InputManager::instancePtr();
    const QX::MouseDevice* mouse = input ? input->mouse() : nullptr;
    return mouse && mouse->leftReleased();
}

void applyDisplaySettings(bool fullscreen, bool systemCursor) {
    // The request is stored before the application is looked up, so it holds even when there is no
    // window yet; the cursor flag is then left as it was.
    QX::fullscreenRequested = fullscreen;
    GameApplication* application = GameApplication::instancePtr();
    if (!application || !application->windowInfo) return;
    // The system arrow goes only where the game draws a cursor of its own.
    application->windowInfo->hideSystemCursor = !systemCursor && application->cursor() ? 1 : 0;
}

// With the widget at (10, 20) and a size of (100, 50), x from 10 through 110 and y from 20 through
// 70 lie inside. A null widget contains no point.
bool insideWidget(QX::UIWidget* widget, QX::Vector2f point) {
    if (!widget) return false;
    const QX::Vector2f at = widget->getAbsolutePosition();
    const QX::Vector2f size = widget->getBoundingSize();
    return point.x >= at.x && point.x <= at.x + size.x && point.y >= at.y && point.y <= at.y + size.y;
}

// The registered actions hold a pointer to this object, so they must leave the registry before it
// is gone. Both steps do nothing when repeated, so a derived class may take its window down
// earlier, as MoreGamesWindow does for its sprite.
MenuDialog::~MenuDialog() {
    removeWindow();
    unbindActions();
}

bool MenuDialog::isShown() const { return window && window->shown; }

// The earlier window goes first, so that a second load does not leave it behind as a root nobody
// points to. That also clears the pointer, which makes the result false when there is no UI
// manager.
bool MenuDialog::loadWindow(const std::string& file, const std::string& table) {
    removeWindow();
    if (QX::UIManager* ui = QX::UIManager::instancePtr()) window = ui->load(file, table, nullptr, "default");
    return window != nullptr;
}

void MenuDialog::removeWindow() {
    if (!window) return;
    if (QX::UIManager* ui = QX::UIManager::instancePtr()) ui->removeWidget(window);
    // Cleared even without a UI manager, so that a later call finds nothing left to remove.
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
        // The list holds just the registrations that succeeded, and clearing it afterwards lets
        // the dialog bind the same names again, as OptionsWindow does on each load.
        for (const auto& [name, binder] : mActions) registry->unregisterFunction(name, binder);
    }
    mActions.clear();
}

}  // namespace HOG
