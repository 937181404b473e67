// The UI manager's input source: turns the devices' state into one UI message a frame.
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
    // Writes the mouse's virtual position (and the press position's, on the frame a button goes
    // down). The listeners queued meanwhile are run by the UI manager once its lock is released.
    void processInput() override;
    bool isLocked() const override { return locked != 0; }

    Vector2f mousePos;
    Vector2f pressPos;
    int32_t lastResult = 0;
    int32_t handled = 0;
    uint8_t locked = 0;
};

}  // namespace QX
