// Ogg Vorbis test sounds: sine tones or silence of an exact length in frames, encoded with libvorbisenc.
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
};

// The whole Ogg Vorbis file; empty when the encoder refuses the settings.
std::vector<unsigned char> encodeTone(const ToneSpec& spec);

// The stream's length in frames as vorbisfile reports it (ov_pcm_total), or -1 when it is not a
// valid Ogg Vorbis stream.
int64_t measureFrames(const std::vector<unsigned char>& file);

}  // namespace OggTool
