// Decoding a 60-second stereo sound through the engine's chunked Vorbis buffers (each chunk decoded
// into an OpenAL buffer, as playback does), against bare vorbisfile ov_read of the same file.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <string>
#include <vector>

#include "bytes_file.h"
#include "writers/ogg_encoder.h"
#include "sound_system/sound_buffer_oal.h"
#include "sound_system/sound_device_oal.h"

namespace {

// Compares decoding one generated Vorbis tone by two routes. The encoded stream is made once and
// shared. The engine route opens a sound over it and loads and releases its chunks one after
// another, while the bare route gives vorbisfile callbacks over the same memory and reads to the
// end. Each pass reopens the stream, so header parsing is timed in both, and both count the PCM
// bytes produced.
const std::vector<unsigned char>& sixtySeconds() {
    static const std::vector<unsigned char> bytes = [] {
        OggTool::ToneSpec spec;
        spec.channels = 2;
        spec.rate = 44100;
        spec.frames = 60 * 44100;
        return OggTool::encodeTone(spec);
    }();
    return bytes;
}

void Ours_VorbisDecode(benchmark::State& state) {
    QX::SoundDevice::setBackend(QX::SoundDevice::Backend::Loopback);
    QX::SoundDevice device;
    if (device.open() != 0) {
        state.SkipWithError("no OpenAL loopback device");
        return;
    }
    const std::vector<unsigned char>& bytes = sixtySeconds();
    int64_t pcmBytes = 0;
    for (auto _ : state) {
        QX::SoundBuffer sound(QX::SoundDesc{"bench_ogg"});
        QXBench::BytesFile file(bytes);
        sound.openData(file, "bench_ogg");
        for (QX::SoundChunk& chunk : sound.chunks) {
            ++chunk.useCount;
            sound.loadChunk(chunk);
            // The size is taken between load and release, while the chunk is loaded, and only one
            // chunk is held at a time.
            pcmBytes += chunk.byteSize;
            sound.releaseChunk(chunk);
        }
    }
    state.SetBytesProcessed(pcmBytes);
    device.close();
    // The backend is set on the class rather than on this device, so the choice would otherwise
    // carry over to devices opened later.
    QX::SoundDevice::setBackend(QX::SoundDevice::Backend::Default);
}
BENCHMARK(Ours_VorbisDecode)->Unit(benchmark::kMillisecond);

struct Source {
    const std::vector<unsigned char>* bytes;
    size_t position;
};

void Base_VorbisDecode(benchmark::State& state) {
    const std::vector<unsigned char>& bytes = sixtySeconds();
    // Zeroed so that close_func stays null: ov_clear then closes nothing, and the Source remains
    // owned by the loop body.
    ov_callbacks callbacks{};
    callbacks.read_func = [](void* out, size_t size, size_t count, void* s) -> size_t {
        auto* src = static_cast<Source*>(s);
        // Only whole items are handed out. With size 1, count 8500 and 3000 bytes left, n is 3000;
        // at the end it is 0, which vorbisfile takes as end of file.
        const size_t n = std::min(count, (src->bytes->size() - src->position) / size);
        std::memcpy(out, src->bytes->data() + src->position, n * size);
        src->position += n * size;
        return n;
    };
    callbacks.seek_func = [](void* s, ogg_int64_t offset, int whence) -> int {
        auto* src = static_cast<Source*>(s);
        const int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? int64_t(src->position)
                                                  : int64_t(src->bytes->size());
        // A target outside the data is refused and the position stays put; exactly the end is
        // allowed, since vorbisfile seeks there to learn the length.
        if (base + offset < 0 || base + offset > int64_t(src->bytes->size())) return -1;
        src->position = size_t(base + offset);
        return 0;
    };
    callbacks.tell_func = [](void* s) -> long { return long(static_cast<Source*>(s)->position); };
    std::vector<char> pcm(32768);
    int64_t pcmBytes = 0;
    for (auto _ : state) {
        Source source{&bytes, 0};
        OggVorbis_File vf;
        if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) {
            state.SkipWithError("not a stream");
            return;
        }
        int link = 0;
        // ov_read returns the bytes written, often fewer than the buffer holds, then 0 at the end
        // or a negative code on error; both end the loop. The arguments ask for little-endian
        // signed 16-bit samples.
        long n;
        while ((n = ov_read(&vf, pcm.data(), int(pcm.size()), 0, 2, 1, &link)) > 0) pcmBytes += n;
        ov_clear(&vf);
    }
    state.SetBytesProcessed(pcmBytes);
}
BENCHMARK(Base_VorbisDecode)->Unit(benchmark::kMillisecond);

}  // namespace
