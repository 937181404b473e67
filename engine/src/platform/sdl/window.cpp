// The SDL main window and the translation of its events into window messages.
#include "platform/sdl/window.h"

#include <SDL.h>
#include <signal.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "base/log_system.h"
#include "platform/gl/gl_render_device.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/x11_window.h"

namespace QX::Platform {

namespace {

// Set by the signal handler, read by the pump and by scripts running on any thread: a lock-free atomic
// is safe in both places.
std::atomic<int> gTerminationRequested{0};
static_assert(std::atomic<int>::is_always_lock_free);
std::thread::id gPumpThread;
std::atomic<bool> gPumpEnded{false};

void onTermination(int) { gTerminationRequested = 1; }

// A close of the window waiting in the queue (peeked, not taken).
bool closeQueued() {
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return true;
    SDL_Event events[32];
    const int count = SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i) {
        if (events[i].window.event == SDL_WINDOWEVENT_CLOSE) return true;
    }
    return false;
}

bool isHeadlessDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// A headless driver runs the game where no one sees it: only when asked for by name.
bool headlessAskedFor(const char* driver) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && driver && strcasecmp(asked, driver) == 0;
}

void sayWhy(const char* text, const char* detail) {
    std::fprintf(stderr, "pellmora: %s%s%s\n", text, detail && *detail ? ": " : "", detail ? detail : "");
    QX::log("ERROR: %s%s%s", text, detail && *detail ? ": " : "", detail ? detail : "");
}

}  // namespace

bool initVideo() {
    // SIGINT and SIGTERM keep their default action through the start (a script that never ends must
    // not make the program deaf); the pump takes them over later.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const bool haveX = display && *display;
        const bool haveWayland = wayland && *wayland;
        if (!haveX && !haveWayland) {
            sayWhy("cannot start the video system, no display (DISPLAY is not set)", SDL_GetError());
        } else {
            // A display is named but could not be opened (a server that is gone, or not ours to use).
            std::string text = "cannot open the display";
            if (haveX) text += std::string(" \"") + display + "\" (DISPLAY)";
            if (haveX && haveWayland) text += " nor";
            if (haveWayland) text += std::string(" \"") + wayland + "\" (WAYLAND_DISPLAY)";
            sayWhy(text.c_str(), SDL_GetError());
        }
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (isHeadlessDriver(driver) && !headlessAskedFor(driver)) {
        const char* display = std::getenv("DISPLAY");
        const std::string where = display && *display
                                      ? std::string("the display \"") + display + "\" (DISPLAY) could not be opened"
                                      : std::string("DISPLAY is not set");
        sayWhy(("no display to show the window on (" + where + "); set SDL_VIDEODRIVER=offscreen to run without one")
                   .c_str(),
               driver);
        SDL_Quit();
        return false;
    }
    return true;
}

void takeOverTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    gPumpThread = std::this_thread::get_id();
}

void notePumpEnded() { gPumpEnded = true; }

bool quitRequested() {
    if (gTerminationRequested) return true;
    // Only the thread that runs the pump may look at the window's events; the shut-down's own
    // scripts run on it.
    if (std::this_thread::get_id() != gPumpThread) return gPumpEnded.load();
    if (gPumpEnded) return false;
    static uint64_t lastLook = 0;
    static bool closing = false;
    const uint64_t now = SDL_GetTicks64();
    if (lastLook == 0 || now - lastLook >= 20) {
        lastLook = now;
        closing = closeQueued();
    }
    return closing;
}

void quitVideo() { SDL_Quit(); }

namespace {

int displayOf(SDL_Window* window) {
    const int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
    return index < 0 ? 0 : index;
}

WindowMessage activation(MessageKind kind, int value) {
    WindowMessage m;
    m.kind = kind;
    m.value = value;
    return m;
}

void appendDeactivation(std::vector<WindowMessage>& out) {
    out.push_back(activation(MessageKind::NcActivate, 0));
    out.push_back(activation(MessageKind::Activate, 0));
    out.push_back(activation(MessageKind::ActivateApp, 0));
}

WindowMessage sizeMessage(int width, int height, SizeKind kind) {
    WindowMessage m;
    m.kind = MessageKind::Size;
    m.width = width;
    m.height = height;
    m.sizeKind = kind;
    return m;
}

}  // namespace

std::vector<WindowMessage> translateEvent(const SDL_Event& event, Vector2i drawable) {
    std::vector<WindowMessage> out;
    if (event.type == SDL_QUIT) {
        out.push_back(activation(MessageKind::Destroy, 0));
    } else if (event.type == SDL_WINDOWEVENT) {
        const bool haveDrawable = drawable.x > 0 && drawable.y > 0;
        switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                out.push_back(activation(MessageKind::Destroy, 0));
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                out.push_back(activation(MessageKind::Paint, 0));
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                out.push_back(haveDrawable ? sizeMessage(drawable.x, drawable.y, SizeKind::Restored)
                                           : sizeMessage(event.window.data1, event.window.data2, SizeKind::Restored));
                break;
            case SDL_WINDOWEVENT_MAXIMIZED:
                out.push_back(sizeMessage(drawable.x, drawable.y, SizeKind::Maximized));
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                out.push_back(sizeMessage(0, 0, SizeKind::Minimized));
                appendDeactivation(out);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                out.push_back(activation(MessageKind::ActivateApp, 1));
                out.push_back(activation(MessageKind::NcActivate, 1));
                out.push_back(activation(MessageKind::Activate, 1));
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                appendDeactivation(out);
                break;
            default:
                break;
        }
    } else if (event.type == SDL_KEYDOWN) {
        // Alt+Enter arrives on Windows as the key-menu command with the Enter key.
        if (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT) && event.key.repeat == 0) {
            WindowMessage m;
            m.kind = MessageKind::SysCommand;
            m.command = SysCommand::KeyMenu;
            m.value = kKeyMenuEnter;
            out.push_back(m);
        }
    }
    return out;
}

namespace {

// Where a window's Native keeps whether it is covered, for the event pump that knows only SDL's window.
constexpr const char* kCoveredKey = "qx.covered";

// True when the window shows again after being covered whole.
bool noteCoverage(SDL_Window* window, bool covered) {
    if (!window) return false;
    bool* flag = static_cast<bool*>(SDL_GetWindowData(window, kCoveredKey));
    if (!flag) return false;
    const bool uncovered = *flag && !covered;
    *flag = covered;
    return uncovered;
}

}  // namespace

bool takeEvent(std::vector<WindowMessage>& messages) { return takeEvent(messages, nullptr); }

bool takeEvent(std::vector<WindowMessage>& messages, SDL_Window* window) {
    // A termination request closes the window the way the user's close does.
    if (gTerminationRequested.exchange(0) != 0) {
        messages.push_back(activation(MessageKind::Destroy, 0));
        return true;
    }
    SDL_Event event;
    if (!SDL_PollEvent(&event)) return false;
    noteMouseEvent(event, window);
    noteKeyboardEvent(event);
    if (event.type == SDL_SYSWMEVENT) {
        // The server may expose the window before it says the window shows again: it is drawn anew then.
        const int covered = x11CoverageChange(event, window);
        if (covered >= 0 && noteCoverage(window, covered == 1)) messages.push_back(activation(MessageKind::Paint, 0));
        return true;
    }
    Vector2i drawable;
    // A size change is told with the size the server gave, not the one SDL took as granted.
    if (window && event.type == SDL_WINDOWEVENT && !x11WindowSize(window, drawable))
        SDL_GL_GetDrawableSize(window, &drawable.x, &drawable.y);
    for (const WindowMessage& m : translateEvent(event, drawable)) messages.push_back(m);
    return true;
}

std::unique_ptr<Window> Window::create(const std::string& titleUtf8, Vector2i clientSize) {
    setGLWindowAttributes();
    const int w = std::max(1, clientSize.x), h = std::max(1, clientSize.y);
    SDL_Window* window =
        SDL_CreateWindow(titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_OPENGL);
    if (!window) {
        sayWhy("cannot create the window", SDL_GetError());
        return nullptr;
    }
    // Typed characters come as text input events, which need text input on.
    SDL_StartTextInput();
    auto native = std::make_unique<Native>();
    native->window = window;
    // A window no one can see is not drawn: the X server says when others cover all of it.
    SDL_SetWindowData(window, kCoveredKey, &native->covered);
    x11WatchVisibility(window);
    return std::unique_ptr<Window>(new Window(std::move(native)));
}

Window::Window(std::unique_ptr<Native> native) : mNative(std::move(native)) {}

Window::~Window() {
    if (mNative->window) SDL_DestroyWindow(mNative->window);
}

ScreenRect Window::workArea() const {
    SDL_Rect r{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(displayOf(mNative->window), &r) != 0) {
        const Vector2i desktop = desktopSize();
        return {0, 0, desktop.x, desktop.y};
    }
    return {r.x, r.y, r.w, r.h};
}

Vector2i Window::desktopSize() const {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(displayOf(mNative->window), &mode) != 0) return {0, 0};
    return {mode.w, mode.h};
}

FrameMetrics Window::frameMetrics() const {
    int top = 0, left = 0, bottom = 0, right = 0;
    // Unsupported without a window manager (a bare X server): no frame then.
    if (SDL_GetWindowBordersSize(mNative->window, &top, &left, &bottom, &right) != 0) return {};
    return {std::max(0, left), std::max(0, top - left)};
}

Vector2i Window::outerPosition() const {
    int x = 0, y = 0;
    SDL_GetWindowPosition(mNative->window, &x, &y);
    const FrameMetrics m = frameMetrics();
    return {x - m.frame, y - m.frame - m.caption};
}

Vector2i Window::drawableSize() const {
    Vector2i size;
    // SDL counts a full-screen wish as granted; the server knows what the window got.
    if (x11WindowSize(mNative->window, size)) return size;
    SDL_GL_GetDrawableSize(mNative->window, &size.x, &size.y);
    return size;
}

void Window::placeWindowed(Vector2i outer, Vector2i clientSize) {
    if (SDL_GetWindowFlags(mNative->window) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(mNative->window, 0);
    SDL_SetWindowBordered(mNative->window, SDL_TRUE);
    SDL_SetWindowSize(mNative->window, std::max(1, clientSize.x), std::max(1, clientSize.y));
    // SDL places the client area; the frame lies around it.
    const FrameMetrics m = frameMetrics();
    SDL_SetWindowPosition(mNative->window, outer.x + m.frame, outer.y + m.frame + m.caption);
    SDL_ShowWindow(mNative->window);
}

void Window::placeFullscreen(Vector2i size) {
    // The windowed limit must not hold the desktop-sized window back.
    if (size.x > 0 && size.y > 0) SDL_SetWindowMaximumSize(mNative->window, size.x, size.y);
    SDL_SetWindowFullscreen(mNative->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowWindow(mNative->window);
}

void Window::setSizeLimits(Vector2i minimum, Vector2i maximum) {
    const FrameMetrics m = frameMetrics();
    const Vector2i border{2 * m.frame, 2 * m.frame + m.caption};
    Vector2i minClient{std::max(1, minimum.x - border.x), std::max(1, minimum.y - border.y)};
    if (maximum.x > 0 && maximum.y > 0) {
        const Vector2i maxClient{std::max(1, maximum.x - border.x), std::max(1, maximum.y - border.y)};
        // A placement smaller than the minimum (a tiny work area) must not be grown by it.
        minClient = {std::min(minClient.x, maxClient.x), std::min(minClient.y, maxClient.y)};
        SDL_SetWindowMaximumSize(mNative->window, maxClient.x, maxClient.y);
    }
    SDL_SetWindowMinimumSize(mNative->window, minClient.x, minClient.y);
}

void Window::restore() { SDL_RestoreWindow(mNative->window); }

void Window::minimize() { SDL_MinimizeWindow(mNative->window); }

void Window::raise() {
    // SDL acts only on the state it believes the window in; the server is asked directly where it can be.
    if (!x11BringToFront(mNative->window)) {
        SDL_ShowWindow(mNative->window);
        SDL_RestoreWindow(mNative->window);
    }
    SDL_RaiseWindow(mNative->window);
}

void Window::setScreenSaverEnabled(bool enabled) {
    if (enabled) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

void Window::setCursorVisible(bool visible) {
    const int wanted = visible ? 1 : 0;
    if (mCursorShown == wanted) return;
    mCursorShown = wanted;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool Window::takeEvent(std::vector<WindowMessage>& messages) { return Platform::takeEvent(messages, mNative->window); }

void Window::waitEvent(unsigned milliseconds) { SDL_WaitEventTimeout(nullptr, static_cast<int>(milliseconds)); }

FrameMetrics Window::awaitFrameMetrics(unsigned milliseconds) {
    // The window manager frames the window some time after it is shown and then says how big the
    // frame is; SDL notes that while it pumps the events (they stay queued for the pump).
    const uint32_t start = SDL_GetTicks();
    for (;;) {
        SDL_PumpEvents();
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(mNative->window, &top, &left, &bottom, &right) == 0 && (top > 0 || left > 0))
            return frameMetrics();
        if (SDL_GetTicks() - start >= milliseconds) return frameMetrics();
        SDL_Delay(10);
    }
}

void Window::leaveFullscreen() {
    if (SDL_GetWindowFlags(mNative->window) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(mNative->window, 0);
    SDL_SetWindowBordered(mNative->window, SDL_TRUE);
}

Vector2i Window::awaitClientSize(Vector2i wanted, unsigned milliseconds) {
    // Without a window manager nothing will change the window: what it has now is what it keeps.
    Vector2i size;
    const bool onX = x11WindowSize(mNative->window, size);
    if (!onX) size = drawableSize();
    if (size == wanted || (onX && !x11WindowManagerRuns(mNative->window))) return size;
    const uint32_t start = SDL_GetTicks();
    while (SDL_GetTicks() - start < milliseconds) {
        SDL_PumpEvents();
        size = drawableSize();
        if (size == wanted) break;
        SDL_Delay(10);
    }
    return size;
}

int64_t Window::refreshPeriod() const {
    SDL_DisplayMode mode{};
    int rate = 0;
    if (SDL_GetWindowDisplayMode(mNative->window, &mode) == 0) rate = mode.refresh_rate;
    if (rate <= 0 && SDL_GetDesktopDisplayMode(displayOf(mNative->window), &mode) == 0) rate = mode.refresh_rate;
    // A display that does not say is taken as the common 60 Hz.
    if (rate <= 0) rate = 60;
    return 1000000000LL / rate;
}

bool Window::isShowing() const {
    const Uint32 flags = SDL_GetWindowFlags(mNative->window);
    return (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0 && !mNative->covered;
}

}  // namespace QX::Platform
