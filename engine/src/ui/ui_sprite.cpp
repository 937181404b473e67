// The image widget: the sprite's colour under the tint, its clip and its placement for one draw.
#include "ui/ui_sprite.h"

#include <algorithm>

#include "sprite/fast_sprite.h"
#include "sprite/sprite_manager.h"

namespace QX {

namespace {

void releaseFastSprite(FastSprite* sprite) {
    if (!sprite) return;
    if (auto* sprites = SpriteManager<FastSprite>::instancePtr()) sprites->releaseSprite(sprite);
}

float unit(uint8_t byte) { return static_cast<float>(byte) / 255.0f; }

}  // namespace

UISprite::UISprite(std::string name, UIWidget* parent, FastSprite* sprite)
    : UIWidget(std::move(name), parent), mSprite(sprite), mOwnsSprite(sprite != nullptr) {
    if (mSprite) size = mSprite->size;
    takeColours();
}

UISprite::~UISprite() {
    if (mOwnsSprite) releaseFastSprite(mSprite);
}

// Both colours start out equal, so the next draw sees no outside change and tints this base.
// Without a sprite or its render data the base is white.
void UISprite::takeColours() {
    const Color current = mSprite && mSprite->renderData ? Color(mSprite->vertex(0).color) : kWhite;
    mBaseColor = current;
    mWrittenColor = current;
}

void UISprite::setSprite(FastSprite* newSprite) {
    if (mOwnsSprite && newSprite != mSprite) releaseFastSprite(mSprite);
    mSprite = newSprite;
    mOwnsSprite = false;
    takeColours();
}

void UISprite::render() {
    if (!mSprite || !mSprite->renderData) return;
    FastSprite& s = *mSprite;

    const Color current(s.vertex(0).color);
    // A colour other than the one last written becomes the new base. With base red 200 and tint
    // red 128 a draw writes about 100; the next draw finds that 100, keeps 200 as the base and
    // writes 100 again, not 50.
    if (current != mWrittenColor) mBaseColor = current;
    // The sprite's own alpha does not enter: the drawn alpha is the tint's times the widget's.
    const Color drawn = Color::fromFloats(std::clamp(unit(mBaseColor.r()) * unit(tint.r()), 0.0f, 1.0f),
                                          std::clamp(unit(mBaseColor.g()) * unit(tint.g()), 0.0f, 1.0f),
                                          std::clamp(unit(mBaseColor.b()) * unit(tint.b()), 0.0f, 1.0f),
                                          std::clamp(unit(tint.a()) * alpha, 0.0f, 1.0f));
    s.setColor(drawn);
    mWrittenColor = drawn;

    if (clipEnabled) {
        s.clipEnabled = true;
        s.clipRect = Rect(clipRect.left, clipRect.top, clipRect.right, clipRect.bottom);
    } else if (s.clipEnabled) {
        s.clipEnabled = false;
        s.updateTexCoords();
    }

    // The sprite's own position acts as an offset from the widget: (5, 0) under a widget at (100,
    // 50) draws at (105, 50). It is put back after the draw, or it would grow with each frame.
    const Vector2f own = s.position;
    const Vector2f at = getAbsolutePosition();
    s.position = {own.x + at.x, own.y + at.y};
    s.scale = scale;
    s.draw();
    s.position = own;
}

}  // namespace QX
