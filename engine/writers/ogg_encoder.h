// Ogg Vorbis sounds encoded with libvorbisenc: sine tones (with a fade and noise mixed in) or silence
// of an exact length in frames for the tests, and sample buffers (rendered music, shaped effects) for the content.
#pragma once

#include <cstdint>
#include <vector>

namespace OggTool {

struct ToneSpec {
    int channels = 1;
    long rate = 44100;
    int64_t frames = 44100;
    double frequency = 441.0;  // 0 writes silence
    float amplitude = 0.25f;
    float quality = 0.0f;  // vorbisenc VBR quality, -0.1 .. 1.0
    double decay = 0.0;    // seconds for the level to fall to 1/e; 0 keeps it steady
    float noise = 0.0f;    // 0 .. 1: the share of a fixed pseudo-random noise mixed into the tone
    uint32_t serial = 0x51584f47;  // the logical stream's serial number
};

// The whole Ogg Vorbis file; empty when the encoder refuses the settings.
std::vector<unsigned char> encodeTone(const ToneSpec& spec);

// Interleaved float samples in -1 .. 1, every frame of them.
struct SampleSpec {
    int channels = 1;
    long rate = 44100;
    std::vector<float> samples;
    float quality = 0.3f;
    uint32_t serial = 0x51584f47;
};

// The whole Ogg Vorbis file of the samples; empty when the encoder refuses the settings.
std::vector<unsigned char> encodeSamples(const SampleSpec& spec);

// A chained file: each link encoded after the other, each with a serial of its own (its own
// serial plus its place in the chain). Empty when the encoder refuses any link.
std::vector<unsigned char> encodeChain(const std::vector<ToneSpec>& links);

// The stream's length in frames as vorbisfile reports it (ov_pcm_total), or -1 when it is not a
// valid Ogg Vorbis stream.
int64_t measureFrames(const std::vector<unsigned char>& file);

// Every frame of the stream, interleaved, as vorbisfile decodes it; empty when it is not a valid Ogg
// Vorbis stream. `channels` receives the first link's channel count.
std::vector<float> decodeSamples(const std::vector<unsigned char>& file, int& channels);

}  // namespace OggTool
