// The hint button: a charge that fills over time and, once full, a press that shows the player
// what to do next (ribbons to the target, an arrow at the exit, the panel on the item to use) or,
// in a puzzle that allows it, has the puzzle solve itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/vector2.h"
#include "game/core/game_state/hints/hint_search.h"

namespace AE {
class ISceneNode;
class ParticleSceneNode;
}  // namespace AE

namespace HOG {

class GameServices;
class HintRibbons;
class IViewExtension;
class InventoryPanelUI;
struct GameMessage;

class HintSystem {
public:
    static constexpr const char* kConfigName = "hint_config_xml";
    static constexpr const char* kSkipIconNode = "s_skip_hint_psd";
    static constexpr const char* kHintIconNode = "s_hint_hint_psd";
    // Where every ribbon starts (the button) and the point the location arrow turns away from.
    static constexpr QX::Vector2f kLaunchPoint{1520.0f, 917.0f};
    static constexpr QX::Vector2f kArrowFocus{912.0f, 840.0f};
    // How long the panel stays up for the item to use.
    static constexpr float kPanelShowTime = 9.0f;
    static constexpr QX::Vector2f kNoPoint{-100.0f, -100.0f};

    struct Stage {
        AE::ISceneNode* node = nullptr;
        int32_t percent = 0;
        bool reached = false;
    };
    struct Particle {
        AE::ParticleSceneNode* node = nullptr;
        int32_t percent = 0;
        float emission = 0.0f;
    };
    // Fills the result as the hint search does; tests put their own in.
    using Search = std::function<void(HintResult&)>;

    HintSystem();
    virtual ~HintSystem();
    HintSystem(const HintSystem&) = delete;
    HintSystem& operator=(const HintSystem&) = delete;

    void loadConfig(const std::string& configName);
    void setPanel(InventoryPanelUI* panel) { inventoryPanel = panel; }
    InventoryPanelUI* panel() const { return inventoryPanel; }
    // The in-game UI's amulets lock: presses are ignored while it is set.
    void setAmuletsLock(const bool* lock) { mAmuletsLock = lock; }
    void setSearch(Search search) { mSearch = std::move(search); }

    // A press of the button; the tutorial presses without using the charge.
    void onButtonPressed(bool useCharge);
    void update(float dt);
    bool checkMinigameMode();
    // The two ribbon sets in order, then the arrow scene.
    void updateRibbons(float dt);
    // The button and the arrow, and the icons' tint for the next frame.
    void render();
    // The ribbons, drawn over the panel and the notebook.
    void renderRibbons();
    // Every game message, forwarded by the game.
    void onGameMessage(const GameMessage& message);
    void reset(bool zeroProgress, bool rewind);
    void stopHintEffects();

    // The charge time the difficulty and the mode give now.
    float chargeTime() const;
    QX::Color tint() const;
    float tintAlpha() const { return mTintAlpha; }
    HintRibbons* targetRibbonSet() const { return targetRibbons.get(); }
    HintRibbons* itemRibbonSet() const { return itemRibbons.get(); }
    const std::string& applicableItem() const { return applicableItemName; }

    HintResult lastResult;
    IViewExtension* currentExtension = nullptr;
    AE::ISceneNode* locationArrow = nullptr;
    float arrowAngle = 0.0f;
    float arrowYOffset = 0.0f;
    float disableTime = 0.0f;
    float disableTimeHard = 0.0f;
    // Not clamped: stages above 100 % are reached later.
    float progress = 1.0f;
    float closeupOffset = 256.0f;
    QX::Vector2f targetPoint = kNoPoint;
    QX::Vector2f launchPoint = kNoPoint;
    bool minigameMode = false;
    float minigameDisableTime = 100.0f;
    float minigameDisableTimeHard = 100.0f;
    AE::ISceneNode* buttonScene = nullptr;
    std::vector<Stage> stages;
    std::vector<Particle> particles;
    int32_t buttonAnimLastFrame = 0;
    QX::Vector2f itemSlotPoint = kNoPoint;
    QX::Vector2f objectPoint = kNoPoint;
    InventoryPanelUI* inventoryPanel = nullptr;
    int32_t applicableObjectId = 0;
    // A copy: the trigger's own text does not outlive a new game.
    std::string applicableItemName;
    // The normal charge kept while a puzzle the hint can skip is open.
    float savedProgress = 1.0f;
    bool chargeKept = false;
    bool locked = false;
    AE::ISceneNode* clickNode = nullptr;
    AE::ISceneNode* skipIconNode = nullptr;
    AE::ISceneNode* hintIconNode = nullptr;
    std::unique_ptr<HintRibbons> targetRibbons;
    std::unique_ptr<HintRibbons> itemRibbons;
    bool targetRibbonPending = false;
    bool itemRibbonLaunched = false;
    std::vector<int32_t> locationCursors;
    // The id of the last do-action target, -1 for none: compared with the triggers of later messages.
    int32_t lastTargetId = -1;

private:
    void discharge();
    void mute();
    void showTargetPoint();
    void showApplicableItem();
    void showLocationArrow();
    // The screen centre of the objects-list slot holding the item, when it may take ribbons now.
    QX::Vector2f findItemSlotPoint() const;
    bool isHintSkipMinigame(const IViewExtension* extension) const;
    IViewExtension* topExtension() const;
    void clearScenes();

    Search mSearch;
    const bool* mAmuletsLock = nullptr;
    float mTintAlpha = 0.5f;
};

}  // namespace HOG
