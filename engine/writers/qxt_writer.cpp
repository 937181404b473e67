// QXT writing: the little-endian header, then the tiles in the order the decoder reads them.
#include "writers/qxt_writer.h"

#include <cstring>
#include <map>

namespace QX {

namespace {

// Builds QXT textures in memory from RGBA pixels or from a palette with 8-bit indices, and can
// derive such a palette from RGBA. Both encoders write a 20-byte header through header and putU32,
// then cut the picture into tiles of 128 bytes, left to right and top to bottom. paletteFromRGBA
// yields a palette and row-by-row indices in the layout encodeQxtPalette takes.
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

std::string header(uint32_t format, uint32_t width, uint32_t height, uint32_t dataSize) {
    std::string out = "QXT.";
    putU32(out, format);
    putU32(out, width);
    putU32(out, height);
    putU32(out, dataSize);
    return out;
}

}  // namespace

std::string encodeQxtRGBA(const uint8_t* rgba, uint32_t width, uint32_t height) {
    // Partial tiles are refused, not padded: a tile is 4 x 8 pixels.
    if (width == 0 || height == 0 || width % 4 || height % 8) return {};
    const size_t size = size_t(width) * height * 4;
    std::string out = header(2, width, height, uint32_t(size));
    out.reserve(out.size() + size);
    for (uint32_t y0 = 0; y0 < height; y0 += 8) {
        for (uint32_t x0 = 0; x0 < width; x0 += 4) {
            for (uint32_t row = 0; row < 8; ++row) {
                // One tile row is 4 pixels of 4 bytes. At width 8, row 1 of the second tile starts
                // at byte (8 + 4) * 4 = 48.
                out.append(reinterpret_cast<const char*>(rgba + (size_t(y0 + row) * width + x0) * 4), 16);
            }
        }
    }
    return out;
}

std::string encodeQxtPalette(const uint8_t* palette, const uint8_t* indices, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0 || width % 16 || height % 8) return {};
    // The size includes the palette of 256 four-byte entries: 32 x 16 pixels give 1024 + 512 =
    // 1536.
    const size_t size = 1024 + size_t(width) * height;
    std::string out = header(3, width, height, uint32_t(size));
    out.append(reinterpret_cast<const char*>(palette), 1024);
    for (uint32_t y0 = 0; y0 < height; y0 += 8) {
        for (uint32_t x0 = 0; x0 < width; x0 += 16) {
            for (uint32_t row = 0; row < 8; ++row) {
                out.append(reinterpret_cast<const char*>(indices + size_t(y0 + row) * width + x0), 16);
            }
        }
    }
    return out;
}

bool paletteFromRGBA(const uint8_t* rgba, uint32_t width, uint32_t height, uint8_t palette[1024], std::string& indices) {
    std::memset(palette, 0, 1024);
    std::map<uint32_t, uint8_t> entries;
    indices.assign(size_t(width) * height, '\0');
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        uint32_t color;
        // The value serves just as a lookup key, so the machine's byte order does not affect the
        // output. Alpha is part of it: equal RGB with different alpha takes two entries.
        std::memcpy(&color, rgba + i * 4, 4);
        auto it = entries.find(color);
        if (it == entries.end()) {
            // A 257th colour ends the attempt, with palette and indices partly filled.
            if (entries.size() == 256) return false;
            const uint8_t index = uint8_t(entries.size());
            std::memcpy(palette + size_t(index) * 4, rgba + i * 4, 4);
            it = entries.emplace(color, index).first;
        }
        indices[i] = char(it->second);
    }
    return true;
}

}  // namespace QX
