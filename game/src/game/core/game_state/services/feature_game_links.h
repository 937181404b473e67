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
class Profile;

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
    // The name of the view on top of the stack, read under the view-stack lock; empty for none.
    std::function<std::string()> topViewName;
    // Whether the view list has a view of that name.
    std::function<bool(const std::string&)> hasView;
    // Opens the view through the task queue with the transition effects.
    std::function<void(const std::string&)> openViewWithFade;
    // Null when there is no current profile: read that as the default options.
    std::function<Profile*()> currentProfile;
    // Writes the list of player profiles.
    std::function<void()> saveProfileList;

    bool gameLocked() const { return isLocked ? isLocked() : (lockFlag && *lockFlag); }
    bool topViewActive() const { return isTopViewActive ? isTopViewActive() : true; }

    std::string activeViewName() const { return topViewName ? topViewName() : std::string(); }
    bool viewExists(const std::string& name) const { return hasView ? hasView(name) : true; }
    Profile* profile() const { return currentProfile ? currentProfile() : nullptr; }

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
