// SDL's side of the main window and its events, for the platform's own sources (the GL device makes its
// context on the window) and for tests and benchmarks that drive SDL themselves. Nothing above the
// platform includes it.
#pragma once

#include <vector>

#include "base/vector2.h"
#include "platform/sdl/window.h"
#include "platform/window_message.h"

union SDL_Event;
struct SDL_Window;

namespace QX::Platform {

struct Window::Native {
    SDL_Window* window = nullptr;  // owned by the Window
    bool covered = false;          // another window hides all of it (told by the X server)
};

inline SDL_Window* sdlWindow(const Window& window) { return window.native().window; }

// Takes one event from SDL's queue: input is noted (mouse positions against the window, when given),
// messages appended; false when none waited.
bool takeEvent(std::vector<WindowMessage>& messages, SDL_Window* window);

// Notes position, buttons and wheel from one event; `window` gives the drawable/window ratio.
void noteMouseEvent(const SDL_Event& event, SDL_Window* window);
// Notes key presses, releases and typed text from one event.
void noteKeyboardEvent(const SDL_Event& event);

// The messages one SDL event stands for, in the order Windows sends them. `drawable` is the window's
// drawable size, used for size changes (HiDPI); (0, 0) keeps the event's own numbers.
std::vector<WindowMessage> translateEvent(const SDL_Event& event, Vector2i drawable);

}  // namespace QX::Platform
