// The placement rule: a window that does not fit the work area is cut to it and then brought back to
// an aspect the virtual screen can be fitted into.
#include "app/window_placement.h"

#include <algorithm>

namespace QX {

WindowPlacement computeWindowPlacement(const PlacementInput& in) {
    WindowPlacement out;
    if (in.fullscreen) {
        out.clientSize = in.desktop;
        out.windowSize = in.desktop;
        out.position = {0, 0};
        return out;
    }

    // A broken configuration or a work area smaller than the frame would divide by zero below.
    const int w = std::max(1, in.resolution.x);
    const int h = std::max(1, in.resolution.y);
    const float a = static_cast<float>(w) / static_cast<float>(h);
    const int availW = std::max(1, in.workArea.width - 2 * in.frame);
    const int availH = std::max(1, in.workArea.height - 2 * in.frame - in.caption);

    int width = std::min(availW, w);
    int height = std::min(availH, h);
    const float r = static_cast<float>(width) / static_cast<float>(height);
    if (width != w || height != h) {
        if (in.fitType == 1) {
            const float t = std::min(std::max(r, in.minimalAspect), a);
            if (t > r) {
                height = static_cast<int>(static_cast<float>(width) / t);
            } else {
                width = static_cast<int>(t * static_cast<float>(height));
            }
        } else if (a < r) {
            width = static_cast<int>(a * static_cast<float>(height));
        } else {
            height = static_cast<int>(static_cast<float>(width) / a);
        }
        width = std::max(1, width);
        height = std::max(1, height);
    }

    out.clientSize = {width, height};
    // Centred in the work area, lifted by half a caption.
    out.position = {in.workArea.width / 2 + in.workArea.left - width / 2,
                    in.workArea.height / 2 - in.caption / 2 + in.workArea.top - height / 2};
    out.windowSize = {width + 2 * in.frame, height + 2 * in.frame + in.caption};
    // A window cut to the work area has no room for that lift (nor for the rounding of half a caption):
    // it would hang a frame's width below the screen. Such a window is moved back inside.
    auto inside = [](int at, int size, int start, int room) {
        if (size > room) return at;
        return std::clamp(at, start, start + room - size);
    };
    out.position = {inside(out.position.x, out.windowSize.x, in.workArea.left, in.workArea.width),
                    inside(out.position.y, out.windowSize.y, in.workArea.top, in.workArea.height)};
    return out;
}

}  // namespace QX
