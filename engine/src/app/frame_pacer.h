// Rests the frame loop where the swap does not wait for the display: a frame that came in shorter
// than the refresh period is followed by a wait for the rest of it.
#pragma once

#include <cstdint>

namespace QX {

class FramePacer {
public:
    // Off, frames run as fast as they can (QX_VSYNC=0, for benchmarks).
    explicit FramePacer(bool enabled) : mEnabled(enabled) {}

    // After a present, at `now`; `period` is the display's refresh period (0: unknown, no rest).
    // Returns the nanoseconds to wait before the next frame starts.
    int64_t afterPresent(int64_t now, int64_t period);

    bool enabled() const { return mEnabled; }

    // A frame this much shorter than the period counts as one the swap did not hold.
    static constexpr double kShortFrame = 0.9;

private:
    bool mEnabled;
    int64_t mFrameStart = -1;  // when the frame being drawn began (the last frame's end or rest)
};

}  // namespace QX
