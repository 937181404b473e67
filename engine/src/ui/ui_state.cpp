// The approach of a timed property change.
#include "ui/ui_state.h"

#include <algorithm>
#include <cstdint>

namespace QX {

namespace {

constexpr float kEpsilon = 1.1920929e-07f;

}  // namespace

// The share is of the time left, so callers can step from the current value without keeping the
// start. With duration 1 and steps of 0.25 the shares are 1/3, 1/2 and 1; the fourth call finds no
// time left and returns -1.
float UIState::IPropertyChange::advance(float dt) {
    elapsed += dt;
    const float remaining = std::max(duration - elapsed, 0.0f);
    if (remaining < kEpsilon) return -1.0f;
    return std::clamp(std::min(dt, remaining) / remaining, 0.0f, 1.0f);
}

template <>
void UIState::PropertyChange<Color>::update(float dt) {
    if (!active) return;
    const float t = advance(dt);
    if (t < 0.0f) {
        finish();
        return;
    }
    const int32_t k = static_cast<int32_t>(t * 255.0f);
    uint32_t packed = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t from = static_cast<int32_t>((property->value >> shift) & 0xFF);
        const int32_t to = static_cast<int32_t>((end.value >> shift) & 0xFF);
        // Whole-number division drops small moves: from 10 to 12 with k = 85 gives 170 / 255 = 0,
        // so the channel stays at 10 until a larger share or finish() moves it.
        const int32_t channel = from + (to - from) * k / 255;
        packed |= static_cast<uint32_t>(channel & 0xFF) << shift;
    }
    property->value = packed;
}

template class UIState::PropertyChange<float>;
template class UIState::PropertyChange<Vector2f>;
template class UIState::PropertyChange<Color>;

}  // namespace QX
