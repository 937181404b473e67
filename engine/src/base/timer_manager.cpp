// Frame clock and stopwatch over the monotonic clock.
#include "base/timer_manager.h"

#include "platform/posix/clock.h"

#include <atomic>

namespace QX {

namespace {

// Measures time for the stopwatch and the frame clock from one replaceable counter. Both store raw
// counts and divide differences by the frequency to get seconds. After the counter is replaced,
// stored counts stay on the old base until the next reset or tick.
std::atomic<ClockCounter> gCounter{nullptr};

}  // namespace

void setClockCounter(ClockCounter counter) { gCounter.store(counter); }

int64_t clockCount() {
    // Loaded once, so the pointer tested is the one called even if another thread changes it.
    const ClockCounter counter = gCounter.load();
    return counter ? counter() : Platform::monotonicNanoseconds();
}

void WTimer::reset() {
    frequency = Platform::kClockFrequency;
    startCount = clockCount();
    currentCount = startCount;
}

double WTimer::elapsed() {
    currentCount = clockCount();
    return static_cast<double>(currentCount - startCount) / static_cast<double>(frequency);
}

TimerManager::TimerManager() {
    frequency = Platform::kClockFrequency;
    startCount = clockCount();
    lastCount = startCount;
}

void TimerManager::tick() {
    const int64_t count = clockCount();
    // Subtracted as integers first, since a float cannot hold large counts exactly.
    mFrameTime = static_cast<float>(static_cast<double>(count - lastCount) / static_cast<double>(frequency));
    lastCount = count;
}

}  // namespace QX
