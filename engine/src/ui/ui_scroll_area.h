// A window onto more content than fits: clips its children to a visible rectangle and shifts them
// as the scroll position changes, taken from a linked progress bar or from its own scroll in pixels.
#pragma once

#include <string>

#include "ui/ui_widget.h"

namespace QX {

class UIProgressBar;

class UIScrollArea : public UIWidget {
public:
    UIScrollArea(std::string name, UIWidget* parent) : UIWidget(std::move(name), parent) {}

    // With a bar, the wheel steps it; always 1.
    int32_t processMessage(int32_t code) override;
    void update(float dt) override;
    void load(LuaScript& script) override;
    // The scroll-area keys of the open table (also read from a list view's table into its area).
    void loadProperties(LuaScript& script);

    // The first layout: finds the bar, measures the content and sets the clip.
    void initLayout();
    // Resets the scroll, measures the content and clips the subtree to the visible rectangle. The
    // children are not moved back.
    void updateContentSize();
    // For an area without a bar: pixels, clamped to 0..the content size along the axis.
    void setScroll(float x);
    bool isMoving();
    bool vertical() const { return orientation == 0; }

    UIProgressBar* bar = nullptr;
    std::string barName;
    uint8_t layoutDone = 0;
    float lastScroll = 0.0f;
    float scroll = 0.0f;
    float targetScroll = 0.0f;
    uint8_t kinetic = 0;
    float kineticSpeed = 0.0f;
    float contentHeight = -1.0f;
    float contentWidth = -1.0f;
    Vector2f visibleSize;
    uint8_t orientation = 1;  // 0 vertical, 1 horizontal
    uint8_t fastScroll = 0;   // triples the kinetic speed until the movement slows down

private:
    // The bar glides by itself; an area linked to one does not glide on its own.
    bool glides() const { return kinetic && !bar; }
    float kineticStep(float c, float dt);
};

}  // namespace QX
