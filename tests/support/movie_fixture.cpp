// Movie fixtures: encoded files, the hand-moved clock and pixel reading.
#include "support/movie_fixture.h"

namespace QXTest {

// Turns encoder output into strings, reads single pixels and keeps the fake time. The clock is one
// static counter starting at one second, so a time set by one test stays for the next in the same
// process.
std::atomic<int64_t> FakeClock::sNow{1000000000};

int64_t FakeClock::now() { return sNow.load(); }
void FakeClock::set(int64_t nanoseconds) { sNow.store(nanoseconds); }
// Adding 0.5 rounds a positive step to the nearest nanosecond instead of cutting it.
void FakeClock::advanceSeconds(double seconds) { sNow.fetch_add(int64_t(seconds * 1e9 + 0.5)); }

std::string toString(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string movieBytes(const MovieTool::MovieSpec& spec) { return toString(MovieTool::encodeMovie(spec).bytes); }

MovieTool::Rgb pixelAt(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y) {
    const size_t i = (size_t(y) * width + x) * 4;
    // Only the end of the buffer is checked, so x must be below width or the pixel comes from a
    // later row.
    if (i + 3 >= rgba.size()) return MovieTool::Rgb{};
    return MovieTool::Rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
}

}  // namespace QXTest
