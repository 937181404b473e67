// The render device: the operations, states and results the renderer uses, behind one interface with an
// OpenGL implementation (gl_render_device) and a recording one for tests (recording_render_device).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/matrix4.h"

namespace QX::Platform {

enum class DeviceResult {
    Ok,
    DeviceLost,
    DeviceNotReset,
    OutOfVideoMemory,
    InvalidCall,
    OutOfMemory,
    Failed,
};
const char* deviceResultName(DeviceResult result);
// The result as the signed 32-bit code Direct3D gives it (logged by number).
int32_t deviceResultCode(DeviceResult result);

enum class VertexProcessing { Hardware, Mixed, Software };

// X8R8G8B8 is also the back buffer's format; its alpha always samples as 1.
enum class TextureFormat { A8R8G8B8, X8R8G8B8, DXT1, DXT3, DXT5 };
enum class Pool { Managed, Default };
enum class DepthFormat { D16, D24S8 };

// Bytes of one row of `width` pixels (of 4x4 blocks for the compressed formats) and of the whole image.
uint32_t textureRowPitch(TextureFormat format, int width);
uint32_t textureByteSize(TextureFormat format, int width, int height);
bool isCompressed(TextureFormat format);

struct DisplayMode {
    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::X8R8G8B8;
};

struct PresentParameters {
    int backBufferWidth = 0;
    int backBufferHeight = 0;
    TextureFormat backBufferFormat = TextureFormat::X8R8G8B8;
    int backBufferCount = 1;
    bool windowed = true;
    bool autoDepthStencil = true;
    DepthFormat autoDepthStencilFormat = DepthFormat::D16;
    bool vsync = true;  // the default presentation interval
};

struct Caps {
    uint32_t pixelShaderVersion = 0;  // 0xFFFF0000 | major << 8 | minor
    int maxTextureWidth = 0;
    int maxTextureHeight = 0;
};
inline constexpr uint32_t pixelShaderVersion(uint32_t major, uint32_t minor) {
    return 0xFFFF0000u | (major << 8) | minor;
}

struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
};

struct LockedRect {
    void* bits = nullptr;  // null when the lock failed
    uint32_t pitch = 0;
};

// A colour or depth-stencil surface: the back buffer and its depth, level 0 of a render texture, or a
// depth-stencil surface of its own.
class Surface {
public:
    virtual ~Surface() = default;
    int width() const { return mWidth; }
    int height() const { return mHeight; }

protected:
    Surface(int width, int height) : mWidth(width), mHeight(height) {}
    void setSize(int width, int height) {
        mWidth = width;
        mHeight = height;
    }

private:
    int mWidth;
    int mHeight;
};

// A texture of one level. Every texture gets a serial number that is never reused, so a holder can tell a
// new texture from a destroyed one at the same address.
class DeviceTexture {
public:
    virtual ~DeviceTexture() = default;
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    TextureFormat format() const { return mFormat; }
    Pool pool() const { return mPool; }
    bool isRenderTarget() const { return mRenderTarget; }
    uint64_t serial() const { return mSerial; }

    // Level 0 as a render target; null for other textures.
    virtual Surface* surface() = 0;
    // The whole level; `discard` drops the old contents. The pixels are uploaded at unlock.
    virtual LockedRect lock(bool discard) = 0;
    virtual void unlock() = 0;

protected:
    DeviceTexture(int width, int height, TextureFormat format, Pool pool, bool renderTarget);

private:
    int mWidth;
    int mHeight;
    TextureFormat mFormat;
    Pool mPool;
    bool mRenderTarget;
    uint64_t mSerial;
};

class VertexBuffer {
public:
    virtual ~VertexBuffer() = default;
    uint32_t byteSize() const { return mByteSize; }
    // The whole buffer; `discard` gives a fresh one (the previous contents may still be drawn from).
    virtual void* lock(bool discard) = 0;
    virtual void unlock() = 0;

protected:
    explicit VertexBuffer(uint32_t byteSize) : mByteSize(byteSize) {}

private:
    uint32_t mByteSize;
};

// 16-bit indices.
class IndexBuffer {
public:
    virtual ~IndexBuffer() = default;
    uint32_t byteSize() const { return mByteSize; }
    virtual uint16_t* lock() = 0;
    virtual void unlock() = 0;

protected:
    explicit IndexBuffer(uint32_t byteSize) : mByteSize(byteSize) {}

private:
    uint32_t mByteSize;
};

class PixelShader {
public:
    virtual ~PixelShader() = default;
};

// The flexible vertex format bits; only position + diffuse + one texture coordinate is drawn.
inline constexpr uint32_t kFvfXyz = 0x002;
inline constexpr uint32_t kFvfNormal = 0x010;
inline constexpr uint32_t kFvfDiffuse = 0x040;
inline constexpr uint32_t kFvfTex1 = 0x100;

enum class PrimitiveType { TriangleList, LineList };
enum class TransformState { World, View, Projection };

inline constexpr uint32_t kClearTarget = 1;
inline constexpr uint32_t kClearZBuffer = 2;
inline constexpr uint32_t kClearStencil = 4;

enum class RenderState {
    CullMode,          // Cull
    Lighting,          // bool
    FillMode,          // Fill
    AlphaBlendEnable,  // bool
    SrcBlend,          // Blend
    DestBlend,         // Blend
    ZEnable,           // bool
    ZWriteEnable,      // bool
    AlphaTestEnable,   // bool
    AlphaRef,          // 0..255
    AlphaFunc,         // Compare
    StencilEnable,     // bool
    StencilFunc,       // Compare
    StencilRef,
    StencilMask,
    StencilWriteMask,
    StencilFail,       // StencilOp
    StencilZFail,      // StencilOp
    StencilPass,       // StencilOp
    ColorWriteEnable,  // red 1, green 2, blue 4, alpha 8
    Count,
};

enum class Cull : uint32_t { None = 1, Clockwise = 2, CounterClockwise = 3 };
enum class Fill : uint32_t { Point = 1, Wireframe = 2, Solid = 3 };
enum class Blend : uint32_t {
    Zero = 1,
    One = 2,
    SrcColor = 3,
    InvSrcColor = 4,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    DestAlpha = 7,
    InvDestAlpha = 8,
    DestColor = 9,
    InvDestColor = 10,
};
enum class Compare : uint32_t {
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};
enum class StencilOp : uint32_t { Keep = 1, Zero = 2, Replace = 3, IncrSat = 4, DecrSat = 5, Invert = 6 };

enum class TextureStageState {
    ColorOp,
    ColorArg1,
    ColorArg2,
    AlphaOp,
    AlphaArg1,
    AlphaArg2,
    MinFilter,
    MagFilter,
    MipFilter
};
enum class TextureOp : uint32_t { Disable = 1, SelectArg1 = 2, SelectArg2 = 3, Modulate = 4 };
enum class TextureArg : uint32_t { Diffuse = 0, Current = 1, Texture = 2 };
enum class TextureFilter : uint32_t { None = 0, Point = 1, Linear = 2 };

template <typename E>
constexpr uint32_t value(E e) {
    return static_cast<uint32_t>(e);
}

// Every call is made on the main thread. Resources created in the default pool must all be released
// before `reset`, or it refuses with InvalidCall.
class RenderDevice {
public:
    virtual ~RenderDevice() = default;

    virtual Caps caps() const = 0;
    virtual DeviceResult present() = 0;
    virtual DeviceResult testCooperativeLevel() = 0;
    virtual DeviceResult reset(const PresentParameters& parameters) = 0;

    virtual std::unique_ptr<DeviceTexture> createTexture(int width, int height, bool renderTarget, TextureFormat format,
                                                         Pool pool) = 0;
    virtual std::unique_ptr<Surface> createDepthStencilSurface(int width, int height, DepthFormat format) = 0;
    virtual std::unique_ptr<VertexBuffer> createVertexBuffer(uint32_t byteSize, uint32_t fvf) = 0;
    virtual std::unique_ptr<IndexBuffer> createIndexBuffer(uint32_t byteSize) = 0;
    // The distortion shader: displaces the stage 0 lookup by the offset map on stage 1. Null when it
    // cannot be made.
    virtual std::unique_ptr<PixelShader> createDistortionShader() = 0;

    // The back buffer and its depth surface; owned by the device.
    virtual Surface* backBuffer() = 0;
    virtual Surface* backBufferDepthStencil() = 0;
    // Also resets the viewport to the whole colour target. `depthStencil` may be null.
    virtual void setRenderTarget(Surface* color, Surface* depthStencil) = 0;
    virtual Viewport viewport() const = 0;

    virtual void setRenderState(RenderState state, uint32_t value) = 0;
    virtual void setTextureStageState(int stage, TextureStageState state, uint32_t value) = 0;
    virtual void setTexture(int stage, DeviceTexture* texture) = 0;
    virtual void setPixelShader(PixelShader* shader) = 0;
    virtual void setTransform(TransformState state, const Matrix4& matrix) = 0;

    virtual void setVertexShader(uint32_t fvf) = 0;
    virtual void setStreamSource(VertexBuffer* buffer, uint32_t stride) = 0;
    virtual void setIndices(IndexBuffer* buffer, uint32_t baseVertex) = 0;

    // Over the whole target; every write mask is opened for it and restored afterwards.
    virtual void clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) = 0;
    virtual void beginScene() = 0;
    virtual void endScene() = 0;
    virtual void drawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                      uint32_t primitiveCount) = 0;
    virtual void drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
};

// The device factory: stands for the object that reports the display and creates devices.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // False when the display mode cannot be read.
    virtual bool displayMode(DisplayMode& mode) = 0;
    virtual bool checkDepthStencilFormat(DepthFormat format) = 0;
    virtual std::unique_ptr<RenderDevice> createDevice(VertexProcessing processing,
                                                       const PresentParameters& parameters) = 0;
};

}  // namespace QX::Platform
