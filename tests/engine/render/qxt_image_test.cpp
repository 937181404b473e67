// QXT decoding: both tiled formats, the writer's round trip, and headers that do not fit their file.
#include <cstring>

#include <gtest/gtest.h>

#include "memory/engine_allocators.h"
#include "render/qxt_image.h"
#include "writers/qxt_writer.h"
#include "support/image_fixtures.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"

namespace {

using QXTest::AssertionFailure;

// Builds the 20 header bytes: four magic characters, then the four numbers, each with its low byte
// first, so a height of 264 (0x108) becomes 08 01 00 00. Nothing is checked here, which lets a
// test pair a header with bytes that contradict it.
std::string header(uint32_t format, uint32_t width, uint32_t height, uint32_t dataSize) {
    std::string out = "QXT.";
    for (uint32_t v : {format, width, height, dataSize}) {
        for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
    }
    return out;
}

class QXTImageTest : public ::testing::Test {
protected:
    // The allocators must be initialised before a test body loads an image, because loading takes
    // its scratch space from their stack.
    QXTImageTest() { mAllocators.init(); }
    QX::EngineAllocators mAllocators;
    QXTest::MemoryFileSystem mFiles;
};

TEST_F(QXTImageTest, Format2EightByEightIsTwoTilesSideBySide) {
    // Tile pixel p of tile t holds (t, p): tile 0 covers x 0..3, tile 1 x 4..7, each 8 rows down.
    std::string data;
    for (int t = 0; t < 2; ++t) {
        for (int p = 0; p < 32; ++p) data += std::string{char(t), char(p), 0, char(0xFF)};
    }
    mFiles.addFile("tiles_qxt", header(2, 8, 8, uint32_t(data.size())) + data);
    ASSERT_TRUE(QX::QXTImage::isQXT("tiles_qxt", "default"));
    QX::QXTImage image;
    ASSERT_TRUE(image.load("tiles_qxt", "default"));
    EXPECT_EQ(image.getFormat(), QX::IMAGE_FORMAT_RGBA);
    EXPECT_EQ(image.getWidth(), 8u);
    EXPECT_EQ(image.getHeight(), 8u);
    // The pitch counts pixels, not bytes: 8 here, while a row takes 32 bytes.
    EXPECT_EQ(image.getPitch(), 8u);
    ASSERT_EQ(image.getSize(), 8u * 8 * 4);
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            // Pixel (5, 2) should read tile 5 / 4 = 1 and tile pixel 2 * 4 + 5 % 4 = 9, which the
            // file stores at data byte (32 + 9) * 4 = 164. A decoder that copied the rows straight
            // through would fail here.
            const auto px = QXTest::pixelAt(image.getData(), 8, x, y);
            EXPECT_EQ(px[0], x / 4) << x << "," << y;
            EXPECT_EQ(px[1], y * 4 + x % 4) << x << "," << y;
        }
    }
}

TEST_F(QXTImageTest, Format3AllZeroIndicesGiveTheFirstPaletteEntry) {
    // The palette takes 1024 bytes, four for each of 256 entries, and one index byte per pixel
    // follows. With all indices equal, the result does not depend on the order of the tiles.
    std::string data(1024 + 16 * 8, '\0');
    std::memcpy(data.data(), "\x12\x34\x56\x78", 4);
    data[4] = 'x';  // entry 1 is never used
    mFiles.addFile("flat_qxt", header(3, 16, 8, uint32_t(data.size())) + data);
    QX::QXTImage image;
    ASSERT_TRUE(image.load("flat_qxt", "default"));
    EXPECT_EQ(image.getFormat(), QX::IMAGE_FORMAT_RGBA);
    for (uint32_t i = 0; i < 16 * 8; ++i) {
        EXPECT_EQ(QXTest::pixelAt(image.getData(), 16, i % 16, i / 16), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78}));
    }
}

TEST_F(QXTImageTest, WriterRoundTripsBothFormats) {
    const auto rgba = QXTest::patternRGBA(32, 24);
    mFiles.addFile("rgba_qxt", QX::encodeQxtRGBA(rgba.data(), 32, 24));
    QX::QXTImage image;
    ASSERT_TRUE(image.load("rgba_qxt", "default"));
    // Comparing whole vectors checks the decoded size as well as the bytes.
    EXPECT_EQ(std::vector<uint8_t>(image.getData(), image.getData() + image.getSize()), rgba);

    // Few colours: a palette picture.
    std::vector<uint8_t> few(32 * 16 * 4);
    for (size_t i = 0; i < few.size() / 4; ++i) {
        // Gives the five values 0, 40, 80, 120 and 160. As 32 % 5 is 2, each row starts two
        // colours further on than the one above, so pixels put in the wrong row show up. Alpha
        // varies too and has to survive the palette.
        const uint8_t c = uint8_t(i % 5 * 40);
        few[i * 4] = c, few[i * 4 + 1] = uint8_t(255 - c), few[i * 4 + 2] = 7, few[i * 4 + 3] = uint8_t(c / 2);
    }
    uint8_t palette[1024];
    std::string indices;
    ASSERT_TRUE(QX::paletteFromRGBA(few.data(), 32, 16, palette, indices));
    mFiles.addFile("palette_qxt",
                   QX::encodeQxtPalette(palette, reinterpret_cast<const uint8_t*>(indices.data()), 32, 16));
    QX::QXTImage paletted;
    ASSERT_TRUE(paletted.load("palette_qxt", "default"));
    EXPECT_EQ(std::vector<uint8_t>(paletted.getData(), paletted.getData() + paletted.getSize()), few);
}

TEST_F(QXTImageTest, HeadersThatDoNotFitTheirFileAreRefused) {
    const std::string rgba8x8(8 * 8 * 4, 'a');
    const std::string pal16x8(1024 + 16 * 8, '\0');
    // Where a dimension is at fault, the data size still agrees with it (6 * 8 * 4 = 192), so the
    // size check cannot be what refuses the file. In the huge case 0x10000 * 0x10000 wraps to 0 in
    // 32 bits, so a product computed that way would look small enough to fit.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"wrong magic", "QXT!" + header(2, 8, 8, 256).substr(4) + rgba8x8},
        {"short header", header(2, 8, 8, 256).substr(0, 12)},
        {"data size past the end", header(2, 8, 8, 256) + rgba8x8.substr(0, 100)},
        {"data size short of the pixels", header(2, 8, 8, 100) + rgba8x8},
        {"width not a multiple of 4", header(2, 6, 8, 192) + rgba8x8},
        {"height not a multiple of 8", header(2, 8, 4, 128) + rgba8x8},
        {"palette width not a multiple of 16", header(3, 8, 8, 1024 + 64) + pal16x8},
        {"palette data short", header(3, 16, 8, 1024) + pal16x8},
        {"zero size", header(2, 0, 0, 0)},
        {"huge size", header(2, 0x10000, 0x10000, 256) + rgba8x8},
    };
    for (const auto& [what, bytes] : refused) {
        SCOPED_TRACE(what);
        // A fresh capture for each case keeps the message of an earlier one from satisfying the
        // check.
        QXTest::LogCapture log;
        mFiles.addFile("bad_qxt", bytes);
        QX::QXTImage image;
        EXPECT_FALSE(image.load("bad_qxt", "default"));
        EXPECT_TRUE(log.contains("Failed to load QXT image bad_qxt"));
        EXPECT_EQ(image.getData(), nullptr);
        EXPECT_EQ(image.getWidth(), 0u);
        // This test allocates nothing itself, so any other value means a refused load kept its
        // scratch space.
        EXPECT_EQ(mAllocators.stack()->top(), 0u);
    }
}

TEST_F(QXTImageTest, UnknownFormatAndOversizeDataAreFailedAssertions) {
    // The size matches 8x8 pixels of four bytes, leaving the format as the only fault. Unlike the
    // refused headers, it raises an assertion instead of returning false.
    mFiles.addFile("format7_qxt", header(7, 8, 8, 256) + std::string(256, 'a'));
    QX::QXTImage image;
    EXPECT_THROW(image.load("format7_qxt", "default"), AssertionFailure);

    // More than the 512 KB of scratch space.
    const uint32_t width = 512, height = 264;
    // 512 * 264 * 4 is 540672 bytes, over the 524288 available; a height of 256 would come to
    // exactly that limit, and 264 is the next multiple of 8.
    mFiles.addFile("big_qxt", header(2, width, height, width * height * 4) + std::string(width * height * 4, 'b'));
    try {
        image.load("big_qxt", "default");
        FAIL() << "no assertion";
    } catch (const AssertionFailure& failure) {
        EXPECT_EQ(failure.description, "Failed to allocated memory block through the stack allocator");
    }
    EXPECT_EQ(mAllocators.stack()->top(), 0u);
}

TEST_F(QXTImageTest, ScratchSpaceIsGivenBack) {
    const auto rgba = QXTest::patternRGBA(64, 64);
    mFiles.addFile("a_qxt", QX::encodeQxtRGBA(rgba.data(), 64, 64));
    QX::StackAllocator* stack = mAllocators.stack();
    // Holding 100 bytes makes the starting top nonzero, so a load that emptied the whole stack
    // instead of returning to its own mark would be caught.
    ASSERT_NE(stack->alloc(100), nullptr);
    const uint32_t top = stack->top();
    for (int i = 0; i < 3; ++i) {
        QX::QXTImage image;
        ASSERT_TRUE(image.load("a_qxt", "default"));
        // Checked while the image is still alive: its decoded pixels must not occupy the stack.
        EXPECT_EQ(stack->top(), top);
    }
}

TEST_F(QXTImageTest, ProbeAndMissingFile) {
    mFiles.addFile("not_qxt", "DDS something else");
    EXPECT_FALSE(QX::QXTImage::isQXT("not_qxt", "default"));
    mFiles.addFile("tiny_qxt", "QX");
    EXPECT_FALSE(QX::QXTImage::isQXT("tiny_qxt", "default"));
    try {
        // A missing file is an assertion, whereas a file too short for the magic is merely not a
        // QXT.
        QX::QXTImage::isQXT("gone_qxt", "level1");
        FAIL() << "no assertion";
    } catch (const AssertionFailure& failure) {
        EXPECT_EQ(failure.description, "ERROR: file 'gone_qxt' not found in package 'level1'");
    }
}

}  // namespace
