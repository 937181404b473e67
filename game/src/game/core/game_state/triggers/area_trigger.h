// A trigger whose behaviour lives entirely in the story scripts.
#pragma once

#include "game/core/game_state/triggers/base_area_trigger.h"

namespace HOG {

class AreaTrigger : public IBaseAreaTrigger {
public:
    // The refusal shown when a script does not take what was applied.
    static constexpr const char* kBadObjectMessage = "BAD_OBJECT_APPLIED_0";
    static constexpr float kMessageSeconds = 3.0f;

    void onInit() override;
    void invokeOnActivate() override;
    void onClick() override;
    void onMouseOver() override;
    void onMouseLeave() override;
    int32_t onObjectApplied(int32_t objectId) override;
    int32_t onInventoryItemApplied(const char* itemName) override;
    bool canInteract() override;
    int32_t getType() const override { return static_cast<int32_t>(TriggerType::Area); }

    // The item the script says applies here; empty when none does, the script answers "0", nothing
    // or fails.
    const char* getApplicableItemName();

    Text applicableItemName{};
};

}  // namespace HOG
