// Decodes DXT1, DXT3 and DXT5 blocks into 32-bit pixels (B, G, R, A in memory), for contexts without S3TC.
#pragma once

#include <cstdint>

#include "platform/render_device.h"

namespace QX::Platform {

// `blocks` holds textureByteSize(format, width, height) bytes; `out` width * height * 4 bytes, rows top first.
// DXT1 keeps its punch-through alpha.
void decodeDxt(TextureFormat format, const uint8_t* blocks, int width, int height, uint8_t* out);

}  // namespace QX::Platform
