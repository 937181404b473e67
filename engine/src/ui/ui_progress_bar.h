// A value from 0 to 1 shown by cutting a bar sprite to length; doubles as a slider whose thumb follows
// the value and whose track can be dragged, and can glide toward a target ("kinetic").
#pragma once

#include <string>

#include "base/rect.h"
#include "ui/ui_widget.h"

namespace QX {

class UIProgressBar : public UIWidget {
public:
    UIProgressBar(std::string name, UIWidget* parent) : UIWidget(std::move(name), parent) {}

    // Code 2 on an unlocked bar starts or keeps a drag (taking a free capture); anything else ends it.
    int32_t processMessage(int32_t code) override;
    int32_t getType() override { return static_cast<int32_t>(UIWidgetKind::ProgressBar); }
    void update(float dt) override;
    void load(LuaScript& script) override;

    // Clamped to 0..1 (NaN counts as 0); a kinetic bar only moves its target.
    void setProgress(float x);
    // Clamped like setProgress, shown at once: value and, when kinetic, the target.
    void setProgressNow(float x);
    // One step from the current value (not the target), stored like setProgress.
    void stepBackward();
    void stepForward();
    // Finds the bar and the thumb in this subtree, each on its first call only.
    void resolveParts();
    // Kinetic movement, the track length measured once, then the drag.
    void updateValue(float dt);

    std::string barName;
    UIWidget* bar = nullptr;
    uint8_t barResolved = 0;
    float value = 0.0f;
    float targetValue = 0.0f;
    uint8_t kinetic = 0;
    float kineticSpeed = 10.0f;
    Rect barSourceRect;
    Vector2f barSize;
    Vector2f lrOffsets;  // start and end lengths of the bar image outside the track
    UIWidget* thumb = nullptr;
    uint8_t thumbResolved = 0;
    std::string thumbName;
    uint8_t dragging = 0;
    float trackLength = -1.0f;  // negative until measured
    int32_t orientation = 0;    // 0 horizontal, anything else vertical
    float step = 0.15f;
    uint8_t locked = 0;

private:
    bool horizontal() const { return orientation == 0; }
    void store(float v);
    void placeBar();
    void placeThumb();
};

}  // namespace QX
