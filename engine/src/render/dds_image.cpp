// DDS decoding: the header is read field by field and the data after it kept as it is.
#include "render/dds_image.h"

#include <cstring>
#include <vector>

#include "base/assertion.h"
#include "base/log_system.h"
#include "files/file_contents.h"

namespace QX {

DDSImage::~DDSImage() = default;

bool DDSImage::isDDS(const std::string& name, const std::string& package) {
    return ImageFiles::startsWith(name, package, "DDS ", 4, repositoryPath(__FILE__), __LINE__);
}

bool DDSImage::load(const std::string& name, const std::string& package) {
    freeData();
    mLoaded = 0;
    std::memset(mHeader, 0, sizeof mHeader);

    std::unique_ptr<File> file = ImageFiles::open(name, package, repositoryPath(__FILE__), __LINE__);
    char magic[4] = {};
    if (ImageFiles::readFully(*file, magic, 4) != 4 || std::memcmp(magic, "DDS ", 4) != 0) {
        file->close();
        return false;
    }
    uint8_t header[kHeaderSize] = {};
    if (ImageFiles::readFully(*file, header, kHeaderSize) != kHeaderSize) {
        log("ERROR: DDS image %s is shorter than its header", name.c_str());
        file->close();
        return false;
    }
    const int64_t position = file->tell();
    const int64_t fileSize = file->size();
    const uint32_t dataSize = position >= 0 && fileSize > position ? static_cast<uint32_t>(fileSize - position) : 0;

    const uint32_t flags = ImageFiles::u32le(header + 76);
    const uint8_t* fourCC = header + 80;
    if (flags == kPaletteFlag) mFormat = IMAGE_FORMAT_PALETTE;
    else if (std::memcmp(fourCC, "DXT1", 4) == 0) mFormat = IMAGE_FORMAT_DXT1;
    else if (std::memcmp(fourCC, "DXT3", 4) == 0) mFormat = IMAGE_FORMAT_DXT3;
    else if (std::memcmp(fourCC, "DXT5", 4) == 0) mFormat = IMAGE_FORMAT_DXT5;
    else mFormat = IMAGE_FORMAT_RAW;

    // The header must fit the file: a size a texture can have, and the first level's data all there.
    const uint32_t width = ImageFiles::u32le(header + 12), height = ImageFiles::u32le(header + 8);
    const uint64_t blocks = (uint64_t(width) + 3) / 4 * ((uint64_t(height) + 3) / 4);
    uint64_t needed = 0;
    if (mFormat == IMAGE_FORMAT_DXT1) needed = blocks * 8;
    else if (mFormat == IMAGE_FORMAT_DXT3 || mFormat == IMAGE_FORMAT_DXT5) needed = blocks * 16;
    else if (mFormat == IMAGE_FORMAT_PALETTE) needed = 1024 + uint64_t(width) * height;
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension || needed > dataSize) {
        log("ERROR: DDS image %s does not fit its file", name.c_str());
        mFormat = IMAGE_FORMAT_RAW;
        file->close();
        return false;
    }

    // A file that ends early keeps what it holds; uploads never read past the size. The block is
    // sized by what was read, not by what the file states.
    std::vector<uint8_t> bytes;
    mSize = readFileBytes(*file, bytes, dataSize);
    uint8_t* block = allocateData(mSize);
    if (mSize) std::memcpy(block, bytes.data(), mSize);
    std::memcpy(mHeader, header, kHeaderSize);
    mLoaded = 255;
    file->close();
    return true;
}

}  // namespace QX
