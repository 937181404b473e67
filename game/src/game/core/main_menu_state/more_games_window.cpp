// The more-games window.
#include "game/core/main_menu_state/more_games_window.h"

#include "ui/ui_widget.h"

namespace HOG {

MoreGamesWindow::MoreGamesWindow() {
    if (!loadWindow("more_games_window_ui", "more_games_window")) return;
    window->hideForcibly();
    content = window->findChild("gamesList") ? 1 : 0;
}

}  // namespace HOG
