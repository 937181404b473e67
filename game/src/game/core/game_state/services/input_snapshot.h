// One frame's mouse and keyboard state as the game reads it, in virtual-screen units; all zero while
// the game is locked.
#pragma once

#include <cstdint>

namespace HOG {

struct InputSnapshot {
    // The pointer, and where a button last went down.
    int32_t x = 0;
    int32_t y = 0;
    int32_t downX = 0;
    int32_t downY = 0;
    // Down now.
    bool leftDown = false;
    bool rightDown = false;
    // Down now, up in the last frame.
    bool leftPressed = false;
    bool rightPressed = false;
    // Up now, down in the last frame.
    bool leftReleased = false;
    bool rightReleased = false;
    // The lowest key code (0 to 254) down now / gone down / gone up this frame; 0 when none.
    uint32_t keyDown = 0;
    uint32_t keyPressed = 0;
    uint32_t keyReleased = 0;
    // Any of the above is set.
    bool any = false;
};

}  // namespace HOG
