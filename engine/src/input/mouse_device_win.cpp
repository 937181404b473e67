// The mouse poll: buttons of this frame and the one before, position, wheel, press position.
#include "input/mouse_device_win.h"

#include "platform/sdl/mouse.h"

namespace QX {

MouseDevice::MouseDevice(Application* app, Platform::MouseSource* source)
    : application(app), mSource(source ? source : &Platform::mouse()) {
    // Without a renderer there is no virtual screen to map into: the two agree.
    virtualPosition = sVirtualMapping ? sVirtualMapping(Vector2i{0, 0}) : Vector2i{0, 0};
}

void MouseDevice::poll() {
    previousLeftButton = leftButton;
    previousRightButton = rightButton;
    leftButton = 0;
    rightButton = 0;

    mSource->acquire();
    Platform::MouseState state;
    const bool read = mSource->read(state);
    if (!read) {
        // Lost: take it back at once; this frame sees no buttons and no motion.
        mSource->acquire();
        state = Platform::MouseState{};
    }
    leftButton = state.buttons[0];
    rightButton = state.buttons[1];

    if (relative) {
        x += state.dx;
        y += state.dy;
        wheel += state.wheel;
    } else {
        int cx = 0, cy = 0;
        mSource->cursorPosition(cx, cy);
        x = cx;
        y = cy;
        wheel = state.wheel;
    }

    if (leftPressed() || rightPressed()) {
        pressX = x;
        pressY = y;
    }
}

}  // namespace QX
