// A profile-name dialog: a text edit, OK creates the profile under the typed name, "closeClick" closes.
// Standing in until the game features are built.
#pragma once

#include <string>

#include "game/core/main_menu_state/menu_dialog.h"

namespace QX {
class UITextEdit;
}

namespace HOG {

class EnterProfileNameWindow : public MenuDialog {
public:
    EnterProfileNameWindow();
    ~EnterProfileNameWindow() override;

    // Names held at most 127 characters long.
    void setConfig(const std::string& file, const std::string& table, const std::string& okAction);
    // Binds the OK action and "closeClick", builds the window hidden; nothing when loaded. A window
    // without a "textedit" stays unloaded.
    void load();
    // Removes the window and clears the loaded flag; the actions stay bound.
    void unloadWindow();
    // Empties the text edit and shows the window; nothing when not loaded.
    void show();

    // The actions. Every name dialog's Cancel sends "closeClick", which only the first dialog bound
    // receives: it closes whichever name dialog is shown.
    void validateName();
    void closeClick();

    QX::UITextEdit* textEdit = nullptr;
    std::string uiFile;
    std::string uiTable;
    std::string okAction;
    bool loaded = false;
    bool visible = false;
    void* owner = nullptr;  // the main menu

private:
    void clearText();
    void close();
};

}  // namespace HOG
