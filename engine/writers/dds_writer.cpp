// DDS writing and the DXT block encoder: endpoints are the darkest and brightest colour of a block,
// which keeps flat areas and two-colour edges exact.
#include "writers/dds_writer.h"

#include <algorithm>
#include <cstring>

namespace QX {

namespace {

// Shifting by value puts the low byte first whatever the host's byte order, as DDS fields are
// little-endian.
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// Rounds each channel to the nearest 5- or 6-bit step instead of truncating: red 200 gives (200 *
// 31 + 127) / 255 = 24. Alpha is ignored.
uint16_t to565(const uint8_t* c) {
    return uint16_t(((c[0] * 31 + 127) / 255) << 11 | ((c[1] * 63 + 127) / 255) << 5 | ((c[2] * 31 + 127) / 255));
}

// Inverse of to565, with the same rounding: the 24 from above comes back as (24 * 255 + 15) / 31 =
// 197, so a round trip may move a channel by a few units.
void from565(uint16_t v, uint8_t* c) {
    const uint32_t r = v >> 11 & 31, g = v >> 5 & 63, b = v & 31;
    c[0] = uint8_t((r * 255 + 15) / 31);
    c[1] = uint8_t((g * 255 + 31) / 63);
    c[2] = uint8_t((b * 255 + 15) / 31);
    c[3] = 255;
}

// Squared RGB distance without the root, as callers just compare results; alpha plays no part.
int distance(const uint8_t* a, const uint8_t* b) {
    const int dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
    return dr * dr + dg * dg + db * db;
}

// The four (or three and transparent) colours a DXT colour block can hold.
void palette(uint16_t c0, uint16_t c1, bool fourColors, uint8_t out[4][4]) {
    from565(c0, out[0]);
    from565(c1, out[1]);
    for (int k = 0; k < 3; ++k) {
        if (fourColors) {
            out[2][k] = uint8_t((2 * out[0][k] + out[1][k]) / 3);
            out[3][k] = uint8_t((out[0][k] + 2 * out[1][k]) / 3);
        } else {
            out[2][k] = uint8_t((out[0][k] + out[1][k]) / 2);
            out[3][k] = 0;
        }
    }
    // In three-colour mode index 3 is transparent black, which is how DXT1 stores its one-bit
    // alpha.
    out[2][3] = 255;
    out[3][3] = fourColors ? 255 : 0;
}

// Writes the 8 colour bytes: two 565 endpoints, then sixteen 2-bit indices. The numeric order of
// the endpoints is itself the mode flag a DXT1 decoder reads, c0 > c1 meaning four colours, so the
// swaps below must stay in step with the index choice.
void colorBlock(const uint8_t block[16][4], bool allowTransparent, uint8_t* out) {
    bool transparent = false;
    int lo = -1, hi = -1, loLum = 1 << 30, hiLum = -1;
    for (int i = 0; i < 16; ++i) {
        // Texels below half alpha are kept out of the endpoint search, since their hidden colour
        // would stretch the range for the visible ones.
        if (allowTransparent && block[i][3] < 128) {
            transparent = true;
            continue;
        }
        const int lum = block[i][0] * 299 + block[i][1] * 587 + block[i][2] * 114;
        if (lum < loLum) loLum = lum, lo = i;
        if (lum > hiLum) hiLum = lum, hi = i;
    }
    // lo stays -1 when the whole block is transparent; both endpoints are then 0 and each texel
    // takes index 3.
    uint16_t c0 = lo < 0 ? 0 : to565(block[hi]);
    uint16_t c1 = lo < 0 ? 0 : to565(block[lo]);
    bool four = !transparent;
    if (four) {
        // Brighter does not mean numerically larger in 565: pure green (0x07E0) outshines pure red
        // (0xF800) but is the smaller number, so the pair must be swapped to keep four-colour
        // mode.
        if (c0 < c1) std::swap(c0, c1);
        if (c0 == c1) four = false;  // one colour: index 0 everywhere, no interpolation needed
    } else if (c0 > c1) {
        std::swap(c0, c1);
    }
    uint8_t colors[4][4];
    palette(c0, c1, four || c0 > c1, colors);
    uint32_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0;
        if (transparent && block[i][3] < 128) {
            best = 3;
        } else {
            // With three choices an opaque texel can't land on index 3, which would make it
            // vanish.
            const int choices = four ? 4 : 3;
            for (int k = 1; k < choices; ++k) {
                if (distance(block[i], colors[k]) < distance(block[i], colors[best])) best = k;
            }
        }
        // Texel 0 sits in the lowest two bits and the rest follow row by row; decodeColorBlock
        // reads them back in that order.
        bits |= uint32_t(best) << (2 * i);
    }
    out[0] = uint8_t(c0);
    out[1] = uint8_t(c0 >> 8);
    out[2] = uint8_t(c1);
    out[3] = uint8_t(c1 >> 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(bits >> (8 * i));
}

// Stores the largest alpha first, because a0 > a1 selects the mode with six values in between. For
// 255 and 0 the steps run from values[2] = 218 down to values[7] = 36.
void alphaBlockDxt5(const uint8_t block[16][4], uint8_t* out) {
    uint8_t a0 = 0, a1 = 255;
    for (int i = 0; i < 16; ++i) a0 = std::max(a0, block[i][3]), a1 = std::min(a1, block[i][3]);
    uint8_t values[8] = {a0, a1};
    for (int k = 1; k <= 6; ++k) values[k + 1] = uint8_t(((7 - k) * a0 + k * a1) / 7);
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0;
        // With equal endpoints the alpha is flat, and index 0 reproduces it exactly in either
        // mode.
        if (a0 > a1) {
            for (int k = 1; k < 8; ++k) {
                if (std::abs(block[i][3] - values[k]) < std::abs(block[i][3] - values[best])) best = k;
            }
        }
        bits |= uint64_t(best) << (3 * i);
    }
    out[0] = a0;
    out[1] = a1;
    for (int i = 0; i < 6; ++i) out[2 + i] = uint8_t(bits >> (8 * i));
}

void alphaBlockDxt3(const uint8_t block[16][4], uint8_t* out) {
    // The nibbles are OR-ed in below, so the bytes must start at zero.
    std::memset(out, 0, 8);
    // Scales alpha to 0..15, even texels in the low nibble: 128 gives 136 * 15 / 255 = 8, which
    // decompressDxt widens to 8 * 17 = 136.
    for (int i = 0; i < 16; ++i) out[i / 2] |= uint8_t(((block[i][3] + 8) * 15 / 255 & 15) << (4 * (i % 2)));
}

void decodeColorBlock(const uint8_t* in, bool dxt1, uint8_t out[16][4]) {
    const uint16_t c0 = uint16_t(in[0] | in[1] << 8), c1 = uint16_t(in[2] | in[3] << 8);
    uint8_t colors[4][4];
    // The endpoint order chooses the mode for DXT1 alone; DXT3 and DXT5 colour blocks use four
    // colours whatever the order.
    palette(c0, c1, !dxt1 || c0 > c1, colors);
    const uint32_t bits = uint32_t(in[4]) | uint32_t(in[5]) << 8 | uint32_t(in[6]) << 16 | uint32_t(in[7]) << 24;
    for (int i = 0; i < 16; ++i) std::memcpy(out[i], colors[bits >> (2 * i) & 3], 4);
}

}  // namespace

uint64_t dxtLevelSize(DdsKind kind, uint32_t width, uint32_t height) {
    // Widening before the addition keeps sizes near the 32-bit limit from wrapping. A 5 x 4
    // picture needs 2 * 1 blocks, thus 16 bytes as DXT1.
    const uint64_t blocks = (uint64_t(width) + 3) / 4 * ((uint64_t(height) + 3) / 4);
    return blocks * (kind == DdsKind::DXT1 ? 8 : 16);
}

std::vector<uint8_t> compressDxt(DdsKind kind, const uint8_t* rgba, uint32_t width, uint32_t height) {
    std::vector<uint8_t> out(dxtLevelSize(kind, width, height));
    uint8_t* cursor = out.data();
    for (uint32_t by = 0; by < height; by += 4) {
        for (uint32_t bx = 0; bx < width; bx += 4) {
            uint8_t block[16][4];
            for (int i = 0; i < 16; ++i) {
                // Clamping repeats the edge: at width 5 the second block asks for columns 4 to 7
                // and reads column 4 each time. A zero width never gets here, so width - 1 can't
                // wrap.
                const uint32_t x = std::min(bx + i % 4, width - 1), y = std::min(by + i / 4, height - 1);
                std::memcpy(block[i], rgba + (size_t(y) * width + x) * 4, 4);
            }
            if (kind == DdsKind::DXT1) {
                colorBlock(block, true, cursor);
                cursor += 8;
            } else {
                if (kind == DdsKind::DXT3) alphaBlockDxt3(block, cursor);
                else alphaBlockDxt5(block, cursor);
                // Alpha already has its own 8 bytes in front, so the colour half must not use the
                // transparent mode.
                colorBlock(block, false, cursor + 8);
                cursor += 16;
            }
        }
    }
    return out;
}

std::vector<uint8_t> decompressDxt(DdsKind kind, const uint8_t* data, size_t size, uint32_t width, uint32_t height) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 0);
    const size_t blockBytes = kind == DdsKind::DXT1 ? 8 : 16;
    size_t offset = 0;
    for (uint32_t by = 0; by < height; by += 4) {
        for (uint32_t bx = 0; bx < width; bx += 4, offset += blockBytes) {
            // Stops at the first incomplete block; the pixels not reached keep the zeros they were
            // created with.
            if (offset + blockBytes > size) return rgba;
            const uint8_t* in = data + offset;
            uint8_t block[16][4];
            decodeColorBlock(kind == DdsKind::DXT1 ? in : in + 8, kind == DdsKind::DXT1, block);
            if (kind == DdsKind::DXT3) {
                for (int i = 0; i < 16; ++i) block[i][3] = uint8_t((in[i / 2] >> (4 * (i % 2)) & 15) * 17);
            } else if (kind == DdsKind::DXT5) {
                const uint8_t a0 = in[0], a1 = in[1];
                uint8_t values[8] = {a0, a1};
                for (int k = 2; k < 8; ++k) {
                    // With a0 > a1 six steps lie between the endpoints; otherwise four do, and
                    // indices 6 and 7 mean fully transparent and fully opaque. The encoder's
                    // equal-endpoint blocks take the second path with index 0.
                    values[k] = a0 > a1 ? uint8_t(((8 - k) * a0 + (k - 1) * a1) / 7)
                              : k < 6   ? uint8_t(((6 - k) * a0 + (k - 1) * a1) / 5)
                              : k == 6  ? 0 : 255;
                }
                uint64_t bits = 0;
                for (int i = 0; i < 6; ++i) bits |= uint64_t(in[2 + i]) << (8 * i);
                for (int i = 0; i < 16; ++i) block[i][3] = values[bits >> (3 * i) & 7];
            }
            for (int i = 0; i < 16; ++i) {
                const uint32_t x = bx + i % 4, y = by + i / 4;
                // Drops the texels that merely pad the last blocks beyond the picture.
                if (x < width && y < height) std::memcpy(&rgba[(size_t(y) * width + x) * 4], block[i], 4);
            }
        }
    }
    return rgba;
}

std::string ddsHeader(uint32_t width, uint32_t height, uint32_t pixelFlags, const char* fourCC, uint32_t bitCount,
                      uint32_t linearSize) {
    std::string out = "DDS ";
    const bool compressed = fourCC != nullptr;
    putU32(out, 124);
    // The last flag tells how to read linearSize: 0x80000 for the byte count of the whole level,
    // 0x8 for the bytes of one row.
    putU32(out, 0x1 | 0x2 | 0x4 | 0x1000 | (compressed ? 0x80000 : 0x8));
    putU32(out, height);
    putU32(out, width);
    putU32(out, linearSize);
    putU32(out, 0);  // depth
    putU32(out, 1);  // levels
    for (int i = 0; i < 11; ++i) putU32(out, 0);
    putU32(out, 32);
    putU32(out, pixelFlags);
    // The explicit length matters: the zero bytes would otherwise end the string at once, and a
    // fourCC must supply four characters.
    out.append(compressed ? fourCC : "\0\0\0\0", 4);
    putU32(out, bitCount);
    const bool rgb = !compressed && bitCount == 32;
    // Read as a little-endian number, a pixel stored R, G, B, A has red in its lowest byte, hence
    // this mask order. Compressed and 8-bit pictures leave the masks zero.
    putU32(out, rgb ? 0x000000FFu : 0);
    putU32(out, rgb ? 0x0000FF00u : 0);
    putU32(out, rgb ? 0x00FF0000u : 0);
    putU32(out, rgb ? 0xFF000000u : 0);
    putU32(out, 0x1000);  // a texture
    for (int i = 0; i < 4; ++i) putU32(out, 0);
    return out;
}

std::string encodeDds(DdsKind kind, const uint8_t* rgba, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return {};
    if (kind == DdsKind::RGBA) {
        const size_t size = size_t(width) * height * 4;
        std::string out = ddsHeader(width, height, 0x40 | 0x1, nullptr, 32, width * 4);
        out.append(reinterpret_cast<const char*>(rgba), size);
        return out;
    }
    const std::vector<uint8_t> blocks = compressDxt(kind, rgba, width, height);
    const char* fourCC = kind == DdsKind::DXT1 ? "DXT1" : kind == DdsKind::DXT3 ? "DXT3" : "DXT5";
    std::string out = ddsHeader(width, height, 0x4, fourCC, 0, uint32_t(blocks.size()));
    out.append(reinterpret_cast<const char*>(blocks.data()), blocks.size());
    return out;
}

std::string encodeDdsPalette(const uint8_t* palette, const uint8_t* indices, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return {};
    std::string out = ddsHeader(width, height, 0x20, nullptr, 8, width);
    // 256 entries of 4 bytes, placed between header and indices; the caller's buffer must hold all
    // 1024 bytes.
    out.append(reinterpret_cast<const char*>(palette), 1024);
    out.append(reinterpret_cast<const char*>(indices), size_t(width) * height);
    return out;
}

}  // namespace QX
