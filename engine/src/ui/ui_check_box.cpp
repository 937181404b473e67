// The check box: press, flip on release over itself, and the thumb that follows the flag.
#include "ui/ui_check_box.h"

#include "script/lua_script_2.h"
#include "ui/ui_button.h"
#include "ui/ui_manager.h"

namespace QX {

UICheckBox::UICheckBox(std::string name, UIWidget* parent) : UIWidget(std::move(name), parent) {}

int32_t UICheckBox::processMessage(int32_t code) {
    switch (static_cast<UIMessage>(code & 0xFFFF)) {
        case UIMessage::MousePressed:
            setState("onPress");
            UIClick::capture(this);
            return 1;
        case UIMessage::MouseReleased: {
            Vector2f now, pressed;
            if (UIClick::pointer(now, pressed) && isPointInside(now)) {
                ticked = ticked ? 0 : 1;
                UIClick::playSound();
            }
            setState("onSelect");
            UIClick::release(this);
            return 1;
        }
        default:
            return 0;
    }
}

void UICheckBox::update(float dt) {
    (void)dt;
    if (!mThumbResolved) {
        // Looked up once: the thumb is a widget of the tree, which lives as long as the box.
        mThumb = findChild(thumbName);
        mThumbResolved = true;
    }
    // A thumb moved out of the box since is no longer the box's to show.
    if (mThumb && mThumb != this && !hasChild(mThumb)) mThumb = nullptr;
    if (mThumb) mThumb->setVisible(ticked != 0);
}

void UICheckBox::load(LuaScript& script) {
    UIWidget::load(script);
    std::string name;
    if (script.readString("thumb", name)) thumbName = name;
}

}  // namespace QX
