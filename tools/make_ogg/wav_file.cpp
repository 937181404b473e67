// A small RIFF reader: the "fmt " and "data" chunks, nothing else.
#include "wav_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace OggTool {

namespace {

// Little-endian, whatever the byte order of the host. Each byte is widened before shifting, since
// a high byte shifted by 24 could overflow int.
uint32_t u32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t u16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

// On failure wav may already hold the channels and rate of a rejected file, so use it only after
// true.
bool readWav(const std::string& path, WavFile& wav, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = path + " is not a WAV file";
        return false;
    }
    int format = 0, bits = 0;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    // Chunks are only noted during the walk and converted after it, so "fmt " may also follow
    // "data".
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const unsigned char* chunk = bytes.data() + at;
        const size_t size = u32(chunk + 4);
        const size_t body = at + 8;
        const size_t available = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && available >= 16) {
            format = u16(chunk + 8);
            wav.channels = u16(chunk + 10);
            wav.rate = long(u32(chunk + 12));
            bits = u16(chunk + 22);
            // In the extensible layout the real format code is the first two bytes of the
            // subformat, 24 bytes into the chunk body.
            if (format == 0xFFFE && size >= 40 && available >= 40) format = u16(chunk + 32);  // extensible
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = bytes.data() + body;
            dataSize = std::min(size, available);  // a writer that never came back to fill in the size
        }
        // Chunks are padded to an even length: a size of 5 advances by 6.
        at = body + size + (size & 1);
    }
    const bool pcm16 = format == 1 && bits == 16, float32 = format == 3 && bits == 32;
    if (!data || wav.channels < 1 || wav.rate < 1 || !(pcm16 || float32)) {
        error = path + ": only 16-bit or float PCM WAV files with a data chunk are read";
        return false;
    }
    const size_t width = pcm16 ? 2 : 4;
    // Rounds down to whole frames: 10 bytes of 16-bit stereo hold 5 samples, of which 4 are kept.
    const size_t count = dataSize / width / size_t(wav.channels) * size_t(wav.channels);
    wav.samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = data + i * width;
        if (pcm16) {
            // The cast to int16_t restores the sign: 0x8000 becomes -32768 and so -1.0, while
            // 32767 ends just below 1.
            wav.samples[i] = float(int16_t(u16(p))) / 32768.0f;
        } else {
            const uint32_t raw = u32(p);
            float value;
            // Copying the bytes reinterprets the bits as a float without breaking the aliasing
            // rules.
            std::memcpy(&value, &raw, sizeof value);
            wav.samples[i] = value;
        }
    }
    return true;
}

}  // namespace OggTool
