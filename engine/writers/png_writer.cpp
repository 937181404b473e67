// PNG writing into memory through libpng's write callbacks, and a plain decode for the tools.
#include "writers/png_writer.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include <png.h>

namespace QX {

namespace {

// Encodes a PngPicture to PNG bytes in a string and decodes PNG bytes to 8-bit RGBA, with libpng
// reading and writing memory through callbacks. encodePng checks the picture, converts palette and
// transparent colour to libpng's types and hands over to writePng, which packs and writes the
// rows. Decoding is a single function that lets libpng transform the rows straight into the
// caller's buffer. Errors in both directions arrive at onError, which jumps back to the setjmp
// point of the running function, where the libpng structures are destroyed and false is returned.
void appendToString(png_structp png, png_bytep data, png_size_t count) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), count);
}
// The string needs no flushing, but a null callback would make libpng use its default, which
// treats the io pointer as a FILE.
void flushNothing(png_structp) {}
// libpng requires that an error handler does not return.
void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

struct MemoryInput {
    const std::string* bytes;
    size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
    // Comparing with the bytes left avoids an overflowing sum. png_error does not return, so the
    // copy below is not reached on short data.
    if (in->bytes->size() - in->position < count) png_error(png, "unexpected end of data");
    std::memcpy(out, in->bytes->data() + in->position, count);
    in->position += count;
}

// Packs one row of samples at the bit depth, most significant bits first.
void packRow(const uint16_t* samples, size_t count, int bitDepth, std::vector<uint8_t>& row) {
    // The packed depths below OR their bits into the row, so bits of the previous row must be
    // gone; unused bits at the end stay 0.
    std::fill(row.begin(), row.end(), 0);
    if (bitDepth == 16) {
        for (size_t i = 0; i < count; ++i) {
            // PNG stores 16-bit samples high byte first: 0x1234 becomes 0x12, 0x34.
            row[i * 2] = uint8_t(samples[i] >> 8);
            row[i * 2 + 1] = uint8_t(samples[i]);
        }
    } else if (bitDepth == 8) {
        for (size_t i = 0; i < count; ++i) row[i] = uint8_t(samples[i]);
    } else {
        const int perByte = 8 / bitDepth;
        const uint16_t mask = uint16_t((1u << bitDepth) - 1);
        for (size_t i = 0; i < count; ++i) {
            // At depth 2 the shifts run 6, 4, 2, 0, so the samples 1, 2, 3, 0 pack into 0x6C.
            const int shift = 8 - bitDepth * (int(i % perByte) + 1);
            row[i / perByte] |= uint8_t((samples[i] & mask) << shift);
        }
    }
}

bool validDepth(int colorType, int bitDepth) {
    switch (colorType) {
        case 0: return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
        case 3: return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
        case 2: case 4: case 6: return bitDepth == 8 || bitDepth == 16;
        default: return false;
    }
}

// Kept apart from the callers: nothing here needs a destructor between the jump point and libpng.
__attribute__((noinline)) bool writePng(const PngPicture& picture, const std::vector<png_color>& palette,
                                        png_color_16& color, size_t perRow, std::vector<uint8_t>& row,
                                        std::string& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // A libpng error below comes back here with a nonzero value. png and info are set before the
    // jump point and not changed after it, so they are still valid for the cleanup.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendToString, flushNothing);
    // The header goes first because libpng checks the palette and transparency against its colour
    // type and depth.
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colorType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (picture.colorType == 3 && !picture.transparency.empty()) {
        png_set_tRNS(png, info, picture.transparency.data(), int(picture.transparency.size()), nullptr);
    } else if (!picture.transparentColor.empty()) {
        png_set_tRNS(png, info, nullptr, 0, &color);
    }
    png_write_info(png, info);
    // 7 passes for Adam7, otherwise 1. libpng picks the pixels of a pass itself, so the full set
    // of rows is offered in each one.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (uint32_t y = 0; y < picture.height; ++y) {
            packRow(picture.samples.data() + perRow * y, perRow, picture.bitDepth, row);
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

int PngPicture::channels(int colorType) {
    switch (colorType) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        // Grey and palette pictures have one sample per pixel. Unknown types land here too, but
        // encodePng has refused them before it asks.
        default: return 1;
    }
}

PngPicture PngPicture::fromRGBA(const uint8_t* rgba, uint32_t width, uint32_t height) {
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    // Each byte widens to a 16-bit sample; the colour type and depth defaults already mean 8-bit
    // RGBA.
    picture.samples.assign(rgba, rgba + size_t(width) * height * 4);
    return picture;
}

std::string encodePng(const PngPicture& picture, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::string();
    };
    if (picture.width == 0 || picture.height == 0) return fail("empty picture");
    // This must precede the size checks, which rely on a known colour type and a depth of 1 to 16.
    if (!validDepth(picture.colorType, picture.bitDepth)) return fail("bit depth not allowed for the colour type");
    const size_t perRow = size_t(picture.width) * PngPicture::channels(picture.colorType);
    if (picture.samples.size() != perRow * picture.height) return fail("sample count does not match the size");
    // A palette may have no more entries than the depth can index: at depth 4 that is 16 entries,
    // or 48 bytes.
    if (picture.colorType == 3 && (picture.palette.empty() || picture.palette.size() % 3 != 0 ||
                                   picture.palette.size() / 3 > (1u << picture.bitDepth))) {
        return fail("palette missing or too long");
    }

    std::vector<png_color> palette(picture.palette.size() / 3);
    for (size_t i = 0; i < palette.size(); ++i) {
        palette[i] = {picture.palette[i * 3], picture.palette[i * 3 + 1], picture.palette[i * 3 + 2]};
    }
    png_color_16 color = {};
    // One value means grey; otherwise the values are red, green and blue, with missing ones taken
    // as 0.
    if (picture.transparentColor.size() == 1) {
        color.gray = picture.transparentColor[0];
    } else if (!picture.transparentColor.empty()) {
        color.red = picture.transparentColor[0];
        color.green = picture.transparentColor.size() > 1 ? picture.transparentColor[1] : 0;
        color.blue = picture.transparentColor.size() > 2 ? picture.transparentColor[2] : 0;
    }
    std::string out;
    // Rounded up to whole bytes: 10 grey pixels at depth 1 need (10 + 7) / 8 = 2 bytes.
    std::vector<uint8_t> row((perRow * picture.bitDepth + 7) / 8);
    if (!writePng(picture, palette, color, perRow, row, out)) return fail("libpng failed");
    return out;
}

bool decodePngToRGBA(const std::string& bytes, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height) {
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) return false;
    // Reading starts at 0 again because libpng expects to read the signature itself.
    MemoryInput input{&bytes, 0};
    std::vector<png_bytep> rows;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &input, readFromMemory);
    // A picture wider or higher than 16384 becomes a libpng error, before the buffer for it is
    // allocated.
    png_set_user_limits(png, 16384, 16384);
    png_read_info(png, info);
    // Together these steps bring the accepted colour types to four bytes per pixel: palettes,
    // small depths and tRNS are expanded, 16 bits cut to 8, grey spread to RGB, and an opaque
    // alpha added where there is none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Must follow the transformations, so that libpng's row layout matches the buffer sized below.
    png_read_update_info(png, info);
    // The outputs change from here on, so a false return for broken image data can leave them
    // partly filled.
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    rgba.assign(size_t(width) * height * 4, 0);
    rows.resize(height);
    for (uint32_t y = 0; y < height; ++y) rows[y] = rgba.data() + size_t(y) * width * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace QX
