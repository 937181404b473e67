// The SDL mouse. State is kept from the events, so scripted events are seen like real ones; SDL's
// automatic capture delivers a release outside the window. A press or a release since the last read is
// latched, so a click shorter than a frame is still read: down in one frame, up in the next.
#include "platform/sdl/mouse.h"

#include <SDL.h>

#include "platform/sdl/sdl_window.h"

namespace QX::Platform {

namespace {

struct SdlMouseState {
    int x = 0;
    int y = 0;
    int dx = 0;
    int dy = 0;
    int wheel = 0;
    bool held[4] = {false, false, false, false};
    bool pressedSinceRead[4] = {false, false, false, false};
    bool releasedSinceRead[4] = {false, false, false, false};
    bool reported[4] = {false, false, false, false};  // what the last read gave
};

SdlMouseState gState;

// Window coordinates to drawable pixels.
void toDrawable(SDL_Window* window, int& x, int& y) {
    if (!window) return;
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    if (ww > 0 && wh > 0 && dw > 0 && dh > 0) {
        x = static_cast<int>(static_cast<int64_t>(x) * dw / ww);
        y = static_cast<int>(static_cast<int64_t>(y) * dh / wh);
    }
}

int buttonIndex(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        default:
            return -1;
    }
}

class SdlMouse : public MouseSource {
public:
    bool read(MouseState& state) override {
        state.x = gState.x;
        state.y = gState.y;
        state.dx = gState.dx;
        state.dy = gState.dy;
        state.wheel = gState.wheel;
        for (int i = 0; i < 4; ++i) {
            // Down last time: a release since then shows now, even when the button went down again
            // (that press shows next time). Up last time: a press since then shows now.
            const bool down = gState.reported[i] ? gState.held[i] && !gState.releasedSinceRead[i]
                                                 : gState.held[i] || gState.pressedSinceRead[i];
            gState.reported[i] = down;
            gState.pressedSinceRead[i] = gState.releasedSinceRead[i] = false;
            state.buttons[i] = down ? 0x80 : 0;
        }
        gState.dx = gState.dy = gState.wheel = 0;
        return true;
    }
    void cursorPosition(int& x, int& y) override {
        x = gState.x;
        y = gState.y;
    }
};

}  // namespace

MouseSource& mouse() {
    static SdlMouse source;
    return source;
}

void noteMouseEvent(const SDL_Event& event, SDL_Window* window) {
    switch (event.type) {
        case SDL_MOUSEMOTION: {
            int x = event.motion.x, y = event.motion.y, dx = event.motion.xrel, dy = event.motion.yrel;
            toDrawable(window, x, y);
            toDrawable(window, dx, dy);
            gState.x = x;
            gState.y = y;
            gState.dx += dx;
            gState.dy += dy;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int index = buttonIndex(event.button.button);
            if (index < 0) break;
            int x = event.button.x, y = event.button.y;
            toDrawable(window, x, y);
            gState.x = x;
            gState.y = y;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            if (down && !gState.held[index]) gState.pressedSinceRead[index] = true;
            if (!down && gState.held[index]) gState.releasedSinceRead[index] = true;
            gState.held[index] = down;
            break;
        }
        case SDL_MOUSEWHEEL: {
            int notches = event.wheel.y;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            gState.wheel += notches * kWheelDelta;
            break;
        }
        case SDL_WINDOWEVENT:
            // A release while another window had the focus sends no event: take it from the desktop.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                const uint32_t held = SDL_GetGlobalMouseState(nullptr, nullptr);
                const uint32_t masks[4] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK, SDL_BUTTON_X1MASK};
                for (int i = 0; i < 4; ++i) {
                    if (!(held & masks[i])) gState.held[i] = false;
                }
            }
            break;
        default:
            break;
    }
}

void resetMouse() { gState = SdlMouseState{}; }

}  // namespace QX::Platform
