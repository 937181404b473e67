// make_ogg: writes Ogg Vorbis sounds and checks every file it writes with vorbisfile: the demo's music
// (a synthesiser's WAV rendering of a score, cut to the score's length so it loops on its bar lines),
// its shaped sound effects, and test sounds (tones or silence of exact frame counts, broken files).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "wav_file.h"
#include "writers/ogg_encoder.h"
#include "writers/score_length.h"
#include "writers/sound_effect.h"
#include "writers/tool_assertions.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: make_ogg OUT.ogg [--frames N] [--channels C] [--rate HZ] [--tone HZ | --silence]\n"
                 "                        [--amplitude A] [--decay SECONDS] [--noise 0..1]\n"
                 "                        [--quality Q] [--truncate BYTES]\n"
                 "       make_ogg OUT.ogg --music RENDERED.wav --score TUNE.abc [--peak P]\n"
                 "       make_ogg OUT.ogg --effect EFFECT.txt [--rate HZ]\n"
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
    // Closing comes first so that it happens after a short write too, and a failed close counts as
    // a failed write because buffered data is flushed there.
    return std::fclose(file) == 0 && ok;
}

// Encodes, checks the length and writes; a truncated file is cut after the check.
bool writeTone(const std::string& path, const OggTool::ToneSpec& spec, long truncate) {
    std::vector<unsigned char> bytes = OggTool::encodeTone(spec);
    // No bytes means the encoding failed; nothing has been opened yet, so an older file at the
    // path survives.
    if (bytes.empty()) {
        std::fprintf(stderr, "make_ogg: the encoder refused %s\n", path.c_str());
        return false;
    }
    // The count is measured on the bytes in memory, so a sound of the wrong length is reported and
    // never reaches the disk.
    const int64_t frames = OggTool::measureFrames(bytes);
    if (frames != spec.frames) {
        std::fprintf(stderr, "make_ogg: %s has %lld frames, not %lld\n", path.c_str(), (long long)frames,
                     (long long)spec.frames);
        return false;
    }
    // Cutting before the measurement would make a deliberately broken file fail the length check.
    // A negative value means no cut and is tested before the cast, where it would become a huge
    // number; a value beyond the size leaves the bytes whole.
    if (truncate >= 0 && size_t(truncate) < bytes.size()) bytes.resize(size_t(truncate));
    return writeFile(path, bytes);
}

bool readText(const std::string& path, std::string& text) {
    // Binary mode keeps the bytes as they are, without newline translation on platforms that do
    // it.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "make_ogg: cannot read %s\n", path.c_str());
        return false;
    }
    // istreambuf_iterator reads raw characters, so spaces and line breaks survive, which a
    // formatted istream_iterator would skip. An empty file gives an empty text and still returns
    // true.
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Encodes the samples, checks the length and writes.
bool writeSamples(const std::string& path, OggTool::SampleSpec spec) {
    // The samples are interleaved, so one frame takes one sample per channel: 2000 samples in 2
    // channels are 1000 frames. spec.channels must not be zero.
    const int64_t expected = int64_t(spec.samples.size() / size_t(spec.channels));
    const std::vector<unsigned char> bytes = OggTool::encodeSamples(spec);
    if (bytes.empty()) {
        std::fprintf(stderr, "make_ogg: the encoder refused %s\n", path.c_str());
        return false;
    }
    const int64_t frames = OggTool::measureFrames(bytes);
    if (frames != expected) {
        std::fprintf(stderr, "make_ogg: %s has %lld frames, not %lld\n", path.c_str(), (long long)frames,
                     (long long)expected);
        return false;
    }
    return writeFile(path, bytes);
}

// The rendering cut to the score's length; whatever rings on past the end (releases, reverb) is
// added onto the start, so the loop point has no seam and nothing is lost.
bool writeMusic(const std::string& path, const std::string& wavPath, const std::string& scorePath, float peak) {
    std::string score, error;
    // The score is read first because its length decides how much of the rendering belongs to the
    // loop.
    if (!readText(scorePath, score)) return false;
    const OggTool::ScoreLength length = OggTool::readScoreLength(score);
    if (!length.ok) {
        std::fprintf(stderr, "make_ogg: %s: %s\n", scorePath.c_str(), length.error.c_str());
        return false;
    }
    OggTool::WavFile wav;
    if (!OggTool::readWav(wavPath, wav, error)) {
        std::fprintf(stderr, "make_ogg: %s\n", error.c_str());
        return false;
    }
    // readWav accepts only files with at least one channel and a positive rate, so the divisions
    // by them below are defined.
    const size_t channels = size_t(wav.channels);
    const size_t loop = size_t(OggTool::scoreFrames(length, wav.rate));
    const size_t rendered = wav.samples.size() / channels;
    // One bar in frames, rounded to the nearest: 2 seconds at 44100 Hz give 88200.
    const size_t bar = size_t(std::llround(length.barSeconds * double(wav.rate)));
    // The rendering may fall short of the score by up to one bar, and the gap stays silent. With a
    // loop of 20 bars, 19.5 rendered bars pass and 18.5 do not. The bar is added on the left
    // because subtracting it from an unsigned size could wrap around.
    if (rendered + bar < loop) {
        std::fprintf(stderr,
                     "make_ogg: %s: the rendering lasts %.2f s but the score's %d bars last %.2f s: does every "
                     "bar of the first voice hold what the meter says?\n",
                     scorePath.c_str(), double(rendered) / double(wav.rate), length.bars, length.seconds);
        return false;
    }
    float loudest = 0.0f;
    for (float s : wav.samples) loudest = std::max(loudest, std::fabs(s));
    // The threshold is a ten-thousandth of full scale, about -80 dB. Without this stop, the
    // scaling below would raise near-silence to the full peak, or divide by zero.
    if (loudest < 1e-4f) {
        std::fprintf(stderr,
                     "make_ogg: %s is silent: the synthesiser found no instruments (is the sound font "
                     "installed? scripts/install-deps installs it)\n",
                     wavPath.c_str());
        return false;
    }
    // The buffer starts at zero because the loop below adds into it; frames the rendering does not
    // reach stay silent.
    std::vector<float> looped(loop * channels, 0.0f);
    // The modulo folds the tail back to the start. With a loop of 100000 frames and 110000
    // rendered, frame 100000 is added to frame 0 and frame 109999 to frame 9999; a tail longer
    // than the loop wraps round again. Channels stay apart because only the frame index is folded.
    for (size_t i = 0; i < rendered; ++i)
        for (size_t c = 0; c < channels; ++c) looped[(i % loop) * channels + c] += wav.samples[i * channels + c];
    // The peak is measured again because folding adds samples together, so the loudest value can
    // differ from that of the rendering and even exceed 1.
    loudest = 0.0f;
    for (float s : looped) loudest = std::max(loudest, std::fabs(s));
    // One factor for all channels keeps their balance and puts the loudest sample at the wanted
    // peak: a loudest value of 1.4 with a peak of 0.7 gives 0.5. Quiet music is raised in the same
    // way.
    const float scale = peak / loudest;
    for (float& s : looped) s *= scale;
    OggTool::SampleSpec spec;
    spec.channels = wav.channels;
    spec.rate = wav.rate;
    spec.samples = std::move(looped);
    return writeSamples(path, std::move(spec));
}

// The channel count comes from the effect's text, but the rate comes from the caller.
bool writeEffect(const std::string& path, const std::string& effectPath, long rate) {
    std::string text;
    if (!readText(effectPath, text)) return false;
    const OggTool::EffectParse parsed = OggTool::parseEffect(text);
    if (!parsed.ok) {
        std::fprintf(stderr, "make_ogg: %s: %s\n", effectPath.c_str(), parsed.error.c_str());
        return false;
    }
    OggTool::SampleSpec spec;
    spec.channels = parsed.spec.channels;
    spec.rate = rate;
    // The effect is rendered at the same rate that spec.rate gives the encoder; two different
    // rates would shift its pitch and duration.
    spec.samples = OggTool::renderEffect(parsed.spec, rate);
    return writeSamples(path, std::move(spec));
}

std::vector<unsigned char> notOgg() {
    const char text[] = "RIFF....WAVEfmt this is not an Ogg Vorbis stream\n";
    // The terminating zero is left out. An Ogg page begins with "OggS", so bytes that begin with
    // "RIFF" cannot pass for one.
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
    // The mono lengths lie just below, on and just above round block sizes: 8191 and 8192, then
    // 16384 and 16385. A tone of 0.0 stands for silence, as with --silence, and only the last row
    // asks for a cut, to 3000 bytes.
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
        // writeTone comes before ok so that one failed sound does not keep the remaining ones from
        // being written.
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
        // Only chain_same.ogg starts in stereo. The other two start in mono, so
        // chain_mono_stereo.ogg goes from 1 channel to 2, while chain_rates.ogg stays at 1 and has
        // its second link at 22050 Hz. The first link keeps ToneSpec's default rate.
        first.channels = std::string(c.name) == "chain_same.ogg" ? 2 : 1;
        first.frames = 4000;
        second.channels = c.secondChannels;
        second.rate = c.secondRate;
        second.frames = 6000;
        const std::vector<unsigned char> bytes = OggTool::encodeChain({first, second});
        // A chain that could not be encoded fails without creating an empty file, and ok comes
        // last so that earlier failures do not stop this write.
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
    // This prefix test also catches --fixtures and --not-ogg with the wrong number of arguments,
    // so neither is taken for an output name.
    if (first.rfind("--", 0) == 0) {
        usage();
        return 2;
    }

    // All options are gathered first and the mode is chosen after the loop, so their order matters
    // only when two set the same field: of --tone and --silence, the later one wins.
    OggTool::ToneSpec spec;
    long truncate = -1;
    std::string music, score, effect;
    float peak = 0.7f;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        // --silence takes no value, so it is tested before hasValue and may be the last argument.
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
        } else if (option == "--music") {
            music = argv[++i];
        } else if (option == "--score") {
            score = argv[++i];
        } else if (option == "--peak") {
            peak = std::strtof(argv[++i], nullptr);
        } else if (option == "--effect") {
            effect = argv[++i];
        } else if (option == "--truncate") {
            truncate = std::strtol(argv[++i], nullptr, 10);
        } else {
            usage();
            return 2;
        }
    }
    if (!music.empty() || !score.empty()) {
        // Music needs both the rendering and the score. The range is written as a negated
        // condition so that a peak of NaN, for which every comparison is false, is refused too.
        if (music.empty() || score.empty() || !(peak > 0.0f && peak <= 1.0f)) {
            usage();
            return 2;
        }
        // Channels and rate come from the WAV file here, so the tone options, --rate and
        // --truncate have no effect in this mode.
        return writeMusic(first, music, score, peak) ? 0 : 1;
    }
    // Of the tone options an effect uses only the rate, which is ToneSpec's default unless --rate
    // was given.
    if (!effect.empty()) return writeEffect(first, effect, spec.rate) ? 0 : 1;
    return writeTone(first, spec, truncate) ? 0 : 1;
}
