// What the game features reach of the game: its message bus, its lock flag, its view-change lock
// and the item the cursor holds. The game fills it in; a link left empty is simply not used.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace HOG {

class GameMessageDispatcher;
class InventoryItem;
class View;

struct FeatureGameLinks {
    GameMessageDispatcher* dispatcher = nullptr;
    bool* lockFlag = nullptr;
    // Views do not change while it is above 0.
    int32_t* viewChangeLock = nullptr;
    // The selected inventory item, or null.
    std::function<InventoryItem*()> selectedItem;
    // Null clears the selection (the game broadcasts message 4 then).
    std::function<void(InventoryItem*)> setSelectedItem;
    // The tutorial box's click filter: filled and made active for the box's target trigger of the
    // top view (-1 none), and emptied and made inactive.
    std::function<void(int32_t targetTrigger)> fillTargetTriggers;
    std::function<void()> clearTargetTriggers;

    // The game's lock (its flag or a lock time running) and whether its top view is active.
    std::function<bool()> isLocked;
    std::function<bool()> isTopViewActive;

    // What the tutorial reads of the game and does to it: the top view (null with an empty stack)
    // and whether its content is loaded, whether the in-game menu's window or the notebook is up,
    // whether the inventory holds an item, the hint button pressed for the tutorial (without its
    // charge) and the notebook's lock while the tutorial box asks for it.
    std::function<View*()> activeView;
    std::function<bool(const View&)> isViewLoaded;
    std::function<bool()> inGameMenuShown;
    std::function<bool()> notebookOpened;
    std::function<bool(const std::string&)> itemHeld;
    std::function<void()> pressHintButton;
    std::function<void(bool)> setNotebookLocked;

    bool gameLocked() const { return isLocked ? isLocked() : (lockFlag && *lockFlag); }
    bool topViewActive() const { return isTopViewActive ? isTopViewActive() : true; }

    void setLocked(bool locked) const {
        if (lockFlag) *lockFlag = locked;
    }
    void raiseViewChangeLock() const {
        if (viewChangeLock) ++*viewChangeLock;
    }
    // Never below 0.
    void lowerViewChangeLock() const {
        if (viewChangeLock && *viewChangeLock > 0) --*viewChangeLock;
    }
};

}  // namespace HOG
