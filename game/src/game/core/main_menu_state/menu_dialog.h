// What the main menu's dialogs share: one window loaded from a UI table as a root of the UI manager,
// and named actions registered for this dialog and removed again only while the registry holds ours.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "script/lex_binder.h"

#include "base/vector2.h"

namespace QX {
class UIWidget;
}

namespace HOG {

class Profile;

// A name as the dialogs hold it: at most 127 characters, a longer one cut there.
std::string fixedName(const std::string& value);

// The current profile, or null without a profile system or a current profile.
Profile* currentMenuProfile();

// The mouse in virtual-screen units, also stored as the mouse's virtual position; (0, 0) without a
// mouse. Without a configured screen the window's pixels are taken as they are.
QX::Vector2f virtualMousePosition();

// Whether the mouse's left button went up in this frame.
bool leftButtonReleased();

// The display settings: the full-screen request (switched by the message pump) and the system
// arrow, hidden over the window unless asked for.
void applyDisplaySettings(bool fullscreen, bool systemCursor);

// Whether the point lies in the widget's box, from its absolute position to that plus its bounding
// size, edges included.
bool insideWidget(QX::UIWidget* widget, QX::Vector2f point);

class MenuDialog {
public:
    MenuDialog() = default;
    virtual ~MenuDialog();
    MenuDialog(const MenuDialog&) = delete;
    MenuDialog& operator=(const MenuDialog&) = delete;

    // Whether the window exists and is shown (or showing).
    bool isShown() const;

    QX::UIWidget* window = nullptr;  // a root of the UI manager

    // Takes the window off the UI manager (freed at its next update).
    void removeWindow();

protected:
    // Loads the window as a root (package "default"); false when no window results.
    bool loadWindow(const std::string& file, const std::string& table);
    void showWindow();
    void hideWindow(bool atOnce);

    // Binds the action to one of the dialog's methods; the first registration of a name wins.
    template <typename T>
    void bindAction(const std::string& name, T* object, void (T::*method)()) {
        QX::LexBindedFunctionManager* registry = QX::LexBindedFunctionManager::instancePtr();
        if (!registry || name.empty()) return;
        auto* binder = new QX::LexBinder<T>(object, method);
        if (registry->registerFunction(name.c_str(), binder)) mActions.emplace_back(name, binder);
    }
    // Removes the actions this dialog registered, leaving names another object holds.
    void unbindActions();

private:
    std::vector<std::pair<std::string, const QX::ILexBinder*>> mActions;
};

}  // namespace HOG
