// The frame clock, a stopwatch and the benchmark table.
#pragma once

#include <array>
#include <cstdint>

#include "base/singleton.h"

namespace QX {

// The counter every clock here reads, in nanoseconds. Tests put in one they drive; null puts the
// monotonic clock back.
using ClockCounter = int64_t (*)();
void setClockCounter(ClockCounter counter);
int64_t clockCount();

class WTimer {
public:
    WTimer() { reset(); }
    virtual ~WTimer() = default;

    void reset();
    // Seconds since the last reset.
    double elapsed();

    int64_t startCount = 0;
    int64_t frequency = 0;
    int64_t currentCount = 0;
};

class TimerManager : public Singleton<TimerManager> {
public:
    // The main thread is not pinned here: the monotonic clock agrees on every core, and a pin would
    // pass to every thread the main thread starts later.
    TimerManager();
    ~TimerManager() override = default;

    // Advances the frame clock: frameTime becomes the seconds since the last tick, not clamped.
    void tick();
    float frameTime() const { return mFrameTime; }
    // Tests and tools may set the frame length directly.
    void setFrameTime(float seconds) { mFrameTime = seconds; }

    int64_t startCount = 0;
    int64_t frequency = 0;
    int64_t lastCount = 0;

private:
    float mFrameTime = 0.0f;
};

// A table of measurement slots; the game asks for it but records nothing.
class Benchmarker : public Singleton<Benchmarker> {
public:
    static constexpr size_t kSlotCount = 100;
    struct Entry {
        int64_t calls = 0;
        double total = 0.0;
        double last = 0.0;
        WTimer timer;
    };

    Benchmarker() = default;
    ~Benchmarker() override = default;

    Entry& entry(size_t index) { return mEntries.at(index); }
    int enabled = 1;

private:
    std::array<Entry, kSlotCount> mEntries;
};

}  // namespace QX
