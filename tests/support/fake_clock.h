// A clock the test moves by hand, read by every frame clock and stopwatch while it lives.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/timer_manager.h"

namespace QXTest {

class FakeClock {
public:
    FakeClock() {
        now().store(0);
        QX::setClockCounter(&read);
    }
    ~FakeClock() { QX::setClockCounter(nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void advance(double seconds) { now().fetch_add(static_cast<int64_t>(seconds * 1e9)); }

private:
    static std::atomic<int64_t>& now() {
        static std::atomic<int64_t> value{0};
        return value;
    }
    static int64_t read() { return now().load(); }
};

}  // namespace QXTest
