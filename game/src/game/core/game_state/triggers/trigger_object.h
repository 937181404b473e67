// A trigger the player takes and carries: an object shown by a scene node.
#pragma once

#include "game/core/game_state/triggers/base_area_trigger.h"

namespace HOG {

class TriggerObject : public IBaseAreaTrigger {
public:
    void onInit() override;
    // The activation script, then the node shown exactly while the object is not used up.
    void invokeOnActivate() override;
    // The object follows the pointer from now on.
    void onClick() override;
    void onMouseOver() override;
    void onMouseLeave() override;
    int32_t getType() const override { return static_cast<int32_t>(TriggerType::Object); }
    void initFromDesc(const AreaTriggerDesc& desc) override;

    // The carried object came to rest without being used.
    static void onObjectDropped(IBaseAreaTrigger& trigger);

    Text sceneNode{};
};

}  // namespace HOG
