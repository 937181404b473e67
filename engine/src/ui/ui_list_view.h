// A vertical list of label items inside its own scroll area, with a selection sprite behind the
// selected item; a click on an item selects it.
#pragma once

#include <cstdint>
#include <string>

#include "text/font_preset.h"
#include "ui/ui_widget.h"

namespace QX {

class Sprite;
class UILabel;
class UIScrollArea;

class UIListView : public UIWidget {
public:
    UIListView(std::string name, UIWidget* parent);
    // Releases the selection sprite and the preset's font reference.
    ~UIListView() override;

    // Press takes a free capture; a release over an item selects it with the click sound. Always 1.
    int32_t processMessage(int32_t code) override;
    int32_t getType() override { return static_cast<int32_t>(UIWidgetKind::ListView); }
    // The selection sprite, drawn before the items so it lies behind them.
    void render() override;
    void update(float dt) override;
    void load(LuaScript& script) override;

    // Hangs the area under this list view when it is not a child yet (taking it from where it was).
    void setScrollArea(UIScrollArea* area);
    // An empty item "label_NN" on the next line, selected; null without a scroll area.
    UILabel* addLabel();
    // Item i at y = i × lineHeight; x is kept.
    void layoutItems();
    // Clamps the selection to the items and centres the selection sprite on its line, clipped to
    // the scroll area.
    void placeSelection();
    // Takes over a sprite of the sprite manager (null for none); the one held before is released.
    void setSelectionSprite(Sprite* sprite);

    UIScrollArea* scrollArea = nullptr;
    FontPreset itemPreset;  // one font reference held
    int32_t itemCounter = 0;
    int32_t selectedIndex = -1;
    Sprite* selectionSprite = nullptr;  // owned through the sprite manager
    float lineHeight = 32.0f;

private:
    UIScrollArea* liveArea();
};

}  // namespace QX
