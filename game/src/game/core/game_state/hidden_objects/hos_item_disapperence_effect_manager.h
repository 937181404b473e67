// The effect of a found hidden-object item flying away: eight slots, each with its sprite and
// particle effect. One instance, made by the game. Stands in until the game features are built:
// the slots are taken and freed, drawing is recorded.
#pragma once

#include <array>
#include <cstdint>

#include "base/singleton.h"
#include "base/vector2.h"

namespace QX {
class Sprite;
}

namespace HOG {

class HOSItemDisapperenceEffectManager : public QX::Singleton<HOSItemDisapperenceEffectManager> {
public:
    static constexpr int32_t kSlotCount = 8;

    struct Slot {
        bool active = false;
        float time = 0.0f;
        float duration = 1.7f;
        const QX::Sprite* itemSprite = nullptr;
        QX::Vector2<float> origin{};
        QX::Vector2<float> pivot{};
        float rotation = 0.0f;
    };

    HOSItemDisapperenceEffectManager();
    ~HOSItemDisapperenceEffectManager() override;

    // The slot index, or -1 when all eight are busy (the item then vanishes without an effect).
    int32_t startEffect(const QX::Sprite* itemSprite, QX::Vector2<float> origin, QX::Vector2<float> pivot,
                        float rotationDegrees);
    // Advances every active slot; a slot whose time is up is free again.
    void update(float dt);
    void render();

    const std::array<Slot, kSlotCount>& slots() const { return mSlots; }
    int32_t activeCount() const;
    float windPower = 512.0f;

private:
    std::array<Slot, kSlotCount> mSlots{};
};

}  // namespace HOG
