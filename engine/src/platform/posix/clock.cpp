// CLOCK_MONOTONIC and nanosleep.
#include "platform/posix/clock.h"

#include <cerrno>
#include <ctime>

namespace QX::Platform {

// Reads the monotonic clock as one nanosecond count and sleeps for whole milliseconds.
int64_t monotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * kClockFrequency + ts.tv_nsec;
}

void sleepMilliseconds(unsigned milliseconds) {
    timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep stores the unslept time in left, so after a signal only the rest is slept.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace QX::Platform
