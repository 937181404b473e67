// DDS images: the header's size and pixel format, and the raw data of every level the file holds.
#pragma once

#include "render/image.h"

namespace QX {

class DDSImage : public Image {
public:
    static constexpr uint32_t kHeaderSize = 124;  // after the 4-byte magic
    static constexpr uint32_t kPaletteFlag = 0x20;
    static constexpr uint32_t kMaxDimension = 16384;

    DDSImage() = default;
    ~DDSImage() override;

    static bool isDDS(const std::string& name, const std::string& package);

    // DXT1, DXT3 and DXT5 by FourCC, IMAGE_FORMAT_PALETTE for 8-bit palettised files (a 256-entry
    // palette before the indices), IMAGE_FORMAT_RAW otherwise. A wrong magic leaves the image without
    // data; so does a file too short for its header, which is logged.
    bool load(const std::string& name, const std::string& package) override;
    uint32_t getWidth() const override { return mLoaded ? ImageFiles::u32le(mHeader + 12) : 0; }
    uint32_t getHeight() const override { return mLoaded ? ImageFiles::u32le(mHeader + 8) : 0; }
    uint32_t getPitch() const override { return 0; }
    bool isLoaded() const { return mLoaded == 255; }
    const uint8_t* header() const { return mHeader; }

private:
    uint8_t mHeader[kHeaderSize] = {};
    uint8_t mLoaded = 0;
};

}  // namespace QX
