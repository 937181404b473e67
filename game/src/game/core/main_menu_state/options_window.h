// The options dialog: volumes, full screen, the system cursor, the difficulty and the credits.
// Standing in until the game features are built: it shows its window, closes and opens the credits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/core/main_menu_state/menu_dialog.h"

namespace HOG {

class OptionsWindow : public MenuDialog {
public:
    // Names held at most 127 characters long.
    void setConfig(const std::string& file, const std::string& table);
    // Registers prefix + "Hide", "Authors" and "Diff", builds the window hidden; nothing when loaded.
    void load();
    void unload();
    // Nothing moves in the stand-in's window but its own widgets.
    void update(float dt) { (void)dt; }
    void render();
    // Copies the current profile's settings into the controls (none in the stand-in).
    void syncFromSettings() {}

    // The actions.
    void onHide();
    void onAuthors();
    void onDiff() {}

    std::string prefix;
    std::string uiFile;
    std::string uiTable;
    uint8_t loaded = 0;
    uint8_t fromMainMenu = 0;
};

}  // namespace HOG
