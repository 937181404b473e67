// Shared parts of the render devices: result names, texture sizes, serial numbers.
#include "platform/render_device.h"

#include <atomic>

namespace QX::Platform {

// The switch has no default, so a compiler can warn when a new result lacks a name; a value
// outside the enum reaches the last return.
const char* deviceResultName(DeviceResult result) {
    switch (result) {
        case DeviceResult::Ok:
            return "D3D_OK";
        case DeviceResult::DeviceLost:
            return "D3DERR_DEVICELOST";
        case DeviceResult::DeviceNotReset:
            return "D3DERR_DEVICENOTRESET";
        case DeviceResult::OutOfVideoMemory:
            return "D3DERR_OUTOFVIDEOMEMORY";
        case DeviceResult::InvalidCall:
            return "D3DERR_INVALIDCALL";
        case DeviceResult::OutOfMemory:
            return "E_OUTOFMEMORY";
        case DeviceResult::Failed:
            return "E_FAIL";
    }
    return "E_FAIL";
}

// Every failure code has its top bit set, so it comes out negative and Ok alone is 0: 0x88760868
// is logged as -2005530520.
int32_t deviceResultCode(DeviceResult result) {
    switch (result) {
        case DeviceResult::Ok:
            return 0;
        case DeviceResult::DeviceLost:
            return static_cast<int32_t>(0x88760868u);
        case DeviceResult::DeviceNotReset:
            return static_cast<int32_t>(0x88760869u);
        case DeviceResult::OutOfVideoMemory:
            return static_cast<int32_t>(0x8876017Cu);
        case DeviceResult::InvalidCall:
            return static_cast<int32_t>(0x8876086Cu);
        case DeviceResult::OutOfMemory:
            return static_cast<int32_t>(0x8007000Eu);
        case DeviceResult::Failed:
            break;
    }
    return static_cast<int32_t>(0x80004005u);
}

bool isCompressed(TextureFormat format) {
    return format == TextureFormat::DXT1 || format == TextureFormat::DXT3 || format == TextureFormat::DXT5;
}

uint32_t textureRowPitch(TextureFormat format, int width) {
    // Clamped before use, since a negative width cast to unsigned would become a huge pitch.
    const uint32_t w = width > 0 ? static_cast<uint32_t>(width) : 0;
    switch (format) {
        case TextureFormat::DXT1:
            // A partly covered block is stored whole, so the width rounds up: 5 pixels take 2
            // blocks, 16 bytes here and 32 for DXT3 or DXT5.
            return (w + 3) / 4 * 8;
        case TextureFormat::DXT3:
        case TextureFormat::DXT5:
            return (w + 3) / 4 * 16;
        default:
            return w * 4;
    }
}

uint32_t textureByteSize(TextureFormat format, int width, int height) {
    const uint32_t h = height > 0 ? static_cast<uint32_t>(height) : 0;
    // Compressed rows are rows of blocks, to match the pitch: a 5x5 DXT5 image is 32 * 2 = 64
    // bytes.
    const uint32_t rows = isCompressed(format) ? (h + 3) / 4 : h;
    return textureRowPitch(format, width) * rows;
}

DeviceTexture::DeviceTexture(int width, int height, TextureFormat format, Pool pool, bool renderTarget)
    : mWidth(width), mHeight(height), mFormat(format), mPool(pool), mRenderTarget(renderTarget) {
    // One counter serves the textures of all devices; it starts at 1, so no texture gets serial 0.
    static std::atomic<uint64_t> next{1};
    mSerial = next++;
}

}  // namespace QX::Platform
