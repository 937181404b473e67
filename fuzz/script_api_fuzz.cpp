// Random calls of the script API from Lua on a small game of two views with triggers: every
// function with random argument counts and values (nil, flags, texts, numbers, NaN and infinities),
// task passes and lock countdowns between them. No call may raise a script error, leave anything
// on the stack, poison the lock time or run past the task pool.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/assertion.h"
#include "game/core/game_state/triggers/area_trigger.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/inventory/inventory_item.h"
#include "game/core/game_state/script_api/script_api.h"
#include "game/core/game_state/script_api/script_task_bodies_game.h"
#include "game/core/game_state/triggers/trigger_pool.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_desc.h"
#include "game/support/fake_game_services.h"
#include "script/lua_script_2.h"

namespace {

// The features' side: a held-item set and counters, nothing drawn or played.
class QuietScriptServices : public HOG::ScriptGameServices {
public:
    // Both references are only kept, so the game and the view list must outlive this object. The
    // caller declares them before it.
    explicit QuietScriptServices(HOG::Testing::FakeGameServices& game, std::vector<HOG::View*>& views)
        : mGame(game), mViews(views) {
        // The name must equal the literal that the item methods compare with, so the definition
        // handed out carries the name it was asked for.
        HOG::InventoryItem::setText(mKey.name, "key");
    }
    HOG::GameServices& game() override { return mGame; }
    // Ids are compared one by one and the first match wins. An id that no view has gives null:
    // with views 1 and 2 in the list, 7 finds nothing.
    HOG::View* findView(int32_t viewId) override {
        for (HOG::View* view : mViews)
            if (view->id == viewId) return view;
        return nullptr;
    }
    HOG::View* findViewByName(const std::string& name) override {
        for (HOG::View* view : mViews)
            if (view->nameString() == name) return view;
        return nullptr;
    }
    std::vector<HOG::View*> viewList() override { return mViews; }
    void setDebugTriggersEnabled(bool) override {}
    void setSavingEnabled(bool) override {}
    void setGameCompleted() override {}
    void playCutScene(uint32_t, const std::string&) override {}
    bool isItemPresent(const std::string& name) override { return name == "key" && mHeld; }
    // Returns 0 when the item was taken and 1 when it was refused. The first "key" gives 0, a
    // second one gives 1 until removeItem has cleared the flag, and other names give 1.
    int32_t addItem(const std::string& name, bool) override {
        if (name != "key" || mHeld) return 1;
        mHeld = true;
        return 0;
    }
    int32_t removeItem(const std::string& name) override {
        if (name != "key" || !mHeld) return 1;
        mHeld = false;
        return 0;
    }
    // The pointer leads into this object, so it is valid only as long as the services are.
    HOG::InventoryItem* findItemDefinition(const std::string& name) override { return name == "key" ? &mKey : nullptr; }
    void updateInventoryItemsUI() override {}
    void setInventoryPanelLocked(bool) override {}
    void showMessage(const std::string&, float) override {}
    void showNonLocalizedMessage(const std::string&, float) override {}
    void hideAllMessages() override {}
    void pushNotebookRecord(const std::string&, const std::string&) override {}
    void pushNotebookRecordImmediately(const std::string&, const std::string&) override {}
    void showNotebookRecord(const std::string&, const std::string&) override {}
    void enableAmuletsButton(bool) override {}
    void openAmulets() override {}
    void setAmuletScenePlay(const std::string&, bool) override {}
    void startVolumeFilter(int32_t group, float, float, float) override {
        if (group < 0 || group > 2) std::abort();  // the bodies drop other groups
    }
    void playSound(const std::string&) override {}
    void stopAllSounds() override {}
    void stopSoundsInGroup(int32_t) override {}
    void playEventSound(uint32_t) override {}
    void playMovie(const std::string&) override {}

private:
    HOG::Testing::FakeGameServices& mGame;
    std::vector<HOG::View*>& mViews;
    HOG::InventoryItem mKey;
    bool mHeld = false;
};

// Each entry is Lua source, quotes included. The last one reaches Lua as a zero byte followed by
// "a", a text that a reader stopping at the first zero sees as empty.
constexpr const char* kTexts[] = {"'Hall'", "'Far'", "'cup'", "'key'", "''", "'x'", "'12'", "'\\0a'"};
// These are expressions that Lua evaluates: 0/0 gives NaN, and 1/0 and -1/0 give the infinities,
// which have no literal in Lua.
constexpr const char* kValues[] = {"nil", "true", "false", "0",     "1", "2",   "-1", "3.7",
                                   "0/0", "1/0",  "-1/0",  "1e300", "7", "107", "{}", "print"};

// Cursor over the input. Past the end next() gives 0, so a call begun on the last byte can still
// be completed.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool empty() const { return mAt >= mSize; }
    uint8_t next() { return mAt < mSize ? mData[mAt++] : 0; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

// The high bit chooses the table and the remainder chooses the entry: 0x81 is 129, 129 % 8 = 1, so
// 'Far'; 0x08 gives 0/0. With the input used up the argument is nil.
std::string argument(Bytes& bytes) {
    const uint8_t pick = bytes.next();
    if (pick & 0x80) return kTexts[pick % std::size(kTexts)];
    return kValues[pick % std::size(kValues)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The handler is process-wide, so it is set once. Aborting turns a failed assertion into a
    // crash the fuzzer reports.
    static const bool once = [] {
        QX::setAssertHandler([](const std::string&, const std::string&, const char*, int) { std::abort(); });
        return true;
    }();
    (void)once;

    HOG::Testing::FakeGameServices game;
    HOG::TriggerPool pool;
    HOG::View hall;
    HOG::View far;
    HOG::ViewDesc desc;
    desc.name = "Hall";
    desc.id = 1;
    hall.initFromDesc(desc);
    desc.name = "Far";
    desc.id = 2;
    far.initFromDesc(desc);
    HOG::VariantData hallState;
    // The state lives on this stack frame, and only the first view is pointed at one here.
    hall.state.data = &hallState;
    for (int32_t triggerId = 1; triggerId <= 3; ++triggerId) {
        HOG::AreaTriggerDesc trigger;
        // Triggers 1 and 2 are of type 0 and trigger 3 is a transition, so calls can meet both
        // kinds.
        trigger.type = triggerId == 3 ? static_cast<int32_t>(HOG::TriggerType::Transition) : 0;
        trigger.viewId = 1;
        trigger.triggerId = triggerId;
        if (HOG::IBaseAreaTrigger* made = pool.create(trigger.type)) {
            made->init(trigger);
            hall.addTrigger(made);
        }
    }
    std::vector<HOG::View*> views{&hall, &far};
    QuietScriptServices services(game, views);
    HOG::LuaTaskBodies bodies;
    // All three installs come before the script exists, because its functions work through them.
    HOG::IBaseAreaTrigger::installServices(&game);
    HOG::ScriptApi::install(&services);
    HOG::ScriptTaskBodies::install(&bodies);

    {
        // The inner block ends the script's life before the services are taken away below.
        QX::LuaScript script;
        if (!HOG::ScriptApi::registerFunctions(&script)) std::abort();
        static const std::vector<std::string> names = HOG::ScriptApi::functionNames();
        Bytes bytes(data, size);
        // Task passes and countdowns use up steps too, so one input makes at most 64 steps, not 64
        // calls.
        for (int calls = 0; calls < 64 && !bytes.empty(); ++calls) {
            const uint8_t pick = bytes.next();
            if (pick == 0xFF) {
                game.tasks().update();
                continue;
            }
            if (pick == 0xFE) {
                game.time = 0.0f;  // the lock has counted down
                continue;
            }
            std::string call = names[pick % names.size()] + "(";
            // Zero to five arguments. The bytes 00 02 04 81 become the first function called with
            // (1, 'Far').
            const int count = bytes.next() % 6;
            for (int i = 0; i < count; ++i) call += (i ? ", " : "") + argument(bytes);
            call += ")";
            if (!script.runText(call, "=fuzz")) std::abort();  // the API never raises an error
            // The text is a bare call statement, so Lua drops its results and the stack must be
            // back at zero.
            if (script.stackSize() != 0) std::abort();
            // Checked after each call, so a NaN or infinity that got into the lock time is caught
            // at the call that put it there.
            if (!std::isfinite(game.time)) std::abort();
        }
        // With the lock cleared, the flush must bring every task slot back. A free count below the
        // pool size means that a call lost one.
        game.time = 0.0f;
        game.tasks().flush();
        if (game.tasks().freeCount() != HOG::GameTaskManager::kPoolSize) std::abort();
    }

    // Uninstalled in reverse order. The installed objects are locals, and the next input must not
    // find pointers to them.
    HOG::ScriptTaskBodies::install(nullptr);
    HOG::ScriptApi::install(nullptr);
    HOG::IBaseAreaTrigger::installServices(nullptr);
    return 0;
}
