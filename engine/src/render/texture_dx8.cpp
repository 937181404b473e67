// Textures: decoding by probe, the upload at the end of the frame, pixel updates and render-texture resets.
#include "render/texture_dx8.h"

#include <algorithm>
#include <cstring>

#include "base/assertion.h"
#include "files/config_manager.h"
#include "render/dds_image.h"
#include "base/log_system.h"
#include "render/png_image.h"
#include "render/qxt_image.h"
#include "render/render_system_dx8.h"
#include "render/texture_manager.h"

namespace QX {

using Platform::TextureFormat;

namespace {

// Turns decoded images into device textures and remakes render textures when the device is reset.
// An image is decoded or taken over at construction and kept until upload() creates the device
// texture, has fill() convert the pixels into it and frees the image. After that updatePixels()
// can write over the result. Render textures have no image: reset() drops the old device texture
// and creates another at the screen's size or a given one. Reference calls go through the texture
// manager when one exists, so that counting happens under its lock.
Platform::RenderDevice* currentDevice() {
    RenderSystem* rs = RenderSystem::instancePtr();
    return rs ? rs->getDevice() : nullptr;
}

// Block-compressed images keep their format. Palette, RGB and RGBA images, and a texture without
// image, become 32-bit, which fill() writes as four bytes per pixel.
TextureFormat deviceFormatOf(const Image* image) {
    if (!image) return TextureFormat::A8R8G8B8;
    switch (image->getFormat()) {
        case IMAGE_FORMAT_DXT1: return TextureFormat::DXT1;
        case IMAGE_FORMAT_DXT3: return TextureFormat::DXT3;
        case IMAGE_FORMAT_DXT5: return TextureFormat::DXT5;
        default: return TextureFormat::A8R8G8B8;
    }
}

// R, G, B, A of the image become B, G, R, A of the texture.
inline void toBGRA(const uint8_t* in, uint8_t* out) {
    // A8R8G8B8 has alpha in its top byte, so in little-endian memory blue comes first: 1, 2, 3, 4
    // is written as 3, 2, 1, 4. The two pointers must not name the same pixel, since out[0] is
    // written before in[0] is read.
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    out[3] = in[3];
}

}  // namespace

Texture::Texture(const std::string& name, const std::string& package)
    : TextureBase(0, 0), mName(name), mPackage(package) {
    std::unique_ptr<Image> image;
    if (PngImage::isPng(name, package)) image = std::make_unique<PngImage>();
    else if (DDSImage::isDDS(name, package)) image = std::make_unique<DDSImage>();
    else if (QXTImage::isQXT(name, package)) image = std::make_unique<QXTImage>();
    else QX_FAIL("Failed to load image");
    image->load(name, package);
    adopt(image.release());
}

Texture::Texture(Image* image) : TextureBase(0, 0) { adopt(image); }

// Makes no device texture yet: a static one waits for upload(), a render texture for reset(). The
// size counts four bytes per pixel, so 64 x 32 gives 8192.
Texture::Texture(uint32_t usage, uint32_t format, uint32_t width, uint32_t height)
    : TextureBase(static_cast<int>(width), static_cast<int>(height)),
      mSize(width * height * 4),
      mTextureUsage(usage),
      mTextureFormat(format) {}

Texture::~Texture() = default;

// Takes ownership of the image. mPixels only points into the image's data, so wherever mImage is
// freed mPixels must be cleared with it.
void Texture::adopt(Image* image) {
    mImage.reset(image);
    mPixels = image ? image->getData() : nullptr;
    const uint32_t w = image ? image->getWidth() : 0, h = image ? image->getHeight() : 0;
    setSize(static_cast<int>(w), static_cast<int>(h));
    const uint32_t format = image ? image->getFormat() : IMAGE_FORMAT_RGBA;
    const bool wide = format == IMAGE_FORMAT_RGB || format == IMAGE_FORMAT_RGBA;
    // RGB and RGBA count as four bytes per pixel, so a 16 x 16 RGB image gives 1024; other formats
    // report the image's own byte size. fill() bounds its reads by the image's size, not by this
    // one.
    mSize = wide ? w * h * 4 : (image ? image->getSize() : 0);
    mTextureUsage = TU_STATIC;
    mTextureFormat = 1;
    mUploaded = false;
}

TextureFormat Texture::getD3DFormat(uint32_t format) {
    switch (format) {
        case 0: {
            Platform::RenderDevice* device = currentDevice();
            // Format 0 is only answered while a device with a back buffer exists, so a render
            // texture made with it needs both.
            if (!device || !device->backBuffer()) QX_FAIL("Failed to get back buffer");
            return TextureFormat::X8R8G8B8;  // the back buffer's format
        }
        case 1: return TextureFormat::A8R8G8B8;
        case 2: return TextureFormat::X8R8G8B8;
        default: QX_FAIL("Unknow texture format");
    }
}

// Writes the whole locked level, row by row at the device's pitch, which may be wider than the
// pixels. Source bytes that do not exist become zero, so short image data is never read past its
// end.
void Texture::fill(Platform::DeviceTexture& texture, const Platform::LockedRect& rect) const {
    const TextureFormat format = texture.format();
    const uint32_t w = static_cast<uint32_t>(texture.width()), h = static_cast<uint32_t>(texture.height());
    auto* bits = static_cast<uint8_t*>(rect.bits);
    const uint8_t* data = mImage ? mPixels : nullptr;
    // Without an image the size is 0, and the bounds checks below then turn the whole texture to
    // zeros. That is how an empty texture starts out.
    const size_t size = data ? mImage->getSize() : 0;

    if (Platform::isCompressed(format)) {
        // Rows of 4 x 4 blocks; a level that is not a multiple of 4 still has whole blocks.
        const size_t rowBytes = Platform::textureRowPitch(format, static_cast<int>(w));
        // Rounds up to whole blocks: a height of 10 gives 3 block rows.
        const uint32_t rows = (h + 3) / 4;
        for (uint32_t r = 0; r < rows; ++r) {
            uint8_t* out = bits + size_t(r) * rect.pitch;
            const size_t at = size_t(r) * rowBytes;
            // With 32 bytes a row and 80 bytes of data, rows 0 and 1 are copied whole, row 2
            // starts at 64 and gets 16 bytes and 16 zeros, and row 3 starts at 96 and is all
            // zeros. The test on the offset comes first because size - at would wrap around once
            // the offset passes the size.
            const size_t n = at < size ? std::min(rowBytes, size - at) : 0;
            if (n) std::memcpy(out, data + at, n);
            std::memset(out + n, 0, rowBytes - n);
        }
        return;
    }

    const size_t pixels = size_t(w) * h;
    if (data && mImage->getFormat() == IMAGE_FORMAT_PALETTE) {
        // A palette of up to 256 RGBA entries before one index byte per pixel; missing entries and
        // indices past the data are transparent black.
        const size_t paletteBytes = size >= pixels ? std::min<size_t>(1024, size - pixels) & ~size_t(3) : 0;
        // The palette is whatever the data holds beyond one byte per pixel, cut to whole entries:
        // 8 x 8 pixels in 166 bytes leave 102, so 100 bytes or 25 entries, and the indices start
        // at byte 100.
        const uint8_t* indices = data + paletteBytes;
        const size_t indexCount = size >= paletteBytes ? size - paletteBytes : 0;
        for (uint32_t y = 0; y < h; ++y) {
            uint8_t* out = bits + size_t(y) * rect.pitch;
            for (uint32_t x = 0; x < w; ++x, out += 4) {
                const size_t i = size_t(y) * w + x;
                // A missing index gets the offset just past the palette, so the next test fails
                // for it as for an entry that is not there. With 25 entries, index 24 ends at byte
                // 100 and is drawn, while index 25 would end at 104 and is cleared.
                const size_t entry = i < indexCount ? size_t(indices[i]) * 4 : paletteBytes;
                if (entry + 4 <= paletteBytes) toBGRA(data + entry, out);
                else std::memset(out, 0, 4);
            }
        }
        return;
    }
    // 32-bit pixels, at most as many as the data holds; the rest (and empty textures) zero.
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* out = bits + size_t(y) * rect.pitch;
        for (uint32_t x = 0; x < w; ++x, out += 4) {
            const size_t at = (size_t(y) * w + x) * 4;
            // A pixel counts only when all four of its bytes exist: with 10 bytes of data, pixels
            // 0 and 1 are converted and pixel 2, ending at 12, is zeroed.
            if (data && at + 4 <= size) toBGRA(data + at, out);
            else std::memset(out, 0, 4);
        }
    }
}

void Texture::upload() {
    // The manager queues render textures as well, and they pass through here untouched. A texture
    // that already has its device texture is not made twice.
    if (deviceTexture() || mTextureUsage != TU_STATIC) return;
    const TextureFormat format = deviceFormatOf(mImage.get());
    Platform::RenderDevice* device = currentDevice();
    std::unique_ptr<Platform::DeviceTexture> texture;
    if (device && width() > 0 && height() > 0) {
        texture = device->createTexture(width(), height(), false, format, Platform::Pool::Managed);
    }
    // A refused texture leaves the pending list all the same and draws untextured.
    if (texture) {
        const Platform::LockedRect rect = texture->lock(true);
        if (!rect.bits) QX_FAIL("Failed to lock dx8 teture");
        fill(*texture, rect);
        texture->unlock();
        setDeviceTexture(std::move(texture));
    }
    // Set even when no device texture could be made, so this flag alone does not promise that
    // deviceTexture() is non-null.
    mUploaded = true;
    // The decoded copy is no longer needed: a managed-pool texture keeps its own system memory
    // copy and survives a device reset, which is why reset() skips static textures.
    mImage.reset();
    mPixels = nullptr;
}

bool Texture::updatePixels(const uint8_t* rgba, uint32_t w, uint32_t h) {
    Platform::DeviceTexture* texture = deviceTexture();
    if (!texture) return true;
    const Platform::LockedRect rect = texture->lock(false);
    if (!rect.bits) QX_FAIL("Failed to lock dx8 texture");
    // Clips to the smaller of source and texture, but source rows still advance by the full source
    // width: from a 100-pixel row into a 64-pixel texture, 64 are written and 36 skipped. The
    // caller's buffer must hold w * h * 4 bytes.
    const uint32_t cw = std::min(w, getWidth()), ch = std::min(h, getHeight());
    for (uint32_t y = 0; y < ch; ++y) {
        const uint8_t* in = rgba + size_t(y) * w * 4;
        uint8_t* out = static_cast<uint8_t*>(rect.bits) + size_t(y) * rect.pitch;
        for (uint32_t x = 0; x < cw; ++x) toBGRA(in + x * 4, out + x * 4);
    }
    texture->unlock();
    return false;
}

void Texture::reset() {
    if (mTextureUsage == TU_STATIC) return;
    log("Texture::reset() mTextureUsage %i mTextureFormat %i mHandle %p", int(mTextureUsage), int(mTextureFormat),
        static_cast<void*>(deviceTexture()));
    // The old default-pool texture goes before its successor is created, so the two never take up
    // video memory together.
    destroy();
    mUploaded = true;
    // A size of 0 is replaced by the smaller of configured resolution and viewport on each axis:
    // 1920 x 1080 and 1280 x 1024 give 1280 x 1024. The result is stored, so later resets reuse it
    // instead of measuring again.
    if (width() == 0 || height() == 0) {
        Vector2i screen{0, 0};
        if (const ConfigManager* config = ConfigManager::instancePtr(); config && config->currentPlatform) {
            screen = config->currentPlatform->resolution;
        }
        Platform::RenderDevice* device = currentDevice();
        const Platform::Viewport viewport = device ? device->viewport() : Platform::Viewport{};
        setSize(std::min(screen.x, viewport.width), std::min(screen.y, viewport.height));
    }
    mSize = getWidth() * getHeight() * 4;
    if (mTextureUsage != TU_RENDER_TEXTURE) {
        QX_FAIL("ERROR: There is no implementation for creating texture with specified usage type");
    }
    log("Create texture TU_RENDER_TEXTURE size (%i, %i)", width(), height());
    Platform::RenderDevice* device = currentDevice();
    std::unique_ptr<Platform::DeviceTexture> texture;
    if (device) {
        texture = device->createTexture(width(), height(), true, getD3DFormat(mTextureFormat), Platform::Pool::Default);
    }
    // Also reached without a device, since nothing was created then.
    if (!texture) QX_FAIL("Failed to create texture for render target TU_RENDER_TEXTURE");
    setDeviceTexture(std::move(texture));
    log("mHandle %p", static_cast<void*>(deviceTexture()));
}

// The object itself stays usable: size, usage and format are kept, and reset() relies on them to
// remake a render texture.
void Texture::destroy() {
    log("Texture::destroy() mTextureUsage %i mTextureFormat %i mHandle %p", int(mTextureUsage), int(mTextureFormat),
        static_cast<void*>(deviceTexture()));
    mImage.reset();
    mPixels = nullptr;
    takeDeviceTexture().reset();
}

void Texture::addReference() {
    // The manager takes its registry lock and comes back through incrementLocked(), which names
    // the base method explicitly, so the virtual call does not loop.
    if (TextureManager* manager = TextureManager::instancePtr()) manager->addReference(this);
    else incrementLocked();
}

void Texture::releaseReference() {
    // The last release hands the texture over for destruction, so the caller must not use it
    // afterwards. Without a manager only the count falls and nothing is freed.
    if (TextureManager* manager = TextureManager::instancePtr()) manager->releaseTexture(this);
    else decrementLocked();
}

}  // namespace QX
