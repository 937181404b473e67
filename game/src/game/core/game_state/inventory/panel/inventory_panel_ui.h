// The inventory panel at the bottom of the screen: it slides in and out and shows one behaviour
// at a time. Stands in until the game features are built: locking and the behaviours are real, the
// window and its animations are recorded.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "game/core/game_state/services/game_message_dispatcher.h"
#include "game/core/game_state/inventory/panel/inventory_panel_behaviour.h"

namespace HOG {

class Inventory;
struct InputSnapshot;

class InventoryPanelUI : public GameMessageListener {
public:
    explicit InventoryPanelUI(Inventory* inventory = nullptr);
    ~InventoryPanelUI() override;

    bool load();
    void update(float dt);
    bool handleInput(const InputSnapshot& input);
    void onGameMessage(const GameMessage& message) override;

    void setShown(bool show);
    void resetAndShow();
    // Locking hides the panel and keeps it hidden until unlocked; unlocking shows nothing.
    void setLocked(bool lock);
    bool isLocked() const { return mLocked; }
    bool isShown() const { return mShown; }
    bool isFullyShown() const { return mShown; }

    // The first behaviour of exactly that name, or null.
    InventoryPanelBehaviour* findBehaviour(std::string_view name) const;
    void selectBehaviour(std::string_view name);
    InventoryPanelBehaviour* currentBehaviour() const { return mCurrent; }

    Inventory* inventory() const { return mInventory; }
    float disappearTime = 0.0f;
    float configuredDisappearTime = 0.0f;

private:
    Inventory* mInventory;
    std::array<std::unique_ptr<InventoryPanelBehaviour>, 3> mBehaviours;
    InventoryPanelBehaviour* mCurrent = nullptr;
    bool mLocked = false;
    bool mShown = false;
};

}  // namespace HOG
