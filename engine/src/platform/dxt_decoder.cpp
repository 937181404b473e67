// The S3TC block decoders: two 5:6:5 end colours with a 2-bit palette index per pixel, and the alpha of
// DXT3 (4 bits a pixel) or DXT5 (two end values with a 3-bit index).
#include "platform/dxt_decoder.h"

namespace QX::Platform {

namespace {

// The member order is the byte order of the output pixels, blue first.
struct Rgba {
    uint8_t b, g, r, a;
};

// Copying the top bits into the low ones stretches each channel to the full range: 31 gives 248 |
// 7 = 255, and 16 gives 128 | 4 = 132.
Rgba from565(uint16_t c) {
    const uint8_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return {static_cast<uint8_t>((b << 3) | (b >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
            static_cast<uint8_t>((r << 3) | (r >> 2)), 255};
}

// A weighted mean with the fraction dropped: mix(255, 0, 2, 1, 3) is 510 / 3 = 170.
uint8_t mix(uint8_t x, uint8_t y, int wx, int wy, int d) { return static_cast<uint8_t>((x * wx + y * wy) / d); }

// `fourColour` forces the four-colour palette of DXT3 and DXT5, whatever the order of the end colours.
void colourBlock(const uint8_t* p, bool fourColour, Rgba out[16]) {
    const uint16_t c0 = p[0] | (p[1] << 8), c1 = p[2] | (p[3] << 8);
    Rgba pal[4] = {from565(c0), from565(c1), {}, {}};
    // In DXT1 the order of the end colours selects the palette: first above second gives two
    // colours in between, otherwise there is one halfway colour and a transparent black.
    if (fourColour || c0 > c1) {
        pal[2] = {mix(pal[0].b, pal[1].b, 2, 1, 3), mix(pal[0].g, pal[1].g, 2, 1, 3), mix(pal[0].r, pal[1].r, 2, 1, 3),
                  255};
        pal[3] = {mix(pal[0].b, pal[1].b, 1, 2, 3), mix(pal[0].g, pal[1].g, 1, 2, 3), mix(pal[0].r, pal[1].r, 1, 2, 3),
                  255};
    } else {
        pal[2] = {mix(pal[0].b, pal[1].b, 1, 1, 2), mix(pal[0].g, pal[1].g, 1, 1, 2), mix(pal[0].r, pal[1].r, 1, 1, 2),
                  255};
        pal[3] = {0, 0, 0, 0};
    }
    // The last byte is widened first, since shifting it by 24 as an int could run into the sign
    // bit.
    const uint32_t bits = p[4] | (p[5] << 8) | (p[6] << 16) | (uint32_t(p[7]) << 24);
    for (int i = 0; i < 16; ++i) out[i] = pal[(bits >> (2 * i)) & 3];
}

// The low nibble of a byte belongs to the earlier pixel. Multiplying by 17 maps 15 to 255 and 8 to
// 136.
void explicitAlpha(const uint8_t* p, Rgba px[16]) {
    for (int i = 0; i < 16; ++i) {
        const uint8_t nibble = (p[i / 2] >> ((i & 1) * 4)) & 15;
        px[i].a = static_cast<uint8_t>(nibble * 17);
    }
}

// With a0 above a1 there are six steps between them: 70 and 0 give 60, 50 and so on down to 10.
// Otherwise there are four steps, and the last two entries are 0 and 255.
void interpolatedAlpha(const uint8_t* p, Rgba px[16]) {
    const int a0 = p[0], a1 = p[1];
    int pal[8] = {a0, a1};
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i) pal[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i < 5; ++i) pal[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        pal[6] = 0;
        pal[7] = 255;
    }
    uint64_t bits = 0;
    // Sixteen 3-bit indices fill 48 bits and cross byte borders, so they are gathered into one
    // number first.
    for (int i = 0; i < 6; ++i) bits |= uint64_t(p[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) px[i].a = static_cast<uint8_t>(pal[(bits >> (3 * i)) & 7]);
}

}  // namespace

void decodeDxt(TextureFormat format, const uint8_t* blocks, int width, int height, uint8_t* out) {
    if (!isCompressed(format) || width <= 0 || height <= 0) return;
    const int blockBytes = format == TextureFormat::DXT1 ? 8 : 16;
    // Rounded up, so a width of 5 takes two blocks; the pixels beyond the picture are skipped when
    // written.
    const int bw = (width + 3) / 4, bh = (height + 3) / 4;
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            const uint8_t* p = blocks + (size_t(by) * bw + bx) * blockBytes;
            Rgba px[16];
            if (format == TextureFormat::DXT1) {
                colourBlock(p, false, px);
            } else {
                // The alpha half comes first in the block, the colours second. Colours are decoded
                // first because they set alpha to 255, which the alpha decoder then overwrites.
                colourBlock(p + 8, true, px);
                if (format == TextureFormat::DXT3)
                    explicitAlpha(p, px);
                else
                    interpolatedAlpha(p, px);
            }
            for (int i = 0; i < 16; ++i) {
                const int x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
                if (x >= width || y >= height) continue;
                uint8_t* o = out + (size_t(y) * width + x) * 4;
                o[0] = px[i].b;
                o[1] = px[i].g;
                o[2] = px[i].r;
                o[3] = px[i].a;
            }
        }
    }
}

}  // namespace QX::Platform
