// The script API over the views test world: fake script services that write every feature request
// into the call journal, a loaded view "Hall" (id 1, nodes cup and spoon) and a view "Far" (id 2)
// whose scene is not loaded, with the API registered in the game's script state.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/game_state/views/animation_state_journal.h"
#include "game/core/game_state/script_api/script_api.h"
#include "game/core/game_state/script_api/script_task_bodies_game.h"
#include "game/core/game_state/views/view.h"
#include "game/support/views_test_world.h"
#include "script/lua_script_2.h"

namespace HOG::Testing {

// Serves the script API from the views test world: view and item lookups go to that world, held
// items live in a set of names, and switches are plain fields. Feature requests become text lines
// in the world's own call journal, so they stand in one order with the calls the world records
// itself. ScriptApiInstall puts this object and the real task bodies in place for its own
// lifetime, and liveRecords turns the animation journal into comparable text.
class FakeScriptServices : public ScriptGameServices {
public:
    explicit FakeScriptServices(ViewsServices& game) : mGame(game) {}

    GameServices& game() override { return mGame; }
    View* findView(int32_t viewId) override { return mGame.findView(viewId); }
    // Null entries in the world's list are skipped, and of two views with the same name the first
    // one wins. No match gives null.
    View* findViewByName(const std::string& name) override {
        for (View* view : mGame.views)
            if (view && view->nameString() == name) return view;
        return nullptr;
    }
    std::vector<View*> viewList() override { return mGame.views; }
    // Kept as state rather than recorded, so a test reads the field; the same goes for saving,
    // completion and the panel lock.
    void setDebugTriggersEnabled(bool enabled) override { debugTriggers = enabled; }
    void setSavingEnabled(bool enabled) override { saving = enabled; }
    void setGameCompleted() override { completed = true; }
    void playCutScene(uint32_t viewId, const std::string& description) override {
        record("playCutScene " + std::to_string(viewId) + " " + description);
    }
    // With throwOnItems set this throws before looking at held, which lets a test see how a script
    // call copes with an exception from the services.
    bool isItemPresent(const std::string& name) override {
        if (throwOnItems) throw std::runtime_error("inventory broke");
        return held.count(name) != 0;
    }
    // Returns 0 when the item is added and 1 when it has no definition or is already held, so
    // adding a defined item twice gives 0, then 1. The request is recorded either way.
    int32_t addItem(const std::string& name, bool announce) override {
        record("addItem " + name + (announce ? " 1" : " 0"));
        if (!mGame.findItemDefinition(name) || held.count(name)) return 1;
        held.insert(name);
        return 0;
    }
    // Zero means success here as well: erase gives the number of names removed, so a held item
    // returns 0 and one not held returns 1.
    int32_t removeItem(const std::string& name) override {
        record("removeItem " + name);
        return held.erase(name) ? 0 : 1;
    }
    // The world hands out a const definition while this interface wants a mutable pointer; the
    // cast changes only the type, and the definition is still the world's.
    InventoryItem* findItemDefinition(const std::string& name) override {
        return const_cast<InventoryItem*>(mGame.findItemDefinition(name));
    }
    void updateInventoryItemsUI() override { record("updateInventoryItemsUI"); }
    void setInventoryPanelLocked(bool locked) override { panelLocked = locked; }
    void showMessage(const std::string& key, float seconds) override {
        record("showMessage " + key + " " + number(seconds));
    }
    void showNonLocalizedMessage(const std::string& text, float seconds) override {
        record("showNonLocalizedMessage " + text + " " + number(seconds));
    }
    // Only counted, so the call journal does not show where a hide fell among the other requests.
    void hideAllMessages() override { ++hides; }
    void pushNotebookRecord(const std::string& section, const std::string& name) override {
        record("pushNotebookRecord " + section + " " + name);
    }
    void pushNotebookRecordImmediately(const std::string& section, const std::string& name) override {
        record("pushNotebookRecordImmediately " + section + " " + name);
    }
    void showNotebookRecord(const std::string& section, const std::string& name) override {
        record("showNotebookRecord " + section + " " + name);
    }
    // The recorded word is shorter than the method's name; expected lines must say enableAmulets.
    void enableAmuletsButton(bool enabled) override { record(enabled ? "enableAmulets 1" : "enableAmulets 0"); }
    void openAmulets() override { record("openAmulets"); }
    void setAmuletScenePlay(const std::string& name, bool play) override {
        record("setAmuletScenePlay " + name + (play ? " 1" : " 0"));
    }
    // Recorded as volumeFilter with the group, then the three times in argument order: group 2
    // with 0.5, 1 and 0.25 gives "volumeFilter 2 0.5 1 0.25".
    void startVolumeFilter(int32_t group, float fadeOut, float silent, float fadeIn) override {
        record("volumeFilter " + std::to_string(group) + " " + number(fadeOut) + " " + number(silent) + " " +
               number(fadeIn));
    }
    void playSound(const std::string& fileName) override { record("playSound " + fileName); }
    void stopAllSounds() override { record("stopAllSounds"); }
    void stopSoundsInGroup(int32_t group) override { record("stopSoundsInGroup " + std::to_string(group)); }
    void playEventSound(uint32_t type) override { record("playEventSound " + std::to_string(type)); }
    void playMovie(const std::string& description) override { record("playMovie " + description); }

    // The %g format drops trailing zeros and keeps six significant digits, so 2.0f becomes "2" and
    // 0.5f becomes "0.5", which keeps expected lines short.
    static std::string number(float value) {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
        return text;
    }

    bool debugTriggers = false;
    bool saving = true;
    bool completed = false;
    bool panelLocked = false;
    bool throwOnItems = false;
    int hides = 0;
    std::set<std::string> held;

private:
    void record(const std::string& line) { mGame.calls.push_back(line); }
    // Held by reference, so the views world must outlive this object.
    ViewsServices& mGame;
};

// Installs the fake script services and the real task bodies over a views world.
class ScriptApiInstall {
public:
    // Both members are fully built before the body runs, so the addresses installed here point to
    // finished objects.
    explicit ScriptApiInstall(ViewsServices& game) : services(game) {
        ScriptApi::install(&services);
        ScriptTaskBodies::install(&bodies);
    }
    // Withdrawn in reverse order and before the members are destroyed, so neither installed
    // pointer is left aimed at a dead object.
    ~ScriptApiInstall() {
        ScriptTaskBodies::install(nullptr);
        ScriptApi::install(nullptr);
    }
    // The installed addresses belong to this one object, and a copy's destructor would withdraw
    // them while the first was still in use.
    ScriptApiInstall(const ScriptApiInstall&) = delete;
    ScriptApiInstall& operator=(const ScriptApiInstall&) = delete;

    FakeScriptServices services;
    LuaTaskBodies bodies;
};

// The live records of the journal as "view action name flag".
inline std::vector<std::string> liveRecords(const AnimationStateJournal& journal) {
    // Removed records still take up places in the journal, so the list can be shorter than
    // count(); the rest keep their journal order.
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < journal.count(); ++i) {
        const AnimationStateRecord& record = journal.record(i);
        if (record.removed) continue;
        lines.push_back(std::to_string(record.viewId) + " " + std::to_string(record.action) + " " + record.name + " " +
                        std::to_string(record.flag));
    }
    return lines;
}

}  // namespace HOG::Testing
