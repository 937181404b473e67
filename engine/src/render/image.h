// Decoded images: the base every image kind shares (format, data block and how it is freed), and the
// helpers the decoders use to open their files and stage raw data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "files/file.h"

namespace QX {

class StackAllocator;

// The image formats the texture upload reads.
enum ImageFormat : uint32_t {
    IMAGE_FORMAT_RAW = 0,      // DDS with another pixel format: the raw data
    IMAGE_FORMAT_RGB = 1,      // 32-bit RGBA from an RGB image, alpha 255
    IMAGE_FORMAT_RGBA = 2,     // 32-bit RGBA
    IMAGE_FORMAT_PALETTE = 3,  // 256 RGBA palette entries, then one index byte per pixel
    IMAGE_FORMAT_DXT1 = 4,
    IMAGE_FORMAT_DXT3 = 5,
    IMAGE_FORMAT_DXT5 = 6,
};

// How an image's data block is freed.
enum ImageStorage : uint32_t {
    IMAGE_STORAGE_OWNED = 0,     // the image allocated it and frees it
    IMAGE_STORAGE_BORROWED = 1,  // somebody else's block, never freed by the image
};

class Image {
public:
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    // Reads and decodes the file; false leaves the image without data.
    virtual bool load(const std::string& name, const std::string& package) = 0;
    virtual uint8_t* getData() { return mData; }
    virtual uint32_t getWidth() const = 0;
    virtual uint32_t getHeight() const = 0;
    virtual uint32_t getSize() const { return mSize; }
    virtual uint32_t getPitch() const = 0;

    uint32_t getFormat() const { return mFormat; }
    uint32_t getStorage() const { return mStorage; }

    // Hands the image a block it does not own (the caller keeps it alive while the image lives).
    void borrowData(uint8_t* data, uint32_t size);

protected:
    // Frees the old block and gives a new owned one of the size (contents undefined).
    uint8_t* allocateData(uint32_t size);
    void adoptData(std::unique_ptr<uint8_t[]> block, uint32_t size);
    void freeData();

    uint32_t mFormat = IMAGE_FORMAT_RAW;
    uint8_t* mData = nullptr;
    uint32_t mSize = 0;
    uint32_t mStorage = IMAGE_STORAGE_OWNED;

private:
    std::unique_ptr<uint8_t[]> mOwned;
};

namespace ImageFiles {

// Opens a file of the file system; a missing file is a failed assertion
// "ERROR: file '%s' not found in package '%s'" reported at the caller's site.
std::unique_ptr<File> open(const std::string& name, const std::string& package, const char* site, int line);
// Reads until count bytes arrived or the file ends; answers the bytes read.
uint32_t readFully(File& file, void* destination, uint32_t count);
// Whether the file starts with the bytes (the file is opened and closed here).
bool startsWith(const std::string& name, const std::string& package, const void* magic, uint32_t count,
                const char* site, int line);
// Little-endian reads from a byte block.
inline uint32_t u32le(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace ImageFiles

// Scratch space for a decoder's raw data, taken from the calling thread's stack allocator and given
// back when the block goes out of scope.
class ImageScratch {
public:
    // A block of the size, or data() null when the scratch space cannot hold it.
    explicit ImageScratch(uint32_t size);
    ~ImageScratch();
    ImageScratch(const ImageScratch&) = delete;
    ImageScratch& operator=(const ImageScratch&) = delete;
    uint8_t* data() const { return mData; }

private:
    uint8_t* mData = nullptr;
    StackAllocator* mStack = nullptr;
    std::unique_ptr<uint8_t[]> mHeap;
    uint32_t mSavedTop = 0;
};

}  // namespace QX
