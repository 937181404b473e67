// The log system's outputs and the frame clock.
#include <gtest/gtest.h>

#include "base/log_system.h"
#include "platform/posix/clock.h"
#include "base/string_utils.h"
#include "support/test_support.h"
#include "base/timer_manager.h"

// Exercises the log functions, the frame timer, the stopwatch and the benchmarker through their
// public calls. A log line reaches the live captures only while a LogSystem exists, so the system
// is built first and the captures after it, which also destroys them before it. The timing checks
// use real sleeps and therefore compare against ranges.
TEST(LogSystemTest, LinesReachEveryOutputAndNothingWithoutASystem) {
    QX::log("dropped %d", 1);  // no log system: nothing happens
    {
        QX::LogSystem system;
        QXTest::LogCapture a;
        QXTest::LogCapture b;
        QX::log("ERROR: %s (%d)", "broken", 3);
        QX::logLine("plain");
        EXPECT_EQ(a.lines(), (std::vector<std::string>{"ERROR: broken (3)", "plain"}));
        EXPECT_EQ(b.lines(), a.lines());
        const std::string longLine(3000, 'y');
        QX::log("%s", longLine.c_str());
        // The 3000 characters do not fit the format buffer, so the line arrives cut, with one
        // place kept for the terminating zero.
        EXPECT_EQ(a.lines().back().size(), QX::kFormatBufferSize - 1);
    }
    EXPECT_EQ(QX::LogSystem::instancePtr(), nullptr);
}

TEST(TimerTest, FrameTimeMeasuresTheWholePause) {
    QX::TimerManager timers;
    EXPECT_EQ(timers.frameTime(), 0.0f);
    timers.tick();
    QX::Platform::sleepMilliseconds(200);
    timers.tick();
    // The bound sits 5 ms under the sleep to allow for clock granularity.
    EXPECT_GE(timers.frameTime(), 0.195f);
    EXPECT_LT(timers.frameTime(), 0.6f);  // not clamped to 0.1, but not wildly off either

    QX::WTimer watch;
    QX::Platform::sleepMilliseconds(20);
    EXPECT_GE(watch.elapsed(), 0.019);
    watch.reset();
    EXPECT_LT(watch.elapsed(), 0.019);
}

TEST(TimerTest, BenchmarkerHasItsSlots) {
    QX::Benchmarker bench;
    EXPECT_EQ(bench.enabled, 1);
    // Slots run from 0 to 99, so 100 is the first index refused.
    EXPECT_EQ(bench.entry(99).calls, 0);
    EXPECT_THROW(bench.entry(100), std::out_of_range);
}
