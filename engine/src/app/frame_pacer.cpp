// The frame rest.
#include "app/frame_pacer.h"

namespace QX {

int64_t FramePacer::afterPresent(int64_t now, int64_t period) {
    const int64_t started = mFrameStart;
    mFrameStart = now;
    if (!mEnabled || period <= 0 || started < 0 || now < started) return 0;
    const int64_t frame = now - started;
    // A swap that waited for the display makes a frame about one period long.
    if (static_cast<double>(frame) >= kShortFrame * static_cast<double>(period)) return 0;
    const int64_t rest = period - frame;
    mFrameStart = now + rest;
    return rest;
}

}  // namespace QX
