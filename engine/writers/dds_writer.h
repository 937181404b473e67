// Writes DDS files: uncompressed 32-bit (R, G, B, A byte order), 8-bit palettised, and DXT1, DXT3 and
// DXT5 with a small block encoder; also decodes DXT blocks back to RGBA for checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QX {

enum class DdsKind { RGBA, DXT1, DXT3, DXT5 };

// The file's bytes (one level); empty for a zero size.
std::string encodeDds(DdsKind kind, const uint8_t* rgba, uint32_t width, uint32_t height);
// palette: 256 RGBA entries; indices: one byte per pixel.
std::string encodeDdsPalette(const uint8_t* palette, const uint8_t* indices, uint32_t width, uint32_t height);
// The 128 leading bytes: magic and header, for hand-made files.
std::string ddsHeader(uint32_t width, uint32_t height, uint32_t pixelFlags, const char* fourCC, uint32_t bitCount,
                      uint32_t linearSize);

// Bytes of one DXT level: ((w + 3) / 4) * ((h + 3) / 4) blocks of 8 (DXT1) or 16 bytes.
uint64_t dxtLevelSize(DdsKind kind, uint32_t width, uint32_t height);
// Compressed blocks of an RGBA picture; edge blocks repeat the last row and column.
std::vector<uint8_t> compressDxt(DdsKind kind, const uint8_t* rgba, uint32_t width, uint32_t height);
// RGBA of DXT blocks; blocks missing from data decode as transparent black.
std::vector<uint8_t> decompressDxt(DdsKind kind, const uint8_t* data, size_t size, uint32_t width, uint32_t height);

}  // namespace QX
