// Textures from generated PNG, QXT and DDS files drawn on OpenGL and read back: every colour type, the
// tiled formats, DXT with and without S3TC, and a texture untextured in its first frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "files/config_manager.h"
#include "writers/dds_writer.h"
#include "memory/engine_allocators.h"
#include "writers/png_writer.h"
#include "writers/qxt_writer.h"
#include "render/render_system_dx8.h"
#include "support/gl_window_host.h"
#include "support/image_fixtures.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "support/texture_fixture.h"
#include "render/texture_manager.h"

namespace {

using QX::Platform::GLRenderDevice;

// Draws generated image files through the texture manager in an OpenGL window and compares the
// pixels read back with the picture each file was made from. A test calls start() first, puts a
// file into the in-memory file system and hands its name to expectDrawn(), which loads it, draws
// two frames and compares the second. The second one counts because a texture loaded before a
// frame is uploaded only once that frame has been drawn. Window, pictures and quads share the edge
// length below, so one texel falls on one pixel.
constexpr int kSize = 16;

// Opaque pixels whose colours are exact in 5:6:5, constant over each 4 x 4 block (so DXT keeps them).
std::vector<uint8_t> blockPicture() {
    static const uint32_t colors[] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF,
                                      0x000000FF, 0xFF00FFFF, 0xFFFF00FF, 0x00FFFFFF};
    std::vector<uint8_t> rgba(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Each row of blocks shifts the colours by three, so the rows start at colours 0, 3, 6
            // and 1 and all eight occur. Pixel (5, 9) lies in block (1, 2) and takes colors[(1 +
            // 6) % 8], the last one.
            const uint32_t c = colors[(x / 4 + y / 4 * 3) % 8];
            uint8_t* p = &rgba[(y * kSize + x) * 4];
            p[0] = uint8_t(c >> 24), p[1] = uint8_t(c >> 16), p[2] = uint8_t(c >> 8), p[3] = 0xFF;
        }
    }
    return rgba;
}

// The constructor makes only the window host; device() and frame() dereference the render system
// and so need a start() that returned true.
class TextureDisplayTest : public QXTest::DisplayTest {
protected:
    TextureDisplayTest() : config(QXTest::platformOfSize({kSize, kSize}), "en"), host("texture test", kSize, kSize) {
        allocators.init();
    }
    bool start() {
        rs = host.createRenderSystem();
        if (!rs) return false;
        manager = std::make_unique<QX::TextureManager>();
        return true;
    }
    // The manager goes before the render system, the reverse of start(), while the window host, a
    // member of the fixture, still exists.
    void TearDown() override {
        manager.reset();
        rs.reset();
    }
    GLRenderDevice& device() { return QXTest::glDevice(*rs); }
    // One frame with the record drawn; answers the window's pixels as R, G, B, A bytes.
    std::vector<uint8_t> frame(QX::RenderData* record) {
        EXPECT_TRUE(rs->beginScene());
        if (record) rs->addToBatch(record);
        rs->endScene();
        // Read before present(), because a swap may leave the back buffer's contents undefined.
        const std::vector<uint32_t> argb = QXTest::readWindow(*rs, 0, 0, kSize, kSize);
        rs->getDevice()->present();
        std::vector<uint8_t> out(argb.size() * 4);
        for (size_t i = 0; i < argb.size(); ++i) {
            // Each word is 0xAARRGGBB, so 0x00336699 becomes 33 66 99 FF. The window's own alpha
            // is dropped for a constant 0xFF, which keeps it out of the comparisons.
            out[i * 4] = uint8_t(argb[i] >> 16), out[i * 4 + 1] = uint8_t(argb[i] >> 8);
            out[i * 4 + 2] = uint8_t(argb[i]), out[i * 4 + 3] = 0xFF;
        }
        return out;
    }
    // Loads the file as a texture, draws it twice and checks the second frame against the picture
    // blended over black.
    void expectDrawn(const std::string& name, const std::vector<uint8_t>& picture) {
        SCOPED_TRACE(name);
        QX::Texture* texture = manager->takeTexture(name, "default");
        auto sprite = QXTest::texturedQuad(texture, kSize, kSize);
        frame(sprite.get());
        ASSERT_NE(texture->deviceTexture(), nullptr);
        const std::vector<uint8_t> shown = frame(sprite.get());
        int wrong = 0;
        // The limit is tested once per pixel, not per channel, so a wholly wrong picture reports
        // at most seven failures: four so far plus three from the next pixel.
        for (int i = 0; i < kSize * kSize && wrong < 5; ++i) {
            const int a = picture[i * 4 + 3];
            for (int k = 0; k < 3; ++k) {
                // Over black only the source term of the blend is left. Grey 30 with alpha 195
                // gives 30 * 195 / 255 = 22.9, cut to 22 here but possibly rounded to 23 by the
                // device, hence the tolerance of one.
                const int want = picture[i * 4 + k] * a / 255;
                if (std::abs(shown[i * 4 + k] - want) > 1) {
                    ADD_FAILURE() << "pixel " << i % kSize << "," << i / kSize << " channel " << k << ": " << int(shown[i * 4 + k])
                                  << " want " << want;
                    ++wrong;
                }
            }
        }
        // Two references are given back: the one the quad holds and the one takeTexture() counted.
        sprite->releaseTextures();
        texture->releaseReference();
    }

    QXTest::MemoryFileSystem files;
    QX::EngineAllocators allocators;
    QX::ConfigManager config;
    QXTest::GLWindowHost host;
    std::unique_ptr<QX::RenderSystem> rs;
    std::unique_ptr<QX::TextureManager> manager;
};

TEST_F(TextureDisplayTest, PngOfEveryColourTypeDrawsItsPixels) {
    ASSERT_TRUE(start());
    const auto rgba = QXTest::patternRGBA(kSize, kSize);
    const auto blocks = blockPicture();
    files.addFile("rgba_png", QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), kSize, kSize)));
    expectDrawn("rgba_png", rgba);

    QX::PngPicture rgb16;
    rgb16.width = rgb16.height = kSize, rgb16.colorType = 2, rgb16.bitDepth = 16;
    // Colour type 2 has no alpha, so every fourth byte is skipped. Times 257 widens a byte to 16
    // bits exactly: 0xFF becomes 0xFFFF and 0 stays 0.
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i % 4 != 3) rgb16.samples.push_back(uint16_t(blocks[i] * 257));
    }
    files.addFile("rgb16_png", QX::encodePng(rgb16));
    expectDrawn("rgb16_png", blocks);

    uint8_t palette[1024];
    std::string indices;
    ASSERT_TRUE(QX::paletteFromRGBA(blocks.data(), kSize, kSize, palette, indices));
    QX::PngPicture paletted;
    paletted.width = paletted.height = kSize, paletted.colorType = 3;
    // blockPicture() has eight colours, so eight entries are enough. The entries are four bytes
    // apart, but a PNG palette holds only red, green and blue, so the fourth byte is left out.
    for (int i = 0; i < 8; ++i) paletted.palette.insert(paletted.palette.end(), palette + i * 4, palette + i * 4 + 3);
    paletted.samples.assign(indices.begin(), indices.end());
    // Where char is signed, an index of 128 or more would arrive sign extended; the cast cuts it
    // back to a byte. The eight colours here stay far below that.
    for (auto& s : paletted.samples) s = uint8_t(s);
    files.addFile("palette_png", QX::encodePng(paletted));
    expectDrawn("palette_png", blocks);

    QX::PngPicture grey;
    grey.width = grey.height = kSize, grey.colorType = 4;
    std::vector<uint8_t> greyPicture;
    for (int i = 0; i < kSize * kSize; ++i) {
        // The grey wraps past 255 (pixel 86 gives 258, stored as 2), and the alpha runs through
        // seven steps from 255 down to 135, so blending is tested at many pairs.
        const uint8_t g = uint8_t(i * 3), a = uint8_t(255 - i % 7 * 20);
        grey.samples.push_back(g), grey.samples.push_back(a);
        greyPicture.insert(greyPicture.end(), {g, g, g, a});
    }
    files.addFile("grey_png", QX::encodePng(grey));
    expectDrawn("grey_png", greyPicture);
}

TEST_F(TextureDisplayTest, QxtAndDdsFilesDrawTheirPixels) {
    ASSERT_TRUE(start());
    const auto rgba = QXTest::patternRGBA(kSize, kSize);
    const auto blocks = blockPicture();
    files.addFile("tiles_qxt", QX::encodeQxtRGBA(rgba.data(), kSize, kSize));
    expectDrawn("tiles_qxt", rgba);
    uint8_t palette[1024];
    std::string indices;
    ASSERT_TRUE(QX::paletteFromRGBA(blocks.data(), kSize, kSize, palette, indices));
    files.addFile("palette_qxt",
                  QX::encodeQxtPalette(palette, reinterpret_cast<const uint8_t*>(indices.data()), kSize, kSize));
    expectDrawn("palette_qxt", blocks);
    files.addFile("raw_dds", QX::encodeDds(QX::DdsKind::RGBA, rgba.data(), kSize, kSize));
    expectDrawn("raw_dds", rgba);
}

TEST_F(TextureDisplayTest, DxtDrawsWithAndWithoutS3tc) {
    ASSERT_TRUE(start());
    const auto blocks = blockPicture();
    for (bool cpu : {false, true}) {
        if (!cpu && !device().hasS3tc()) continue;  // this context decodes on the CPU anyway
        // Set before the textures of this round are created, so that their uploads take the chosen
        // path.
        device().forceCpuDxtDecode(cpu);
        for (QX::DdsKind kind : {QX::DdsKind::DXT1, QX::DdsKind::DXT3, QX::DdsKind::DXT5}) {
            // The name carries both path and kind, so no round can be answered by a texture
            // registered in an earlier one.
            const std::string name = std::string(cpu ? "cpu" : "s3tc") + std::to_string(int(kind)) + "_dds";
            files.addFile(name, QX::encodeDds(kind, blocks.data(), kSize, kSize));
            expectDrawn(name, blocks);
        }
    }
}

TEST_F(TextureDisplayTest, UntexturedInTheFirstFrameAndEmptyTexturesAreBlack) {
    ASSERT_TRUE(start());
    const auto blocks = blockPicture();
    files.addFile("late_png", QX::encodePng(QX::PngPicture::fromRGBA(blocks.data(), kSize, kSize)));
    QX::Texture* texture = manager->takeTexture("late_png", "default");
    auto sprite = QXTest::texturedQuad(texture, kSize, kSize);
    const auto first = frame(sprite.get());
    // White is the quad's own colour, seen because no device texture exists yet while this frame
    // is drawn.
    EXPECT_EQ(QXTest::pixelAt(first.data(), kSize, 0, 0), (std::vector<uint8_t>{255, 255, 255, 255}));
    const auto second = frame(sprite.get());
    EXPECT_EQ(QXTest::pixelAt(second.data(), kSize, 0, 0), QXTest::pixelAt(blocks.data(), kSize, 0, 0));
    sprite->releaseTextures();

    // An empty texture draws transparent black until its owner writes into it.
    QX::Texture* empty = manager->createEmptyTexture(kSize, kSize);
    auto blank = QXTest::texturedQuad(empty, kSize, kSize);
    frame(blank.get());
    const auto shown = frame(blank.get());
    // The zero alpha lets the black background through; the 255 comes from frame(), not from the
    // texture.
    EXPECT_EQ(QXTest::pixelAt(shown.data(), kSize, 5, 5), (std::vector<uint8_t>{0, 0, 0, 255}));
    const auto movie = QXTest::solidRGBA(kSize, kSize, 0x336699FF);
    // False means the pixels were written; true is the answer while there is no device texture.
    // The frames above have already made one.
    EXPECT_FALSE(empty->updatePixels(movie.data(), kSize, kSize));
    const auto written = frame(blank.get());
    // The last pixel is checked, so a write that stopped early would show.
    EXPECT_EQ(QXTest::pixelAt(written.data(), kSize, 15, 15), (std::vector<uint8_t>{0x33, 0x66, 0x99, 255}));
    blank->releaseTextures();
}

}  // namespace
