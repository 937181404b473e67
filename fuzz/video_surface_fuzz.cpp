// Fuzzes the movie stream reader: the input is opened as a movie and its frames are decoded and
// converted, with a clock that makes every step decode.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "file.h"
#include "video_surface.h"

namespace {

class InputFile : public QX::File {
public:
    InputFile(const uint8_t* data, size_t size) : mData(data), mSize(uint32_t(std::min<size_t>(size, UINT32_MAX))) {}
    int32_t read(void* destination, int32_t count) override {
        if (count <= 0) return 0;
        const uint32_t n = std::min<uint32_t>(uint32_t(count), mSize - mPosition);
        std::memcpy(destination, mData + mPosition, n);
        mPosition += n;
        return int32_t(n);
    }
    int close() override { return 0; }
    uint32_t size() override { return mSize; }
    int32_t tell() override { return int32_t(mPosition); }
    bool open(const std::string&) override { return true; }

private:
    const uint8_t* mData;
    uint32_t mSize;
    uint32_t mPosition = 0;
};

int64_t gNow = 0;
// A second a step: every step is due a frame.
int64_t steppingClock() { return gNow += 1000000000; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QX::VideoSurface surface(new InputFile(data, size), &steppingClock);
    if (surface.open() != 0) return 0;
    const uint32_t width = surface.frameWidth(), height = surface.frameHeight();
    if (width == 0 || height == 0 || surface.copyFrame().size() != size_t(width) * height * 4) std::abort();
    // Big pictures are opened but not decoded at length: the conversion would dominate the run.
    const int steps = uint64_t(width) * height > 512u * 512u ? 2 : 64;
    for (int i = 0; i < steps && !surface.isFinished(); ++i) surface.decodeStep();
    if (surface.frameCount() > uint32_t(steps)) std::abort();
    return 0;
}
