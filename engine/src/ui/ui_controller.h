// The UI manager's input source: turns the devices' state into one UI message a frame and delivers
// it to the widget trees, keeping the hover states, the capture and the modal windows.
#pragma once

#include <cstdint>

#include "base/vector2.h"

namespace QX {

class UIWidget;

class UIController {
public:
    virtual ~UIController() = default;
    virtual void processInput() = 0;
    // Told whenever a window is raised or hidden.
    virtual void topWindowChanged(UIWidget* window) { (void)window; }
    // While locked, nothing reacts and queued listeners wait for an unlocked frame.
    virtual bool isLocked() const { return false; }
};

class UIPCController : public UIController {
public:
    // Reads the mouse and the keyboard, writes the mouse's virtual position (and the press position
    // on the frame a button goes down) and dispatches one message. The listeners queued meanwhile
    // are run by the UI manager once its lock is released, not here.
    void processInput() override;
    bool isLocked() const override { return locked != 0; }

    // Delivers one message to the captured widget or to the shown roots and stores lastResult.
    void dispatch(int32_t code);
    // Delivers a message to w and, when it is hit, to its subtree; the OR of the results.
    int32_t processWidget(int32_t code, UIWidget* w);

    Vector2f mousePos;
    Vector2f pressPos;
    int32_t lastResult = 0;
    int32_t handled = 0;
    uint8_t locked = 0;

private:
    // w is unreachable but holds a reachable window of the stack (a modal child shown by name):
    // only the way down to those windows is walked.
    int32_t descendToWindows(int32_t code, UIWidget* w);
    void leave(UIWidget* w);
};

}  // namespace QX
