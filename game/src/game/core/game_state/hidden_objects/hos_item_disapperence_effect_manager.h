// The effect of a found hidden-object item: its picture breaks into a grid of small pieces that drift
// off, ripple, shrink and fade within 1.7 s, with an optional particle effect at its centre. Eight
// slots whose memory is set aside once; each slot belongs to the extension that started it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/color.h"
#include "base/rect.h"
#include "base/singleton.h"
#include "base/vector2.h"

namespace QX {
class ParticleFX;
class Sprite;
}  // namespace QX

namespace HOG {

class HOSItemDisapperenceEffectManager : public QX::Singleton<HOSItemDisapperenceEffectManager> {
public:
    static constexpr int32_t kSlotCount = 8;
    static constexpr uint32_t kMaxPiecesPerAxis = 64;
    static constexpr float kDuration = 1.7f;
    static constexpr const char* kConfigName = "hos_item_disapperence_effect_manager_xml";

    struct Fragment {
        QX::Vector2f position{};
        QX::Rect uv{};  // texels, as the sprite's frames
        float delay = 0.0f;
        QX::Vector2f velocity{};
        float startX = 0.0f;
        float time = 0.0f;
        float lifetime = kDuration;
        QX::Color colour{};
        float rotation = 0.0f;
    };

    struct Slot {
        std::unique_ptr<std::array<Fragment, kMaxPiecesPerAxis * kMaxPiecesPerAxis>> fragments;
        QX::Sprite* sprite = nullptr;
        bool active = false;
        float elapsed = 0.0f;
        float duration = 0.0f;
        QX::Vector2f pieceSize{};
        QX::Vector2f basePieceSize{};
        uint32_t columns = 0;
        uint32_t rows = 0;
        QX::Vector2f centre{};
        QX::Vector2f itemSize{};
        QX::ParticleFX* effect = nullptr;
        // Whoever started the effect; only it updates and draws the slot.
        const void* owner = nullptr;
    };

    HOSItemDisapperenceEffectManager();
    ~HOSItemDisapperenceEffectManager() override;
    HOSItemDisapperenceEffectManager(const HOSItemDisapperenceEffectManager&) = delete;
    HOSItemDisapperenceEffectManager& operator=(const HOSItemDisapperenceEffectManager&) = delete;

    // The slot index, or -1 when all eight are busy (the item then vanishes without an effect).
    // Origin, pivot and rotation (degrees) are the item node's global ones.
    int32_t startEffect(const QX::Sprite* itemSprite, QX::Vector2f origin, QX::Vector2f pivot, float rotationDegrees,
                        const void* owner = nullptr);
    // Advances the owner's active slots (every slot for a null owner).
    void update(float dt, const void* owner = nullptr);
    void render(const void* owner = nullptr);

    const std::array<Slot, kSlotCount>& slots() const { return mSlots; }
    const Fragment& fragment(int32_t slot, uint32_t index) const { return (*mSlots[slot].fragments)[index]; }
    int32_t activeCount() const;
    const std::string& particleFXFilename() const { return mParticleFXFilename; }
    float windPower() const { return mWindPower; }

private:
    void loadConfig();
    void updateSlot(Slot& slot, float dt);
    void renderSlot(Slot& slot);

    std::array<Slot, kSlotCount> mSlots{};
    std::string mParticleFXFilename;
    // Read and kept; no step of the effect uses it.
    float mWindPower = 512.0f;
};

}  // namespace HOG
