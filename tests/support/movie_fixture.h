// Movie fixtures for the tests: generated Ogg Theora files as strings, a clock the test moves by hand,
// and a file system holding the movies under logical names.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "writers/movie_encoder.h"
#include "support/memory_file_reader.h"
#include "media/video_surface_streamer.h"

namespace QXTest {

// The whole encoded file as a string (empty when the encoder refused the settings).
std::string movieBytes(const MovieTool::MovieSpec& spec);
std::string toString(const std::vector<unsigned char>& bytes);

// A counter in nanoseconds that only the test moves; give fakeClock to the streamer's settings.
class FakeClock {
public:
    static int64_t now();
    static void set(int64_t nanoseconds);
    static void advanceSeconds(double seconds);

private:
    static std::atomic<int64_t> sNow;
};
inline int64_t fakeClock() { return FakeClock::now(); }

// Streamer settings for tests that run the decoding passes themselves: no thread, always active, on
// the fake clock.
inline QX::VideoSurfaceStreamer::Settings handDrivenStreamerSettings() {
    QX::VideoSurfaceStreamer::Settings settings;
    settings.startThread = false;
    settings.isActive = [] { return true; };
    settings.clock = &fakeClock;
    return settings;
}

// The RGB of pixel (x, y) of an RGBA frame with rows of width pixels.
MovieTool::Rgb pixelAt(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y);

}  // namespace QXTest
