// The button: its listeners, the press and release rules, and the helpers the clickable kinds share.
#include "ui/ui_button.h"

#include <algorithm>

#include "base/function.h"
#include "sound_system/sound_manager.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"

namespace QX {

namespace UIClick {

// Turns mouse messages into button states, mouse capture and queued "clicked" listeners. A held
// button whose press began inside goes to onPress, which takes the capture so that later messages
// reach this widget even when the pointer leaves it. onRelease then decides whether it was a click
// and gives the capture back. The UIClick helpers do nothing when the manager they need is absent.
bool pointer(Vector2f& now, Vector2f& pressed) {
    UIManager* ui = UIManager::instancePtr();
    auto* pc = ui ? dynamic_cast<UIPCController*>(&ui->controller()) : nullptr;
    // Both outputs stay unwritten here, so callers test the result before reading them.
    if (!pc) return false;
    now = pc->mousePos;
    pressed = pc->pressPos;
    return true;
}

void playSound() {
    UIManager* ui = UIManager::instancePtr();
    SoundManager* sounds = SoundManager::instancePtr();
    if (ui && sounds) sounds->playSoundByName(ui->clickSoundName);
}

void capture(UIWidget* w) {
    UIManager* ui = UIManager::instancePtr();
    // The first holder wins, and the repeated calls from each held frame change nothing.
    if (ui && !ui->getCaptured()) ui->setCaptured(w);
}

void release(UIWidget* w) {
    UIManager* ui = UIManager::instancePtr();
    if (ui && ui->getCaptured() == w) ui->setCaptured(nullptr);
}

}  // namespace UIClick

UIButton::UIButton(std::string name, UIWidget* parent) : UIWidget(std::move(name), parent) {}

UIButton::~UIButton() {
    for (IFunction* listener : mListeners) delete listener;
}

void UIButton::addEventListener(const std::string& event, IFunction* listener) {
    if (event != "clicked") {
        delete listener;
        return;
    }
    // The destructor deletes each entry, so a pointer stored twice would be deleted twice.
    if (!listener || std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end()) return;
    mListeners.push_back(listener);
}

int32_t UIButton::processMessage(int32_t code) {
    switch (static_cast<UIMessage>(code & 0xFFFF)) {
        case UIMessage::MousePressed:
            return 1;
        case UIMessage::MouseHeld: {
            Vector2f now, pressed;
            // Tests the press position, not the current one: dragging onto the button from outside
            // does not press it.
            if (!UIClick::pointer(now, pressed) || !isPointInside(pressed)) return 0;
            onPress();
            return 1;
        }
        case UIMessage::MouseReleased:
            onRelease();
            return 1;
        default:
            return 0;
    }
}

void UIButton::onPress() {
    setState("onPress");
    UIClick::capture(this);
}

void UIButton::onRelease() {
    Vector2f now, pressed;
    if (UIClick::pointer(now, pressed) && isPointInside(now) && isPointInside(pressed)) {
        if (UIManager* ui = UIManager::instancePtr()) ui->queueEvent(this, &mListeners);
        UIClick::playSound();
    }
    setState("onSelect");
    UIClick::release(this);
}

}  // namespace QX
