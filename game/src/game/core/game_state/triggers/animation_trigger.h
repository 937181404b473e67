// A trigger that plays an animation on click, once or every time.
#pragma once

#include "game/core/game_state/triggers/base_area_trigger.h"

namespace HOG {

class AnimationTrigger : public IBaseAreaTrigger {
public:
    // Puts the animation at its pose before use while alive, after use once dead.
    void invokeOnActivate() override;
    void onClick() override;
    int32_t getType() const override { return static_cast<int32_t>(TriggerType::Animation); }
    void initFromDesc(const AreaTriggerDesc& desc) override;

    Text animation{};
    bool enableAnimationNodes = true;
    bool playReverse = false;
    int32_t relativeTrigger = -1;
    float delay = 0.0f;
    bool multipleUse = false;
    Text itemSceneNode{};
};

}  // namespace HOG
