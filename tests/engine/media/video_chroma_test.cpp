// Movies in each chroma format (4:2:0, 4:2:2, 4:4:4): colours of a frame with chroma detail at the
// format's own resolution, and the conversion against the decoded planes read at that resolution.
#include <gtest/gtest.h>
#include <theora/theora.h>

#include <cstring>
#include <memory>
#include <string>

#include "support/movie_fixture.h"
#include "support/test_support.h"
#include "media/video_surface_streamer.h"

namespace {

using MovieTool::ChromaFormat;
using MovieTool::MovieSpec;
using MovieTool::Rgb;
using QXTest::FakeClock;

// The shifts turn a luma position into the chroma position that covers it. For pixel (5, 3) that
// is (2, 1) in 4:2:0, (2, 3) in 4:2:2 and (5, 3) in 4:4:4.
struct Format {
    const char* name;
    ChromaFormat chroma;
    int shiftX, shiftY;
};
const Format kFormats[] = {
    {"4:2:0", ChromaFormat::Yuv420, 1, 1},
    {"4:2:2", ChromaFormat::Yuv422, 1, 0},
    {"4:4:4", ChromaFormat::Yuv444, 0, 0},
};

std::string describe(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

class VideoChromaTest : public ::testing::Test {
protected:
    // The test drives the streamer by hand: firstFrame() moves the fake clock and runs the decode
    // passes itself.
    VideoChromaTest() : streamer(std::make_unique<QX::VideoSurfaceStreamer>(QXTest::handDrivenStreamerSettings())) {}

    // Puts the movie into the memory file system, opens it by name and returns a copy of its first
    // frame. If the stream does not open, the result is empty, which the callers catch by checking
    // the size before they index into it.
    std::vector<uint8_t> firstFrame(const std::string& name, const std::string& bytes) {
        files.addFile(name, bytes);
        QX::VideoSurface* s = streamer->openStream(name.c_str());
        if (!s) return {};
        // Ten steps of 0.04 seconds at most, so a movie that never yields a frame makes the test
        // fail instead of hang.
        for (int pass = 0; pass < 10 && s->frameCount() == 0; ++pass) {
            FakeClock::advanceSeconds(0.04);
            streamer->decodePass();
        }
        return s->copyFrame();
    }

    QXTest::LogCapture log;
    QXTest::MemoryFileSystem files;
    // Declared last, so it is destroyed first, while the files and the log capture still exist.
    std::unique_ptr<QX::VideoSurfaceStreamer> streamer;
};

// Top half: columns that change colour as often as the format's chroma width allows; bottom half:
// rows that change as often as its chroma height allows.
TEST_F(VideoChromaTest, AKnownFrameShowsItsColoursInEachFormat) {
    const Rgb red{230, 30, 30}, blue{30, 30, 230}, green{30, 210, 30}, magenta{220, 30, 220};
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.name);
        MovieSpec spec;
        spec.pictureWidth = 32;
        spec.pictureHeight = 32;
        spec.frames = 1;
        // The top of Theora's quality scale, to keep the coding loss small beside the allowance
        // used below.
        spec.quality = 63;
        spec.chroma = f.chroma;
        // With a shift of 1 the stripes are two pixels wide (columns 0 and 1 red, 2 and 3 blue),
        // with a shift of 0 one pixel. Each chroma sample thus covers a single colour, and a
        // reader that used too coarse a chroma grid would show the wrong stripe.
        spec.painter = [&](int, int x, int y) {
            if (y < 16) return ((x >> f.shiftX) & 1) ? blue : red;
            return ((y >> f.shiftY) & 1) ? magenta : green;
        };
        const std::vector<uint8_t> frame = firstFrame(std::string("stripes_") + f.name, QXTest::movieBytes(spec));
        ASSERT_EQ(frame.size(), 32u * 32u * 4u);
        int wrong = 0;
        for (uint32_t y = 0; y < 32; ++y) {
            for (uint32_t x = 0; x < 32; ++x) {
                const Rgb got = QXTest::pixelAt(frame, 32, x, y);
                const Rgb want = spec.painter(0, int(x), int(y));
                // The coding is lossy, so the match is not exact. Adjoining stripes differ by 180
                // or more in at least two channels, so an allowance of 56 cannot mistake one for
                // the other.
                if (!MovieTool::closeTo(got, want, 56)) {
                    // Only the first four wrong pixels are printed; the count still covers the
                    // whole frame.
                    if (++wrong < 5) ADD_FAILURE() << x << "," << y << ": " << describe(got) << " for " << describe(want);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The same planes decoded by bare libtheora and converted by the integer formula, chroma read at
// the format's resolution.
TEST_F(VideoChromaTest, TheConversionReadsChromaAtTheStreamsResolution) {
    for (const Format& f : kFormats) {
        SCOPED_TRACE(f.name);
        MovieSpec spec;
        spec.pictureWidth = 40;
        spec.pictureHeight = 20;
        // The picture lies inside a larger coded frame, so the conversion also has to start at the
        // right place in the planes.
        spec.pictureX = 8;
        spec.pictureY = 2;
        spec.frames = 1;
        spec.chroma = f.chroma;
        // The colours wrap round at 256 and change sharply between pixels. How well they survive
        // the coding does not matter, because both sides decode the same packets.
        spec.painter = [](int, int x, int y) {
            return Rgb{uint8_t((x * 37) & 0xFF), uint8_t((y * 53) & 0xFF), uint8_t(255 - ((x * y * 11) & 0xFF))};
        };
        // The result is used twice: the file bytes go through the streamer, and the separate
        // packets go straight to libtheora for the reference.
        const MovieTool::MovieFile movie = MovieTool::encodeMovie(spec);
        const std::vector<uint8_t> ours = firstFrame(std::string("gradient_") + f.name, QXTest::toString(movie.bytes));
        ASSERT_EQ(ours.size(), 40u * 20u * 4u);

        theora_info info;
        theora_comment comment;
        theora_info_init(&info);
        theora_comment_init(&comment);
        for (const auto& h : movie.headerPackets) {
            ogg_packet p{};
            p.packet = const_cast<unsigned char*>(h.data());
            p.bytes = long(h.size());
            // libtheora accepts the first header packet only if it is marked as the beginning of
            // the stream; comparing addresses picks out that one.
            p.b_o_s = &h == &movie.headerPackets.front();
            ASSERT_GE(theora_decode_header(&info, &comment, &p), 0);
        }
        theora_state state;
        // Needs the info that the header packets have filled in, so it comes after all of them.
        ASSERT_EQ(theora_decode_init(&state, &info), 0);
        ogg_packet p{};
        p.packet = const_cast<unsigned char*>(movie.framePackets[0].data());
        p.bytes = long(movie.framePackets[0].size());
        ASSERT_EQ(theora_decode_packetin(&state, &p), 0);
        yuv_buffer yuv;
        // Fills yuv with pointers into the decoder's own planes, which stay usable only until
        // theora_clear() below.
        ASSERT_EQ(theora_decode_YUVout(&state, &yuv), 0);
        // Makes sure that the stream really has the chroma size the shifts describe, since the
        // index below depends on it.
        EXPECT_EQ(yuv.uv_width, yuv.y_width >> f.shiftX);
        EXPECT_EQ(yuv.uv_height, yuv.y_height >> f.shiftY);
        // Divides by 128 and rounds down for negative values too: -1 gives -1 and -129 gives -2,
        // where plain division would give 0 and -1.
        auto floorShift = [](int v) { return v >= 0 ? v / 128 : -((-v + 127) / 128); };
        auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
        int mismatches = 0;
        for (uint32_t y = 0; y < 20; ++y) {
            for (uint32_t x = 0; x < 40; ++x) {
                // x and y count within the picture, but the planes hold the whole coded frame, so
                // the picture's offset is added first.
                const uint32_t cx = x + info.offset_x, cy = y + info.offset_y;
                // Rows are a stride apart, which may be more than the plane's width.
                const uint32_t chroma = (cy >> f.shiftY) * uint32_t(yuv.uv_stride) + (cx >> f.shiftX);
                const int Y = yuv.y[cy * yuv.y_stride + cx];
                const int U = yuv.u[chroma] - 128;
                const int V = yuv.v[chroma] - 128;
                // Red, green, blue and alpha in fixed point with 128 as one. For Y = 100, U = 0
                // and V = -28, red is 100 - 39 = 61, green is 100 + 20 = 120 and blue is 100. The
                // two green terms are rounded separately; rounding their sum could differ by one.
                const uint8_t expected[4] = {uint8_t(clamp(Y + floorShift(V * 175))),
                                             uint8_t(clamp(Y - floorShift(U * 44) - floorShift(V * 91))),
                                             uint8_t(clamp(Y + floorShift(U * 226))), 255};
                // No allowance here: both sides start from the same decoded values, so each byte
                // has to be equal.
                if (std::memcmp(expected, &ours[(y * 40 + x) * 4], 4) != 0) ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0);
        // Ends this format's decoder; the next pass of the loop sets up new structures.
        theora_clear(&state);
        theora_info_clear(&info);
        theora_comment_clear(&comment);
    }
}

// Pictures of widths that are no multiple of eight, at odd offsets, in every format: each pixel is the
// integer formula on the decoded planes, the last columns of a row as well as the first.
TEST_F(VideoChromaTest, EveryColumnOfAnOddSizedPictureIsConvertedByTheFormula) {
    struct Size {
        int width, height, x, y;
    };
    // Taken in groups of eight, these widths leave 5, 1 and 7 columns over, so a conversion
    // working in such groups has to deal with short, medium and nearly full remainders.
    const Size kSizes[] = {{37, 19, 3, 1}, {9, 5, 1, 3}, {71, 6, 0, 0}};
    auto floorShift = [](int v) { return v >= 0 ? v / 128 : -((-v + 127) / 128); };
    auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    int index = 0;
    for (const Format& f : kFormats) {
        for (const Size& size : kSizes) {
            // Names the format and size in every failure message, since nine combinations run
            // through the same checks.
            SCOPED_TRACE(std::string(f.name) + " " + std::to_string(size.width) + "x" + std::to_string(size.height));
            MovieSpec spec;
            spec.pictureWidth = size.width;
            spec.pictureHeight = size.height;
            spec.pictureX = size.x;
            spec.pictureY = size.y;
            spec.frames = 1;
            spec.chroma = f.chroma;
            spec.painter = [](int, int x, int y) {
                return Rgb{uint8_t((x * 71) & 0xFF), uint8_t((y * 29 + x * 5) & 0xFF), uint8_t(255 - ((x * y * 13) & 0xFF))};
            };
            const MovieTool::MovieFile movie = MovieTool::encodeMovie(spec);
            const std::vector<uint8_t> ours =
                firstFrame("odd_" + std::to_string(index++), QXTest::toString(movie.bytes));
            // Four bytes per pixel with no padding after a row: 37 by 19 makes 2812 bytes.
            ASSERT_EQ(ours.size(), size_t(size.width) * size_t(size.height) * 4u);

            theora_info info;
            theora_comment comment;
            theora_info_init(&info);
            theora_comment_init(&comment);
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
            ASSERT_EQ(theora_decode_YUVout(&state, &yuv), 0);
            int mismatches = 0;
            for (uint32_t y = 0; y < uint32_t(size.height); ++y) {
                for (uint32_t x = 0; x < uint32_t(size.width); ++x) {
                    const uint32_t cx = x + info.offset_x, cy = y + info.offset_y;
                    // The offset has to be added before the shift. With an offset of 3 and halved
                    // chroma, pixels 0 and 1 lie at columns 3 and 4 and use chroma columns 1 and
                    // 2; shifting x alone would put both in the same one.
                    const uint32_t chroma = (cy >> f.shiftY) * uint32_t(yuv.uv_stride) + (cx >> f.shiftX);
                    const int Y = yuv.y[cy * yuv.y_stride + cx];
                    const int U = yuv.u[chroma] - 128;
                    const int V = yuv.v[chroma] - 128;
                    const uint8_t expected[4] = {uint8_t(clamp(Y + floorShift(V * 175))),
                                                 uint8_t(clamp(Y - floorShift(U * 44) - floorShift(V * 91))),
                                                 uint8_t(clamp(Y + floorShift(U * 226))), 255};
                    // Rows of the copied frame follow each other at the picture's width, not at
                    // the stride of the planes.
                    if (std::memcmp(expected, &ours[(y * uint32_t(size.width) + x) * 4], 4) != 0) {
                        // Prints the first three positions only, which is enough to tell a fault
                        // in the last columns from one in the whole row.
                        if (++mismatches < 4) ADD_FAILURE() << "pixel " << x << "," << y;
                    }
                }
            }
            EXPECT_EQ(mismatches, 0);
            theora_clear(&state);
            theora_info_clear(&info);
            theora_comment_clear(&comment);
        }
    }
}

}  // namespace
