// The behaviours' shared operations and their factory.
#include "game/core/game_state/inventory/panel/inventory_panel_behaviour.h"

#include <cstring>

#include "game/core/game_state/inventory/panel/brief_panel_behaviour.h"
#include "game/core/game_state/inventory/panel/inventory_panel_hos_behaviour.h"
#include "game/core/game_state/inventory/panel/inventory_panel_ui.h"
#include "game/core/game_state/inventory/panel/objects_list_panel_behaviour.h"
#include "ui/ui_widget.h"

namespace HOG {

// The empty bodies here are defaults, so a behaviour overrides only the calls it needs.
void InventoryPanelBehaviour::onGameMessage(const GameMessage&) {}

void InventoryPanelBehaviour::update(float) {}

void InventoryPanelBehaviour::onActivate() {}

void InventoryPanelBehaviour::onDeactivate() {}

void InventoryPanelBehaviour::renderAfterUI() {}

void InventoryPanelBehaviour::renderBeforeUI() {}

// Zero leaves the event to others.
int InventoryPanelBehaviour::handleInput(const InputSnapshot&) { return 0; }

void InventoryPanelBehaviour::showOnActivation(bool canDisappear) {
    if (mPanel) {
        mPanel->setShown(true);
        mPanel->canDisappear = canDisappear;
    }
    if (!mElement) return;
    mElement->setVisible(true);
    // Forced to the hidden state first, so that show() starts from there even when an earlier
    // fade-out was cut short.
    mElement->hideForcibly();
    mElement->show();
}

// Touches only the element; the panel's own shown state and canDisappear stay as they were.
void InventoryPanelBehaviour::hideOnDeactivation() {
    if (!mElement) return;
    mElement->hide();
    mElement->setVisible(false);
}

// Compares the characters, not the pointers, so the name may come from a document. The new
// behaviour has no widgets yet: element() is null until its loadConfig succeeds.
std::unique_ptr<InventoryPanelBehaviour> createPanelBehaviour(const char* className, InventoryPanelUI* panel) {
    if (!className) return nullptr;
    if (std::strcmp(className, ObjectsListPanelBehaviour::kName) == 0)
        return std::make_unique<ObjectsListPanelBehaviour>(panel);
    if (std::strcmp(className, BriefPanelBehaviour::kName) == 0) return std::make_unique<BriefPanelBehaviour>(panel);
    if (std::strcmp(className, HOSPanelBehaviour::kName) == 0) return std::make_unique<HOSPanelBehaviour>(panel);
    return nullptr;
}

}  // namespace HOG
