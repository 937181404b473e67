// The main window's procedure and the message pump: the activation bits, the windowed and full-screen
// placements, Alt+Enter, and one message or one tick and frame a pass.
#pragma once

#include <optional>
#include <vector>

#include "app/frame_pacer.h"
#include "app/window_placement.h"
#include "platform/sdl/window.h"

class Application;

namespace QX {

namespace Platform {
class SingleInstance;
}

// The full-screen wish: written by the game from the profile, by its options window and by Alt+Enter;
// the pump applies it at the start of a pass.
extern bool fullscreenRequested;

class MainWindow {
public:
    static constexpr int kWindowActive = 0x02;
    static constexpr int kAppActive = 0x04;
    static constexpr int kFrameActive = 0x08;
    static constexpr int kFullyActive = kWindowActive | kAppActive | kFrameActive;
    static constexpr Vector2i kMinimumSize{640, 480};
    // How long the first placement waits for a window manager to frame the window.
    static constexpr unsigned kFrameWaitMilliseconds = 500;

    // The window exists already; `instance` (optional) is polled for raise requests each pass.
    MainWindow(Application& application, Platform::WindowSystem& system, Platform::SingleInstance* instance = nullptr);

    // The window's first placement: the configured resolution as the client size, then resetWindow
    // and the desktop resolution recorded. Once a window manager has framed the window, it is placed
    // again with the frame it really has.
    void create();
    void resetWindow(bool resetDevice, bool centre);
    void windowSizeChanged(int width, int height);
    void checkResolutionChange();
    // The window procedure: a result, or nothing where the default procedure would run.
    std::optional<long> windowProc(const Platform::WindowMessage& message);
    // One pass of the pump; false once the loop ends.
    bool runPass();
    // Passes until the window is closed or the game asks to quit; returns 0.
    int runMessageLoop();

    PlacementInput placementInput(bool fullscreen) const;

    int activationBits() const { return mActivationBits; }
    bool windowedApplied() const { return mWindowedApplied; }
    Vector2i lastOuterSize() const { return mLastOuterSize; }
    Vector2i desktopResolution() const { return mDesktop; }
    int deviceResets() const { return mDeviceResets; }
    const FramePacer& framePacer() const { return mPacer; }

private:
    void resetDevice();
    void minimizeInFullscreen();
    void restAfterFrame();

    Application& mApp;
    Platform::WindowSystem& mSystem;
    Platform::SingleInstance* mInstance;
    bool mWindowedApplied = true;
    int mActivationBits = kFullyActive;
    Vector2i mDesktop;
    Vector2i mLastOuterSize;
    bool mDestroyed = false;  // a close and SDL's quit both arrive for one closing
    bool mQuitPosted = false;
    int mDeviceResets = 0;
    Platform::FrameMetrics mPlacedMetrics;  // the frame the last windowed placement counted with
    FramePacer mPacer;
    std::vector<Platform::WindowMessage> mMessages;
};

}  // namespace QX
