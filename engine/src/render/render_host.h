// What the render system asks of the application that owns it: the window's client size, the device
// factory for that window, and the drawing around the fitted picture at the end of each frame.
#pragma once

#include <memory>

#include "platform/render_device.h"
#include "base/vector2.h"

namespace QX {

class RenderHost {
public:
    virtual ~RenderHost() = default;

    // The client size in drawable pixels: the back buffer's size, the fit's window size.
    virtual Vector2i clientSize() const = 0;
    // The factory of devices for the host's window; null when there is none.
    virtual std::unique_ptr<Platform::RenderBackend> createRenderBackend() = 0;

    // Window pixels, before the virtual screen is drawn into the window: its fitted size and offset.
    virtual void beforeScreenBlit(Vector2f& fittedSize, Vector2f& offset) {
        (void)fittedSize;
        (void)offset;
    }
    // Window pixels, after it; the scale from virtual to window pixels.
    virtual void afterScreenBlit(float scale) { (void)scale; }
};

// Parts that keep device resources of their own across a device reset, and work that waits for the end of
// each scene (texture uploads and destruction, movie frames).
class DeviceListener {
public:
    virtual ~DeviceListener() = default;
    virtual void releaseDeviceResources() {}
    virtual void restoreDeviceResources() {}
    virtual void endOfScene() {}
};

}  // namespace QX
