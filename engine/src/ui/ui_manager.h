// The UI manager as the engine frame needs it: made at start-up with its named actions, updated once
// a tick (input first, then the widget trees), deleted at shut-down. Widgets come with the UI kit.
#pragma once

#include <memory>
#include <string>

#include "base/scoped_lock.h"
#include "base/singleton.h"

namespace QX {

// Turns the devices' state into UI input once a frame.
class UIPCController {
public:
    // Writes the mouse's virtual position (and the press position's, on the frame a button goes down).
    void processInput();
};

class UIManager : public Singleton<UIManager> {
public:
    // Registers "hide", "hideForcibly", "show" and "showForcibly"; the named-action registry must exist.
    UIManager();
    ~UIManager() override;

    // Under the lock: the controller's input, then every tree advanced by the frame time (at most 0.1 s).
    void update();

    void hide(std::string name);
    void hideForcibly(std::string name);
    void show(std::string name);
    void showForcibly(std::string name);

    // The step the trees were last advanced by.
    float lastStep() const { return mLastStep; }

private:
    RecursiveMutex mLock;
    std::unique_ptr<UIPCController> mController;
    float mLastStep = 0.0f;
};

}  // namespace QX
