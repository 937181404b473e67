// What the inventory panel shows in its body: the objects list, a briefing, or a hidden-object
// scene's list. Stands in until the game features are built.
#pragma once

#include <string>

#include "base/vector2.h"

namespace QX {
class UIScrollArea;
class UIWidget;
}  // namespace QX

namespace HOG {

struct GameMessage;
class InventoryItem;
class InventoryPanelUI;

class InventoryPanelBehaviour {
public:
    explicit InventoryPanelBehaviour(InventoryPanelUI* panel) : mPanel(panel) {}
    virtual ~InventoryPanelBehaviour() = default;
    InventoryPanelBehaviour(const InventoryPanelBehaviour&) = delete;
    InventoryPanelBehaviour& operator=(const InventoryPanelBehaviour&) = delete;

    virtual const char* getName() const = 0;
    virtual void onActivate();
    virtual void onDeactivate();
    virtual void onGameMessage(const GameMessage& message);
    // Drawn by the in-game UI before and after the UI manager draws its windows.
    virtual void renderBeforeUI() {}
    virtual void renderAfterUI() {}

    InventoryPanelUI* panel() const { return mPanel; }

private:
    InventoryPanelUI* mPanel;
};

// The held items in slots; the game clears and refills it when a game starts or loads.
class ObjectsListPanelBehaviour : public InventoryPanelBehaviour {
public:
    static constexpr const char* kName = "ObjectsListPanelBehaviour";
    static constexpr int kSlotCount = 100;

    using InventoryPanelBehaviour::InventoryPanelBehaviour;
    const char* getName() const override { return kName; }
    // One place in the list; picked: its item is on the cursor.
    struct Slot {
        QX::UIWidget* widget = nullptr;
        InventoryItem* item = nullptr;
        InventoryItem* group = nullptr;
        bool used = false;
        bool picked = false;
    };

    void clearSlots();
    void updateItems();
    // The first slot showing an item of that name, with its index; null and -1 when none does.
    Slot* findSlotByItemName(const char* name, int& index);
    void scrollToSlot(int index);
    // The screen centre of the slot's image.
    QX::Vector2f getSlotItemCenter(const Slot& slot) const;

    QX::UIScrollArea* scrollArea = nullptr;
};

}  // namespace HOG
