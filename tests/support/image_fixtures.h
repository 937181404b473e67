// Pictures for the image and texture tests: deterministic RGBA patterns and their files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QXTest {

// Every pixel a different, predictable RGBA value.
inline std::vector<uint8_t> patternRGBA(uint32_t width, uint32_t height, uint8_t alpha = 0) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            p[0] = uint8_t(x * 7 + 1);
            p[1] = uint8_t(y * 13 + 2);
            p[2] = uint8_t((x ^ y) * 5 + 3);
            p[3] = alpha ? alpha : uint8_t(x + y * 3 + 4);
        }
    }
    return rgba;
}

// A picture of one colour.
inline std::vector<uint8_t> solidRGBA(uint32_t width, uint32_t height, uint32_t rgbaBytes) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = uint8_t(rgbaBytes >> 24);
        rgba[i + 1] = uint8_t(rgbaBytes >> 16);
        rgba[i + 2] = uint8_t(rgbaBytes >> 8);
        rgba[i + 3] = uint8_t(rgbaBytes);
    }
    return rgba;
}

inline std::vector<uint8_t> pixelAt(const uint8_t* rgba, uint32_t width, uint32_t x, uint32_t y) {
    const uint8_t* p = rgba + (size_t(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace QXTest
