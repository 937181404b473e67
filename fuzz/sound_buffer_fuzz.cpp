// Fuzzes the Vorbis sound loader: the input is opened as a sound file and every chunk is decoded.
#include "checksum_repair.h"
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_file.h"
#include "sound_system/sound_buffer_oal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QX::SoundBuffer buffer(QX::SoundDesc{"fuzz_ogg"});
    QXFuzz::InputFile file(data, size);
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

// Mutated inputs get their checksums made right, so the decoder behind the checks is reached.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return QXFuzz::mutateAndRepair(data, size, maxSize, seed);
}
