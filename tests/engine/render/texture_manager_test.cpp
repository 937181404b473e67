// Textures and their manager on the recording device: the registry and its counts, the release at the
// end of the frame, uploads of every image kind (bounded by the image's data), empty and render
// textures, device resets and pixel updates.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "writers/dds_writer.h"
#include "render/png_image.h"
#include "writers/png_writer.h"
#include "writers/qxt_writer.h"
#include "support/image_fixtures.h"
#include "support/test_support.h"
#include "support/texture_fixture.h"

namespace {

using QXTest::AssertionFailure;
using QXTest::DirtyTexture;
using QXTest::TextureWorld;

// Tests the texture manager and its textures against a recording device, where uploaded bytes,
// locks and draws can be inspected without a window. Textures are registered by name and package
// and wait on a pending list until the end of a frame, which uploads their image and destroys
// those whose last reference is gone. So a test usually asks for a texture, calls world.frame()
// and only then looks at the device texture. Failed engine assertions arrive as exceptions, which
// lets the tests check their text.
std::string pngOf(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h) {
    return QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), w, h));
}

// Gives the byte order an A8R8G8B8 texture has in memory on a little-endian machine: the pixel 1,
// 2, 3, 4 becomes 3, 2, 1, 4. The length must be a multiple of four.
std::vector<uint8_t> bgra(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out(rgba.size());
    for (size_t i = 0; i < rgba.size(); i += 4) {
        out[i] = rgba[i + 2], out[i + 1] = rgba[i + 1], out[i + 2] = rgba[i], out[i + 3] = rgba[i + 3];
    }
    return out;
}

// The same name is stored in two packages with different sizes, 4 x 4 and 2 x 2, so the width
// tells which file a texture came from.
class TextureManagerTest : public ::testing::Test {
protected:
    TextureManagerTest() {
        world.files.addFile("a_png", pngOf(QXTest::patternRGBA(4, 4), 4, 4));
        world.files.addFile("a_png", pngOf(QXTest::solidRGBA(2, 2, 0x10203040), 2, 2), "level1");
    }
    QX::TextureManager& manager() { return *world.manager; }
    TextureWorld world;
};

TEST_F(TextureManagerTest, GettingTwiceGivesTheSameTextureAndCountsNothing) {
    QX::Texture* first = manager().getTexture("a_png", "default");
    QX::Texture* second = manager().getTexture("a_png", "default");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getRefCount(), 0);
    EXPECT_EQ(manager().findTexture("a_png", "default"), first);
    EXPECT_EQ(manager().findTexture("b_png", "default"), nullptr);
    // Asking twice queues the upload only once.
    EXPECT_EQ(manager().pendingCount(), 1u);
    EXPECT_EQ(world.files.reader().opens(), 2);  // the probe and the decode, once

    // Taking counts in the same step.
    EXPECT_EQ(manager().takeTexture("a_png", "default"), first);
    EXPECT_EQ(first->getRefCount(), 1);
}

TEST_F(TextureManagerTest, TheSameNameInTwoPackagesGivesTwoTextures) {
    QX::Texture* a = manager().getTexture("a_png", "default");
    QX::Texture* b = manager().getTexture("a_png", "level1");
    EXPECT_NE(a, b);
    EXPECT_EQ(a->getWidth(), 4u);
    EXPECT_EQ(b->getWidth(), 2u);
    EXPECT_EQ(manager().textureCount("default"), 1u);
    EXPECT_EQ(manager().textureCount("level1"), 1u);
    EXPECT_EQ(manager().textureNames("default"), (std::vector<std::string>{"a_png"}));
    EXPECT_EQ(manager().textureNames("level1"), (std::vector<std::string>{"a_png"}));
    EXPECT_TRUE(manager().textureNames("level2").empty());
}

TEST_F(TextureManagerTest, TheLastReleaseDestroysAtTheNextEndOfFrame) {
    QX::Texture* texture = manager().takeTexture("a_png", "default");
    // Two references now: one from takeTexture() and this one, so the first release below must not
    // destroy anything.
    texture->addReference();
    world.frame();
    ASSERT_TRUE(texture->isUploaded());

    manager().releaseTexture(texture);
    EXPECT_EQ(texture->getRefCount(), 1);
    EXPECT_EQ(manager().findTexture("a_png", "default"), texture);
    manager().releaseTexture(texture);
    // The last release unregisters the texture at once, but the object stays on the destroy list
    // until processPending(). That is why the pointer can still be passed in below.
    EXPECT_EQ(manager().findTexture("a_png", "default"), nullptr);
    EXPECT_EQ(manager().destroyCount(), 1u);
    EXPECT_EQ(manager().textureCount("default"), 0u);

    // Not registered any more: a third release does nothing.
    manager().releaseTexture(texture);
    EXPECT_EQ(manager().destroyCount(), 1u);

    QXTest::LogCapture log;
    // This frees the texture, so the old pointer must not be used from here on.
    manager().processPending();
    EXPECT_EQ(manager().destroyCount(), 0u);
    // The text stops at 0x because the handle's value differs from run to run.
    EXPECT_TRUE(log.contains("Texture::destroy() mTextureUsage 0 mTextureFormat 1 mHandle 0x"));

    // Loading it again makes a new texture.
    QX::Texture* again = manager().getTexture("a_png", "default");
    // The zero count and the missing upload show that it is new. Comparing pointers would prove
    // nothing, since the freed address may be used again.
    EXPECT_EQ(again->getRefCount(), 0);
    EXPECT_FALSE(again->isUploaded());
}

TEST_F(TextureManagerTest, ReleasingBeforeTheUploadTakesItOffThePendingList) {
    QX::Texture* texture = manager().takeTexture("a_png", "default");
    EXPECT_EQ(manager().pendingCount(), 1u);
    manager().releaseTexture(texture);
    // A texture left on the pending list would be uploaded after its destruction, so the release
    // takes it off and frees its image right away.
    EXPECT_EQ(manager().pendingCount(), 0u);
    EXPECT_EQ(texture->getImage(), nullptr);
    world.frame();
    EXPECT_EQ(manager().destroyCount(), 0u);
}

TEST_F(TextureManagerTest, RenderDataHoldsAndGivesBackReferences) {
    QX::Texture* texture = manager().getTexture("a_png", "default");
    {
        auto quad = QXTest::texturedQuad(texture, 4, 4);
        // getTexture() counted nothing, so this one reference is the quad's, and giving it back is
        // the last release.
        EXPECT_EQ(texture->getRefCount(), 1);
        quad->releaseTextures();
    }
    EXPECT_EQ(manager().findTexture("a_png", "default"), nullptr);
}

TEST_F(TextureManagerTest, UntexturedInTheFrameItLoadsTexturedFromTheNext) {
    QX::Texture* texture = manager().getTexture("a_png", "default");
    auto quad = QXTest::texturedQuad(texture, 4, 4);
    auto& device = world.device();

    // Draws recorded earlier are dropped, so front() is the first draw of the coming frame.
    device.draws.clear();
    world.frame({quad.get()});
    ASSERT_FALSE(device.draws.empty());
    // The batch is drawn before the pending list is processed, so the quad has no texture in this
    // frame although its upload is done when frame() returns.
    EXPECT_EQ(device.draws.front().texture0, nullptr);
    ASSERT_NE(texture->deviceTexture(), nullptr);
    EXPECT_EQ(texture->getImage(), nullptr);  // freed once uploaded
    EXPECT_EQ(manager().pendingCount(), 0u);

    device.draws.clear();
    world.frame({quad.get()});
    ASSERT_FALSE(device.draws.empty());
    EXPECT_EQ(device.draws.front().texture0, texture->deviceTexture());
    quad->releaseTextures();
}

TEST_F(TextureManagerTest, UploadsEveryImageKindWithinItsData) {
    const auto rgba = QXTest::patternRGBA(16, 8);
    // A palette picture of a few colours.
    std::vector<uint8_t> few(16 * 8 * 4);
    for (size_t i = 0; i < few.size() / 4; ++i) {
        // Only three colours occur: red 0, 100 or 200 with alpha 255, 254 or 253. The differing
        // alphas show whether a format keeps the palette's transparency.
        few[i * 4] = uint8_t(i % 3 * 100), few[i * 4 + 1] = 5, few[i * 4 + 2] = 6, few[i * 4 + 3] = uint8_t(255 - i % 3);
    }
    uint8_t palette[1024];
    std::string indices;
    ASSERT_TRUE(QX::paletteFromRGBA(few.data(), 16, 8, palette, indices));
    const auto* idx = reinterpret_cast<const uint8_t*>(indices.data());
    QX::PngPicture palettePng;
    palettePng.width = 16, palettePng.height = 8, palettePng.colorType = 3;
    for (int i = 0; i < 3; ++i) {
        // PNG keeps palette alpha apart from the colours, so each four-byte entry is split into
        // three colour bytes and one transparency byte.
        palettePng.palette.insert(palettePng.palette.end(), palette + i * 4, palette + i * 4 + 3);
        palettePng.transparency.push_back(palette[i * 4 + 3]);
    }
    palettePng.samples.assign(idx, idx + indices.size());

    QX::PngPicture rgbPng;
    rgbPng.width = 2, rgbPng.height = 1, rgbPng.colorType = 2, rgbPng.samples = {1, 2, 3, 4, 5, 6};

    // A raw DDS whose data stops halfway: the rest is zero, nothing past the data is read.
    std::string shortRaw = QX::encodeDds(QX::DdsKind::RGBA, rgba.data(), 16, 8);
    // 128 bytes of header and 16 * 4 * 4 = 256 bytes of pixels remain, which is four of the eight
    // rows.
    shortRaw.resize(128 + 16 * 4 * 4);
    std::vector<uint8_t> shortExpected = bgra(rgba);
    std::fill(shortExpected.begin() + 16 * 4 * 4, shortExpected.end(), 0);

    struct Case {
        const char* name;
        std::string bytes;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"rgba png", pngOf(rgba, 16, 8), bgra(rgba)},
        {"rgb png", QX::encodePng(rgbPng), {3, 2, 1, 255, 6, 5, 4, 255}},
        {"palette png", QX::encodePng(palettePng), bgra(few)},
        {"qxt", QX::encodeQxtRGBA(rgba.data(), 16, 8), bgra(rgba)},
        {"palette qxt", QX::encodeQxtPalette(palette, idx, 16, 8), bgra(few)},
        {"palette dds", QX::encodeDdsPalette(palette, idx, 16, 8), bgra(few)},
        {"raw dds cut short", shortRaw, shortExpected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.files.addFile(c.name, c.bytes);
        QX::Texture* texture = manager().getTexture(c.name, "default");
        // The texture is uploaded although nothing draws it: being on the pending list is enough.
        world.frame();
        DirtyTexture* device = TextureWorld::dirty(texture);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->format(), QX::Platform::TextureFormat::A8R8G8B8);
        // A discarding lock promises nothing about the old contents, so the upload has to write
        // the whole level, including the part the file has no data for.
        EXPECT_TRUE(device->lastDiscard);
        EXPECT_EQ(device->unlocks, 1);
        EXPECT_EQ(device->bytes, c.expected);
    }
}

TEST_F(TextureManagerTest, DxtUploadsCopyWholeBlocksBoundedByTheData) {
    const auto rgba = QXTest::patternRGBA(6, 5, 255);
    for (QX::DdsKind kind : {QX::DdsKind::DXT1, QX::DdsKind::DXT3, QX::DdsKind::DXT5}) {
        SCOPED_TRACE(int(kind));
        const std::string name = "dxt" + std::to_string(int(kind)) + "_dds";
        const std::string file = QX::encodeDds(kind, rgba.data(), 6, 5);
        world.files.addFile(name, file);
        QX::Texture* texture = manager().getTexture(name, "default");
        world.frame();
        DirtyTexture* device = TextureWorld::dirty(texture);
        ASSERT_NE(device, nullptr);
        // 6 x 5 is 2 x 2 blocks, all four copied.
        const size_t level = QX::dxtLevelSize(kind, 6, 5);
        ASSERT_EQ(device->bytes.size(), level);
        // The blocks follow the 128-byte header in the file and must reach the device unchanged,
        // still compressed.
        EXPECT_EQ(std::memcmp(device->bytes.data(), file.data() + 128, level), 0);
    }
    // Extra levels in the file are not copied into level 0.
    const auto big = QXTest::patternRGBA(8, 8, 255);
    // 8 x 8 in DXT1 is four blocks, 32 bytes; the eight bytes added stand for one more block, as a
    // 4 x 4 level would need.
    world.files.addFile("mips_dds", QX::encodeDds(QX::DdsKind::DXT1, big.data(), 8, 8) + std::string(8, 'x'));
    QX::Texture* mips = manager().getTexture("mips_dds", "default");
    // getSize() counts all the image data, 32 + 8, while the device texture below holds level 0
    // alone.
    EXPECT_EQ(mips->getSize(), 40u);
    world.frame();
    EXPECT_EQ(TextureWorld::dirty(mips)->bytes.size(), 32u);
}

TEST_F(TextureManagerTest, EmptyTexturesAreZeroFilledAndNumberedFromZero) {
    QXTest::LogCapture log;
    QX::Texture* first = manager().createEmptyTexture(8, 4);
    QX::Texture* second = manager().createEmptyTexture(2, 2);
    // The generated names are registered in the default package like file names, so they can be
    // looked up there.
    EXPECT_EQ(manager().findTexture("emptytexture0", "default"), first);
    EXPECT_EQ(manager().findTexture("emptytexture1", "default"), second);
    EXPECT_TRUE(log.contains("Creating empty texture... (emptytexture0)"));
    EXPECT_EQ(first->getSize(), 8u * 4 * 4);
    EXPECT_EQ(first->getUsage(), QX::TU_STATIC);
    // Creating the texture only queues it; the zero-filled device texture appears at the end of
    // this frame.
    world.frame();
    DirtyTexture* device = TextureWorld::dirty(first);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->bytes, std::vector<uint8_t>(8 * 4 * 4, 0));
}

TEST_F(TextureManagerTest, UpdatePixelsWritesOnlyWhatFits) {
    QX::Texture* texture = manager().createEmptyTexture(4, 2);
    const auto source = QXTest::patternRGBA(6, 3);
    EXPECT_TRUE(texture->updatePixels(source.data(), 6, 3));  // no device texture yet: nothing written
    world.frame();
    // False now that there is a device texture to write to. Of the 6 x 3 source only the left four
    // columns of the top two rows fit.
    EXPECT_FALSE(texture->updatePixels(source.data(), 6, 3));
    DirtyTexture* device = TextureWorld::dirty(texture);
    // An update may cover only part of the texture, so the lock must keep the old contents.
    EXPECT_FALSE(device->lastDiscard);
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            // The source is still read with its own width of 6: pixel (0, 1) is its seventh pixel,
            // not its fifth.
            const auto want = QXTest::pixelAt(source.data(), 6, x, y);
            const uint8_t* got = &device->bytes[(y * 4 + x) * 4];
            EXPECT_EQ((std::vector<uint8_t>{got[2], got[1], got[0], got[3]}), want) << x << "," << y;
        }
    }
    // A smaller source leaves the rest as it was.
    const auto small = QXTest::solidRGBA(1, 1, 0xAABBCCDD);
    EXPECT_FALSE(texture->updatePixels(small.data(), 1, 1));
    // Byte 0 is the first pixel's blue, 0xCC of 0xAABBCCDD. Byte 4 is the blue of the second
    // pixel, which the 1 x 1 source does not reach.
    EXPECT_EQ(device->bytes[0], 0xCC);
    EXPECT_EQ(device->bytes[4], QXTest::pixelAt(source.data(), 6, 1, 0)[2]);
}

TEST_F(TextureManagerTest, ResetKeepsManagedTexturesAndRemakesRenderTextures) {
    QXTest::LogCapture log;
    QX::Texture* image = manager().getTexture("a_png", "default");
    QX::Texture* target = manager().createRenderTexture();
    EXPECT_EQ(manager().findTexture("rendertexture0", "default"), target);
    EXPECT_TRUE(log.contains("Creating render texture... (rendertexture0)"));
    EXPECT_TRUE(log.contains("Create texture TU_RENDER_TEXTURE size (64, 48)"));
    EXPECT_EQ(target->getUsage(), QX::TU_RENDER_TEXTURE);
    // A render texture has no image to upload, so its device texture exists at once, without a
    // frame.
    ASSERT_NE(target->deviceTexture(), nullptr);
    EXPECT_TRUE(target->deviceTexture()->isRenderTarget());
    EXPECT_EQ(target->deviceTexture()->format(), QX::Platform::TextureFormat::X8R8G8B8);
    EXPECT_EQ(target->getSize(), 64u * 48 * 4);
    world.frame();
    EXPECT_EQ(manager().pendingCount(), 0u);

    QX::Platform::DeviceTexture* managed = image->deviceTexture();
    const std::vector<uint8_t> contents = TextureWorld::dirty(image)->bytes;
    // The serial is kept instead of the pointer, because a texture made after the reset could get
    // the old one's address.
    const uint64_t targetSerial = target->deviceTexture()->serial();
    world.render.reset();
    // The managed texture survives the reset as the same object with the same bytes, so nothing
    // has to be loaded again.
    EXPECT_EQ(image->deviceTexture(), managed);
    EXPECT_EQ(TextureWorld::dirty(image)->bytes, contents);
    ASSERT_NE(target->deviceTexture(), nullptr);
    // The render target is made anew behind the same QX::Texture, so pointers to that object stay
    // valid across a reset.
    EXPECT_NE(target->deviceTexture()->serial(), targetSerial);
    EXPECT_EQ(target->getWidth(), 64u);

    // The render system's reset of its own render texture.
    const int live = world.device().liveDefaultResources();
    manager().destroyTexture(target);
    EXPECT_EQ(manager().findTexture("rendertexture0", "default"), nullptr);
    world.frame();
    EXPECT_EQ(world.device().liveDefaultResources(), live - 1);
    // The render system's reset took the next two numbers for its scene and distortion targets.
    EXPECT_EQ(manager().findTexture("rendertexture1", "default"), world.render.sceneTexture());
    EXPECT_EQ(manager().findTexture("rendertexture2", "default"), world.render.distortionTexture());
    QX::Texture* next = manager().createRenderTexture();
    // Numbers are not reused: rendertexture0 is gone, yet the next name is number 3.
    EXPECT_EQ(manager().findTexture("rendertexture3", "default"), next);
}

TEST_F(TextureManagerTest, RefusedTexturesDrawUntexturedAndLeaveThePendingList) {
    const auto rgba = QXTest::solidRGBA(1100, 8, 0xFFFFFFFF);  // wider than the device allows
    world.files.addFile("wide_png", pngOf(rgba, 1100, 8));
    QX::Texture* texture = manager().getTexture("wide_png", "default");
    world.frame();
    // Uploaded here means the attempt is over, not that it succeeded. Without that the texture
    // would stay pending and be tried again in later frames.
    EXPECT_TRUE(texture->isUploaded());
    EXPECT_EQ(texture->deviceTexture(), nullptr);
    EXPECT_EQ(manager().pendingCount(), 0u);
}

TEST_F(TextureManagerTest, BadFilesAndFormatsAreFailedAssertions) {
    world.files.addFile("text_png", "just some text");
    try {
        manager().getTexture("text_png", "default");
        FAIL() << "no assertion";
    } catch (const AssertionFailure& failure) {
        EXPECT_EQ(failure.description, "Failed to load image");
    }
    // The load fails before anything is registered, so no half-made texture can be found under the
    // name.
    EXPECT_EQ(manager().findTexture("text_png", "default"), nullptr);
    try {
        manager().getTexture("missing_png", "default");
        FAIL() << "no assertion";
    } catch (const AssertionFailure& failure) {
        EXPECT_EQ(failure.description, "ERROR: file 'missing_png' not found in package 'default'");
    }
    // Formats 0 to 2 are known; the next number up is refused instead of being mapped to a
    // default.
    EXPECT_THROW(QX::Texture::getD3DFormat(3), AssertionFailure);
    EXPECT_EQ(QX::Texture::getD3DFormat(0), QX::Platform::TextureFormat::X8R8G8B8);
    EXPECT_EQ(QX::Texture::getD3DFormat(1), QX::Platform::TextureFormat::A8R8G8B8);
    EXPECT_EQ(QX::Texture::getD3DFormat(2), QX::Platform::TextureFormat::X8R8G8B8);

    world.device().failTextureLocks = true;
    // getTexture() does not touch the device, so the lock fails only when the frame below uploads
    // the texture.
    manager().getTexture("a_png", "default");
    try {
        world.frame();
        FAIL() << "no assertion";
    } catch (const AssertionFailure& failure) {
        EXPECT_EQ(failure.description, "Failed to lock dx8 teture");
    }
}

TEST_F(TextureManagerTest, PaddedImagesFromTheCallerBecomeTextures) {
    world.files.addFile("logo_png", pngOf(QXTest::patternRGBA(300, 20), 300, 20));
    // The manager takes over the image passed to getTextureFromImage(), so the test neither
    // deletes it nor uses it afterwards.
    auto* image = new QX::PngImage();
    ASSERT_TRUE(image->load("logo_png", "default"));
    // Each side grows to the next power of two: 300 becomes 512 and 20 becomes 32.
    image->padToPowerOfTwo();
    QX::Texture* texture = manager().getTextureFromImage(image, "logo", "menu");
    EXPECT_EQ(texture->getWidth(), 512u);
    EXPECT_EQ(texture->getHeight(), 32u);
    EXPECT_EQ(manager().findTexture("logo", "menu"), texture);
    // The name is taken: a second image is deleted, the first texture answers.
    auto* other = new QX::PngImage();
    ASSERT_TRUE(other->load("logo_png", "default"));
    EXPECT_EQ(manager().getTextureFromImage(other, "logo", "menu"), texture);
    world.frame();
    // This is the alpha of the bottom right pixel, byte 65535 and the last of 512 * 32 * 4. It
    // lies in the padding, which must be transparent.
    EXPECT_EQ(TextureWorld::dirty(texture)->bytes[(31 * 512 + 511) * 4 + 3], 0);
}

}  // namespace
