// The more-games window: other games to try, present only with promotion content.
// Standing in until the game features are built: the demo has no promotion content.
#pragma once

#include <cstdint>

#include "game/core/main_menu_state/menu_dialog.h"

namespace HOG {

class MoreGamesWindow : public MenuDialog {
public:
    // Builds "more_games_window" of "more_games_window_ui" hidden; the content flag is set when the
    // window has an entry list ("gamesList").
    MoreGamesWindow();
    // The hand cursor over an entry; nothing while there are no entries.
    void updateCursor() {}

    uint8_t content = 0;  // 1 when promotion content is present
};

}  // namespace HOG
