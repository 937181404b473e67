// Writes QXT files: RGBA pixels in 4 x 8 tiles, or a 256-entry palette and indices in 16 x 8 tiles.
#pragma once

#include <cstdint>
#include <string>

namespace QX {

// The file's bytes, or empty when the width is not a multiple of 4 or the height of 8.
std::string encodeQxtRGBA(const uint8_t* rgba, uint32_t width, uint32_t height);
// palette: 256 RGBA entries (1024 bytes); indices: one byte per pixel, rows top to bottom. Empty when
// the width is not a multiple of 16 or the height of 8.
std::string encodeQxtPalette(const uint8_t* palette, const uint8_t* indices, uint32_t width, uint32_t height);
// Builds a palette of at most 256 colours from RGBA pixels; false when the picture holds more.
bool paletteFromRGBA(const uint8_t* rgba, uint32_t width, uint32_t height, uint8_t palette[1024], std::string& indices);

}  // namespace QX
