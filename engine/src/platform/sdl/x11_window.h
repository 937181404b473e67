// What SDL does not tell truly about a window on an X server: the size the server gave it (SDL takes a
// full-screen wish as granted even where no window manager grants it), and bringing a hidden window
// back whatever SDL believes its state to be. Each answers false where the window is not on X.
#pragma once

#include "base/vector2.h"

struct SDL_Window;

namespace QX::Platform {

// The window's size as the X server has it.
bool x11WindowSize(SDL_Window* window, Vector2i& size);
// Whether a window manager runs on the window's screen (it names itself on the root window).
bool x11WindowManagerRuns(SDL_Window* window);
// Maps the window (an iconified one comes back from its icon), raises it and asks the window
// manager to give it the focus.
bool x11BringToFront(SDL_Window* window);

}  // namespace QX::Platform
