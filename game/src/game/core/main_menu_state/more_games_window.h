// The more-games window: a promotional picture from "cmg.xml" beside the program, with areas that
// open their links in the desktop's browser. Without the file or its picture the window never opens.
#pragma once

#include <string>
#include <vector>

#include "game/core/main_menu_state/menu_dialog.h"
#include "game/core/main_menu_state/promo_entry.h"

namespace QX {
class FastSprite;
}

namespace HOG {

class MoreGamesWindow : public MenuDialog {
public:
    static constexpr const char* kListName = "cmg.xml";

    // Reads "cmg.xml" in the folder (the program's when empty; with its trailing "/"), builds the
    // window hidden with the areas in virtual-screen units, binds "onButtonClick" and "onCloseClick",
    // and puts the picture into "PromoImage".
    explicit MoreGamesWindow(const std::string& folder = {});
    ~MoreGamesWindow() override;

    // The hand cursor over an area, the arrow elsewhere; the main menu calls it each frame while shown.
    void updateCursor();
    // Hides the window at once and shows it with its transition; nothing unless the picture is in.
    void open();

    // The actions.
    void onButtonClick();
    void onCloseClick();

    std::string promoImagePath;
    std::vector<PromoEntry> entries;
    QX::FastSprite* promoSprite = nullptr;  // the window's picture widget shows it without owning it
    bool promoReady = false;

private:
    void readList(const std::string& folder);
    void preparePicture();
};

}  // namespace HOG
