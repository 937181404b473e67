// The S3TC decoders used when the context has no S3TC.
#include "platform/dxt_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using QX::Platform::TextureFormat;

uint32_t pixel(const std::vector<uint8_t>& out, int i) {
    return out[i * 4] | out[i * 4 + 1] << 8 | out[i * 4 + 2] << 16 | uint32_t(out[i * 4 + 3]) << 24;
}

TEST(DxtDecoderTest, ColourBlocksAndPunchThroughAlpha) {
    // Red and blue end colours; indices 0, 1, 2, 3 along the first row.
    const uint8_t four[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
    std::vector<uint8_t> out(16 * 4);
    QX::Platform::decodeDxt(TextureFormat::DXT1, four, 4, 4, out.data());
    EXPECT_EQ(pixel(out, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(out, 1), 0xFF0000FFu);
    EXPECT_EQ(pixel(out, 2), 0xFFAA0055u);  // two thirds red
    EXPECT_EQ(pixel(out, 3), 0xFF5500AAu);
    EXPECT_EQ(pixel(out, 4), 0xFFFF0000u);
    // End colours in the other order: three colours and transparent black.
    const uint8_t three[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};
    QX::Platform::decodeDxt(TextureFormat::DXT1, three, 4, 4, out.data());
    EXPECT_EQ(pixel(out, 2), 0xFF7F007Fu);
    EXPECT_EQ(pixel(out, 3), 0x00000000u);
}

TEST(DxtDecoderTest, ExplicitAndInterpolatedAlpha) {
    std::vector<uint8_t> out(16 * 4);
    uint8_t dxt3[16] = {0x50, 0x0F, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    QX::Platform::decodeDxt(TextureFormat::DXT3, dxt3, 4, 4, out.data());
    EXPECT_EQ(pixel(out, 0), 0x00FFFFFFu);
    EXPECT_EQ(pixel(out, 1), 0x55FFFFFFu);
    EXPECT_EQ(pixel(out, 2), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(out, 3), 0x00FFFFFFu);
    // Alpha 255 and 0 with indices 0, 1, 2 (six steps between them) on the first pixels.
    uint8_t dxt5[16] = {255, 0, 0x88, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    QX::Platform::decodeDxt(TextureFormat::DXT5, dxt5, 4, 4, out.data());
    EXPECT_EQ(pixel(out, 0) >> 24, 255u);
    EXPECT_EQ(pixel(out, 1) >> 24, 0u);
    EXPECT_EQ(pixel(out, 2) >> 24, 218u);  // (6 * 255) / 7
}

// An image smaller than a block writes only its own pixels.
TEST(DxtDecoderTest, PartialBlocksStayInsideTheImage) {
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    std::vector<uint8_t> out(2 * 3 * 4 + 4, 0xAB);
    QX::Platform::decodeDxt(TextureFormat::DXT1, block, 2, 3, out.data());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pixel(out, i), 0xFFFF0000u);
    EXPECT_EQ(pixel(out, 6), 0xABABABABu);
    EXPECT_EQ(QX::Platform::textureByteSize(TextureFormat::DXT1, 2, 3), 8u);
    EXPECT_EQ(QX::Platform::textureByteSize(TextureFormat::DXT5, 5, 5), 64u);
    EXPECT_EQ(QX::Platform::textureRowPitch(TextureFormat::A8R8G8B8, 5), 20u);
}

}  // namespace
