// A world for the main menu: files in memory with the menu's settings and small UI tables of our own,
// the widget kinds, the action registry, the UI manager, the profile system in a temporary data
// folder, and the app states "MainMenu", "Game" and "AuthorsMovie".
#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/ui/ui_kinds_world.h"
#include "input/input_manager_win_mac.h"
#include "input/mouse_device_win.h"
#include "platform/sdl/keyboard.h"
#include "platform/sdl/mouse.h"
#include "support/scripted_keys.h"
#include "game/core/app_state_manager.h"
#include "game/support/stand_in_app_state.h"
#include "game/core/game_state/saves/profile_system.h"
#include "game/core/main_menu_state/main_menu.h"
#include "support/test_support.h"
#include "support/scoped_env.h"

namespace menutest {

// The settings document with one field replaced (or none); an empty key leaves it whole.
inline std::string menuConfig(const std::string& playAction = "mm_play") {
    // The key names, odd spellings such as UIOptionsWidnowFile included, are the ones the menu
    // looks up and must stay as they are. playAction goes into the attribute unescaped, so it must
    // not contain a quote, an ampersand or an angle bracket.
    return "<?xml version=\"1.0\"?><root><MainMenuConfig>"
           "<UIMainMenuFile v=\"menu.lua\"/><UIMainMenuTable v=\"menu\"/>"
           "<UIPlayBtnAction v=\"" +
           playAction +
           "\"/>"
           "<UIOptionsBtnAction v=\"mm_options\"/><UIExitBtnAction v=\"mm_exit\"/>"
           "<UIProfileBtnAction v=\"mm_profile\"/><UIMoreGamesBtnAction v=\"mm_more\"/>"
           "<UIMoreGamesButton v=\"more\"/><UIMoreGamesNode v=\"sign\"/>"
           "<UIOptionsWidnowFile v=\"dialogs.lua\"/><UIOptionsWidnowTable v=\"options\"/>"
           "<UIEnterProfileNameFILE v=\"dialogs.lua\"/><UIEnterProfileNameTable v=\"name\"/>"
           "<UIOKAction v=\"name_ok\"/>"
           "<UIFirstEnterProfileNameFILE v=\"dialogs.lua\"/><UIFirstEnterProfileNameTable v=\"first_name\"/>"
           "<UIFirstOKAction v=\"first_name_ok\"/>"
           "</MainMenuConfig></root>";
}

// A mouse source that never delivers a state and keeps the cursor at (0, 0), so no real mouse
// takes part and the tests write the device's fields themselves.
class StillMouse : public QX::Platform::MouseSource {
public:
    bool read(QX::Platform::MouseState&) override { return false; }
    void cursorPosition(int& x, int& y) override { x = y = 0; }
};

// The mouse and the keyboard as the frames leave them, written directly.
struct MenuInput {
    // The input manager is started on the two sources held here instead of the platform's own, and
    // it is given their addresses.
    MenuInput() : input(nullptr) { input.startDevices(&mouseSource, &keySource); }
    // The left button let go over the point in this frame.
    void release(int x, int y) {
        // A release is the change from down in the previous frame to up in this one, so both
        // fields are set. Nothing resets them afterwards: each later update sees the release again
        // until still() or another write.
        QX::MouseDevice& mouse = *input.mouse();
        mouse.previousLeftButton = 0x80;
        mouse.leftButton = 0;
        mouse.x = x;
        mouse.y = y;
    }
    // The button still up in the next frame.
    void still() { input.mouse()->previousLeftButton = input.mouse()->leftButton = 0; }
    void releaseKey(uint8_t vk) {
        // The same pair for a key: down in the previous frame, up in this one. It also stays until
        // calmKeys() clears it.
        input.keyboard()->previousKeys[vk] = 0x80;
        input.keyboard()->keys[vk] = 0;
    }
    void calmKeys() {
        // Only the previous frame's keys need clearing, because releaseKey() already leaves the
        // current ones up.
        for (auto& k : input.keyboard()->previousKeys) k = 0;
    }

    // Both sources are declared before the manager that holds their addresses, so they exist
    // before it and are destroyed after it.
    StillMouse mouseSource;
    QXTest::ScriptedKeys keySource;
    QX::InputManager input;
};

// Building the world registers the states but doesn't enter the menu. A test can therefore still
// add tables, files or players, and then enter with states.setState(\"MainMenu\"). For a file and
// table added twice the later text is the one loaded.
class MenuWorld {
public:
    // An empty config leaves the settings file out altogether, and withUi = false leaves out all
    // the UI tables, for runs where the menu finds neither.
    explicit MenuWorld(const std::string& config = menuConfig(), bool withUi = true) {
        for (const char* key : {"too_many_profiles", "profile_cant_be_removed", "empty_name", "name_exist"})
            kinds.addText(key, std::string("text of ") + key);
        if (!config.empty()) kinds.fonts.files.addFile("main_menu_config_xml", config);
        if (withUi) addTables();
        kinds.fonts.files.addFile("main_menu_xml",
                                  "<?xml version=\"1.0\"?><Scene><Object type=\"Node\" name=\"sign\"/></Scene>");
        // The states take ownership of the menu, so its plain pointer is kept before the move.
        auto created = std::make_unique<HOG::MainMenu>();
        menu = created.get();
        states.addState(std::make_unique<HOG::StandInAppState>("LogoGameState"));
        states.addState(std::move(created));
        states.addState(std::make_unique<HOG::StandInAppState>("Game"));
        states.addState(std::make_unique<HOG::StandInAppState>("AuthorsMovie"));
        // Starting in another state makes the test's switch to \"MainMenu\" a real entry, with all
        // its loading.
        states.setState("LogoGameState");
    }

    void addTables() {
        // The ids matter: the menu finds profileName by its id, and play and more are the buttons
        // the tests look up. \"more\" is also the name in the UIMoreGamesButton setting.
        kinds.addTable(
            "menu.lua", "menu",
            R"({ id = "menu", class = "UIWidget", states = { { id = "onIdle", propertyChanges = { { target = "menu", property = "transparency", value = 1 } } } }, modal = 0, childs = {
            { id = "profileName", class = "UILabel" },
            { id = "play", class = "UIButton" },
            { id = "more", class = "UIWidget" } } })");
        // Bars and boxes side by side; the shade first, as the demo's window has it.
        kinds.addTable(
            "dialogs.lua", "options",
            R"({ id = "options", class = "UIWidget", position = { 100, 50 }, states = { { id = "onIdle", propertyChanges = { { target = "options", property = "transparency", value = 1 } } } }, childs = {
            { id = "blackQuad", class = "UIWidget", size = { 10, 10 } },
            { id = "musicProgressBar", class = "UIProgressBar", position = { 10, 10 } },
            { id = "soundProgressBar", class = "UIProgressBar", position = { 10, 40 } },
            { id = "ambientProgressBar", class = "UIProgressBar", position = { 10, 70 } },
            { id = "fullscreenCheckbox", class = "UICheckBox", position = { 10, 100 }, size = { 20, 20 } },
            { id = "systemCursorCheckbox", class = "UICheckBox", position = { 10, 130 }, size = { 20, 20 } } } })");
        // This table and first_name below differ only in the root's id, so the two name windows
        // load alike; each finds its edit under the id \"textedit\".
        kinds.addTable(
            "dialogs.lua", "name",
            R"({ id = "name", class = "UIWidget", states = { { id = "onIdle", propertyChanges = { { target = "name", property = "transparency", value = 1 } } } },
            childs = { { id = "textedit", class = "UITextEdit" } } })");
        kinds.addTable(
            "dialogs.lua", "first_name",
            R"({ id = "first_name", class = "UIWidget", states = { { id = "onIdle", propertyChanges = { { target = "first_name", property = "transparency", value = 1 } } } },
            childs = { { id = "textedit", class = "UITextEdit" } } })");
        // The menu and the options window each have a difficulty window, so there are two files;
        // the table inside has the same name in both.
        for (const char* file : {"selectdiff_ui", "options_diff_ui"}) addDifficultyTable(file, kSideBySide);
        kinds.addTable(
            "confirm_exit_ui", "ConfirmExitDialog",
            R"({ id = "ConfirmExitDialog", class = "UIWidget", states = { { id = "onIdle", propertyChanges = { { target = "ConfirmExitDialog", property = "transparency", value = 1 } } } } })");
        kinds.addTable(
            "confirm_restart_ui", "ConfirmRestartDialog",
            R"({ id = "ConfirmRestartDialog", class = "UIWidget", states = { { id = "onIdle", propertyChanges = { { target = "ConfirmRestartDialog", property = "transparency", value = 1 } } } } })");
        // The list is 100 high with lines of 20, which leaves room for five users without
        // scrolling.
        kinds.addTable(
            "user_dialog_ui", "UserDialog",
            R"({ id = "UserDialog", class = "UIWidget", states = { { id = "onIdle", propertyChanges = { { target = "UserDialog", property = "transparency", value = 1 } } } },
            childs = { { id = "userList", class = "UIListView", size = { 200, 100 }, lineHeight = 20 } } })");
        kinds.addTable(
            "confirm_delete_ui", "ConfirmDeleteDialog",
            R"({ id = "ConfirmDeleteDialog", class = "UIWidget", states = { { id = "onIdle", propertyChanges = { { target = "ConfirmDeleteDialog", property = "transparency", value = 1 } } } } })");
        kinds.addTable(
            "info_message_ui", "InfoMessageBox",
            R"({ id = "InfoMessageBox", class = "UIWidget", states = { { id = "onIdle", propertyChanges = { { target = "InfoMessageBox", property = "transparency", value = 1 } } } },
            childs = { { id = "textLabel", class = "UILabel" } } })");
    }

    // The difficulty window's boxes: easy at (100, 100) and hard at (200, 100), each 50 x 40; or
    // overlapping from (180, 100) to (230, 140).
    static constexpr const char* kSideBySide = "{ 100, 100 }, { 200, 100 }";
    static constexpr const char* kOverlapping = "{ 100, 100 }, { 180, 100 }";
    // places holds two points written as Lua tables, the easy box's first. They must be separated
    // by exactly \"}, \" or the split below cuts in the wrong place.
    void addDifficultyTable(const std::string& file, const std::string& places) {
        // The search includes the brace because each point has a comma of its own. For kSideBySide
        // it finds index 11: easy is the first 12 characters, \"{ 100, 100 }\", and hard starts at
        // 14, \"{ 200, 100 }\".
        const size_t comma = places.find("}, ");
        const std::string easy = places.substr(0, comma + 1), hard = places.substr(comma + 3);
        kinds.addTable(file, "selectdif_window",
                       R"({ id = "selectdif_window", class = "UIWidget", states = { { id = "onIdle", propertyChanges = { { target = "selectdif_window", property = "transparency", value = 1 } } } }, childs = {
            { id = "blackQuad", class = "UIWidget" },
            { id = "easyCheckbox", class = "UICheckBox", position = )" +
                           easy + R"(, size = { 50, 40 } },
            { id = "hardCheckbox", class = "UICheckBox", position = )" +
                           hard + R"(, size = { 50, 40 } } } })");
    }

    // Runs the named action as a button of a loaded window would.
    bool run(const std::string& action) {
        // A name that isn't bound gives false, so ASSERT_TRUE around run() also checks the
        // binding. No frame follows the action; a test that needs one calls update() itself.
        QX::ILexBinder* binder = kinds.actions.findFunction(action);
        if (!binder) return false;
        binder->invoke();
        return true;
    }
    std::string current() const { return states.current() ? states.current()->getName() : "-"; }
    // There has to be a current profile: after setCurrentIndex(-1) this must not be called.
    HOG::Profile& profile() { return *profiles.getCurrentProfile(); }
    // A second player, so the first profile-name window stays closed.
    void addPlayers() {
        // A new profile becomes the current one, so Bo is current afterwards.
        profiles.createProfile(u"Ada");
        profiles.createProfile(u"Bo");
    }
    // Call it after kinds.ui.update(), which frees the trees removed before.
    size_t rootCount() { return kinds.ui.roots().size(); }

    // The order of the members matters. The folder and the variable pointing to it come before the
    // profile system that keeps its files there. The states come after the registry, the UI
    // manager and the profiles, so the menu they own is destroyed while all of these still exist.
    QXTest::TempDir dataDir;
    QXTest::ScopedEnv dataHome{"XDG_DATA_HOME", dataDir.path().c_str()};
    uitest::KindsWorld kinds;
    MenuInput keys;
    HOG::ProfileSystem profiles;
    HOG::AppStateManager states;
    // Borrowed from states, which owns the menu; it is valid only until the states are cleared.
    HOG::MainMenu* menu = nullptr;
};

}  // namespace menutest
