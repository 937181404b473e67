// Fuzzes the movie stream reader: the input is opened as a movie and its frames are decoded and
// converted, with a clock that makes every step decode.
#include "checksum_repair.h"
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz_file.h"
#include "media/video_surface.h"

namespace {

int64_t gNow = 0;
// A second a step: every step is due a frame.
int64_t steppingClock() { return gNow += 1000000000; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QX::VideoSurface surface(std::make_unique<QXFuzz::InputFile>(data, size), &steppingClock);
    if (surface.open() != 0) return 0;
    const uint32_t width = surface.frameWidth(), height = surface.frameHeight();
    if (width == 0 || height == 0 || surface.copyFrame().size() != size_t(width) * height * 4) std::abort();
    // Big pictures are opened but not decoded at length: the conversion would dominate the run.
    const int steps = uint64_t(width) * height > 512u * 512u ? 2 : 64;
    for (int i = 0; i < steps && !surface.isFinished(); ++i) surface.decodeStep();
    if (surface.frameCount() > uint32_t(steps)) std::abort();
    return 0;
}

// Mutated inputs get their checksums made right, so the decoder behind the checks is reached.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return QXFuzz::mutateAndRepair(data, size, maxSize, seed);
}
