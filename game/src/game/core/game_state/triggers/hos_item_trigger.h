// An item to be found in a hidden-object scene.
#pragma once

#include "base/string_utils.h"
#include "game/core/game_state/triggers/base_area_trigger.h"

namespace HOG {

class HOSItemTrigger : public IBaseAreaTrigger {
public:
    static constexpr uint32_t kMaxRelativeTriggers = 16;

    void invokeOnActivate() override;
    // Found once while active: used up, its script, message 21 and the found sound.
    void onClick() override;
    // Fetches the display text again.
    void onLoaded() override;
    bool canInteract() override { return !isEmpty(itemSceneNode) && activatedInHOS; }
    int32_t getType() const override { return static_cast<int32_t>(TriggerType::HOSItem); }
    void initFromDesc(const AreaTriggerDesc& desc) override;

    // Every run of decimal digits, in order; anything else separates them. Keeps the first 16.
    void parseRelativeTriggers(std::string_view text);

    Text itemSceneNode{};
    // The localised text of itemSceneNode; not owned, null without a text manager.
    const QX::WString* text = nullptr;
    // Set by the hidden-object scene as it activates the item (found or not), cleared only when the
    // scene starts afresh at its view's activation.
    bool activatedInHOS = false;
    int32_t partOfGroup = -1;
    int32_t relativeTriggers[kMaxRelativeTriggers] = {};
    uint32_t relativeTriggerCount = 0;
};

}  // namespace HOG
