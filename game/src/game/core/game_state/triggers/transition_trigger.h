// A trigger that opens another view.
#pragma once

#include "game/core/game_state/triggers/base_area_trigger.h"

namespace HOG {

class TransitionTrigger : public IBaseAreaTrigger {
public:
    // A used-up transition hides its item node again.
    void invokeOnActivate() override;
    void onClick() override;
    int32_t getType() const override { return static_cast<int32_t>(TriggerType::Transition); }
    void initFromDesc(const AreaTriggerDesc& desc) override;

    Text targetLocation{};
    bool singleUse = false;
    Text itemSceneNode{};
    int32_t relativeTrigger = -1;
};

}  // namespace HOG
