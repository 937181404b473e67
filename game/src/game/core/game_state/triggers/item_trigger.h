// A trigger that waits for an inventory item or a taken object, or reacts to a plain click, and then
// plays an animation, hides a node, takes the used item, gives a new one and frees a follow-up.
#pragma once

#include "game/core/game_state/triggers/base_area_trigger.h"

namespace HOG {

class ItemTrigger : public IBaseAreaTrigger {
public:
    static constexpr float kMessageSeconds = 3.0f;

    void invokeOnActivate() override;
    void onClick() override;
    int32_t onObjectApplied(int32_t objectId) override;
    int32_t onInventoryItemApplied(const char* itemName) override;
    bool canInteract() override;
    int32_t getType() const override { return static_cast<int32_t>(TriggerType::Item); }
    // Also looks the two wrong items up by name, once.
    void initFromDesc(const AreaTriggerDesc& desc) override;

    // Waits for an item or an object.
    bool isWaiting() const { return !isEmpty(applicableItemName) || applicableObjectId > 0; }
    void processOnDoneAction();

    Text itemName{};
    Text applicableItemName{};
    int32_t applicableObjectId = 0;
    Text animation{};
    Text itemSceneNode{};
    Text message{};
    float delay = 0.0f;
    int32_t wrongItemId[2] = {};
    Text wrongItemMessage[2] = {};
    int32_t relativeTrigger = -1;
    bool enableAnimationNodes = true;
};

}  // namespace HOG
