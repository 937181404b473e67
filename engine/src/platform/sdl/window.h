// The one main window on SDL2: placement, the desktop's metrics, and its events turned into the
// window procedure's messages. WindowSystem is what the window code needs; tests put a fake behind it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/vector2.h"
#include "platform/window_message.h"

namespace QX::Platform {

// A rectangle of whole screen pixels.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    constexpr bool operator==(const ScreenRect&) const = default;
};

// The frame's width on each side and the caption's height; 0 where the desktop reports none.
struct FrameMetrics {
    int frame = 0;
    int caption = 0;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    virtual ScreenRect workArea() const = 0;
    virtual Vector2i desktopSize() const = 0;
    virtual FrameMetrics frameMetrics() const = 0;
    // The outer top-left of the window now.
    virtual Vector2i outerPosition() const = 0;
    virtual Vector2i drawableSize() const = 0;

    // A framed, captioned window whose outer top-left is at `outer` with that client size.
    virtual void placeWindowed(Vector2i outer, Vector2i clientSize) = 0;
    // A borderless window covering the desktop.
    virtual void placeFullscreen(Vector2i size) = 0;
    // Outer sizes; the user cannot size the window outside them.
    virtual void setSizeLimits(Vector2i minimum, Vector2i maximum) = 0;
    virtual void restore() = 0;
    virtual void minimize() = 0;
    // Brings the window in front and asks for the focus for it, from its icon or hidden as well.
    virtual void raise() = 0;
    virtual void setScreenSaverEnabled(bool enabled) = 0;
    virtual void setCursorVisible(bool visible) = 0;

    // Takes at most one waiting event and appends the messages it makes; false when none waited.
    virtual bool takeEvent(std::vector<WindowMessage>& messages) = 0;
    // Waits until an event arrives or the time is up; takes nothing.
    virtual void waitEvent(unsigned milliseconds) = 0;

    // The frame and caption once a window manager has framed the window, waiting at most that long
    // for it; what frameMetrics says when nothing frames the window in time.
    virtual FrameMetrics awaitFrameMetrics(unsigned milliseconds) {
        (void)milliseconds;
        return frameMetrics();
    }
    // Leaves full screen, so that the window manager frames the window again before it is placed.
    virtual void leaveFullscreen() {}
    // The client size once the window system has given the window `wanted`, waiting at most that long;
    // the size the window really has when it is not given in time (a bare X server grants no full
    // screen).
    virtual Vector2i awaitClientSize(Vector2i wanted, unsigned milliseconds) {
        (void)milliseconds;
        return wanted;
    }
    // The display's refresh period in nanoseconds; 0 when unknown.
    virtual int64_t refreshPeriod() const { return 0; }
    // False while nothing of the window can be seen (minimised, hidden, or covered by other windows on a
    // server without a compositor): a frame would show nothing.
    virtual bool isShowing() const { return true; }
};

// SDL's video part: started after the single-instance check, ended last. False, with the reason on
// standard error, when video cannot start or only a headless driver is found and was not asked for by
// SDL_VIDEODRIVER. SIGINT and SIGTERM keep their default action until takeOverTerminationSignals.
bool initVideo();
void quitVideo();
// From now on SIGINT and SIGTERM close the window the way the user's close does (the pump runs).
void takeOverTerminationSignals();
// Whether a quit is waiting for the pump: a termination request, or a close of the window (looked
// for on the main thread at most every 20 ms, and left in the queue for the pump); once the pump has
// ended, on every thread but the pump's. Running scripts ask it, so one that never ends, on the pump's
// thread or on a loading thread the shut-down waits for, cannot keep the program from quitting.
bool quitRequested();
// The pump has ended: the program is shutting down.
void notePumpEnded();

class Window : public WindowSystem {
public:
    // A visible OpenGL window of that client size, centred on the primary screen; null on failure.
    static std::unique_ptr<Window> create(const std::string& titleUtf8, Vector2i clientSize);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // SDL's window behind it; its members are known only inside the platform (platform/sdl/sdl_window.h).
    struct Native;
    const Native& native() const { return *mNative; }

    ScreenRect workArea() const override;
    Vector2i desktopSize() const override;
    FrameMetrics frameMetrics() const override;
    Vector2i outerPosition() const override;
    Vector2i drawableSize() const override;
    void placeWindowed(Vector2i outer, Vector2i clientSize) override;
    void placeFullscreen(Vector2i size) override;
    void setSizeLimits(Vector2i minimum, Vector2i maximum) override;
    void restore() override;
    void minimize() override;
    void raise() override;
    void setScreenSaverEnabled(bool enabled) override;
    void setCursorVisible(bool visible) override;
    bool takeEvent(std::vector<WindowMessage>& messages) override;
    void waitEvent(unsigned milliseconds) override;
    FrameMetrics awaitFrameMetrics(unsigned milliseconds) override;
    void leaveFullscreen() override;
    Vector2i awaitClientSize(Vector2i wanted, unsigned milliseconds) override;
    int64_t refreshPeriod() const override;
    bool isShowing() const override;

private:
    explicit Window(std::unique_ptr<Native> native);
    std::unique_ptr<Native> mNative;
    int mCursorShown = -1;  // unknown at first
};

// Takes one event from SDL's queue without a window: input is noted, messages appended.
bool takeEvent(std::vector<WindowMessage>& messages);

}  // namespace QX::Platform
