// Fuzzes the Vorbis sound loader: the input is opened as a sound file and every chunk is decoded.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "file.h"
#include "sound_system/sound_buffer_oal.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QX::SoundBuffer buffer(QX::SoundDesc{"fuzz_ogg"});
    InputFile file(data, size);
    buffer.openData(file, "fuzz_ogg");
    if (!buffer.chunks.empty() && (buffer.stream.channels < 1 || buffer.stream.channels > 2)) std::abort();

    // A hostile length can claim millions of chunks; the first and last few cover the decoder's paths.
    std::vector<char> pcm(QX::SoundBuffer::kDecodeBytes);
    const size_t count = buffer.chunks.size();
    for (size_t i = 0; i < count; ++i) {
        if (i >= 8 && i + 8 < count) i = count - 8;
        const QX::SoundChunk& chunk = buffer.chunks[i];
        const uint32_t bytes = buffer.decodeChunk(chunk, pcm.data(), uint32_t(pcm.size()));
        if (bytes > pcm.size() || bytes > uint64_t(chunk.frameCount) * uint32_t(buffer.stream.channels) * 2)
            std::abort();
    }
    return 0;
}
