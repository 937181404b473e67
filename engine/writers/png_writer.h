// Writes PNG files with libpng's write side (the content tools, tests and benchmarks make their
// pictures with it), and reads one back from memory for the tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QX {

struct PngPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    int colorType = 6;  // libpng's colour types: 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int bitDepth = 8;   // 1, 2, 4, 8 or 16 as the colour type allows
    bool interlaced = false;
    // One value per channel and pixel, rows top to bottom, at the bit depth's range.
    std::vector<uint16_t> samples;
    std::vector<uint8_t> palette;       // R, G, B per entry (colour type 3)
    std::vector<uint8_t> transparency;  // tRNS: alpha per palette entry
    // tRNS for grey or RGB: the one transparent colour (1 or 3 values); empty for none.
    std::vector<uint16_t> transparentColor;

    static int channels(int colorType);
    // An 8-bit RGBA picture of RGBA bytes.
    static PngPicture fromRGBA(const uint8_t* rgba, uint32_t width, uint32_t height);
};

// The file's bytes; empty with the reason in error when the picture is inconsistent.
std::string encodePng(const PngPicture& picture, std::string* error = nullptr);

// Decodes a PNG held in memory to 8-bit RGBA (palettes, grey and 16-bit expanded); false when broken.
bool decodePngToRGBA(const std::string& bytes, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height);

}  // namespace QX
