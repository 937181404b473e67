// DDS decoding: the header's fields, the formats by flags and FourCC, the data after the header, and
// files that do not hold what their header says; the writer's DXT blocks decode back.
#include <cstring>

#include <gtest/gtest.h>

#include "render/dds_image.h"
#include "writers/dds_writer.h"
#include "support/image_fixtures.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"

namespace {

// Files are built in memory with the DDS writer, put into mFiles under a name and loaded back
// through DDSImage, which gets just the name and the package. Broken files are made by cutting or
// patching a good one. The writer test at the end needs no files and so no fixture: it compresses
// pixels and compares what decompressing gives back.
class DDSImageTest : public ::testing::Test {
protected:
    QXTest::MemoryFileSystem mFiles;
};

TEST_F(DDSImageTest, FormatComesFromFlagsAndFourCC) {
    const auto rgba = QXTest::patternRGBA(8, 4, 255);
    uint8_t palette[1024] = {};
    const std::string indices(6 * 5, '\1');
    // Sizes leave out the header. An 8 x 4 image is two 4 x 4 blocks, so 2 * 8 = 16 bytes for DXT1
    // and 2 * 16 = 32 for DXT3 and DXT5; RGBA takes 8 * 4 * 4 = 128. The palette image is 256
    // entries of 4 bytes, then 6 * 5 indices of one byte.
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t format, width, height, size;
    } cases[] = {
        {"dxt1", QX::encodeDds(QX::DdsKind::DXT1, rgba.data(), 8, 4), QX::IMAGE_FORMAT_DXT1, 8, 4, 16},
        {"dxt3", QX::encodeDds(QX::DdsKind::DXT3, rgba.data(), 8, 4), QX::IMAGE_FORMAT_DXT3, 8, 4, 32},
        {"dxt5", QX::encodeDds(QX::DdsKind::DXT5, rgba.data(), 8, 4), QX::IMAGE_FORMAT_DXT5, 8, 4, 32},
        {"rgba", QX::encodeDds(QX::DdsKind::RGBA, rgba.data(), 8, 4), QX::IMAGE_FORMAT_RAW, 8, 4, 128},
        {"palette", QX::encodeDdsPalette(palette, reinterpret_cast<const uint8_t*>(indices.data()), 6, 5),
         QX::IMAGE_FORMAT_PALETTE, 6, 5, 1024 + 30},
        // Every level the file holds is data: a second level of 4 x 2 adds one more block.
        {"dxt1 with two levels", QX::encodeDds(QX::DdsKind::DXT1, rgba.data(), 8, 4) + std::string(8, '\0'),
         QX::IMAGE_FORMAT_DXT1, 8, 4, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mFiles.addFile("image_dds", c.bytes);
        ASSERT_TRUE(QX::DDSImage::isDDS("image_dds", "default"));
        QX::DDSImage image;
        ASSERT_TRUE(image.load("image_dds", "default"));
        EXPECT_TRUE(image.isLoaded());
        EXPECT_EQ(image.getFormat(), c.format);
        EXPECT_EQ(image.getWidth(), c.width);
        EXPECT_EQ(image.getHeight(), c.height);
        // The pitch stays 0 for all formats here, raw and palette included, so a reader cannot
        // take the row length from it.
        EXPECT_EQ(image.getPitch(), 0u);
        // A wrong size has to end the test, because the comparison below reads that many bytes
        // from both buffers.
        ASSERT_EQ(image.getSize(), c.size);
        // Image data follows the 4-byte magic and the 124-byte header, hence 128. The bytes must
        // come through unchanged: blocks stay compressed.
        EXPECT_EQ(std::memcmp(image.getData(), c.bytes.data() + 128, c.size), 0);
    }
}

TEST_F(DDSImageTest, WrongMagicIsSilentAndShortFilesAreRefused) {
    const auto rgba = QXTest::patternRGBA(8, 8, 255);
    const std::string dxt5 = QX::encodeDds(QX::DdsKind::DXT5, rgba.data(), 8, 8);
    std::string zeroWidth = dxt5;
    // The width is the fourth 32-bit field of the header, 12 bytes in, after the 4-byte magic.
    std::memset(zeroWidth.data() + 4 + 12, 0, 4);
    {
        // Another file type is an ordinary answer, not an error: probe and load return false and
        // log nothing. The damaged DDS files below must leave a log line.
        QXTest::LogCapture log;
        mFiles.addFile("png_dds", "\x89PNG not a dds");
        EXPECT_FALSE(QX::DDSImage::isDDS("png_dds", "default"));
        QX::DDSImage image;
        EXPECT_FALSE(image.load("png_dds", "default"));
        EXPECT_FALSE(image.isLoaded());
        EXPECT_EQ(image.getData(), nullptr);
        EXPECT_TRUE(log.lines().empty());
    }
    // The good file has 128 + 4 * 16 = 192 bytes. Cutting at 100 ends inside the header; dropping
    // one byte leaves the last block incomplete.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"header cut short", dxt5.substr(0, 100)},
        {"first level cut short", dxt5.substr(0, dxt5.size() - 1)},
        {"zero width", zeroWidth},
    };
    // The capture and the image are new for each case, so a log line or state from one case cannot
    // satisfy the next.
    for (const auto& [what, bytes] : refused) {
        SCOPED_TRACE(what);
        QXTest::LogCapture log;
        mFiles.addFile("bad_dds", bytes);
        QX::DDSImage image;
        EXPECT_FALSE(image.load("bad_dds", "default"));
        EXPECT_FALSE(image.isLoaded());
        EXPECT_EQ(image.getData(), nullptr);
        EXPECT_EQ(image.getWidth(), 0u);
        EXPECT_FALSE(log.lines().empty());
    }
    // A missing file differs from a wrong one: the probe raises an assertion instead of returning
    // false.
    EXPECT_THROW(QX::DDSImage::isDDS("none_dds", "default"), QXTest::AssertionFailure);
}

TEST(DdsWriter, DxtBlocksDecodeBackExactlyForFlatAndTwoColourBlocks) {
    // Colours exact in 5:6:5; each 4 x 4 block holds at most two colours; sizes not multiples of 4.
    const uint32_t width = 10, height = 7;
    std::vector<uint8_t> rgba(width * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(y * width + x) * 4];
            // Columns 0 and 1 of a block are opaque red, 2 and 3 transparent blue. At width 10 the
            // last block column holds just x = 8 and 9, both red, which gives the flat blocks.
            const bool left = x % 4 < 2;
            p[0] = left ? 255 : 0, p[1] = 0, p[2] = left ? 0 : 255;
            p[3] = left ? 255 : 0;
        }
    }
    for (QX::DdsKind kind : {QX::DdsKind::DXT1, QX::DdsKind::DXT3, QX::DdsKind::DXT5}) {
        SCOPED_TRACE(int(kind));
        const auto blocks = QX::compressDxt(kind, rgba.data(), width, height);
        EXPECT_EQ(blocks.size(), QX::dxtLevelSize(kind, width, height));
        // Sizes round up to whole blocks: 10 x 7 needs 3 across and 2 down, so 48 bytes for DXT1
        // and 96 for the others.
        EXPECT_EQ(blocks.size(), 3u * 2 * (kind == QX::DdsKind::DXT1 ? 8 : 16));
        const auto back = QX::decompressDxt(kind, blocks.data(), blocks.size(), width, height);
        for (uint32_t i = 0; i < width * height; ++i) {
            const uint8_t* want = &rgba[i * 4];
            const uint8_t* got = &back[i * 4];
            EXPECT_EQ(got[3], want[3]) << i;
            // DXT1 marks a transparent texel with a colour code that decodes to black, so its blue
            // is lost and alpha alone is compared. DXT3 and DXT5 store alpha apart from colour, so
            // there the blue must survive.
            if (want[3] == 255 || kind != QX::DdsKind::DXT1) {  // DXT1's transparent texels are black
                EXPECT_EQ(std::vector<uint8_t>(got, got + 3), std::vector<uint8_t>(want, want + 3)) << i;
            }
        }
    }
}

}  // namespace
