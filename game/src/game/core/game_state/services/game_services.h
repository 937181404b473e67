// The narrow face of the game core that the game's features, views and triggers use, so that they
// can be tested against a fake instead of the whole game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/game_state/services/view_extension_host.h"

namespace HOG {

class AnimationStateJournal;
class GameLuaState;
class GameMessageDispatcher;
class GameTaskManager;
class IBaseAreaTrigger;
class IViewExtension;
class InventoryItem;
class Profile;
class View;
struct InputSnapshot;

// Covers the extensions' host: the bus, script calls, view ids, lock time, difficulty and event sounds.
class GameServices : public ViewExtensionHost {
public:
    ~GameServices() override = default;

    // ---- the view stack ----
    // The top view, read under the view-stack lock; null when the stack is empty.
    virtual View* getActiveView() = 0;
    // Open at once, or through the task queue with the transition effects.
    virtual void openView(const std::string& name) = 0;
    virtual void openViewWithFade(const std::string& name) = 0;
    virtual void closeActiveView() = 0;
    // While the view-change lock is above 0 views are neither opened, pushed nor closed. Each
    // lowering stops at 0.
    virtual void raiseViewChangeLock() = 0;
    virtual void lowerViewChangeLock() = 0;
    virtual int32_t viewChangeLock() const = 0;
    // The last `capacity` entries of the view stack, bottom first, copied under the view-stack lock;
    // gives the number copied.
    virtual size_t copyViewStack(View** out, size_t capacity) {
        (void)out;
        (void)capacity;
        return 0;
    }
    // The extension of the top view; null without one or with an empty stack.
    virtual IViewExtension* activeExtension() { return nullptr; }
    // Every view the view list holds, in its order (none without a list).
    virtual const std::vector<View*>& knownViews() {
        static const std::vector<View*> none;
        return none;
    }

    // ---- the lock (its test, time and countdown are the extension host's) ----
    virtual void setLockFlag(bool locked) = 0;
    virtual bool lockFlag() const = 0;

    // ---- carried things ----
    // Null when the cursor holds no inventory item; setting null sends message 4.
    virtual InventoryItem* selectedItem() const = 0;
    virtual void setSelectedInventoryItem(InventoryItem* item) = 0;
    // The object trigger id of the top view the player carries, −1 for none.
    virtual int32_t takenObjectId() const = 0;
    virtual void takeTriggerObject(uint32_t triggerId) = 0;
    virtual void dropTakedObject(bool immediately) = 0;

    // ---- triggers ----
    // Clears the enabled flag of the top view's trigger of that id and sends message 18.
    virtual void disableActiveViewTrigger(uint32_t triggerId) = 0;
    // Message 18 with the trigger and no sender.
    virtual void sendTriggerMessage(IBaseAreaTrigger* trigger) = 0;
    virtual bool debugTriggersEnabled() const = 0;

    // ---- the game's parts ----
    // This frame's input (all zero while the game is locked).
    virtual const InputSnapshot& lastInput() const = 0;
    virtual GameTaskManager& tasks() = 0;
    // The game's script state, for calls with arguments or results.
    virtual GameLuaState& scriptState() = 0;
    virtual AnimationStateJournal& journal() = 0;
    // Sets the named node of that view's scene enabled or not and records it in the journal.
    virtual void setNodeEnabled(uint32_t viewId, const std::string& nodeName, bool enabled) = 0;

    // ---- what views and triggers reach of the rest (defaults: nothing there) ----
    // The first view of the view list with that id; null when there is none.
    virtual View* findView(int32_t viewId) {
        (void)viewId;
        return nullptr;
    }
    // Queues the sound of a game event (EventSoundPlayer's types) for the next task pass.
    virtual void queueEventSound(uint32_t type) { (void)type; }
    // Shows the localised text of the key on screen for that long.
    virtual void showMessage(const std::string& textKey, float seconds) {
        (void)textKey;
        (void)seconds;
    }
    // Uses the held item of that name once: 0 when done, 1 when it is not held.
    virtual int32_t removeInventoryItem(const std::string& name) {
        (void)name;
        return 1;
    }
    // The defined inventory item of that name; null when none is defined.
    virtual const InventoryItem* findItemDefinition(const std::string& name) {
        (void)name;
        return nullptr;
    }

    // Whether the view's input may consider the trigger (the tutorial's click filter).
    virtual bool acceptsTrigger(const IBaseAreaTrigger* trigger) const {
        (void)trigger;
        return true;
    }
    // The game cursor the pointer shows over the view (a trigger's cursorType, 0 for the default).
    virtual void setCursor(int32_t cursor) { (void)cursor; }

    // ---- the player ----
    // Null when there is no current profile: read that as the default options.
    virtual Profile* currentProfile() = 0;
};

}  // namespace HOG
