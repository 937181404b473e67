// The scroll area: its first layout, content measuring, the kinetic glide and the child shift.
#include "ui/ui_scroll_area.h"

#include <algorithm>
#include <cmath>

#include "base/log_system.h"
#include "script/lua_script_2.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress_bar.h"

namespace QX {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;

UIProgressBar* findBar(UIWidget* in, const std::string& name) {
    return in ? dynamic_cast<UIProgressBar*>(in->findChild(name)) : nullptr;
}

}  // namespace

void UIScrollArea::initLayout() {
    layoutDone = 1;
    bar = nullptr;
    if (parent) {
        bar = findBar(parent, barName);
        if (!bar && parent->parent) bar = findBar(parent->parent, barName);
    } else if (UIManager* ui = UIManager::instancePtr()) {
        for (UIWidget* root : ui->roots()) {
            bar = findBar(root, barName);
            if (bar) break;
        }
    }
    if (bar) {
        bar->setProgress(0.0f);
        // The bar's value is a fraction and the area's glide works in pixels: the bar glides itself.
        if (kinetic) {
            log("WARNING: Scroll area %s is driven by progress bar %s; its own kinetic flag is ignored", name.c_str(),
                barName.c_str());
        }
    }
    lastScroll = 0.0f;
    const Vector2f box = getBoundingSize();
    contentHeight = box.y;
    contentWidth = box.x;
    updateContentSize();
}

void UIScrollArea::updateContentSize() {
    if (bar) {
        bar->value = 0.0f;
        bar->targetValue = 0.0f;
    } else {
        scroll = 0.0f;
    }
    lastScroll = 0.0f;
    const Vector2f box = getBoundingSize();
    contentHeight = box.y;
    contentWidth = box.x;
    const Vector2f a = getAbsolutePosition();
    // Clips the area and its whole subtree, the area's own onClipRectChanged last.
    setClipRect(UIClipRect{a.x, a.y, a.x + visibleSize.x, a.y + visibleSize.y});
}

float UIScrollArea::kineticStep(float c, float dt) {
    const float d = targetScroll - c;
    if (d == 0.0f) return c;
    // No speed to scale the glide by: the area jumps to its target.
    if (!(kineticSpeed > 0.0f) || !(dt > 0.0f)) return kineticSpeed > 0.0f ? c : targetScroll;
    const float distance = std::fabs(d);
    const float a = std::min(distance, kineticSpeed);
    const float k = fastScroll ? 3.0f : 1.0f;
    const float v = std::sqrt(a / kineticSpeed) * kineticSpeed * k;
    const float moved = v * dt;
    // The last step lands on the target exactly, so every frame rate ends at the same place.
    if (moved >= distance) return targetScroll;
    return c + (d >= 0.0f ? moved : -moved);
}

void UIScrollArea::update(float dt) {
    if (!layoutDone) initLayout();
    float c = bar ? bar->value : scroll;
    if (glides()) c = kineticStep(c, dt);
    const float delta = c - lastScroll;
    scroll = c;
    lastScroll = c;
    if (fastScroll && std::fabs(delta) < 0.1f) fastScroll = 0;
    const float extent = vertical() ? contentHeight - visibleSize.y : contentWidth - visibleSize.x;
    const float shift = bar ? extent * delta : delta;
    if (bar && extent < kEpsilon) bar->setProgressNow(0.0f);
    if (extent >= 0.0f) {
        for (UIWidget* child : children) {
            if (vertical()) {
                child->position.y -= shift;
            } else {
                child->position.x -= shift;
            }
        }
    }
}

void UIScrollArea::setScroll(float x) {
    const float m = vertical() ? contentHeight : contentWidth;
    const float q = std::isnan(x) ? 0.0f : std::max(0.0f, std::min(x, m));
    if (kinetic) {
        targetScroll = q;
    } else {
        scroll = q;
    }
}

bool UIScrollArea::isMoving() {
    if (!glides()) return false;
    return std::fabs(targetScroll - scroll) >= 0.1f;
}

int32_t UIScrollArea::processMessage(int32_t code) {
    if (bar) {
        if (code == static_cast<int32_t>(UIMessage::WheelUp)) {
            bar->stepBackward();
        } else if (code == static_cast<int32_t>(UIMessage::WheelDown)) {
            bar->stepForward();
        }
    }
    return 1;
}

void UIScrollArea::load(LuaScript& script) {
    UIManager::loadWidgetProperties(script, *this);
    loadProperties(script);
}

void UIScrollArea::loadProperties(LuaScript& script) {
    // The readers write a neutral value for a missing key, so each is kept only when read.
    std::string text;
    if (script.readString("progressBar", text)) barName = text;
    Vector2f visible;
    if (script.readVector2("size", visible)) visibleSize = visible;
    orientation = 0;
    if (script.readString("orientation", text) && text == "hor") orientation = 1;
    double flag = 0.0;
    if (script.readNumber("kinetic", flag)) kinetic = std::trunc(flag) != 0.0 ? 1 : 0;
    float speed = 0.0f;
    if (script.readFloat("kineticSpeed", speed)) kineticSpeed = speed;
}

}  // namespace QX
