// Where the main window goes and how big it is, windowed or full screen, from the configured virtual
// resolution and what the desktop offers. A pure function, so every case can be checked alone.
#pragma once

#include <cstdint>

#include "platform/sdl/window.h"
#include "base/vector2.h"

namespace QX {

struct PlacementInput {
    bool fullscreen = false;
    Vector2i resolution;   // the platform's virtual screen
    uint32_t fitType = 0;  // 1: shrink towards an aspect between minimalAspect and the configured one
    float minimalAspect = 1.33f;
    int frame = 0;                  // frame width on each side
    int caption = 0;                // caption height
    Platform::ScreenRect workArea;  // the desktop less its panels
    Vector2i desktop;               // the desktop's resolution
};

struct WindowPlacement {
    Vector2i position;    // outer top-left
    Vector2i clientSize;  // the back buffer's size
    Vector2i windowSize;  // outer size: client plus frame and caption
};

WindowPlacement computeWindowPlacement(const PlacementInput& input);

}  // namespace QX
