// QXT decoding: the raw tiles are staged in scratch space and untiled in one pass into the final block.
#include "render/qxt_image.h"

#include <cstring>

#include "base/assertion.h"
#include "base/log_system.h"

namespace QX {

QXTImage::~QXTImage() = default;

bool QXTImage::isQXT(const std::string& name, const std::string& package) {
    return ImageFiles::startsWith(name, package, "QXT.", 4, repositoryPath(__FILE__), __LINE__);
}

// Whole tiles are required, so a side that does not divide by the tile size gives 0. A 64 x 32
// image needs 8192 bytes as RGBA, or 1024 + 2048 = 3072 with a palette.
uint64_t QXTImage::storedSize(uint32_t format, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0 || height % 8 != 0) return 0;
    const uint64_t pixels = uint64_t(width) * height;
    if (format == kTiledRGBA) return width % 4 == 0 ? pixels * 4 : 0;
    if (format == kTiledPalette) return width % 16 == 0 ? 1024 + pixels : 0;
    return 0;
}

// Checks the source size only: rgba must already have room for width * height * 4 bytes. Tiles are
// stored left to right, then top to bottom, and each one is scattered over eight output rows.
bool QXTImage::untile(uint32_t format, uint32_t width, uint32_t height, const uint8_t* data, uint32_t dataSize,
                      uint8_t* rgba) {
    const uint64_t needed = storedSize(format, width, height);
    if (needed == 0 || needed > dataSize) return false;
    const size_t stride = size_t(width) * 4;
    if (format == kTiledRGBA) {
        const uint32_t across = width / 4;
        const uint32_t tiles = static_cast<uint32_t>(uint64_t(width) * height / 32);
        for (uint32_t t = 0; t < tiles; ++t) {
            // With a width of 64 there are 16 tiles across, so tile 17 starts at x 4, y 8, and its
            // pixels lie at byte 2176 of the data.
            const size_t x0 = size_t(t % across) * 4, y0 = size_t(t / across) * 8;
            const uint8_t* tile = data + size_t(t) * 128;
            for (uint32_t row = 0; row < 8; ++row) std::memcpy(rgba + (y0 + row) * stride + x0 * 4, tile + row * 16, 16);
        }
        return true;
    }
    const uint8_t* palette = data;
    const uint8_t* indices = data + 1024;
    const uint32_t across = width / 16;
    const uint32_t tiles = static_cast<uint32_t>(uint64_t(width) * height / 128);
    for (uint32_t t = 0; t < tiles; ++t) {
        const size_t x0 = size_t(t % across) * 16, y0 = size_t(t / across) * 8;
        const uint8_t* tile = indices + size_t(t) * 128;
        for (uint32_t p = 0; p < 128; ++p) {
            // The index p runs row by row through the 16 x 8 tile: p 35 is row 2, column 3. A byte
            // index cannot pass the 256 palette entries.
            std::memcpy(rgba + (y0 + p / 16) * stride + (x0 + p % 16) * 4, palette + size_t(tile[p]) * 4, 4);
        }
    }
    return true;
}

bool QXTImage::load(const std::string& name, const std::string& package) {
    freeData();
    mWidth = mHeight = 0;

    std::unique_ptr<File> file = ImageFiles::open(name, package, repositoryPath(__FILE__), __LINE__);
    uint8_t header[kHeaderSize] = {};
    const uint32_t headerRead = ImageFiles::readFully(*file, header, kHeaderSize);
    // The header array starts zeroed, so these reads are defined even when the file is shorter
    // than the header; headerRead rejects that case below.
    const uint32_t format = ImageFiles::u32le(header + 4);
    const uint32_t width = ImageFiles::u32le(header + 8);
    const uint32_t height = ImageFiles::u32le(header + 12);
    const uint32_t dataSize = ImageFiles::u32le(header + 16);

    // The header must fit the file: the data is all there and the sizes agree with each other.
    const bool readable = headerRead == kHeaderSize && std::memcmp(header, "QXT.", 4) == 0 &&
                          uint64_t(kHeaderSize) + dataSize <= file->size();
    if (!readable) {
        log("Failed to load QXT image %s", name.c_str());
        file->close();
        return false;
    }
    if (format != kTiledRGBA && format != kTiledPalette) {
        file->close();
        QX_FAIL("");
    }
    const uint64_t needed = storedSize(format, width, height);
    // The last test keeps the 32-bit product handed to allocateData below from wrapping. Data
    // longer than needed is accepted, and the surplus is read but not used.
    if (needed == 0 || dataSize < needed || uint64_t(width) * height * 4 > 0xFFFFFFFFu) {
        log("Failed to load QXT image %s", name.c_str());
        file->close();
        return false;
    }

    ImageScratch scratch(dataSize);
    if (!scratch.data()) {
        file->close();
        QX_FAIL("Failed to allocated memory block through the stack allocator");
    }
    // The header's size was compared with the file's size already, but the read itself can still
    // come up short.
    if (ImageFiles::readFully(*file, scratch.data(), dataSize) != dataSize) {
        log("Failed to load QXT image %s", name.c_str());
        file->close();
        return false;
    }

    // The result can be ignored: untile repeats the storedSize test that these same values passed
    // above.
    untile(format, width, height, scratch.data(), dataSize, allocateData(width * height * 4));
    mWidth = width;
    mHeight = height;
    mFormat = IMAGE_FORMAT_RGBA;
    file->close();
    return true;
}

}  // namespace QX
