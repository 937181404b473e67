// The window procedure and the pump over the platform's window.
#include "app/main_window.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/application.h"
#include "base/log_system.h"
#include "files/config_manager.h"
#include "platform/posix/clock.h"
#include "platform/posix/single_instance.h"
#include "render/render_system_dx8.h"

namespace QX {

// Turns window system messages into the application's state and drives its ticks and frames. Each
// pass of the pump first settles a pending quit, a mode switch and a raise request, then either
// handles one event or, when none waits, ticks and draws. The message handler only flips
// fullscreenRequested; the next pass compares it with mWindowedApplied and rebuilds the window.
// Placement writes the client size into windowInfo before the device is reset, since the render
// system reads its size there. Activation bits gathered from three messages decide when the
// application becomes active.
bool fullscreenRequested = false;

using Platform::MessageKind;
using Platform::WindowMessage;

namespace {

// QX_VSYNC=0 lets frames run as fast as they can, for benchmarks.
bool vsyncWanted() {
    // Only the exact value "0" turns the pacing off; an unset variable or other text such as "00"
    // leaves it on.
    const char* vsync = std::getenv("QX_VSYNC");
    return !(vsync && std::strcmp(vsync, "0") == 0);
}

bool operator!=(const Platform::FrameMetrics& a, const Platform::FrameMetrics& b) {
    return a.frame != b.frame || a.caption != b.caption;
}

}  // namespace

MainWindow::MainWindow(Application& application, Platform::WindowSystem& system, Platform::SingleInstance* instance)
    : mApp(application), mSystem(system), mInstance(instance), mPacer(vsyncWanted()) {}

// Gathers the input for computeWindowPlacement. Without a config manager or a current platform,
// the resolution and fit fields keep their defaults.
PlacementInput MainWindow::placementInput(bool fullscreen) const {
    PlacementInput in;
    in.fullscreen = fullscreen;
    if (const ConfigManager::Platform* p = mApp.configManager ? mApp.configManager->currentPlatform : nullptr) {
        in.resolution = p->resolution;
        in.fitType = p->fullscreenFitType;
        in.minimalAspect = p->fullscreenMinimalAspect;
    }
    const Platform::FrameMetrics metrics = mSystem.frameMetrics();
    in.frame = metrics.frame;
    in.caption = metrics.caption;
    in.workArea = mSystem.workArea();
    in.desktop = mSystem.desktopSize();
    return in;
}

void MainWindow::create() {
    mApp.windowInfo->style = WindowInfo::kWindowedStyle;
    const PlacementInput in = placementInput(false);
    mApp.windowInfo->width = in.resolution.x;
    mApp.windowInfo->height = in.resolution.y;
    resetWindow(true, true);
    // Before the window manager frames the window its frame reads as none: place it again with the
    // frame it got, so that it fits the work area.
    if (!fullscreenRequested && mSystem.awaitFrameMetrics(kFrameWaitMilliseconds) != mPlacedMetrics) {
        // The second resetWindow reads the metrics afresh and stores them in mPlacedMetrics, so
        // the placement now counts with the real frame.
        QX::log("window framed, placing again");
        resetWindow(true, true);
    }
    mDesktop = mSystem.desktopSize();
}

void MainWindow::resetDevice() {
    ++mDeviceResets;
    if (mApp.renderSystem) mApp.renderSystem->reset();
}

// Applies the mode in fullscreenRequested. During a switch mWindowedApplied still holds the old
// mode, because runPass flips it only after this returns; that is how leaving full screen is
// recognised here.
void MainWindow::resetWindow(bool resetDeviceToo, bool centre) {
    mSystem.restore();
    if (!fullscreenRequested) {
        // A full-screen window has no frame: the window manager frames it again once it is left, and
        // the placement must count with that frame, or the window runs off the screen by it.
        if (!mWindowedApplied) {
            mSystem.leaveFullscreen();
            mSystem.awaitFrameMetrics(kFrameWaitMilliseconds);
        }
        QX::log("resetWindow, window");
        const PlacementInput in = placementInput(false);
        mPlacedMetrics = {in.frame, in.caption};
        const WindowPlacement p = computeWindowPlacement(in);
        mApp.windowInfo->width = p.clientSize.x;
        mApp.windowInfo->height = p.clientSize.y;
        QX::log("Render target size: (%i, %i)", p.clientSize.x, p.clientSize.y);
        QX::log("set window size %i %i ", p.windowSize.x, p.windowSize.y);
        // Without centring the window keeps its present corner, as when a maximised window is put
        // back to its computed size.
        const Vector2i at = centre ? p.position : mSystem.outerPosition();
        mSystem.placeWindowed(at, p.clientSize);
        mLastOuterSize = p.windowSize;
        mSystem.setSizeLimits(kMinimumSize, mLastOuterSize);
    } else {
        QX::log("resetWindow, fullscreen");
        const WindowPlacement p = computeWindowPlacement(placementInput(true));
        mApp.windowInfo->width = p.clientSize.x;
        mApp.windowInfo->height = p.clientSize.y;
        QX::log("set window size %i %i ", p.clientSize.x, p.clientSize.y);
        mSystem.placeFullscreen(p.clientSize);
        // Where full screen is not granted (a bare X server), the frame goes into the window there is.
        const Vector2i got = mSystem.awaitClientSize(p.clientSize, kFrameWaitMilliseconds);
        // A size of zero or less is no usable answer, so the requested size then stays in
        // windowInfo.
        if (got.x > 0 && got.y > 0 && got != p.clientSize) {
            QX::log("full screen not granted, drawing into the window's %i x %i", got.x, got.y);
            mApp.windowInfo->width = got.x;
            mApp.windowInfo->height = got.y;
        }
        mLastOuterSize = {0, 0};
    }
    // The new client size is already in windowInfo here; resetting earlier would give the device
    // the old one.
    if (resetDeviceToo && mApp.running) resetDevice();
    // The display must stay awake in full screen; windowed, the screen saver may start.
    mSystem.setScreenSaverEnabled(!fullscreenRequested);
    WindowMessage again;
    // Handled at once, not queued: it sets the application bit and activates the application if
    // the other bits are already there.
    again.kind = MessageKind::ActivateApp;
    again.value = 1;
    windowProc(again);
}

void MainWindow::windowSizeChanged(int width, int height) {
    if (width == 0 || height == 0) return;  // minimised: keep the last size
    QX::log("windowSizeChanged %i; %i", width, height);
    mApp.windowInfo->width = width;
    mApp.windowInfo->height = height;
}

void MainWindow::checkResolutionChange() {
    const Vector2i desktop = mSystem.desktopSize();
    if (desktop == mDesktop) return;
    QX::log("resolution changed!!!! ");
    // Stored before resetWindow, whose own ActivateApp message leads back into this method; with
    // the old value still here the two would call each other without end.
    mDesktop = desktop;
    resetWindow(true, true);
}

void MainWindow::minimizeInFullscreen() {
    if (!mWindowedApplied) mSystem.minimize();
}

std::optional<long> MainWindow::windowProc(const WindowMessage& m) {
    switch (m.kind) {
        case MessageKind::Destroy:
            // A repeated Destroy does nothing, so onWindowClosing runs once.
            if (mDestroyed) return std::nullopt;
            mDestroyed = true;
            mApp.onWindowClosing();
            mQuitPosted = true;
            return std::nullopt;

        case MessageKind::Size:
            windowSizeChanged(m.width, m.height);
            // resetWindow restores the window, which undoes the maximising; the device is not
            // reset.
            if (m.sizeKind == Platform::SizeKind::Maximized && mApp.running) resetWindow(false, false);
            return 0;

        case MessageKind::Activate:
            if (m.value != 0) {
                mActivationBits |= kWindowActive;
                checkResolutionChange();
                // The three activation messages may come in any order: each sets its own bit, and
                // the one that completes kFullyActive activates the application.
                if (!mApp.active && mActivationBits == kFullyActive) mApp.activate();
            } else {
                mActivationBits &= ~kWindowActive;
                if (mApp.active) {
                    mApp.deactivate();
                    minimizeInFullscreen();
                }
            }
            return 0;

        case MessageKind::Paint:
            if (mSystem.isShowing()) {
                // At most one of these two draws: renderFrame needs an active application,
                // redrawExposed an inactive one.
                mApp.renderFrame();
                mApp.redrawExposed();
            }
            return std::nullopt;

        case MessageKind::ActivateApp:
            if (m.value != 0) {
                mActivationBits |= kAppActive;
                if (m.value == 1) {
                    checkResolutionChange();
                    if (!mApp.active && mActivationBits == kFullyActive) mApp.activate();
                }
            } else {
                // Losing the application also drops the window bit, so becoming active again takes
                // a new Activate as well.
                mActivationBits &= ~(kAppActive | kWindowActive);
                if (mApp.active) {
                    QX::log("wParam = FALSE");
                    mApp.deactivate();
                    minimizeInFullscreen();
                }
            }
            return 0;

        case MessageKind::NcActivate:
            if (m.value != 0) {
                mActivationBits |= kFrameActive;
            } else {
                // Losing the frame bit alone does not deactivate the application; it only holds
                // back a later activation.
                mActivationBits &= ~kFrameActive;
            }
            if (mActivationBits == kFullyActive) mApp.activate();
            return std::nullopt;

        case MessageKind::SysCommand:
            // Answering 0 here, instead of giving no answer, keeps the screen saver away in full
            // screen.
            if (m.command == Platform::SysCommand::ScreenSave && !mWindowedApplied) return 0;
            if (m.command == Platform::SysCommand::KeyMenu && m.value == Platform::kKeyMenuEnter) {
                fullscreenRequested = !fullscreenRequested;
            }
            return std::nullopt;

        case MessageKind::PowerBroadcast:
            // No Linux desktop asks this; the answer is kept for a layer that does.
            if (m.value != Platform::kPowerQuerySuspend) return std::nullopt;
            QX::log("WM_POWERBROADCAST lParam");
            // The lowest bit of flags chooses the answer: flags 1 denies the suspend, flags 0
            // returns 1.
            return (m.flags & 1) ? Platform::kBroadcastQueryDeny : 1;
    }
    return std::nullopt;
}

bool MainWindow::runPass() {
    if (mApp.quitRequested) {
        mApp.running = false;
        return false;
    }
    // The two flags being equal means a switch is due: windowed applied (true) with full screen
    // requested (true) enters full screen, false with false leaves it.
    if (mWindowedApplied != !fullscreenRequested) {
        resetWindow(true, true);
        mWindowedApplied = !mWindowedApplied;
    }
    if (mInstance && mInstance->takeRaiseRequest()) {
        mSystem.restore();
        mSystem.raise();
    }
    mSystem.setCursorVisible(!(mApp.active && mApp.windowInfo->hideSystemCursor));

    // A Destroy handled in one pass ends the loop here in the next, before another event or tick.
    if (mQuitPosted) {  // the quit message is the one taken this pass
        mApp.running = false;
        return false;
    }
    mMessages.clear();
    // Events go before the game: a pass that takes one neither ticks nor draws. One event may
    // yield several messages, handled in order.
    if (mSystem.takeEvent(mMessages)) {
        for (const WindowMessage& m : mMessages) windowProc(m);
    } else {
        mApp.tick();
        // Checked again after the tick, since the game's update may have stopped or deactivated
        // the application.
        if (mApp.running && mApp.active && mSystem.isShowing()) {
            mApp.renderFrame();
            restAfterFrame();
        }
    }
    // Nothing to show: sleep until the window system has something to say, at the latest in 100 ms.
    if (!mApp.active || !mSystem.isShowing()) mSystem.waitEvent(100);
    return true;
}

// Called right after a frame, so the pacer measures from the last frame's end or rest. With a
// period of 16,666,667 ns, a frame of 10,000,000 ns is under nine tenths of it and rests 6,666,667
// ns; one of 15,500,000 ns does not rest.
void MainWindow::restAfterFrame() {
    const int64_t rest = mPacer.afterPresent(Platform::monotonicNanoseconds(), mSystem.refreshPeriod());
    if (rest > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(rest));
}

int MainWindow::runMessageLoop() {
    while (runPass()) {
    }
    mApp.running = false;
    return 0;
}

}  // namespace QX
