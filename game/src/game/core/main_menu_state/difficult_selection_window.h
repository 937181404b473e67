// The difficulty dialog: two exclusive check boxes, easy and hard, stored in the current profile. The
// main menu's starts the game on OK; the options windows' only store the choice.
#pragma once

#include <cstdint>
#include <string>

#include "game/core/main_menu_state/menu_dialog.h"

namespace QX {
class UICheckBox;
}

namespace HOG {

class DifficultSelectionWindow : public MenuDialog {
public:
    // Names held at most 127 characters long.
    void setConfig(const std::string& file, const std::string& table);
    // Registers name + "Hide" and name + "OK", then builds the window hidden; nothing when loaded.
    void load();
    // Removes the window and the two actions, also those of a load that found no window.
    void unload();
    // On a release of the left button over a box, that box is checked and the other unchecked; where
    // the two overlap, hard wins.
    void update();
    // Shows the window with the boxes set from the current profile; nothing without one.
    void show();

    // The actions.
    void onHide();
    void onOk();

    QX::UIWidget* blackQuad = nullptr;
    QX::UICheckBox* easyCheckbox = nullptr;
    QX::UICheckBox* hardCheckbox = nullptr;
    std::string uiFile;
    std::string uiTable;
    std::string name;
    uint8_t choice = 0;
    bool loaded = false;
    bool visible = false;
    // Set: OK switches to "Game"; clear: OK only stores the choice and hides.
    bool startsGame = true;

private:
    void check(uint8_t difficulty);
};

}  // namespace HOG
