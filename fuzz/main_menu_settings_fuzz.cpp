// The main menu's settings ("main_menu_config_xml") of any bytes, loaded as the menu loads them with
// the action registry at hand: a refused document, or names of at most 127 characters whose actions
// the menu holds while it lives and leaves in no registry once it is gone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/core/main_menu_state/main_menu.h"
#include "game_settings_fuzz_support.h"
#include "script/lex_binder.h"

namespace {

QX::LexBindedFunctionManager& actions() {
    static auto* registry = new QX::LexBindedFunctionManager();  // kept for the whole run
    return *registry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QX::LexBindedFunctionManager& registry = actions();
    QXFuzz::settingsWorld("main_menu_config_xml", data, size);
    std::vector<std::string> held;
    try {
        HOG::MainMenu menu;
        menu.load();
        for (const std::string* name :
             {&menu.uiFile, &menu.uiTable, &menu.playAction, &menu.optionsAction, &menu.exitAction, &menu.profileAction,
              &menu.moreGamesAction, &menu.moreGamesButton, &menu.moreGamesNode}) {
            if (name->size() > 127) std::abort();
        }
        for (const std::string* action :
             {&menu.playAction, &menu.optionsAction, &menu.exitAction, &menu.profileAction, &menu.moreGamesAction}) {
            if (menu.holdsAction(*action)) {
                if (!registry.findFunction(*action)) std::abort();
                held.push_back(*action);
            }
        }
        menu.unload();
    } catch (const QXFuzz::AssertionThrown&) {
        return 0;
    }
    for (const std::string& action : held)
        if (registry.findFunction(action)) std::abort();
    return 0;
}
