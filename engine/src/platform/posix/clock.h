// The monotonic clock and sleeping: stands in for the performance counter and Sleep.
#pragma once

#include <cstdint>

namespace QX::Platform {

// Nanoseconds of CLOCK_MONOTONIC; take differences in integers, divide in double.
int64_t monotonicNanoseconds();
inline constexpr int64_t kClockFrequency = 1000000000;

void sleepMilliseconds(unsigned milliseconds);

}  // namespace QX::Platform
