// A profile-name dialog: a text edit whose OK creates a profile under the typed name, refusals shown
// in the main menu's message box, and "closeClick" to close. The main menu has two: the create window
// of the profile list and the first-profile window of a first start.
#pragma once

#include <string>

#include "game/core/main_menu_state/menu_dialog.h"

namespace QX {
class UIListView;
class UITextEdit;
}  // namespace QX

namespace HOG {

class MainMenu;

class EnterProfileNameWindow : public MenuDialog {
public:
    EnterProfileNameWindow();
    ~EnterProfileNameWindow() override;

    // Names held at most 127 characters long.
    void setConfig(const std::string& file, const std::string& table, const std::string& okAction);
    // Binds the OK action and "closeClick", builds the window hidden; nothing when loaded. A window
    // without a "textedit" stays unloaded.
    void load();
    // Removes the window and clears the loaded and visible flags; the actions stay bound.
    void unload();
    // Empties the text edit and shows the window; nothing when not loaded.
    void show();

    // The actions. Both name dialogs bind "closeClick", which only the first bound receives: it closes
    // whichever name dialog is shown.
    void validateName();
    void closeClick();

    std::u16string name;  // the name last taken from the text edit
    QX::UITextEdit* textEdit = nullptr;
    QX::UIListView* scrollList = nullptr;  // scrolled to its end after a creation
    std::string uiFile;
    std::string uiTable;
    std::string okAction;
    bool loaded = false;
    bool visible = false;
    MainMenu* owner = nullptr;

private:
    void clearText();
    void showMessage(const std::string& key);
    void close();
};

}  // namespace HOG
