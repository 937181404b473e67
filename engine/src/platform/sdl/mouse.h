// The mouse in the buffered form the input code reads: position in drawable pixels, buttons, and the
// wheel's motion since the last read in units of 120 a notch. Fed by the window's SDL events.
#pragma once

#include <cstdint>

namespace QX::Platform {

inline constexpr int kWheelDelta = 120;

struct MouseState {
    int x = 0;  // drawable pixels in the window's client area (absolute)
    int y = 0;
    int dx = 0;  // motion since the last read
    int dy = 0;
    int wheel = 0;                      // since the last read; positive when turned away from the user
    uint8_t buttons[4] = {0, 0, 0, 0};  // 0x80 while down: left, right, middle, fourth
};

class MouseSource {
public:
    virtual ~MouseSource() = default;
    // Nothing to do here: SDL keeps the mouse; kept so a lost device can be taken back.
    virtual void acquire() {}
    // The state since the last read; false when the device could not be read.
    virtual bool read(MouseState& state) = 0;
    // The pointer now, in client pixels, even when the read failed.
    virtual void cursorPosition(int& x, int& y) = 0;
};

// The SDL mouse, fed by the window's events.
MouseSource& mouse();
// Back to no buttons, no motion, position (0, 0) (tests).
void resetMouse();

}  // namespace QX::Platform
