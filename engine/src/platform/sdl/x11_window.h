// What SDL does not tell truly about a window on an X server: the size the server gave it (SDL takes a
// full-screen wish as granted even where no window manager grants it), and bringing a hidden window
// back whatever SDL believes its state to be, and whether other windows cover all of it. Each answers
// false where the window is not on X.
#pragma once

#include "base/vector2.h"

struct SDL_Window;
union SDL_Event;

namespace QX::Platform {

// The window's size as the X server has it.
bool x11WindowSize(SDL_Window* window, Vector2i& size);
// Whether a window manager runs on the window's screen (it names itself on the root window).
bool x11WindowManagerRuns(SDL_Window* window);
// Maps the window (an iconified one comes back from its icon), raises it and asks the window
// manager to give it the focus.
bool x11BringToFront(SDL_Window* window);
// Asks the server to say when the window becomes fully covered or shows again, and SDL to pass the
// server's events on. The server says so only where no compositor keeps windows drawn off screen,
// which is where covered windows cost what shown ones do.
bool x11WatchVisibility(SDL_Window* window);
// For one of SDL's events: 1 when the server says the window is now fully covered, 0 when it says at
// least part of it shows, -1 when the event says neither.
int x11CoverageChange(const SDL_Event& event, SDL_Window* window);

}  // namespace QX::Platform
