// Frame clock and stopwatch over the monotonic clock.
#include "base/timer_manager.h"

#include "platform/posix/clock.h"

namespace QX {

void WTimer::reset() {
    frequency = Platform::kClockFrequency;
    startCount = Platform::monotonicNanoseconds();
    currentCount = startCount;
}

double WTimer::elapsed() {
    currentCount = Platform::monotonicNanoseconds();
    return static_cast<double>(currentCount - startCount) / static_cast<double>(frequency);
}

TimerManager::TimerManager() {
    frequency = Platform::kClockFrequency;
    startCount = Platform::monotonicNanoseconds();
    lastCount = startCount;
}

void TimerManager::tick() {
    const int64_t count = Platform::monotonicNanoseconds();
    mFrameTime = static_cast<float>(static_cast<double>(count - lastCount) / static_cast<double>(frequency));
    lastCount = count;
}

}  // namespace QX
