// The progress bar and slider: value, kinetic glide, drag along the track, the cut bar and the thumb.
#include "ui/ui_progress_bar.h"

#include <algorithm>
#include <cmath>

#include "script/lua_script_2.h"
#include "sprite/fast_sprite.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"
#include "ui/ui_sprite.h"

namespace QX {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;

// NaN gives 0, so a broken input never reaches the sprite sizes.
float clampUnit(float x) {
    if (std::isnan(x)) return 0.0f;
    return std::clamp(x, 0.0f, 1.0f);
}

FastSprite* spriteOf(UIWidget* w) {
    auto* picture = dynamic_cast<UISprite*>(w);
    return picture ? picture->sprite() : nullptr;
}

Vector2f mousePosition() {
    UIManager* ui = UIManager::instancePtr();
    if (!ui) return {};
    auto* pc = dynamic_cast<UIPCController*>(&ui->controller());
    return pc ? pc->mousePos : Vector2f{};
}

}  // namespace

void UIProgressBar::store(float v) {
    if (kinetic) {
        targetValue = v;
    } else {
        value = v;
    }
}

void UIProgressBar::setProgress(float x) { store(clampUnit(x)); }

void UIProgressBar::setProgressNow(float x) {
    const float v = clampUnit(x);
    value = v;
    if (kinetic) targetValue = v;
}

void UIProgressBar::stepBackward() { store(clampUnit(value - step)); }

void UIProgressBar::stepForward() { store(clampUnit(value + step)); }

void UIProgressBar::resolveParts() {
    if (!barResolved) {
        barResolved = 1;
        bar = findChild(barName);
        if (FastSprite* sprite = spriteOf(bar)) {
            barSourceRect = sprite->getSourceRect();
            barSize = sprite->size;
        }
    }
    if (!thumbResolved) {
        thumbResolved = 1;
        thumb = findChild(thumbName);
    }
}

void UIProgressBar::updateValue(float dt) {
    if (kinetic) {
        const float d = targetValue - value;
        const float n = std::fabs(trackLength) > kEpsilon ? trackLength : 1e-10f;
        const float q = d * d / n;
        const float f = q > 0.02f ? q : 0.02f;
        float delta = d * (kineticSpeed * 500.0f * f) * dt;
        // The bare step overshoots and, beyond 50 frames a second, diverges: it never passes the target.
        if (!(std::fabs(delta) <= std::fabs(d))) delta = d;
        value = clampUnit(value + delta);
    }
    if (trackLength < 0.0f) {
        const Vector2f box = getBoundingSize();
        trackLength = (horizontal() ? box.x : box.y) - lrOffsets.x - lrOffsets.y;
    }
    // A track of no length has no position to map the pointer to.
    if (dragging && trackLength > kEpsilon) {
        const Vector2f m = mousePosition() - getAbsolutePosition();
        setProgress(std::max(horizontal() ? m.x : m.y, 0.0f) / trackLength);
    }
}

void UIProgressBar::placeBar() {
    FastSprite* sprite = spriteOf(bar);
    if (!sprite) return;
    const float s = lrOffsets.x;
    const float e = lrOffsets.y;
    const float v = value;
    const Rect& r = barSourceRect;
    if (horizontal()) {
        sprite->size = {(barSize.x - s - e) * v + s, barSize.y};
        sprite->setSourceRect(0, Rect(r.left, r.top, r.left + s + (r.right - r.left - s - e) * v, r.bottom));
    } else {
        sprite->size = {barSize.x, (barSize.y - s - e) * v + s};
        sprite->setSourceRect(0, Rect(r.left, r.top, r.right, r.top + s + (r.bottom - r.top - s - e) * v));
    }
}

void UIProgressBar::placeThumb() {
    FastSprite* sprite = spriteOf(thumb);
    if (!sprite) return;
    const float s = lrOffsets.x;
    const float half = (horizontal() ? sprite->size.x : sprite->size.y) * 0.5f;
    float p = value * trackLength + s - half;
    p = std::max(p, s);
    p = std::min(p, trackLength - half);
    if (horizontal()) {
        thumb->position.x = p;
    } else {
        thumb->position.y = p;
    }
}

void UIProgressBar::update(float dt) {
    updateValue(dt);
    resolveParts();
    // A part an owner took out of this subtree (and perhaps deleted) is no longer placed.
    if (bar && bar != this && !hasChild(bar)) bar = nullptr;
    if (thumb && thumb != this && !hasChild(thumb)) thumb = nullptr;
    placeBar();
    placeThumb();
}

int32_t UIProgressBar::processMessage(int32_t code) {
    UIManager* ui = UIManager::instancePtr();
    if (code == static_cast<int32_t>(UIMessage::MouseHeld) && !locked) {
        dragging = 1;
        if (ui && !ui->getCaptured()) ui->setCaptured(this);
    } else {
        dragging = 0;
        if (ui && ui->getCaptured() == this) ui->setCaptured(nullptr);
    }
    return 0;
}

void UIProgressBar::load(LuaScript& script) {
    UIManager::loadWidgetProperties(script, *this);
    // The readers write a neutral value for a missing key, so each is kept only when read.
    std::string text;
    if (script.readString("bar", text)) barName = text;
    Vector2f offsets;
    if (script.readVector2("lrOffsets", offsets)) lrOffsets = offsets;
    if (script.readString("thumb", text)) thumbName = text;
    int32_t number = 0;
    if (script.readInt("orientation", number)) orientation = number;
    double flag = 0.0;
    if (script.readNumber("kinetic", flag)) kinetic = std::trunc(flag) != 0.0 ? 1 : 0;
    float real = 0.0f;
    if (script.readFloat("kineticSpeed", real)) kineticSpeed = real;
    if (script.readFloat("step", real)) step = real;
    if (script.readNumber("locked", flag)) locked = std::trunc(flag) != 0.0 ? 1 : 0;
    // Names read again are looked up again on the next update.
    barResolved = 0;
    thumbResolved = 0;
}

}  // namespace QX
