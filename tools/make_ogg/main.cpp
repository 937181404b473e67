// make_ogg: writes Ogg Vorbis test sounds (tones or silence of exact frame counts, broken files) and
// checks every file it writes with vorbisfile.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "writers/ogg_encoder.h"
#include "writers/tool_assertions.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: make_ogg OUT.ogg [--frames N] [--channels C] [--rate HZ] [--tone HZ | --silence]\n"
                 "                        [--amplitude A] [--decay SECONDS] [--noise 0..1]\n"
                 "                        [--quality Q] [--truncate BYTES]\n"
                 "       make_ogg --not-ogg OUT\n"
                 "       make_ogg --fixtures FOLDER\n");
}

bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "make_ogg: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// Encodes, checks the length and writes; a truncated file is cut after the check.
bool writeTone(const std::string& path, const OggTool::ToneSpec& spec, long truncate) {
    std::vector<unsigned char> bytes = OggTool::encodeTone(spec);
    if (bytes.empty()) {
        std::fprintf(stderr, "make_ogg: the encoder refused %s\n", path.c_str());
        return false;
    }
    const int64_t frames = OggTool::measureFrames(bytes);
    if (frames != spec.frames) {
        std::fprintf(stderr, "make_ogg: %s has %lld frames, not %lld\n", path.c_str(), (long long)frames,
                     (long long)spec.frames);
        return false;
    }
    if (truncate >= 0 && size_t(truncate) < bytes.size()) bytes.resize(size_t(truncate));
    return writeFile(path, bytes);
}

std::vector<unsigned char> notOgg() {
    const char text[] = "RIFF....WAVEfmt this is not an Ogg Vorbis stream\n";
    return std::vector<unsigned char>(text, text + sizeof text - 1);
}

// The fixture set the sound tests and the fuzz corpus use.
bool writeFixtures(const std::string& folder) {
    struct Entry {
        const char* name;
        int channels;
        long rate;
        int64_t frames;
        double tone;
        long truncate;
    };
    const Entry entries[] = {
        {"mono_100.ogg", 1, 44100, 100, 441.0, -1},
        {"mono_8191.ogg", 1, 44100, 8191, 441.0, -1},
        {"mono_8192.ogg", 1, 44100, 8192, 441.0, -1},
        {"mono_16384.ogg", 1, 44100, 16384, 441.0, -1},
        {"mono_16385.ogg", 1, 44100, 16385, 441.0, -1},
        {"stereo_100.ogg", 2, 44100, 100, 441.0, -1},
        {"stereo_16384.ogg", 2, 44100, 16384, 441.0, -1},
        {"mono_22050_8192.ogg", 1, 22050, 8192, 441.0, -1},
        {"stereo_22050_16385.ogg", 2, 22050, 16385, 441.0, -1},
        {"silence_8192.ogg", 1, 44100, 8192, 0.0, -1},
        {"three_channels.ogg", 3, 44100, 1000, 441.0, -1},
        {"six_channels.ogg", 6, 22050, 1000, 441.0, -1},
        {"truncated.ogg", 2, 44100, 16384, 441.0, 3000},
    };
    bool ok = true;
    for (const Entry& e : entries) {
        OggTool::ToneSpec spec;
        spec.channels = e.channels;
        spec.rate = e.rate;
        spec.frames = e.frames;
        spec.frequency = e.tone;
        ok = writeTone(folder + "/" + e.name, spec, e.truncate) && ok;
    }
    // Chained files: links of one format, and links whose channels or rate change.
    const struct {
        const char* name;
        int secondChannels;
        long secondRate;
    } chains[] = {{"chain_same.ogg", 2, 44100}, {"chain_mono_stereo.ogg", 2, 44100}, {"chain_rates.ogg", 1, 22050}};
    for (const auto& c : chains) {
        OggTool::ToneSpec first, second;
        first.channels = std::string(c.name) == "chain_same.ogg" ? 2 : 1;
        first.frames = 4000;
        second.channels = c.secondChannels;
        second.rate = c.secondRate;
        second.frames = 6000;
        const std::vector<unsigned char> bytes = OggTool::encodeChain({first, second});
        ok = !bytes.empty() && writeFile(folder + "/" + c.name, bytes) && ok;
    }
    return writeFile(folder + "/not_ogg.ogg", notOgg()) && ok;
}

}  // namespace

int main(int argc, char** argv) {
    QX::installToolAssertHandler("make_ogg");
    if (argc < 2) {
        usage();
        return 2;
    }
    const std::string first = argv[1];
    if (first == "--fixtures" && argc == 3) return writeFixtures(argv[2]) ? 0 : 1;
    if (first == "--not-ogg" && argc == 3) return writeFile(argv[2], notOgg()) ? 0 : 1;
    if (first.rfind("--", 0) == 0) {
        usage();
        return 2;
    }

    OggTool::ToneSpec spec;
    long truncate = -1;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--silence") {
            spec.frequency = 0.0;
        } else if (!hasValue) {
            usage();
            return 2;
        } else if (option == "--frames") {
            spec.frames = std::strtoll(argv[++i], nullptr, 10);
        } else if (option == "--channels") {
            spec.channels = std::atoi(argv[++i]);
        } else if (option == "--rate") {
            spec.rate = std::strtol(argv[++i], nullptr, 10);
        } else if (option == "--tone") {
            spec.frequency = std::strtod(argv[++i], nullptr);
        } else if (option == "--amplitude") {
            spec.amplitude = std::strtof(argv[++i], nullptr);
        } else if (option == "--decay") {
            spec.decay = std::strtod(argv[++i], nullptr);
        } else if (option == "--noise") {
            spec.noise = std::strtof(argv[++i], nullptr);
        } else if (option == "--quality") {
            spec.quality = std::strtof(argv[++i], nullptr);
        } else if (option == "--truncate") {
            truncate = std::strtol(argv[++i], nullptr, 10);
        } else {
            usage();
            return 2;
        }
    }
    return writeTone(first, spec, truncate) ? 0 : 1;
}
