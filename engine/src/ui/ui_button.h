// The clickable widget: fires its "clicked" listeners when the left button is pressed and released
// over it, with the UI click sound and the "onPress" and "onSelect" states.
#pragma once

#include <vector>

#include "ui/ui_widget.h"

namespace QX {

class IFunction;

class UIButton : public UIWidget {
public:
    UIButton(std::string name, UIWidget* parent);
    // Deletes the listeners.
    ~UIButton() override;

    // Keeps a "clicked" listener once (a pointer it holds already is neither added nor deleted);
    // any other event's listener is deleted at once.
    void addEventListener(const std::string& event, IFunction* listener) override;
    int32_t processMessage(int32_t code) override;
    int32_t getType() override { return static_cast<int32_t>(UIWidgetKind::Button); }

    // "onPress", and the capture when nobody holds it.
    void onPress();
    // The listeners and the click sound only when the press and the release both lie inside; then
    // "onSelect" and the capture let go.
    void onRelease();

    const std::vector<IFunction*>& listeners() const { return mListeners; }

private:
    std::vector<IFunction*> mListeners;  // owned
};

// Helpers the clickable kinds share.
namespace UIClick {
// The pointer's position now and where the last press happened, from the UI manager's controller;
// false when the controller keeps no pointer.
bool pointer(Vector2f& now, Vector2f& pressed);
void playSound();
void capture(UIWidget* w);
void release(UIWidget* w);
}  // namespace UIClick

}  // namespace QX
