// An image widget: one fast sprite drawn at the widget's place, tinted, faded and clipped with it.
#pragma once

#include "base/color.h"
#include "ui/ui_widget.h"

namespace QX {

class FastSprite;

class UISprite : public UIWidget {
public:
    // Takes the sprite over (it goes back to the fast-sprite manager with the widget); the widget's
    // size is the sprite's, (0, 0) without one.
    UISprite(std::string name, UIWidget* parent, FastSprite* sprite);
    ~UISprite() override;

    // The size times the scale, so a scaled sprite is hit over its scaled box.
    Vector2f getSize() override { return {size.x * scale.x, size.y * scale.y}; }
    int32_t getType() override { return static_cast<int32_t>(UIWidgetKind::Sprite); }
    void render() override;
    Vector2f* scaleProperty() override { return &scale; }

    // Shows a sprite the widget does not own (callers pass one); an owned sprite goes back first.
    void setSprite(FastSprite* newSprite);
    FastSprite* sprite() const { return mSprite; }
    bool ownsSprite() const { return mOwnsSprite; }

    Vector2f scale{1.0f, 1.0f};

private:
    void takeColours();

    FastSprite* mSprite = nullptr;
    bool mOwnsSprite = false;
    // The sprite's colour before the tint, and the colour the last draw wrote: the tint is applied
    // to the base each frame rather than to its own result, and a colour someone else wrote since
    // becomes the new base.
    Color mBaseColor;
    Color mWrittenColor;
};

}  // namespace QX
