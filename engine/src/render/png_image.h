// PNG images decoded with libpng through a read callback on a file of the file system.
#pragma once

#include "render/image.h"

namespace QX {

class PngImage : public Image {
public:
    PngImage() = default;
    ~PngImage() override;

    // Whether the file starts with the PNG signature; a missing file is a failed assertion.
    static bool isPng(const std::string& name, const std::string& package);

    // RGB gives IMAGE_FORMAT_RGB with alpha 255, palettes IMAGE_FORMAT_PALETTE (palette first), every
    // other colour type IMAGE_FORMAT_RGBA. A broken file is a failed assertion.
    bool load(const std::string& name, const std::string& package) override;
    uint32_t getWidth() const override { return mWidth; }
    uint32_t getHeight() const override { return mHeight; }
    uint32_t getPitch() const override { return mPitch; }

    // The size the file gave, kept when the image is padded.
    uint32_t getDecodedWidth() const { return mDecodedWidth; }
    uint32_t getDecodedHeight() const { return mDecodedHeight; }

    // Grows a 32-bit image that owns its data to the next powers of two; the new area is transparent black.
    void padToPowerOfTwo();

    // The largest width or height accepted; larger files are refused as broken.
    static constexpr uint32_t kMaxDimension = 16384;

private:
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mPitch = 0;
    uint32_t mDecodedWidth = 0;
    uint32_t mDecodedHeight = 0;
};

}  // namespace QX
