// The effects of found hidden-object items.
#include "game/core/game_state/hidden_objects/hos_item_disapperence_effect_manager.h"

#include <algorithm>

#include "game/core/game_state/services/feature_call_journal.h"

namespace HOG {

HOSItemDisapperenceEffectManager::HOSItemDisapperenceEffectManager() = default;

HOSItemDisapperenceEffectManager::~HOSItemDisapperenceEffectManager() = default;

int32_t HOSItemDisapperenceEffectManager::startEffect(const QX::Sprite* itemSprite, QX::Vector2<float> origin,
                                                      QX::Vector2<float> pivot, float rotationDegrees) {
    for (int32_t i = 0; i < kSlotCount; ++i) {
        Slot& slot = mSlots[static_cast<size_t>(i)];
        if (slot.active) continue;
        slot.active = true;
        slot.time = 0.0f;
        slot.itemSprite = itemSprite;
        slot.origin = origin;
        slot.pivot = pivot;
        slot.rotation = rotationDegrees;
        FeatureCallJournal::record("HOSItemDisapperenceEffectManager::startEffect");
        return i;
    }
    return -1;
}

void HOSItemDisapperenceEffectManager::update(float dt) {
    for (Slot& slot : mSlots) {
        if (!slot.active) continue;
        slot.time += dt;
        if (slot.time >= slot.duration) {
            slot.active = false;
            slot.itemSprite = nullptr;
        }
    }
}

void HOSItemDisapperenceEffectManager::render() {
    if (activeCount() > 0) FeatureCallJournal::record("HOSItemDisapperenceEffectManager::render");
}

int32_t HOSItemDisapperenceEffectManager::activeCount() const {
    return static_cast<int32_t>(std::count_if(mSlots.begin(), mSlots.end(), [](const Slot& s) { return s.active; }));
}

}  // namespace HOG
