// The game's typed notifications: what happened (the type) and what it happened to (the payload).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace HOG {

class GameMessageListener;
class IBaseAreaTrigger;
class InventoryItem;
class IViewExtension;
class View;

enum class GameMessageType : uint32_t {
    None = 0,
    ItemAdded = 1,            // name: the item added to the inventory
    ItemPickedFromPanel = 2,  // item: it has just become the held item
    ItemRemoved = 3,          // item
    HeldItemReleased = 4,
    ObjectsListEvent5 = 5,
    ItemFlight = 6,          // x, y: the screen point it flies from; item
    ShowInventoryPanel = 7,  // flag: true shows
    ClearInventoryPanelFlag = 8,
    ObjectsListEvent9 = 9,
    ObjectsListEvent10 = 10,
    HintNotebookEvent = 11,
    NotebookOpened = 12,
    NotebookClosed = 13,
    ViewExtensionChanged = 14,  // extension, null when none is current
    HiddenObjectListChanged = 15,
    TriggerObjectTaken = 16,        // trigger
    TriggerObjectDropped = 17,      // trigger
    TriggerStateChanged = 18,       // trigger
    ViewActivated = 19,             // view
    ViewDeactivated = 20,           // view
    HiddenObjectFound = 21,         // trigger
    TransitionTriggerClicked = 22,  // trigger
    AnimationTriggerPlayed = 23,    // trigger
    ItemTriggerActionDone = 24,     // trigger
    InGameMenuOpened = 25,
    InGameMenuClosed = 26,
    ViewStackChanged = 27,
    ViewExtensionResumed = 28,
    ViewExtensionSuspended = 29,
};

// Built on the sender's stack and passed by reference. Every field starts at zero, so a handler
// reading a field its type does not use sees null, false, 0 or an empty name.
struct GameMessage {
    static constexpr size_t kNameSize = 64;  // at most 63 characters and the terminating zero

    GameMessage() = default;
    explicit GameMessage(GameMessageType messageType, GameMessageListener* from = nullptr)
        : type(messageType), sender(from) {}

    // Copies at most 63 characters; the rest of the name stays zero.
    void setName(std::string_view text);
    std::string_view nameText() const;

    GameMessageType type = GameMessageType::None;
    IBaseAreaTrigger* trigger = nullptr;
    View* view = nullptr;
    InventoryItem* item = nullptr;
    IViewExtension* extension = nullptr;
    bool flag = false;
    std::array<char, kNameSize> name{};
    float x = 0.0f;
    float y = 0.0f;
    // The listener that must not receive the message; null delivers to every listener.
    GameMessageListener* sender = nullptr;
};

}  // namespace HOG
