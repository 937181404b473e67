// QXT images: the engine's tiled format of 32-bit or palettised pixels, untiled into RGBA on load.
#pragma once

#include "render/image.h"

namespace QX {

class QXTImage : public Image {
public:
    // The file's stored formats.
    static constexpr uint32_t kTiledRGBA = 2;     // 4 x 8 tiles of RGBA pixels
    static constexpr uint32_t kTiledPalette = 3;  // 256-entry RGBA palette, then 16 x 8 tiles of indices
    static constexpr uint32_t kHeaderSize = 20;

    QXTImage() = default;
    ~QXTImage() override;

    static bool isQXT(const std::string& name, const std::string& package);

    // Gives IMAGE_FORMAT_RGBA. A wrong magic or a header that does not fit its file is logged
    // ("Failed to load QXT image %s") and leaves the image without data.
    bool load(const std::string& name, const std::string& package) override;
    uint32_t getWidth() const override { return mWidth; }
    uint32_t getHeight() const override { return mHeight; }
    uint32_t getPitch() const override { return mWidth; }

    // Untiles data of a stored format into RGBA; false when the sizes do not fit each other.
    static bool untile(uint32_t format, uint32_t width, uint32_t height, const uint8_t* data, uint32_t dataSize,
                       uint8_t* rgba);
    // Bytes of stored data a format needs for the size; 0 when the size is not valid for it.
    static uint64_t storedSize(uint32_t format, uint32_t width, uint32_t height);

private:
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
};

}  // namespace QX
