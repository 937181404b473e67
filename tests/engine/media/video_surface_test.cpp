// Movie streams on a hand-moved clock: opening, pacing, the paused clock, the picture region of a
// larger coded frame, the exact colour conversion, and broken or truncated files.
#include <gtest/gtest.h>
#include <theora/theora.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "support/movie_fixture.h"
#include "support/test_support.h"
#include "media/video_surface_streamer.h"

namespace {

using MovieTool::MovieSpec;
using MovieTool::Rgb;
using QXTest::FakeClock;

std::string describe(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Both sides are multiples of 16, the block size of Theora's coded frames, so the coded frame is
// no larger than the picture. The rate is left at its default, which the tests see as 25 fps, or
// 0.04 s a frame.
MovieSpec smallMovie(int frames = 6) {
    MovieSpec spec;
    spec.pictureWidth = 32;
    spec.pictureHeight = 32;
    spec.frames = frames;
    return spec;
}

class VideoSurfaceTest : public ::testing::Test {
protected:
    VideoSurfaceTest() {
        QX::VideoSurfaceStreamer::Settings settings = QXTest::handDrivenStreamerSettings();
        // Asks the fixture's flag on every call, so a test pauses and resumes the application by
        // assigning to active.
        settings.isActive = [this] { return active.load(); };
        streamer = std::make_unique<QX::VideoSurfaceStreamer>(settings);
    }

    // Gives null when the streamer refuses the file. The stream belongs to the streamer, so a test
    // that does not close it leaves it to the fixture's end.
    QX::VideoSurface* open(const std::string& name, const std::string& bytes) {
        files.addFile(name, bytes);
        return streamer->openStream(name.c_str());
    }

    // Passes with the clock moved by step seconds before each, until the stream ends or limit passes.
    int runToEnd(QX::VideoSurface* s, double step, int limit = 2000) {
        // The result equals limit when the stream never ended, which is why callers check that it
        // is below 2000.
        int passes = 0;
        while (!s->isFinished() && passes < limit) {
            FakeClock::advanceSeconds(step);
            streamer->decodePass();
            ++passes;
        }
        return passes;
    }

    QXTest::LogCapture log;
    QXTest::MemoryFileSystem files;
    std::atomic<bool> active{true};
    // Declared last and therefore destroyed first, while the flag its lambda reads and the files
    // still exist.
    std::unique_ptr<QX::VideoSurfaceStreamer> streamer;
};

TEST_F(VideoSurfaceTest, OpensAndLogsTheColourSpaceAndComments) {
    MovieSpec spec = smallMovie();
    spec.colorspace = 2;
    spec.comments = {"TITLE=%s%n%x", "ARTIST=nobody"};
    QX::VideoSurface* s = open("movie_ogv", QXTest::movieBytes(spec));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(s->isFinished());
    EXPECT_EQ(s->frameWidth(), 32u);
    EXPECT_EQ(s->frameHeight(), 32u);
    EXPECT_EQ(s->fps(), 25u);
    EXPECT_FLOAT_EQ(s->secondsPerFrame(), 0.04f);
    EXPECT_EQ(s->frameCount(), 0u);
    EXPECT_EQ(streamer->streamCount(), 1u);

    const auto lines = log.lines();
    // Gives the index of the first line that matches exactly, or -1 if there is none.
    auto at = [&](const std::string& text) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == text) return int(i);
        return -1;
    };
    EXPECT_GE(at("VideoSurface: colorspace ITU Rec 470BG (PAL)"), 0);
    const int begin = at("--BEGIN --");
    // At least 1 and not 0, because the line before it is read next.
    ASSERT_GE(begin, 1);
    EXPECT_EQ(lines[size_t(begin - 1)], "VideoSurface: dump comments");
    // The rest of the line depends on the encoder library, so only its start is compared.
    EXPECT_EQ(lines[size_t(begin + 1)].rfind("Vendor: ", 0), 0u);
    // A comment is logged as it is, never used as a format.
    EXPECT_EQ(lines[size_t(begin + 2)], "TITLE=%s%n%x");
    EXPECT_EQ(lines[size_t(begin + 3)], "ARTIST=nobody");
    EXPECT_EQ(lines[size_t(begin + 4)], "--END --");
}

TEST_F(VideoSurfaceTest, LogsEachColourSpace) {
    const struct {
        int space;
        const char* line;
    } cases[] = {
        {0, "VideoSurface: colorspace not specified."},
        {1, "VideoSurface: colorspace ITU Rec 470M (NTSC)"},
        {2, "VideoSurface: colorspace ITU Rec 470BG (PAL)"},
    };
    for (const auto& c : cases) {
        // Without this, a line logged by an earlier case could satisfy the check.
        log.clear();
        MovieSpec spec = smallMovie(1);
        spec.colorspace = c.space;
        ASSERT_NE(open("cs" + std::to_string(c.space), QXTest::movieBytes(spec)), nullptr);
        EXPECT_TRUE(log.contains(c.line)) << c.space;
    }
}

TEST_F(VideoSurfaceTest, At25FpsFrameNIsDecodedOnTheFirstPassAfterNTimes40Ms) {
    QX::VideoSurface* s = open("movie_ogv", QXTest::movieBytes(smallMovie(6)));
    ASSERT_NE(s, nullptr);
    // 7 ms steps never land exactly on a multiple of 40 ms for these six frames.
    int pass = 0;
    // Frame n is due once the movie time is greater than n x 40 ms. With 7 ms a pass, frame 0
    // comes on pass 1, frame 1 on pass 6 (42 ms), frame 2 on pass 12 (84 ms) and frame 5 on pass
    // 29 (203 ms).
    for (uint32_t n = 0; n < 6; ++n) {
        while (s->frameCount() == n) {
            ASSERT_LT(pass, 1000);
            FakeClock::advanceSeconds(0.007);
            streamer->decodePass();
            ++pass;
        }
        EXPECT_EQ(s->frameCount(), n + 1);
        // The first pass whose movie time exceeds n x 0.04 s.
        int expected = 1;
        while (7 * expected <= 40 * int(n)) ++expected;
        EXPECT_EQ(pass, expected) << "frame " << n;
    }
}

TEST_F(VideoSurfaceTest, AMovieBehindCatchesUpOneFramePerPass) {
    QX::VideoSurface* s = open("movie_ogv", QXTest::movieBytes(smallMovie(10)));
    ASSERT_NE(s, nullptr);
    // Frames 0 to 5 are due at 0, 0.04 and so on up to 0.20 s, so six are waiting; frame 6 would
    // need more than 0.24 s. The clock then stands still, so each pass can only work off this
    // backlog.
    FakeClock::advanceSeconds(0.21);
    for (uint32_t pass = 1; pass <= 6; ++pass) {
        streamer->decodePass();
        EXPECT_EQ(s->frameCount(), pass);
    }
    // 6 x 0.04 s is past 0.21 s: nothing more until the clock moves.
    streamer->decodePass();
    streamer->decodePass();
    EXPECT_EQ(s->frameCount(), 6u);
}

// The ratio is divided as integers: 30000 / 1001 = 29.97 gives 29, and the frame time is then 1/29
// s. 1 / 2 gives 0, for which the frame time is 0 and not a division by zero.
TEST_F(VideoSurfaceTest, FrameRatesAreTheIntegerPartOfTheRatio) {
    const struct {
        uint32_t num, den, fps;
        float secondsPerFrame;
    } cases[] = {
        {25, 1, 25, 0.04f},
        {30000, 1001, 29, 1.0f / 29.0f},
        {24000, 1001, 23, 1.0f / 23.0f},
        {1, 2, 0, 0.0f},
    };
    int i = 0;
    for (const auto& c : cases) {
        MovieSpec spec = smallMovie(2);
        spec.fpsNumerator = c.num;
        spec.fpsDenominator = c.den;
        QX::VideoSurface* s = open("rate" + std::to_string(i++), QXTest::movieBytes(spec));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->fps(), c.fps) << c.num << "/" << c.den;
        EXPECT_FLOAT_EQ(s->secondsPerFrame(), c.secondsPerFrame) << c.num << "/" << c.den;
    }
}

TEST_F(VideoSurfaceTest, AFrameRateBelowOneDecodesOnEveryPass) {
    MovieSpec spec = smallMovie(5);
    spec.fpsNumerator = 1;
    spec.fpsDenominator = 2;
    QX::VideoSurface* s = open("slow_ogv", QXTest::movieBytes(spec));
    ASSERT_NE(s, nullptr);
    for (uint32_t pass = 1; pass <= 5; ++pass) {
        // With a frame time of 0, every frame is due as soon as the movie time is above 0. The
        // tiny step provides that, and the limit of one frame per pass sets the pace.
        FakeClock::advanceSeconds(1e-6);
        streamer->decodePass();
        EXPECT_EQ(s->frameCount(), pass);
    }
}

TEST_F(VideoSurfaceTest, AnInactiveApplicationFreezesTheClockWithoutAJumpOnReturn) {
    QX::VideoSurface* s = open("movie_ogv", QXTest::movieBytes(smallMovie(10)));
    ASSERT_NE(s, nullptr);
    FakeClock::advanceSeconds(0.05);
    // True means that the pass found a stream to play; the paused and finished cases get false.
    EXPECT_TRUE(streamer->decodePass());
    const float before = s->movieTime();
    EXPECT_NEAR(before, 0.05f, 1e-6);
    const uint32_t frames = s->frameCount();

    active = false;
    for (int i = 0; i < 5; ++i) {
        FakeClock::advanceSeconds(1.0);
        // The first of these passes comes a full second after the last active one, and even that
        // second is not added to the movie time below.
        EXPECT_FALSE(streamer->decodePass());
    }
    EXPECT_FALSE(s->isClockRunning());
    EXPECT_FLOAT_EQ(s->movieTime(), before);
    EXPECT_EQ(s->frameCount(), frames);

    active = true;
    FakeClock::advanceSeconds(0.01);
    EXPECT_TRUE(streamer->decodePass());  // restarts the clock from now: nothing of the pause counts
    EXPECT_TRUE(s->isClockRunning());
    // The 0.01 s that passed before the resuming pass is not counted either; the clock runs from
    // that pass on, and the next step is the first to show.
    EXPECT_FLOAT_EQ(s->movieTime(), before);
    FakeClock::advanceSeconds(0.01);
    streamer->decodePass();
    EXPECT_NEAR(s->movieTime(), before + 0.01f, 1e-6);
}

TEST_F(VideoSurfaceTest, AVorbisStreamBeforeTheTheoraStreamIsIgnored) {
    MovieSpec spec = smallMovie(8);
    spec.sound = true;
    const MovieTool::MovieFile movie = MovieTool::encodeMovie(spec);
    ASSERT_FALSE(movie.bytes.empty());
    // The file starts with the Vorbis identification page.
    ASSERT_GT(movie.bytes.size(), 40u);
    // An Ogg page header takes 27 bytes plus one for its single segment length, so the first
    // packet starts at byte 28. A Vorbis identification packet begins with type byte 1 and the
    // word vorbis.
    EXPECT_EQ(std::memcmp(movie.bytes.data() + 28, "\x01vorbis", 7), 0);

    QX::VideoSurface* s = open("sound_ogv", QXTest::toString(movie.bytes));
    ASSERT_NE(s, nullptr);
    runToEnd(s, 0.04);
    EXPECT_TRUE(s->isFinished());
    // The count covers the eight pictures only; no sound packet is taken for a frame.
    EXPECT_EQ(s->frameCount(), 8u);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(VideoSurfaceTest, EveryFrameShowsItsColourAndTheWhiteQuadrant) {
    QX::VideoSurface* s = open("movie_ogv", QXTest::movieBytes(smallMovie(8)));
    ASSERT_NE(s, nullptr);
    for (uint32_t n = 0; n < 8; ++n) {
        // One frame time per pass: pass n + 1 runs at (n + 1) x 0.04 s, past the due time of frame
        // n and not past that of frame n + 1.
        FakeClock::advanceSeconds(0.04);
        streamer->decodePass();
        ASSERT_EQ(s->frameCount(), n + 1);
        EXPECT_TRUE(s->isFrameReady());
        const std::vector<uint8_t> frame = s->copyFrame();
        ASSERT_EQ(frame.size(), 32u * 32u * 4u);
        EXPECT_EQ(frame[3], 255);
        // (24, 24) lies in the part with the frame's own colour and (4, 4) in the white quadrant
        // at the top left. The coding is lossy, so each channel may be off by up to 24.
        const Rgb colour = QXTest::pixelAt(frame, 32, 24, 24);
        EXPECT_TRUE(MovieTool::closeTo(colour, MovieTool::frameColour(int(n)), 24))
            << n << ": " << describe(colour);
        const Rgb white = QXTest::pixelAt(frame, 32, 4, 4);
        EXPECT_TRUE(MovieTool::closeTo(white, Rgb{255, 255, 255}, 24)) << describe(white);
    }
}

// A 640 x 360 picture is coded 640 x 368: only the picture is converted, and the buffer holds it
// exactly (the sanitizers catch a row written past it).
TEST_F(VideoSurfaceTest, ACodedFrameLargerThanThePictureStaysInsideTheBuffer) {
    MovieSpec spec;
    spec.pictureWidth = 640;
    spec.pictureHeight = 360;
    spec.frames = 2;
    spec.quality = 20;
    QX::VideoSurface* s = open("wide_ogv", QXTest::movieBytes(spec));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->frameWidth(), 640u);
    EXPECT_EQ(s->frameHeight(), 360u);
    runToEnd(s, 0.04);
    EXPECT_EQ(s->frameCount(), 2u);
    const std::vector<uint8_t> frame = s->copyFrame();
    ASSERT_EQ(frame.size(), 640u * 360u * 4u);
    EXPECT_TRUE(MovieTool::closeTo(QXTest::pixelAt(frame, 640, 10, 10), Rgb{255, 255, 255}, 24));
    // The very last pixel of the picture. A wrong row length or a start in the padding rows would
    // show here first.
    EXPECT_TRUE(MovieTool::closeTo(QXTest::pixelAt(frame, 640, 639, 359), MovieTool::frameColour(1), 24));
}

// A picture inside a much larger coded frame, away from its top-left corner: bands of two pixels on
// each side show that exactly the picture region is taken, from the top.
TEST_F(VideoSurfaceTest, ThePictureRegionIsTakenAtItsOffsetFromTheTop) {
    MovieSpec spec;
    spec.pictureWidth = 40;
    spec.pictureHeight = 20;
    spec.pictureX = 8;
    spec.pictureY = 2;
    spec.codedWidth = 64;
    spec.codedHeight = 64;
    spec.frames = 1;
    // The highest Theora quality, so that bands only two pixels wide survive the coding.
    spec.quality = 63;
    const Rgb blue{20, 20, 230}, green{20, 200, 20}, yellow{230, 230, 20}, cyan{20, 220, 220}, red{220, 20, 20};
    // Coordinates count from the picture's corner, not the coded frame's. The top and bottom bands
    // are tested first, so they also own the corners.
    spec.painter = [&](int, int x, int y) {
        if (y < 2) return blue;
        if (y >= 18) return green;
        if (x < 2) return yellow;
        if (x >= 38) return cyan;
        return red;
    };
    QX::VideoSurface* s = open("offset_ogv", QXTest::movieBytes(spec));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->frameWidth(), 40u);
    ASSERT_EQ(s->frameHeight(), 20u);
    runToEnd(s, 0.04);
    const std::vector<uint8_t> frame = s->copyFrame();
    ASSERT_EQ(frame.size(), 40u * 20u * 4u);
    const struct {
        uint32_t x, y;
        // Probes lie on both sides of each border: y = 1 is blue and y = 3 red, x = 1 yellow and x
        // = 3 red. A region that is shifted would miss some of them, and one taken upside down
        // would swap blue and green.
        Rgb colour;
    } probes[] = {
        {10, 0, blue}, {20, 1, blue}, {10, 19, green}, {30, 18, green}, {0, 10, yellow}, {1, 8, yellow},
        {39, 10, cyan}, {38, 12, cyan}, {10, 10, red}, {3, 10, red}, {36, 10, red}, {10, 3, red}, {10, 16, red},
    };
    for (const auto& p : probes) {
        const Rgb got = QXTest::pixelAt(frame, 40, p.x, p.y);
        // A wider tolerance than elsewhere: colour is stored at half resolution, so narrow bands
        // pick up some of their neighbours' colour.
        EXPECT_TRUE(MovieTool::closeTo(got, p.colour, 48)) << p.x << "," << p.y << ": " << describe(got);
    }
}

// The conversion is exact: the same planes decoded by bare libtheora, converted by the integer formula.
TEST_F(VideoSurfaceTest, TheConversionMatchesTheIntegerFormulaOnTheDecodedPlanes) {
    MovieSpec spec;
    spec.pictureWidth = 40;
    spec.pictureHeight = 20;
    spec.pictureX = 8;
    spec.pictureY = 2;
    spec.frames = 1;
    // Every column and row has its own colour, so a pixel taken from the wrong place gives a
    // mismatch. The largest values are 39 x 6 = 234 and 19 x 12 = 228, which fit a byte.
    spec.painter = [](int, int x, int y) { return Rgb{uint8_t(x * 6), uint8_t(y * 12), uint8_t(255 - x * 5)}; };
    const MovieTool::MovieFile movie = MovieTool::encodeMovie(spec);
    QX::VideoSurface* s = open("gradient_ogv", QXTest::toString(movie.bytes));
    ASSERT_NE(s, nullptr);
    runToEnd(s, 0.04);
    const std::vector<uint8_t> ours = s->copyFrame();

    theora_info info;
    theora_comment comment;
    theora_info_init(&info);
    theora_comment_init(&comment);
    // libtheora needs the three header packets in file order, with only the first marked as the
    // beginning of the stream. The cast is needed because ogg_packet holds a non-const pointer.
    for (const auto& h : movie.headerPackets) {
        ogg_packet p{};
        p.packet = const_cast<unsigned char*>(h.data());
        p.bytes = long(h.size());
        p.b_o_s = &h == &movie.headerPackets.front();
        ASSERT_GE(theora_decode_header(&info, &comment, &p), 0);
    }
    theora_state state;
    ASSERT_EQ(theora_decode_init(&state, &info), 0);
    ogg_packet p{};
    p.packet = const_cast<unsigned char*>(movie.framePackets[0].data());
    p.bytes = long(movie.framePackets[0].size());
    ASSERT_EQ(theora_decode_packetin(&state, &p), 0);
    yuv_buffer yuv;
    // The planes belong to the decoder state, so they are read before theora_clear below.
    ASSERT_EQ(theora_decode_YUVout(&state, &yuv), 0);
    // Divides by 128 rounding down, as an arithmetic right shift by 7 does, while plain division
    // rounds towards zero. For -1 it gives -(128 / 128) = -1 instead of 0, and for -129 it gives
    // -2.
    auto floorShift = [](int v) { return v >= 0 ? v / 128 : -((-v + 127) / 128); };
    auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    int mismatches = 0;
    for (uint32_t y = 0; y < 20; ++y) {
        for (uint32_t x = 0; x < 40; ++x) {
            // From picture to coded frame: with the offsets 8 and 2, pixel (0, 0) is read from
            // column 8, row 2. The colour planes have half the size both ways, hence the division
            // by 2 below.
            const uint32_t cx = x + info.offset_x, cy = y + info.offset_y;
            const int Y = yuv.y[cy * yuv.y_stride + cx];
            const int U = yuv.u[(cy / 2) * yuv.uv_stride + cx / 2] - 128;
            const int V = yuv.v[(cy / 2) * yuv.uv_stride + cx / 2] - 128;
            // Bytes are in the order red, green, blue, alpha. Each product is rounded down by
            // itself, so green is rounded twice: Y = 100 with V = -1 gives red 100 - 2 = 98.
            // Clamping comes before the cast, where 256 would otherwise turn into 0.
            const uint8_t expected[4] = {uint8_t(clamp(Y + floorShift(V * 175))),
                                         uint8_t(clamp(Y - floorShift(U * 44) - floorShift(V * 91))),
                                         uint8_t(clamp(Y + floorShift(U * 226))), 255};
            // Counted rather than asserted, so a wrong formula gives one failure with the number
            // of bad pixels, and the decoder is still cleared below.
            if (std::memcmp(expected, &ours[(y * 40 + x) * 4], 4) != 0) ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The state goes first, since it was initialised from info.
    theora_clear(&state);
    theora_info_clear(&info);
    theora_comment_clear(&comment);
}

TEST_F(VideoSurfaceTest, FilesThatAreNoPlayableMovieGiveNull) {
    const MovieTool::MovieFile movie = MovieTool::encodeMovie(smallMovie(3));
    // A Theora stream needs three headers before its first frame. The first case breaks off inside
    // the third, the second case ends before it, and the rest contain no Theora stream at all.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut_in_setup", QXTest::toString(MovieTool::cutInsideSetupHeader(movie))},
        {"headers_only_two", QXTest::toString(
                                 std::vector<unsigned char>(movie.bytes.begin(), movie.bytes.begin() + long(movie.setupPageBegin)))},
        {"empty", ""},
        {"not_ogg", "RIFF....WAVEfmt this is not an Ogg stream at all, not even close"},
        {"sound_only", QXTest::toString(MovieTool::encodeSoundTrack(0.5))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(open(c.name, c.bytes), nullptr) << c.name;
    }
    EXPECT_EQ(streamer->openStream("missing_ogv"), nullptr);
    EXPECT_EQ(streamer->openStream(nullptr), nullptr);
    // A refused file leaves no half-opened stream in the list.
    EXPECT_EQ(streamer->streamCount(), 0u);
}

TEST_F(VideoSurfaceTest, ABadPacketFinishesTheStream) {
    MovieSpec spec = smallMovie(6);
    // Frames 0 and 1 come before the damaged one, which gives the count of 2 below. Nothing after
    // the damage is played.
    spec.corruptFrame = 2;
    QX::VideoSurface* s = open("bad_ogv", QXTest::movieBytes(spec));
    ASSERT_NE(s, nullptr);
    const int passes = runToEnd(s, 0.04);
    // Shows that the stream ended by itself and was not stopped by the limit of runToEnd.
    EXPECT_LT(passes, 2000);
    EXPECT_TRUE(s->isFinished());
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->frameCount(), 2u);
    // A finished stream takes no part in later passes.
    FakeClock::advanceSeconds(1.0);
    EXPECT_FALSE(streamer->decodePass());
}

TEST_F(VideoSurfaceTest, AFileCutInsideTheFramesEndsTheMovieEarly) {
    const MovieTool::MovieFile movie = MovieTool::encodeMovie(smallMovie(30));
    // Four cuts: no frame data at all, a single byte of it, half of it, and everything but the
    // last byte. The headers are whole each time, so the file opens.
    for (size_t cut : {movie.headersEnd, movie.headersEnd + 1, movie.headersEnd + (movie.bytes.size() - movie.headersEnd) / 2,
                       movie.bytes.size() - 1}) {
        std::vector<unsigned char> bytes(movie.bytes.begin(), movie.bytes.begin() + long(cut));
        QX::VideoSurface* s = open("cut" + std::to_string(cut), QXTest::toString(bytes));
        ASSERT_NE(s, nullptr) << cut;
        EXPECT_LT(runToEnd(s, 0.04), 2000) << cut;
        EXPECT_TRUE(s->isFinished()) << cut;
        // Even one missing byte costs frames: the last Ogg page is then incomplete and is not
        // used.
        EXPECT_LT(s->frameCount(), 30u) << cut;
        streamer->closeStream(s);
    }
}

// A small file is read whole while the headers are parsed: its frames still all play.
TEST_F(VideoSurfaceTest, FramesAlreadyReadWithTheHeadersAreNotLost) {
    MovieSpec spec = smallMovie(4);
    spec.quality = 5;
    const std::string bytes = QXTest::movieBytes(spec);
    // The test depends on this: only a file smaller than one read is certain to arrive together
    // with its headers.
    ASSERT_LT(bytes.size(), size_t(QX::VideoSurface::kChunkSize));
    QX::VideoSurface* s = open("tiny_ogv", bytes);
    ASSERT_NE(s, nullptr);
    runToEnd(s, 0.04);
    EXPECT_EQ(s->frameCount(), 4u);
}

TEST_F(VideoSurfaceTest, AtMost127StreamsAreOpenAndClosingMovesTheRestDown) {
    files.addFile("m", QXTest::movieBytes(smallMovie(1)));
    // Hides the fixture's open method inside this test, so streams are opened through the streamer
    // directly.
    std::vector<QX::VideoSurface*> open;
    for (int i = 0; i < 127; ++i) {
        QX::VideoSurface* s = streamer->openStream("m");
        ASSERT_NE(s, nullptr) << i;
        open.push_back(s);
    }
    EXPECT_EQ(streamer->openStream("m"), nullptr);
    EXPECT_EQ(streamer->streamCount(), 127u);

    int foreign = 0;
    // The address of an int: the streamer may only compare it with the streams it has, never read
    // through it.
    streamer->closeStream(reinterpret_cast<QX::VideoSurface*>(&foreign));  // ignored
    streamer->closeStream(nullptr);
    EXPECT_EQ(streamer->streamCount(), 127u);
    // The stream is gone after this, so open[3] must not be used again; the loop at the end leaves
    // it out.
    streamer->closeStream(open[3]);
    EXPECT_EQ(streamer->streamCount(), 126u);
    // One of the 127 places is free again, so this open succeeds where the one above was refused.
    EXPECT_NE(streamer->openStream("m"), nullptr);
    // Every remaining stream is still stepped.
    FakeClock::advanceSeconds(0.04);
    // A single pass gives each open stream its one due frame, including those that moved down a
    // place.
    streamer->decodePass();
    for (size_t i = 0; i < open.size(); ++i) {
        if (i == 3) continue;
        EXPECT_EQ(open[i]->frameCount(), 1u) << i;
    }
}

TEST_F(VideoSurfaceTest, HostileFrameSizesAreRefusedBeforeTheDecoderAllocates) {
    MovieSpec spec = smallMovie(1);
    spec.pictureWidth = 4112;  // coded 4112: above the limit
    spec.pictureHeight = 16;
    spec.quality = 0;
    EXPECT_EQ(open("huge_ogv", QXTest::movieBytes(spec)), nullptr);
    // Other failures give null as well; the logged line shows that the size was the reason.
    EXPECT_TRUE(log.contains("ERROR: VideoSurface: unusable frame size 4112x16"));
}

}  // namespace
