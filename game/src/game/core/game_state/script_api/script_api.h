// The story scripts' way into the game: seven global tables of functions that read state or set
// values at once, and turn every request that changes the game into a task for the next task pass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QX {
class LuaScript;
}

namespace HOG {

class GameLuaState;
class GameServices;
class InventoryItem;
class View;

// What the script API and its task bodies reach of the game: the core through game(), the views
// of the view list, and the game's features. HOG::Game's adapter implements it; tests use a fake.
class ScriptGameServices {
public:
    virtual ~ScriptGameServices() = default;

    // The lock, the task queue, the journal, the bus, the view stack and the view-change lock.
    virtual GameServices& game() = 0;

    // ---- the view list ----
    // The first view with that id; null when none.
    virtual View* findView(int32_t viewId) = 0;
    virtual View* findViewByName(const std::string& name) = 0;
    // Every view, in list order.
    virtual std::vector<View*> viewList() = 0;

    // ---- the hub's switches ----
    virtual void setDebugTriggersEnabled(bool enabled) = 0;
    virtual void setSavingEnabled(bool enabled) = 0;
    virtual void setGameCompleted() = 0;
    // Nothing without a top view or when it has no scene.
    virtual void playCutScene(uint32_t viewId, const std::string& description) = 0;

    // ---- inventory ----
    virtual bool isItemPresent(const std::string& name) = 0;
    // 0 when added; announce: game message 1 and the item-added sound.
    virtual int32_t addItem(const std::string& name, bool announce) = 0;
    // 0 when a held item of that name lost a charge, 1 when none was held.
    virtual int32_t removeItem(const std::string& name) = 0;
    // The defined item of that name (held or not); null when none is defined.
    virtual InventoryItem* findItemDefinition(const std::string& name) = 0;
    // The objects list of the inventory panel takes every held item it does not list yet.
    virtual void updateInventoryItemsUI() = 0;
    // The panel's lock and the in-game UI's amulets lock, which keeps the hint from acting.
    virtual void setInventoryPanelLocked(bool locked) = 0;

    // ---- on-screen messages ----
    virtual void showMessage(const std::string& textKey, float seconds) = 0;
    virtual void showNonLocalizedMessage(const std::string& text, float seconds) = 0;
    virtual void hideAllMessages() = 0;

    // ---- notebook ----
    virtual void pushNotebookRecord(const std::string& section, const std::string& record) = 0;
    virtual void pushNotebookRecordImmediately(const std::string& section, const std::string& record) = 0;
    // Opens the notebook at a record already pushed; adds nothing.
    virtual void showNotebookRecord(const std::string& section, const std::string& record) = 0;

    // ---- amulets ----
    virtual void enableAmuletsButton(bool enabled) = 0;
    virtual void openAmulets() = 0;
    virtual void setAmuletScenePlay(const std::string& name, bool play) = 0;

    // ---- sound, movies ----
    // group is 0..2 here; the bodies drop any other.
    virtual void startVolumeFilter(int32_t group, float fadeOut, float silent, float fadeIn) = 0;
    virtual void playSound(const std::string& fileName) = 0;
    virtual void stopAllSounds() = 0;
    virtual void stopSoundsInGroup(int32_t group) = 0;
    virtual void playEventSound(uint32_t type) = 0;
    // Cursor 0 (keeping the current one as the previous), then the movie queued with the player.
    virtual void playMovie(const std::string& description) = 0;
};

namespace ScriptApi {

// The services the functions and the task bodies use; null makes every function do nothing.
void install(ScriptGameServices* services);
ScriptGameServices* installed();

// Registers the seven tables into the state (reusing tables that exist); the stack is left as it
// was. False without a state, or when a global of a table's name is not a table. Functions called
// while no services are installed do nothing and give their not-found results.
bool registerFunctions(QX::LuaScript* script);

// The game's seam: registers into the game's script state (nothing while it is closed).
void registerInto(GameLuaState& state);

// How many functions each table holds, in registration order of the tables.
struct TableSize {
    const char* table;
    size_t count;
};
std::vector<TableSize> tableSizes();
// Every function as "table.name", for tests and the fuzz target.
std::vector<std::string> functionNames();

// The argument conversions: no undefined cast for NaN, infinities or values out of range.
float toFloat(double value);      // non-finite gives 0, beyond the float range clamps
uint32_t toId(double value);      // truncated, saturated to 64 bits, low 32 bits
int32_t toInteger(double value);  // truncated, saturated to 32 bits; NaN gives 0

}  // namespace ScriptApi

}  // namespace HOG
