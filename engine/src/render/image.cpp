// The image base, the decoders' file helpers and their scratch space.
#include "render/image.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/assertion.h"
#include "memory/engine_allocators.h"
#include "files/file_system.h"
#include "base/string_utils.h"

namespace QX {

// Keeps an image's bytes behind one pointer, which leads either into a block the image owns or to
// memory lent by the caller. Each way of setting the data goes through freeData first, so an old
// block never outlives its replacement. The file helpers open and read for the decoders, and
// ImageScratch lends them working memory from the thread's stack allocator, or from the heap where
// there is none.
Image::~Image() = default;

// The image never frees this memory, so the caller must keep it alive while it is in use. It must
// not point into the image's own block, which is released first.
void Image::borrowData(uint8_t* data, uint32_t size) {
    freeData();
    mData = data;
    mSize = size;
    mStorage = IMAGE_STORAGE_BORROWED;
}

uint8_t* Image::allocateData(uint32_t size) {
    freeData();
    // Size 0 still allocates one byte, so the pointer is valid while mSize stays 0. The bytes are
    // not initialised.
    mOwned.reset(new uint8_t[size ? size : 1]);
    mData = mOwned.get();
    mSize = size;
    mStorage = IMAGE_STORAGE_OWNED;
    return mData;
}

void Image::adoptData(std::unique_ptr<uint8_t[]> block, uint32_t size) {
    freeData();
    mOwned = std::move(block);
    mData = mOwned.get();
    mSize = size;
    mStorage = IMAGE_STORAGE_OWNED;
}

void Image::freeData() {
    mOwned.reset();
    mData = nullptr;
    mSize = 0;
    mStorage = IMAGE_STORAGE_OWNED;
}

namespace ImageFiles {

std::unique_ptr<File> open(const std::string& name, const std::string& package, const char* site, int line) {
    std::unique_ptr<File> file(FileSystem::instance().openFile(name, package));
    if (!file) {
        QX_FAIL_AT(formatString("ERROR: file '%s' not found in package '%s'", name.c_str(), package.c_str()), site,
                   line);
    }
    return file;
}

uint32_t readFully(File& file, void* destination, uint32_t count) {
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t done = 0;
    while (done < count) {
        // File::read takes a signed 32-bit count, hence the cap: 0xC0000000 bytes need at least
        // three reads.
        const uint32_t want = std::min<uint32_t>(count - done, 0x40000000u);
        const int32_t n = file.read(out + done, static_cast<int32_t>(want));
        if (n <= 0) break;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

bool startsWith(const std::string& name, const std::string& package, const void* magic, uint32_t count,
                const char* site, int line) {
    std::unique_ptr<File> file = open(name, package, site, line);
    uint8_t head[16] = {};
    // A magic longer than the 16-byte buffer never matches, and nothing is read for it.
    const bool match = count <= sizeof head && readFully(*file, head, count) == count &&
                       std::memcmp(head, magic, count) == 0;
    file->close();
    return match;
}

}  // namespace ImageFiles

ImageScratch::ImageScratch(uint32_t size) {
    // Each thread has its own stack allocator, so decoders on two threads never rewind each other.
    EngineAllocators* allocators = EngineAllocators::instancePtr();
    mStack = allocators ? allocators->stack() : nullptr;
    if (mStack) {
        // Taken before the allocation, so rewinding to it gives the block back.
        mSavedTop = mStack->top();
        mData = static_cast<uint8_t*>(mStack->alloc(size));
        return;
    }
    // Tools run without the engine's allocators.
    mHeap.reset(new (std::nothrow) uint8_t[size ? size : 1]);
    mData = mHeap.get();
}

ImageScratch::~ImageScratch() {
    // Rewinding also drops whatever was allocated later on this stack, so scratches on one thread
    // must end in reverse order of creation.
    if (mStack && mData) mStack->rewind(mSavedTop);
}

}  // namespace QX
