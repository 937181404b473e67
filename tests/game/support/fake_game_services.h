// A stand-in for the game core in feature tests: real bus, tasks, script state and journal, the rest
// kept as plain fields, and every call written to a journal of calls in order.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/core/game_state/views/animation_state_journal.h"
#include "game/core/game_state/services/game_lua_state.h"
#include "game/core/game_state/services/game_message_dispatcher.h"
#include "game/core/game_state/services/game_services.h"
#include "game/core/game_state/services/game_task_manager.h"
#include "game/core/game_state/services/input_snapshot.h"

namespace HOG::Testing {

// Answers the game's service interface from plain public fields, so a test sets up what a feature
// will see and afterwards reads what it changed. Commands append a text line to calls, with
// arguments where they have them, while plain queries leave no trace there. Some commands go on to
// real parts: trigger messages out over the bus, node switches into the animation journal, script
// functions into the Lua state. The task manager is built over this same object, which is also its
// gate.
class FakeGameServices : public GameServices, public GameTaskGate {
public:
    // The task manager receives a reference to an object still under construction; mTasks is the
    // last field declared, so the bus, the script state and the plain fields are already built by
    // then.
    FakeGameServices() : mTasks(*this) {}

    // ---- ViewExtensionHost ----
    GameMessageDispatcher* messageBus() override { return &bus; }
    // Recorded before the call, so the line is there even while the script state is closed, and
    // whatever the script calls in turn is listed after it.
    void callScriptFunction(const std::string& name) override {
        record("callScriptFunction " + name);
        lua.callFunction(name);
    }
    // Views are matched by address, and a view the test has not entered in viewIds gets -1.
    int32_t viewIdOf(const View& view) const override {
        const auto found = viewIds.find(&view);
        return found == viewIds.end() ? -1 : found->second;
    }
    void playEventSound(uint32_t type) override { record("playEventSound " + std::to_string(type)); }

    // ---- GameTaskGate ----
    bool isTopViewActive() const override { return topViewActive; }

    // ---- the view stack ----
    View* getActiveView() override { return activeView; }
    void openView(const std::string& name) override { record("openView " + name); }
    void openViewWithFade(const std::string& name) override { record("openViewWithFade " + name); }
    void closeActiveView() override { record("closeActiveView"); }
    void raiseViewChangeLock() override {
        record("raiseViewChangeLock");
        ++changeLock;
    }
    // The count stops at zero though the call is still recorded: raise, lower, lower leaves 0 and
    // three lines in calls, not -1.
    void lowerViewChangeLock() override {
        record("lowerViewChangeLock");
        if (changeLock > 0) --changeLock;
    }
    int32_t viewChangeLock() const override { return changeLock; }

    // ---- the lock ----
    bool isLocked() const override { return locked || time >= std::numeric_limits<float>::epsilon(); }
    // Time only adds up here and nothing counts it down, so a test ends a timed lock by setting
    // time itself. A sum that is infinite or NaN is dropped: from 2, adding 0.5 gives 2.5, and
    // adding infinity then leaves 2.5.
    void addLockTime(float seconds) override {
        record("addLockTime " + std::to_string(seconds));
        if (std::isfinite(time + seconds)) time += seconds;
    }
    float lockTime() const override { return time; }
    // The flag and the lock time are independent: after clearing the flag, isLocked stays true
    // while time is at least the float epsilon.
    void setLockFlag(bool value) override {
        record(value ? "setLockFlag 1" : "setLockFlag 0");
        locked = value;
    }
    bool lockFlag() const override { return locked; }

    // ---- carried things ----
    InventoryItem* selectedItem() const override { return item; }
    // The line tells only an item from null; to check which item was selected, compare the item
    // field.
    void setSelectedInventoryItem(InventoryItem* value) override {
        record(value ? "setSelectedInventoryItem item" : "setSelectedInventoryItem null");
        item = value;
    }
    int32_t takenObjectId() const override { return takenId; }
    // The id is kept signed because -1 stands for nothing taken, so ids are expected to fit
    // int32_t.
    void takeTriggerObject(uint32_t triggerId) override {
        record("takeTriggerObject " + std::to_string(triggerId));
        takenId = static_cast<int32_t>(triggerId);
    }
    void dropTakedObject(bool immediately) override {
        record(immediately ? "dropTakedObject 1" : "dropTakedObject 0");
        takenId = -1;
    }

    // ---- triggers ----
    void disableActiveViewTrigger(uint32_t triggerId) override {
        record("disableActiveViewTrigger " + std::to_string(triggerId));
    }
    void sendTriggerMessage(IBaseAreaTrigger* trigger) override {
        record("sendTriggerMessage");
        GameMessage message(GameMessageType::TriggerStateChanged);
        message.trigger = trigger;
        bus.sendMessage(message);
    }
    bool debugTriggersEnabled() const override { return debugTriggers; }

    // ---- the game's parts ----
    const InputSnapshot& lastInput() const override { return input; }
    GameTaskManager& tasks() override { return mTasks; }
    GameLuaState& scriptState() override { return lua; }
    AnimationStateJournal& journal() override { return animationJournal; }
    // Leaves two traces, the text line and an animation record with flag 1 or 0; the view id is
    // not checked against viewIds.
    void setNodeEnabled(uint32_t viewId, const std::string& nodeName, bool enabled) override {
        record("setNodeEnabled " + std::to_string(viewId) + " " + nodeName + (enabled ? " 1" : " 0"));
        animationJournal.add(
            AnimationStateRecord(viewId, AnimationStateRecord::kEnable, nodeName.c_str(), enabled ? 1 : 0));
    }

    // ---- the player ----
    bool acceptsTrigger(const IBaseAreaTrigger* trigger) const override {
        // With targetsActive off every trigger passes, even null; with it on only the listed
        // pointers do, so an empty list refuses all.
        return !targetsActive || std::find(targets.begin(), targets.end(), trigger) != targets.end();
    }
    void setCursor(int32_t value) override { cursor = value; }
    Profile* currentProfile() override { return profile; }
    // Difficulty shows only with a profile set: difficulty 2 and a null profile read as 0.
    int32_t currentDifficulty() const override { return profile ? difficulty : 0; }

    // The calls made so far, in order, with their arguments.
    std::vector<std::string> calls;

    GameMessageDispatcher bus;
    GameLuaState lua;  // closed until a test opens it: calls then do nothing
    AnimationStateJournal animationJournal;
    InputSnapshot input;
    View* activeView = nullptr;
    std::map<const View*, int32_t> viewIds;
    bool topViewActive = true;
    // linksOf hands out the address of this field and of locked, so a feature can change either
    // without a line in calls, and this object must outlive those links.
    int32_t changeLock = 0;
    bool locked = false;
    float time = 0.0f;
    InventoryItem* item = nullptr;
    int32_t takenId = -1;
    int32_t cursor = -1;
    bool targetsActive = false;
    std::vector<const IBaseAreaTrigger*> targets;
    bool debugTriggers = false;
    Profile* profile = nullptr;
    int32_t difficulty = 0;

private:
    void record(std::string call) { calls.push_back(std::move(call)); }

    GameTaskManager mTasks;
};

}  // namespace HOG::Testing
