// The inventory panel's behaviours.
#include "game/core/game_state/inventory/panel/inventory_panel_behaviour.h"

#include <string>

#include "game/core/game_state/services/feature_call_journal.h"

namespace HOG {

void InventoryPanelBehaviour::onActivate() { FeatureCallJournal::record(std::string(getName()) + "::onActivate"); }

void InventoryPanelBehaviour::onDeactivate() { FeatureCallJournal::record(std::string(getName()) + "::onDeactivate"); }

void InventoryPanelBehaviour::onGameMessage(const GameMessage&) {}

void ObjectsListPanelBehaviour::clearSlots() { FeatureCallJournal::record("ObjectsListPanelBehaviour::clearSlots"); }

void ObjectsListPanelBehaviour::updateItems() { FeatureCallJournal::record("ObjectsListPanelBehaviour::updateItems"); }

ObjectsListPanelBehaviour::Slot* ObjectsListPanelBehaviour::findSlotByItemName(const char* name, int& index) {
    FeatureCallJournal::record(std::string("ObjectsListPanelBehaviour::findSlotByItemName ") + (name ? name : ""));
    index = -1;
    return nullptr;
}

void ObjectsListPanelBehaviour::scrollToSlot(int index) {
    FeatureCallJournal::record("ObjectsListPanelBehaviour::scrollToSlot " + std::to_string(index));
}

QX::Vector2f ObjectsListPanelBehaviour::getSlotItemCenter(const Slot&) const { return {}; }

}  // namespace HOG
