// The options dialog.
#include "game/core/main_menu_state/options_window.h"

#include "game/core/app_state_manager.h"
#include "game/core/authors_movie.h"
#include "ui/ui_widget.h"

namespace HOG {

void OptionsWindow::setConfig(const std::string& file, const std::string& table) {
    uiFile = fixedName(file);
    uiTable = fixedName(table);
}

void OptionsWindow::load() {
    if (loaded) return;
    bindAction(prefix + "Hide", this, &OptionsWindow::onHide);
    bindAction(prefix + "Authors", this, &OptionsWindow::onAuthors);
    bindAction(prefix + "Diff", this, &OptionsWindow::onDiff);
    if (loadWindow(uiFile, uiTable)) window->hideForcibly();
    loaded = 1;
}

void OptionsWindow::unload() {
    if (!loaded) return;
    removeWindow();
    unbindActions();
    loaded = 0;
}

void OptionsWindow::render() {
    if (isShown()) window->renderTree(true);
}

void OptionsWindow::onHide() { hideWindow(false); }

void OptionsWindow::onAuthors() {
    hideWindow(true);
    // The credits come back to the menu that opened them.
    if (AuthorsMovie* credits = AuthorsMovie::instancePtr()) credits->returnToMainMenu = fromMainMenu != 0;
    if (AppStateManager* states = AppStateManager::instancePtr()) states->setState("AuthorsMovie");
}

}  // namespace HOG
