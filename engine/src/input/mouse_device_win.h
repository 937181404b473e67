// The mouse as the game reads it: the state of the last poll, with the buttons of the poll before, so
// readers find presses and releases by comparing them.
#pragma once

#include <cstdint>

#include "base/vector2.h"

class Application;

namespace QX {

namespace Platform {
class MouseSource;
}

class MouseDevice {
public:
    // Window pixels to the virtual screen, as the render system maps them; it installs the mapping
    // while it exists (input sits below the renderer and cannot ask it).
    using VirtualMapping = Vector2i (*)(const Vector2i& windowPoint);
    static void setVirtualMapping(VirtualMapping mapping) { sVirtualMapping = mapping; }
    static VirtualMapping virtualMapping() { return sVirtualMapping; }

    // Reads the platform's mouse unless another source is given (tests). The virtual position starts
    // as the mapping of (0, 0).
    explicit MouseDevice(Application* application, Platform::MouseSource* source = nullptr);
    virtual ~MouseDevice() = default;

    // Once a frame, from the application's tick.
    void poll();

    bool leftPressed() const { return leftButton && !previousLeftButton; }
    bool leftReleased() const { return !leftButton && previousLeftButton; }
    bool rightPressed() const { return rightButton && !previousRightButton; }
    bool rightReleased() const { return !rightButton && previousRightButton; }

    Application* application;
    int32_t x = 0;  // client pixels (absolute) or accumulated motion (relative)
    int32_t y = 0;
    Vector2i virtualPosition;  // x, y in the virtual screen, written by its readers
    int32_t pressX = 0;        // where the last press of either button began
    int32_t pressY = 0;
    Vector2i virtualPressPosition;
    uint8_t leftButton = 0;  // 0x80 while down
    uint8_t rightButton = 0;
    uint8_t previousLeftButton = 0;
    uint8_t previousRightButton = 0;
    bool relative = false;  // accumulate motion; nothing switches it on
    int32_t wheel = 0;      // this frame's motion, 120 a notch

private:
    static inline VirtualMapping sVirtualMapping = nullptr;
    Platform::MouseSource* mSource;
};

}  // namespace QX
