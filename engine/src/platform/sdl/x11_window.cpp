// The main window's few direct X requests, beside SDL's own connection to the server.
#include "platform/sdl/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef SDL_VIDEO_DRIVER_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace QX::Platform {

#ifdef SDL_VIDEO_DRIVER_X11
namespace {

// Asks the X server directly about the main window, over the display and window id that SDL
// already holds. The functions get both through handlesOf and report failure when the window is
// null or SDL runs on another backend. Coverage takes two steps: x11WatchVisibility has to select
// the visibility events before x11CoverageChange can find them in SDL's queue. Where SDL was built
// without X11, stubs give the same failure answers.
struct X11Handles {
    Display* display = nullptr;
    ::Window window = 0;
};

bool handlesOf(SDL_Window* window, X11Handles& out) {
    if (!window) return false;
    SDL_SysWMinfo info;
    // SDL reads this version to learn which layout of the struct the caller was built with, so it
    // must be set before the query.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    out.display = info.info.x11.display;
    out.window = info.info.x11.window;
    return out.display && out.window;
}

}  // namespace

bool x11WindowSize(SDL_Window* window, Vector2i& size) {
    X11Handles x;
    if (!handlesOf(window, x)) return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(x.display, x.window, &attributes)) return false;
    size = {attributes.width, attributes.height};
    return true;
}

bool x11WindowManagerRuns(SDL_Window* window) {
    X11Handles x;
    if (!handlesOf(window, x)) return false;
    // True means the atom is only looked up: None says no client has ever interned it, so no
    // window manager can have set the property.
    const Atom check = XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(x.display, DefaultRootWindow(x.display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data);
    // A missing property still returns Success, with type None and count 0, so the status alone
    // proves nothing.
    const bool named = status == Success && type == XA_WINDOW && format == 32 && count == 1;
    if (data) XFree(data);
    return named;
}

bool x11BringToFront(SDL_Window* window) {
    X11Handles x;
    if (!handlesOf(window, x)) return false;
    XMapRaised(x.display, x.window);
    // The window manager decides about the focus: it is asked as a pager would, which it grants.
    const Atom active = XInternAtom(x.display, "_NET_ACTIVE_WINDOW", False);
    // Zeroed first, so the data fields not set below go out as 0.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = x.window;
    event.xclient.message_type = active;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // a pager's request
    event.xclient.data.l[1] = CurrentTime;
    // Sent to the root with the substructure masks, because the window manager is the client that
    // selects those there.
    XSendEvent(x.display, DefaultRootWindow(x.display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    // No reply is awaited, so without the flush the requests could stay in Xlib's buffer.
    XFlush(x.display);
    return true;
}

bool x11WatchVisibility(SDL_Window* window) {
    X11Handles x;
    if (!handlesOf(window, x)) return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(x.display, x.window, &attributes)) return false;
    // SDL's own selection is kept: the mask replaces the whole set this client asked for.
    XSelectInput(x.display, x.window, attributes.your_event_mask | VisibilityChangeMask);
    XFlush(x.display);
    // SDL leaves these events off by default, and x11CoverageChange reads nothing else.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
}

int x11CoverageChange(const SDL_Event& event, SDL_Window* window) {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return -1;
    const XEvent& xevent = event.syswm.msg->msg.x11.event;
    if (xevent.type != VisibilityNotify) return -1;
    X11Handles x;
    if (!handlesOf(window, x) || xevent.xvisibility.window != x.window) return -1;
    // A partly covered window counts as showing, so it gives 0 like an uncovered one.
    return xevent.xvisibility.state == VisibilityFullyObscured ? 1 : 0;
}

#else

bool x11WatchVisibility(SDL_Window*) { return false; }
int x11CoverageChange(const SDL_Event&, SDL_Window*) { return -1; }
bool x11WindowSize(SDL_Window*, Vector2i&) { return false; }
bool x11WindowManagerRuns(SDL_Window*) { return false; }
bool x11BringToFront(SDL_Window*) { return false; }

#endif

}  // namespace QX::Platform
