// The readers behind the demo's sounds: a tune's length from its meter, tempo and bars, the effect
// descriptions and their synthesis, and make_ogg's cut of a rendering to its score's length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "writers/ogg_encoder.h"
#include "writers/score_length.h"
#include "writers/sound_effect.h"

namespace {

// Checks the sound tools at two levels: the score, effect and Ogg functions called directly, and
// make_ogg run as a program. The parser tests are tables of short texts with the result or error
// expected for each. The last test writes its own WAV files and scores, has make_ogg cut them,
// then decodes the result and measures loudness in chosen stretches. Frames count one sample per
// channel, so stereo indexes are always twice the frame number.
TEST(ScoreLength, MeterTempoAndTheBarsOfTheFirstVoice) {
    struct Case {
        const char* name;
        const char* abc;
        int bars;
        double seconds;
    };
    // The seconds are bars times beats per bar times 60 over the tempo. The first case has 3 bars
    // of 3 quarters at 72 a minute: 9 * 60 / 72 = 7.5. With M:6/8 and Q:3/8=60 a bar holds two
    // dotted beats, so 4 bars last 8 seconds. A bare Q:120 counts quarters: 8 of them last 4
    // seconds. Double and leading bar lines add no bar, nor do bar signs inside quotes or
    // comments.
    const Case cases[] = {
        {"one voice", "X:1\nM:3/4\nL:1/8\nQ:1/4=72\nK:Dm\nA6 | B6 | c6 |]\n", 3, 7.5},
        {"common time, bare tempo", "X:1\nM:C\nQ:120\nK:C\nC8 | D8 |\n", 2, 4.0},
        {"a dotted beat", "X:1\nM:6/8\nQ:3/8=60\nK:G\nG6 | A6 | B6 | c6 |\n", 4, 8.0},
        {"only the first voice counts", "X:1\nM:4/4\nQ:1/4=60\nK:Am\nV:1\nA8 | B8 |\nV:2\nA8 | B8 | c8 |\n", 2, 8.0},
        {"inline voices", "X:1\nM:4/4\nQ:1/4=60\nK:C\n[V:1] C8 | D8 |\n[V:2] E8 | F8 |\n[V:1] G8 |\n", 3, 12.0},
        {"double, leading and end bars", "X:1\nM:2/4\nQ:1/4=60\nK:C\n| C4 || D4 |\n| E4 |]\n", 3, 6.0},
        {"annotations, decorations and comments",
         "X:1\nM:2/4\nQ:\"Slowly\" 1/4=60\nK:C % key |\n\"Am|\"!p! A4 | % |||\n!<(! B4 |\n", 2, 4.0},
        {"chords", "X:1\nM:2/4\nQ:1/4=60\nK:C\n[CEG]4 | [DFA]4 |]\n", 2, 4.0},
    };
    for (const Case& c : cases) {
        const OggTool::ScoreLength length = OggTool::readScoreLength(c.abc);
        // An assertion returns from the whole test, so the first unreadable score ends the table,
        // while a wrong number below lets the later cases run. The name in the message tells which
        // case it was.
        ASSERT_TRUE(length.ok) << c.name << ": " << length.error;
        EXPECT_EQ(length.bars, c.bars) << c.name;
        EXPECT_DOUBLE_EQ(length.seconds, c.seconds) << c.name;
        // The length in frames is rounded to the nearest: 7.5 seconds at 44100 give 330750.
        EXPECT_EQ(OggTool::scoreFrames(length, 44100), std::llround(c.seconds * 44100)) << c.name;
    }
}

TEST(ScoreLength, RefusesWhatItCannotMeasure) {
    struct Case {
        const char* abc;
        const char* error;
    };
    // Each score lacks or spoils one thing, so only one reason fits. A tempo that is present but
    // not a number is reported differently from a missing one. Repeat signs are refused because
    // the bars played would then differ from the bars written. The empty text shows that the meter
    // is the first thing missed.
    const Case cases[] = {
        {"X:1\nQ:1/4=60\nK:C\nC4 |\n", "no meter"},
        {"X:1\nM:4/4\nK:C\nC4 |\n", "no tempo"},
        {"X:1\nM:4/4\nQ:fast\nK:C\nC4 |\n", "unreadable tempo"},
        {"X:1\nM:4/4\nQ:1/4=60\nK:C\nC8 D8\n", "no bar lines"},
        {"X:1\nM:4/4\nQ:1/4=60\nK:C\n|: C8 :|\n", "repeat signs"},
        {"X:1\nM:4/4\nQ:1/4=60\nK:C\nC8 | D8 ::\n", "repeat signs"},
        {"", "no meter"},
    };
    for (const Case& c : cases) {
        const OggTool::ScoreLength length = OggTool::readScoreLength(c.abc);
        EXPECT_FALSE(length.ok) << c.abc;
        // Looks for a part of the message only, so the wording around it may change.
        EXPECT_NE(length.error.find(c.error), std::string::npos) << c.abc << " gave: " << length.error;
    }
}

TEST(SoundEffect, ReadsSettingsAndLayers) {
    // A # starts a comment both on a line of its own and after a value. Settings take a line each,
    // while a layer puts its source and all its keys on one line.
    const OggTool::EffectParse parsed = OggTool::parseEffect(
        "# a comment\nlength 0.5\npeak 0.4 # trailing\nseed 8\nchannels 2\n"
        "layer noise at 0.1 attack 0.01 decay 0.2 low 100 high 2000 highto 500 pan -0.5\n"
        "layer saw freq 55 to 40 jitter 0.3 partials 1,2.5\n");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_DOUBLE_EQ(parsed.spec.length, 0.5);
    EXPECT_DOUBLE_EQ(parsed.spec.peak, 0.4);
    EXPECT_EQ(parsed.spec.channels, 2);
    // Stops the test if a layer is missing, since the references below index the vector directly.
    ASSERT_EQ(parsed.spec.layers.size(), 2u);
    const OggTool::EffectLayer& noise = parsed.spec.layers[0];
    EXPECT_EQ(noise.source, OggTool::EffectLayer::Source::Noise);
    EXPECT_DOUBLE_EQ(noise.at, 0.1);
    EXPECT_DOUBLE_EQ(noise.highTo, 500.0);
    EXPECT_DOUBLE_EQ(noise.pan, -0.5);
    const OggTool::EffectLayer& saw = parsed.spec.layers[1];
    EXPECT_EQ(saw.source, OggTool::EffectLayer::Source::Saw);
    // Partials are separated by commas without spaces and need not be whole numbers.
    EXPECT_EQ(saw.partials, (std::vector<double>{1.0, 2.5}));
    EXPECT_DOUBLE_EQ(saw.jitter, 0.3);
}

TEST(SoundEffect, BadDescriptionsSayWhereAndWhy) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Faults in a line are reported with its number, counting from 1, while a missing length or
    // layer belongs to no line and has none. In "freq high" the next key is taken as the value and
    // refused as a number. "length 0" is a number out of range, whereas "length nan" does not
    // count as a number at all.
    const Case cases[] = {
        {"layer sine\n", "no length"},
        {"length 1\n", "no layers"},
        {"length 0\nlayer sine\n", "line 1: length"},
        {"length 1\npeak 2\nlayer sine\n", "line 2: peak"},
        {"length 1\nchannels 3\nlayer sine\n", "line 2: channels"},
        {"length 1\nlayer hum\n", "line 2: unknown layer source \"hum\""},
        {"length 1\nlayer sine freq\n", "line 2: \"freq\" has no value"},
        {"length 1\nlayer sine freq high\n", "line 2: \"freq\" needs a number"},
        {"length 1\nlayer sine colour 3\n", "line 2: unknown key \"colour\""},
        {"length 1\nlayer sine decay 0\n", "line 2: at, attack and hold"},
        {"length 1\nlayer sine freq -5\n", "line 2: a tone needs a positive freq"},
        {"length 1\nlayer sine partials 1,x\n", "line 2: bad partial"},
        {"length 1\nvolume 3\nlayer sine\n", "line 2: unknown setting \"volume\""},
        {"length nan\nlayer sine\n", "line 1: \"length\" needs a number"},
    };
    for (const Case& c : cases) {
        const OggTool::EffectParse parsed = OggTool::parseEffect(c.text);
        EXPECT_FALSE(parsed.ok) << c.text;
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.text << " gave: " << parsed.error;
    }
}

TEST(SoundEffect, RendersItsLengthAtItsPeakAndEndsInSilence) {
    const OggTool::EffectParse parsed = OggTool::parseEffect(
        "length 0.3\npeak 0.5\nchannels 2\nlayer noise attack 0.001 decay 0.5 high 3000 pan -1\n"
        "layer sine at 0.1 freq 440 decay 1 pan 1\n");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const std::vector<float> samples = OggTool::renderEffect(parsed.spec, 44100);
    // 0.3 seconds at 44100 are 13230 frames, each with a left and a right sample next to each
    // other.
    ASSERT_EQ(samples.size(), size_t(13230) * 2);
    float peak = 0.0f, rightBeforeTone = 0.0f;
    for (size_t i = 0; i < samples.size(); ++i) {
        peak = std::max(peak, std::fabs(samples[i]));
        // Odd indexes are the right channel, and i / 2 is the frame. The tone on the right starts
        // at 0.1 seconds, which is frame 4410, so anything heard there earlier has leaked from the
        // noise on the left.
        if (i % 2 == 1 && i / 2 < 4410) rightBeforeTone = std::max(rightBeforeTone, std::fabs(samples[i]));
    }
    // The peak is the loudest sample of both channels together, after the layers are mixed.
    EXPECT_NEAR(peak, 0.5f, 1e-6f);
    EXPECT_LT(rightBeforeTone, 1e-6f);  // panned hard left: nothing on the right until the tone starts
    // Both decays are longer than the 0.3 second sound, yet the last frame must be exactly zero on
    // either side, so that playback does not stop on a step.
    EXPECT_EQ(samples[samples.size() - 1], 0.0f);
    EXPECT_EQ(samples[samples.size() - 2], 0.0f);
    // The same description always sounds the same.
    EXPECT_EQ(OggTool::renderEffect(parsed.spec, 44100), samples);
}

// A 16-bit stereo WAV file of the given frames.
void writeWav(const std::string& path, const std::vector<int16_t>& samples) {
    std::ofstream out(path, std::ios::binary);
    // Writes the number as it lies in memory. WAV fields are little-endian, so this helper needs a
    // little-endian machine, and so does the block of samples at the end.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: the 44 byte header less 8 gives 36,
    // plus the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(44100);
    // Bytes per second: 44100 frames of 4 bytes, two channels of 16 bits each. The 4 on the next
    // line is that frame size and must change along with it.
    u32(44100 * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(bytes));
}

// Runs make_ogg; its exit status, and what it said in `said`.
int makeOgg(const std::string& arguments, std::string* said = nullptr) {
    // The folder belongs to this call alone, so the messages of one run never mix with those of
    // another. They must be read before the function returns.
    QXTest::TempDir dir;
    const std::string output = dir.file("said.txt");
    const std::string command = std::string(QX_TEST_BINARY_DIR) + "/tools/make_ogg " + arguments + " 2>" + output;
    // On POSIX this is a wait status that contains the exit code, not the code itself, so callers
    // should compare it only with 0.
    const int status = std::system(command.c_str());
    if (said) {
        std::ifstream in(output);
        said->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return status;
}

TEST(MakeOggMusic, CutsTheRenderingToTheScoreAndChecksIt) {
    QXTest::TempDir dir;
    const std::string score = dir.file("tune.abc");
    std::ofstream(score) << "X:1\nM:4/4\nQ:1/4=240\nK:C\nC8 | D8 |\n";  // two bars of a second each
    // A rendering whose first bar is silent and that rings 0.5 s past the end: the ringing comes
    // back at the start, scaled with the rest to the peak.
    std::vector<int16_t> ringing(size_t(44100 * 5 / 2) * 2);
    // The 110250 frames make 2.5 seconds: one silent, one sounding, and 0.5 beyond the two bars of
    // the score. Both channels get the same wave.
    for (size_t i = 0; i < ringing.size() / 2; ++i) {
        const bool sounding = i >= 44100;
        // An amplitude of 8000 is about 0.24 of full scale, well below the requested peak of 0.5,
        // so the test can tell whether the result was scaled up.
        ringing[2 * i] = ringing[2 * i + 1] = sounding ? int16_t(8000 * std::sin(double(i) * 0.05)) : 0;
    }
    writeWav(dir.file("ringing.wav"), ringing);
    const std::string out = dir.file("tune.ogg");
    ASSERT_EQ(makeOgg(out + " --music " + dir.file("ringing.wav") + " --score " + score + " --peak 0.5"), 0);
    std::ifstream in(out, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two bars of one second are 88200 frames, so the extra 22050 of the rendering must not
    // lengthen the file.
    EXPECT_EQ(OggTool::measureFrames(bytes), 88200);
    int channels = 0;
    const std::vector<float> decoded = OggTool::decodeSamples(bytes, channels);
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(decoded.size(), size_t(88200) * 2);
    // Takes frame numbers and doubles them to cover both channels.
    auto loudest = [&](size_t from, size_t to) {
        float peak = 0.0f;
        for (size_t i = from * 2; i < to * 2; ++i) peak = std::max(peak, std::fabs(decoded[i]));
        return peak;
    };
    // The tolerance is wide because Vorbis is lossy and decoded samples only come close to the
    // encoded ones.
    EXPECT_NEAR(loudest(44100, 88200), 0.5f, 0.05f);
    // The 22050 surplus frames land on frames 0 to 22050. The window stays about a thousand frames
    // inside them, and the silent one below keeps a similar distance from both neighbours, so that
    // smearing by the codec at the edges does not count.
    EXPECT_NEAR(loudest(1000, 21000), 0.5f, 0.05f);  // the folded ringing
    EXPECT_LT(loudest(23100, 43000), 0.01f);         // and silence after it, as rendered

    // Silence (no sound font), a rendering far shorter than the bars, a score it cannot measure, no
    // file, no score: each refused with its reason.
    writeWav(dir.file("silent.wav"), std::vector<int16_t>(88200 * 2, 0));
    // Offsets here are in samples: 88200 is frame 44100, where the tone begins, and 44100 samples
    // are 22050 frames or 0.5 seconds. The piece is audible throughout, so only its length can be
    // refused.
    writeWav(dir.file("short.wav"), std::vector<int16_t>(ringing.begin() + 88200, ringing.begin() + 88200 + 44100));
    std::ofstream(dir.file("repeat.abc")) << "X:1\nM:4/4\nQ:1/4=240\nK:C\n|: C8 :|\n";
    struct Case {
        std::string arguments;
        const char* said;
    };
    // The arguments start with a space because they are appended straight to the output path.
    const Case cases[] = {
        {" --music " + dir.file("silent.wav") + " --score " + score, "is silent"},
        {" --music " + dir.file("short.wav") + " --score " + score, "the rendering lasts 0.50 s"},
        {" --music " + dir.file("ringing.wav") + " --score " + dir.file("repeat.abc"), "repeat signs"},
        {" --music " + dir.file("absent.wav") + " --score " + score, "cannot open"},
        {" --music " + dir.file("ringing.wav"), "usage"},
    };
    for (const Case& c : cases) {
        std::string said;
        EXPECT_NE(makeOgg(out + c.arguments, &said), 0) << c.arguments;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.arguments << " said: " << said;
    }
}

}  // namespace
