// PNG decoding: libpng reads through a callback on the open file; rows go straight into the image block.
#include "render/png_image.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

#include "base/assertion.h"

namespace QX {

namespace {

// libpng calls this for each run of bytes it wants. A short read must not return normally, because
// libpng would go on with a half-filled buffer; png_error leaves through onError and lands at the
// setjmp in load. The size check comes before the cast, which would otherwise cut a count above 32
// bits.
void readFromFile(png_structp png, png_bytep out, png_size_t count) {
    File* file = static_cast<File*>(png_get_io_ptr(png));
    if (count > 0xFFFFFFFFu || ImageFiles::readFully(*file, out, static_cast<uint32_t>(count)) != count) {
        png_error(png, "unexpected end of file");
    }
}

// libpng requires that an error handler does not return, so this jumps back into load, where
// setjmp then answers 1. The message text is dropped.
void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

// 600 gives 1024, 1024 stays, and both 0 and 1 give 1. The second condition stops at 2^31: one
// more shift would make p zero and the loop would not end.
uint32_t nextPowerOfTwo(uint32_t v) {
    uint32_t p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

}  // namespace

PngImage::~PngImage() = default;

bool PngImage::isPng(const std::string& name, const std::string& package) {
    std::unique_ptr<File> file = ImageFiles::open(name, package, repositoryPath(__FILE__), __LINE__);
    png_byte signature[8] = {};
    const bool match = ImageFiles::readFully(*file, signature, 8) == 8 && png_sig_cmp(signature, 0, 8) == 0;
    file->close();
    return match;
}

bool PngImage::load(const std::string& name, const std::string& package) {
    freeData();
    mWidth = mHeight = mPitch = mDecodedWidth = mDecodedHeight = 0;

    std::unique_ptr<File> file = ImageFiles::open(name, package, repositoryPath(__FILE__), __LINE__);
    png_byte signature[8] = {};
    // These 8 bytes are consumed from the file, so libpng must be told below, through
    // png_set_sig_bytes, that the signature is already behind it.
    if (ImageFiles::readFully(*file, signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        file->close();
        QX_FAIL("");
    }

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) QX_FAIL("");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        QX_FAIL("");
    }
    png_infop endInfo = png_create_info_struct(png);
    if (!endInfo) {
        png_destroy_read_struct(&png, &info, nullptr);
        QX_FAIL("");
    }

    // Made before the jump point: a libpng error comes back through longjmp, which runs no destructor.
    std::vector<png_bytep> rows;
    File* input = file.get();

    // setjmp answers 0 when it is first reached and 1 when an error jumps back. The struct
    // pointers and input were set before it and not changed until decoding is over, so they still
    // hold their values here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, &endInfo);
        freeData();
        mWidth = mHeight = mPitch = mDecodedWidth = mDecodedHeight = 0;
        input->close();
        QX_FAIL("");
    }

    png_set_read_fn(png, input, readFromFile);
    png_set_sig_bytes(png, 8);
    // Larger images fail inside png_read_info. The limit also bounds the sizes below: 16384 rows
    // of 16384 four-byte pixels are 1 GiB, which fits the 32-bit data size.
    png_set_user_limits(png, kMaxDimension, kMaxDimension);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);

    // Chosen from the colour type stored in the file, before the transformations below; grey
    // images, with or without alpha, fall into the RGBA case.
    mFormat = colorType == PNG_COLOR_TYPE_RGB ? IMAGE_FORMAT_RGB
              : colorType == PNG_COLOR_TYPE_PALETTE ? IMAGE_FORMAT_PALETTE
                                                    : IMAGE_FORMAT_RGBA;

    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_packing(png);  // one index byte per pixel at 1, 2 and 4 bits
    } else if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        // Grey images become RGBA like every other 32-bit image the uploads read.
        if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    // Adds an alpha byte of 255 behind blue where the pixels have none; palette indices and pixels
    // with their own alpha are left as they are.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Must follow every png_set call: only then does the row size describe the converted pixels,
    // so 100 RGB pixels report 400 bytes instead of 300.
    png_read_update_info(png, info);

    const size_t pitch = png_get_rowbytes(png, info);
    uint32_t paletteBytes = 0;
    png_colorp palette = nullptr;
    int paletteCount = 0;
    if (mFormat == IMAGE_FORMAT_PALETTE) {
        png_get_PLTE(png, info, &palette, &paletteCount);
        paletteBytes = static_cast<uint32_t>(paletteCount) * 4;
    }
    const size_t imageBytes = pitch * height;
    if (imageBytes + paletteBytes > 0xFFFFFFFFu) png_error(png, "image too large");

    uint8_t* block = allocateData(static_cast<uint32_t>(imageBytes + paletteBytes));
    if (paletteBytes) {
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        png_color_16p unused = nullptr;
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_get_tRNS(png, info, &alpha, &alphaCount, &unused);
        for (int i = 0; i < paletteCount; ++i) {
            block[i * 4 + 0] = palette[i].red;
            block[i * 4 + 1] = palette[i].green;
            block[i * 4 + 2] = palette[i].blue;
            // The transparency chunk may cover only the first entries of the palette; the entries
            // behind alphaCount are opaque.
            block[i * 4 + 3] = alpha && i < alphaCount ? alpha[i] : 0xFF;
        }
    }
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = block + paletteBytes + pitch * y;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, &endInfo);
    input->close();

    // Sizes are set only once all rows are decoded.
    mWidth = mDecodedWidth = width;
    mHeight = mDecodedHeight = height;
    mPitch = static_cast<uint32_t>(pitch);
    return true;
}

void PngImage::padToPowerOfTwo() {
    if (mStorage != IMAGE_STORAGE_OWNED || !mData || mFormat != IMAGE_FORMAT_RGBA) return;
    const uint32_t width = nextPowerOfTwo(mWidth);
    const uint32_t height = nextPowerOfTwo(mHeight);
    const uint64_t bytes = uint64_t(width) * height * 4;
    if (bytes > 0xFFFFFFFFu) return;

    // Zeroed so the padding samples as transparent black at the right and bottom edges.
    std::unique_ptr<uint8_t[]> grown(new uint8_t[bytes]());
    // The smaller of the two row lengths, so that a copy neither reads past a source row nor takes
    // in padding behind its pixels.
    const uint32_t rowBytes = std::min(mPitch, mWidth * 4);
    for (uint32_t y = 0; y < mHeight; ++y) std::memcpy(grown.get() + size_t(y) * width * 4, mData + size_t(y) * mPitch, rowBytes);
    // The old block is the source of the copy above, so it may be replaced only now, together with
    // the sizes that describe it.
    adoptData(std::move(grown), static_cast<uint32_t>(bytes));
    mWidth = width;
    mHeight = height;
    mPitch = width * 4;
}

}  // namespace QX
