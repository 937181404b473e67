// The hint button: a charge that fills over time and, when used, points at something the player
// can do next. Stands in until the game features are built: calls are recorded.
#pragma once

#include <string>

namespace AE {
class ISceneNode;
}

namespace HOG {

struct GameMessage;
class HintRibbons;
class InventoryPanelUI;

class HintSystem {
public:
    static constexpr const char* kConfigName = "hint_config_xml";

    HintSystem() = default;
    virtual ~HintSystem() = default;
    HintSystem(const HintSystem&) = delete;
    HintSystem& operator=(const HintSystem&) = delete;

    void loadConfig(const std::string& configName);
    void setPanel(InventoryPanelUI* panel) { mPanel = panel; }
    void onButtonPressed(bool useCharge);
    void update(float dt);
    bool checkMinigameMode();
    void updateRibbons(float dt);
    void render();
    void renderRibbons();
    // Every game message, forwarded by the game.
    void onGameMessage(const GameMessage& message);
    void reset(bool zeroProgress, bool rewind);

    InventoryPanelUI* panel() const { return mPanel; }
    bool minigameMode = false;
    // The arrow that points at a location's exit, and the two ribbon sets; null until loaded.
    AE::ISceneNode* locationArrow = nullptr;
    HintRibbons* targetRibbons = nullptr;
    HintRibbons* itemRibbons = nullptr;

private:
    InventoryPanelUI* mPanel = nullptr;
};

}  // namespace HOG
