// The frame rest: frames the swap did not hold wait out the rest of the refresh period.
#include "app/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kMs = 1000000;
constexpr int64_t kPeriod = 16 * kMs;

}  // namespace

TEST(FramePacerTest, RestsOnlyAfterFramesShorterThanThePeriod) {
    struct Case {
        const char* what;
        bool enabled;
        int64_t period;
        int64_t frame;  // the second frame's length
        int64_t rest;
    };
    const Case cases[] = {
        {"a swap that did not wait", true, kPeriod, 2 * kMs, 14 * kMs},
        {"a frame of nearly a period", true, kPeriod, 15 * kMs, 0},
        {"a swap that waited", true, kPeriod, 16 * kMs, 0},
        {"a slow frame", true, kPeriod, 40 * kMs, 0},
        {"off for benchmarks", false, kPeriod, 2 * kMs, 0},
        {"an unknown period", true, 0, 2 * kMs, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QX::FramePacer pacer(c.enabled);
        EXPECT_EQ(pacer.afterPresent(100 * kMs, c.period), 0);  // the first frame has nothing to measure
        EXPECT_EQ(pacer.afterPresent(100 * kMs + c.frame, c.period), c.rest);
    }
}

TEST(FramePacerTest, TheRestCountsIntoTheNextFrame) {
    QX::FramePacer pacer(true);
    int64_t now = 0;
    pacer.afterPresent(now, kPeriod);
    now += kMs;
    const int64_t rest = pacer.afterPresent(now, kPeriod);
    EXPECT_EQ(rest, 15 * kMs);
    // The next frame starts after the rest: another short frame rests for the rest of its period.
    now += rest + 3 * kMs;
    EXPECT_EQ(pacer.afterPresent(now, kPeriod), 13 * kMs);
    // A clock that steps back rests nothing.
    EXPECT_EQ(pacer.afterPresent(now - kPeriod, kPeriod), 0);
}
