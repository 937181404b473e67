// The panel's content while a minigame is current: the minigame's briefing in one label.
#pragma once

#include "game/core/game_state/inventory/panel/inventory_panel_behaviour.h"

namespace QX {
class UILabel;
}

namespace HOG {

class BriefPanelBehaviour : public InventoryPanelBehaviour {
public:
    static constexpr const char* kName = "BriefPanelBehaviour";

    using InventoryPanelBehaviour::InventoryPanelBehaviour;

    // Message 14: the announced extension's briefing replaces the label's text.
    void onGameMessage(const GameMessage& message) override;
    bool loadConfig(const char* configName) override;
    void onActivate() override;
    void onDeactivate() override { hideOnDeactivation(); }
    std::string getName() const override { return kName; }

    QX::UILabel* textLabel() const { return mText; }
    bool canDisappear = false;

private:
    QX::UILabel* mText = nullptr;
};

}  // namespace HOG
