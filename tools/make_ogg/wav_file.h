// Reads the WAV files the MIDI synthesiser writes: 16-bit integer or 32-bit float PCM.
#pragma once

#include <string>
#include <vector>

namespace OggTool {

struct WavFile {
    int channels = 0;
    long rate = 0;
    std::vector<float> samples;  // interleaved, -1 .. 1
};

// False with the reason in `error` when the file is missing or not a WAV file of those kinds.
bool readWav(const std::string& path, WavFile& wav, std::string& error);

}  // namespace OggTool
