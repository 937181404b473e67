// The inventory panel.
#include "game/core/game_state/inventory/panel/inventory_panel_ui.h"

#include <string>

#include "game/core/game_state/services/feature_call_journal.h"

namespace HOG {

InventoryPanelUI::InventoryPanelUI(Inventory* inventory) : mInventory(inventory) {
    mBehaviours[0] = std::make_unique<ObjectsListPanelBehaviour>(this);
}

InventoryPanelUI::~InventoryPanelUI() = default;

bool InventoryPanelUI::load() {
    FeatureCallJournal::record("InventoryPanelUI::load");
    return true;
}

void InventoryPanelUI::update(float) {}

bool InventoryPanelUI::handleInput(const InputSnapshot&) { return false; }

void InventoryPanelUI::onGameMessage(const GameMessage& message) {
    if (message.type == GameMessageType::ShowInventoryPanel) setShown(message.flag);
    for (const auto& behaviour : mBehaviours)
        if (behaviour) behaviour->onGameMessage(message);
}

void InventoryPanelUI::setShown(bool show) {
    // A locked panel stays hidden.
    if (show && mLocked) return;
    if (mShown == show) return;
    mShown = show;
    FeatureCallJournal::record(std::string("InventoryPanelUI::setShown ") + (show ? "true" : "false"));
}

void InventoryPanelUI::resetAndShow() {
    FeatureCallJournal::record("InventoryPanelUI::resetAndShow");
    setShown(true);
    if (mCurrent) mCurrent->onActivate();
}

void InventoryPanelUI::setLocked(bool lock) {
    const bool wasShown = mShown;
    mLocked = lock;
    if (lock && wasShown) setShown(false);
}

InventoryPanelBehaviour* InventoryPanelUI::findBehaviour(std::string_view name) const {
    for (const auto& behaviour : mBehaviours)
        if (behaviour && name == behaviour->getName()) return behaviour.get();
    return nullptr;
}

void InventoryPanelUI::selectBehaviour(std::string_view name) {
    InventoryPanelBehaviour* next = findBehaviour(name);
    if (next == mCurrent) return;
    if (mCurrent) mCurrent->onDeactivate();
    mCurrent = next;
    if (mCurrent) mCurrent->onActivate();
}

}  // namespace HOG
