// PNG decoding: every colour type and depth to the formats the uploads read, the signature probe,
// broken files and padding to powers of two.
#include <gtest/gtest.h>
#include <zlib.h>

#include "render/png_image.h"
#include "writers/png_writer.h"
#include "support/image_fixtures.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"

namespace {

using QXTest::AssertionFailure;

// A PngCase pairs a picture for the PNG writer with the exact bytes the decoder must give. cases
// builds the table, and the first test encodes each picture, adds it to the memory file system and
// loads it by name. The later tests use the same path for interlacing, packages, damaged files and
// padding. Missing and damaged files show up as a thrown AssertionFailure, so those tests catch it
// and then look at what the image holds.
struct PngCase {
    const char* name;
    QX::PngPicture picture;
    uint32_t format;
    // Bytes in one row of pixels. For a palette image that is one byte per index, and the palette
    // in front counts towards size but not here.
    uint32_t pitch;
    uint32_t size;
    // Expected bytes of the image data from its start (palette first for palettised images).
    std::vector<uint8_t> data;
};

// Samples run row by row with one value per channel, so a w x h RGB picture needs w * h * 3 of
// them. They are 16 bits wide to hold every depth. The type is PNG's own number: 0 grey, 2 RGB, 3
// palette, 4 grey with alpha, 6 RGBA.
QX::PngPicture picture(uint32_t w, uint32_t h, int type, int depth, std::vector<uint16_t> samples) {
    QX::PngPicture p;
    p.width = w;
    p.height = h;
    p.colorType = type;
    p.bitDepth = depth;
    p.samples = std::move(samples);
    return p;
}

std::vector<PngCase> cases() {
    std::vector<PngCase> out;
    // RGB grows to four bytes per pixel with alpha 255, so two pixels give a pitch of 8. It keeps
    // its own format number, 1, apart from the 2 of images with alpha.
    out.push_back({"rgb8", picture(2, 1, 2, 8, {10, 20, 30, 40, 50, 60}), 1, 8, 8, {10, 20, 30, 255, 40, 50, 60, 255}});
    {
        // A transparent colour on an RGB image stays opaque.
        auto p = picture(2, 1, 2, 8, {10, 20, 30, 40, 50, 60});
        p.transparentColor = {10, 20, 30};
        out.push_back({"rgb8 with tRNS", p, 1, 8, 8, {10, 20, 30, 255, 40, 50, 60, 255}});
    }
    out.push_back({"rgba8", picture(1, 2, 6, 8, {1, 2, 3, 4, 5, 6, 7, 8}), 2, 4, 8, {1, 2, 3, 4, 5, 6, 7, 8}});
    // 16-bit samples keep their high byte with no rounding: 0x1234 gives 0x12 and 0x00FF gives
    // 0x00.
    out.push_back({"rgba16", picture(1, 1, 6, 16, {0x1234, 0xABCD, 0xFF00, 0x00FF}), 2, 4, 4, {0x12, 0xAB, 0xFF, 0x00}});
    out.push_back({"rgb16", picture(1, 1, 2, 16, {0x1234, 0xABCD, 0xFF00}), 1, 4, 4, {0x12, 0xAB, 0xFF, 0xFF}});
    {
        auto p = picture(3, 1, 3, 8, {2, 0, 1});
        p.palette = {10, 11, 12, 20, 21, 22, 30, 31, 32};
        // The palette comes first at four bytes per entry, 3 * 4 = 12, then one index byte per
        // pixel.
        out.push_back({"palette8", p, 3, 3, 12 + 3,
                       {10, 11, 12, 255, 20, 21, 22, 255, 30, 31, 32, 255, 2, 0, 1}});
    }
    {
        auto p = picture(3, 1, 3, 8, {2, 0, 1});
        p.palette = {10, 11, 12, 20, 21, 22, 30, 31, 32};
        p.transparency = {0, 128};  // shorter than the palette: the rest stays opaque
        out.push_back({"palette8 with tRNS", p, 3, 3, 12 + 3,
                       {10, 11, 12, 0, 20, 21, 22, 128, 30, 31, 32, 255, 2, 0, 1}});
    }
    {
        // Packed 2-bit indices come out one byte each.
        auto p = picture(5, 1, 3, 2, {3, 1, 0, 2, 3});
        p.palette = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
        // Four palette entries take 16 bytes and the five indices follow. The pitch is 5, the
        // unpacked row, though the file packs the row into two bytes.
        out.push_back({"palette2", p, 3, 5, 16 + 5,
                       {1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 4, 4, 4, 255, 3, 1, 0, 2, 3}});
    }
    // Grey is repeated into red, green and blue and comes out with the format of RGBA images, even
    // when the file has no alpha.
    out.push_back({"grey8", picture(2, 1, 0, 8, {7, 200}), 2, 8, 8, {7, 7, 7, 255, 200, 200, 200, 255}});
    // Low depths are stretched to the full range, so a 1-bit sample of 1 becomes 255, not 1.
    out.push_back({"grey1", picture(3, 1, 0, 1, {1, 0, 1}), 2, 12, 12,
                   {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}});
    out.push_back({"grey16", picture(1, 1, 0, 16, {0x8001}), 2, 4, 4, {0x80, 0x80, 0x80, 255}});
    out.push_back({"grey alpha", picture(2, 1, 4, 8, {9, 100, 50, 0}), 2, 8, 8, {9, 9, 9, 100, 50, 50, 50, 0}});
    return out;
}

class PngImageTest : public ::testing::Test {
protected:
    void add(const std::string& name, const std::string& bytes, const std::string& package = "default") {
        mFiles.addFile(name, bytes, package);
    }
    QXTest::MemoryFileSystem mFiles;
};

TEST_F(PngImageTest, DecodesEveryColourTypeToItsFormat) {
    for (const PngCase& c : cases()) {
        SCOPED_TRACE(c.name);
        std::string error;
        // An empty result means the writer refused the picture. Stopping here shows its error
        // instead of a misleading decoder failure.
        const std::string bytes = QX::encodePng(c.picture, &error);
        ASSERT_FALSE(bytes.empty()) << error;
        add("image_png", bytes);
        ASSERT_TRUE(QX::PngImage::isPng("image_png", "default"));
        QX::PngImage image;
        ASSERT_TRUE(image.load("image_png", "default"));
        EXPECT_EQ(image.getFormat(), c.format);
        EXPECT_EQ(image.getWidth(), c.picture.width);
        EXPECT_EQ(image.getHeight(), c.picture.height);
        // The decoded size equals the image size until padToPowerOfTwo makes the two differ.
        EXPECT_EQ(image.getDecodedWidth(), c.picture.width);
        EXPECT_EQ(image.getPitch(), c.pitch);
        // The line below builds a vector from the image's data and size, so a wrong size ends the
        // test first.
        ASSERT_EQ(image.getSize(), c.size);
        EXPECT_EQ(std::vector<uint8_t>(image.getData(), image.getData() + image.getSize()), c.data);
        EXPECT_EQ(image.getStorage(), QX::IMAGE_STORAGE_OWNED);
    }
}

TEST_F(PngImageTest, InterlacedGivesTheSamePixels) {
    // PNG interlacing works on tiles of 8 x 8 pixels. A 13 x 9 picture leaves cut tiles at the
    // right and bottom edges, where the passes have uneven lengths.
    const auto rgba = QXTest::patternRGBA(13, 9);
    QX::PngPicture p = QX::PngPicture::fromRGBA(rgba.data(), 13, 9);
    p.interlaced = true;
    add("interlaced_png", QX::encodePng(p));
    QX::PngImage image;
    ASSERT_TRUE(image.load("interlaced_png", "default"));
    EXPECT_EQ(std::vector<uint8_t>(image.getData(), image.getData() + image.getSize()), rgba);
}

TEST_F(PngImageTest, ReadsThroughAPackageFile) {
    const auto rgba = QXTest::solidRGBA(4, 4, 0x11223344);
    add("logo_png", QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), 4, 4)), "menu");
    QX::PngImage image;
    ASSERT_TRUE(image.load("logo_png", "menu"));
    // The last pixel is checked, and its bytes show that red is the highest byte of 0x11223344.
    EXPECT_EQ(QXTest::pixelAt(image.getData(), 4, 3, 3), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
}

TEST_F(PngImageTest, MissingFileIsAFailedAssertionInTheProbe) {
    // The text of the assertion is checked for the probe; for load the test asks just that it
    // throws.
    try {
        QX::PngImage::isPng("nothing_png", "default");
        FAIL() << "no assertion";
    } catch (const AssertionFailure& failure) {
        EXPECT_EQ(failure.name, "QX");
        EXPECT_EQ(failure.description, "ERROR: file 'nothing_png' not found in package 'default'");
    }
    QX::PngImage image;
    EXPECT_THROW(image.load("nothing_png", "default"), AssertionFailure);
}

TEST_F(PngImageTest, BrokenFilesAreFailedAssertions) {
    const auto rgba = QXTest::patternRGBA(16, 16);
    const std::string good = QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), 16, 16));
    std::string corrupt = good;
    // Flipping bits of one byte keeps the length and the chunk layout, so this differs from the
    // truncated files.
    corrupt[corrupt.size() / 2] ^= 0x5A;  // inside the image data: checksum or inflate error
    QX::PngPicture huge = QX::PngPicture::fromRGBA(rgba.data(), 1, 1);
    std::string oversize = QX::encodePng(huge);
    // A width of 65536 in the header chunk, with its checksum made to match.
    oversize[16] = 0x00, oversize[17] = 0x01, oversize[18] = 0x00, oversize[19] = 0x00;
    // The header chunk's type starts at byte 12, after the 8-byte signature and a 4-byte length.
    // The checksum covers the type and 13 bytes of data, 17 in all, and is stored at byte 29 with
    // the highest byte first. Without this step the file would fail on its checksum and the width
    // would not be tested.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(oversize.data() + 12), 17);
    for (int i = 0; i < 4; ++i) oversize[29 + i] = char(crc >> (24 - 8 * i));
    const std::vector<std::pair<std::string, std::string>> broken = {
        {"no signature", "GIF89a and then some bytes"},
        {"signature only", good.substr(0, 8)},
        {"truncated header", good.substr(0, 20)},
        {"truncated data", good.substr(0, good.size() / 2)},
        {"corrupt data", corrupt},
        {"too large", oversize},
    };
    // load must throw with an empty description for each kind of damage, and the image must hold
    // no data afterwards, so nothing half decoded can be used.
    for (const auto& [what, bytes] : broken) {
        SCOPED_TRACE(what);
        add("broken_png", bytes);
        QX::PngImage image;
        try {
            image.load("broken_png", "default");
            ADD_FAILURE() << "no assertion";
        } catch (const AssertionFailure& failure) {
            EXPECT_EQ(failure.description, "");
        }
        EXPECT_EQ(image.getData(), nullptr);
        EXPECT_EQ(image.getSize(), 0u);
    }
    // The same bytes that make load throw give a plain false from the probe, so a caller can try
    // another format.
    add("broken_png", "GIF89a and then some bytes");
    EXPECT_FALSE(QX::PngImage::isPng("broken_png", "default"));
}

TEST_F(PngImageTest, PadToPowerOfTwoKeepsPixelsAndZeroesThePadding) {
    const auto rgba = QXTest::patternRGBA(300, 200);
    add("logo_png", QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), 300, 200)));
    QX::PngImage image;
    ASSERT_TRUE(image.load("logo_png", "default"));
    // Each side grows to the next power of two by itself: 300 to 512 and 200 to 256. The decoded
    // size keeps 300 x 200, which tells the picture from its padding.
    image.padToPowerOfTwo();
    EXPECT_EQ(image.getWidth(), 512u);
    EXPECT_EQ(image.getHeight(), 256u);
    EXPECT_EQ(image.getPitch(), 512u * 4);
    EXPECT_EQ(image.getSize(), 512u * 256 * 4);
    EXPECT_EQ(image.getDecodedWidth(), 300u);
    EXPECT_EQ(image.getDecodedHeight(), 200u);
    const uint8_t* data = image.getData();
    // The widths passed differ because the rows move: this pixel lies at (199 * 512 + 299) * 4 in
    // the padded image and at (199 * 300 + 299) * 4 in the source.
    EXPECT_EQ(QXTest::pixelAt(data, 512, 299, 199), QXTest::pixelAt(rgba.data(), 300, 299, 199));
    EXPECT_EQ(QXTest::pixelAt(data, 512, 0, 0), QXTest::pixelAt(rgba.data(), 300, 0, 0));
    // The three zero pixels are the first to the right of the picture, the far corner and the
    // first below it.
    EXPECT_EQ(QXTest::pixelAt(data, 512, 300, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(QXTest::pixelAt(data, 512, 511, 255), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(QXTest::pixelAt(data, 512, 0, 200), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(PngImageTest, PadToPowerOfTwoLeavesOtherImagesAlone) {
    const auto rgba = QXTest::patternRGBA(256, 128);
    add("square_png", QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), 256, 128)));
    QX::PngImage image;
    ASSERT_TRUE(image.load("square_png", "default"));
    // Both sides are powers of two already, so size and bytes must stay as they were; the image
    // need not be square.
    image.padToPowerOfTwo();
    EXPECT_EQ(image.getWidth(), 256u);
    EXPECT_EQ(image.getHeight(), 128u);
    EXPECT_EQ(std::vector<uint8_t>(image.getData(), image.getData() + image.getSize()), rgba);

    // Only 32-bit RGBA images are padded.
    add("rgb_png", QX::encodePng(picture(3, 3, 2, 8, std::vector<uint16_t>(27, 9))));
    QX::PngImage rgb;
    ASSERT_TRUE(rgb.load("rgb_png", "default"));
    rgb.padToPowerOfTwo();
    EXPECT_EQ(rgb.getWidth(), 3u);
}

}  // namespace
