// What the main menu's dialogs share: one window loaded from a UI table as a root of the UI manager,
// and named actions registered for this dialog and removed again only while the registry holds ours.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "script/lex_binder.h"

namespace QX {
class UIWidget;
}

namespace HOG {

// A name as the dialogs hold it: at most 127 characters, a longer one cut there.
std::string fixedName(const std::string& value);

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
