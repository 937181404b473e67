// A render device that draws nothing: it records every draw with the state in force and answers create,
// present, reset, the cooperative level and the locks from a script, for tests of what was drawn.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/render_device.h"
#include "base/string_utils.h"

namespace QX::Platform {

struct RecordingScript {
    bool displayModeAvailable = true;
    DisplayMode displayMode{1920, 1080, TextureFormat::X8R8G8B8};
    bool depthStencilSupported = true;
    std::set<VertexProcessing> refusedProcessing;  // createDevice fails in these modes
    Caps caps{pixelShaderVersion(1, 4), 4096, 4096};
    bool shaderAvailable = true;
    bool vertexBufferAvailable = true;
    bool indexBufferAvailable = true;
    bool indexLockFails = false;
    int maxTextureSize = 4096;  // larger textures are refused
    // Answers given in turn; Ok when a queue is empty.
    std::deque<DeviceResult> presentResults;
    std::deque<DeviceResult> cooperativeResults;
    std::deque<DeviceResult> resetResults;
};

class RecordingRenderDevice;
class RecordingVertexBuffer;

class RecordingSurface : public Surface {
public:
    RecordingSurface(std::string name, int width, int height) : Surface(width, height), name(std::move(name)) {}
    void resize(int width, int height) { setSize(width, height); }
    std::string name;
};

class RecordingRenderDevice : public RenderDevice {
public:
    // One draw call and the state it was made in.
    struct Draw {
        PrimitiveType type = PrimitiveType::TriangleList;
        bool indexed = false;
        uint32_t minIndex = 0, numVertices = 0, startIndex = 0, startVertex = 0, primitiveCount = 0;
        DeviceTexture* texture0 = nullptr;
        DeviceTexture* texture1 = nullptr;
        uint32_t srcBlend = 0, destBlend = 0;
        bool alphaBlend = false;
        bool stencilEnable = false;
        uint32_t stencilFunc = 0;
        uint32_t colorWriteMask = 0;
        Surface* target = nullptr;
        Surface* depthStencil = nullptr;
        PixelShader* shader = nullptr;
        Matrix4 projection;
        std::vector<uint8_t> vertices;  // the bytes of the vertices the call reads
    };

    RecordingRenderDevice(std::shared_ptr<RecordingScript> script, VertexProcessing processing,
                          const PresentParameters& parameters);
    ~RecordingRenderDevice() override;

    Caps caps() const override;
    DeviceResult present() override;
    DeviceResult testCooperativeLevel() override;
    DeviceResult reset(const PresentParameters& parameters) override;

    std::unique_ptr<DeviceTexture> createTexture(int width, int height, bool renderTarget, TextureFormat format,
                                                 Pool pool) override;
    std::unique_ptr<Surface> createDepthStencilSurface(int width, int height, DepthFormat format) override;
    std::unique_ptr<VertexBuffer> createVertexBuffer(uint32_t byteSize, uint32_t fvf) override;
    std::unique_ptr<IndexBuffer> createIndexBuffer(uint32_t byteSize) override;
    std::unique_ptr<PixelShader> createDistortionShader() override;

    Surface* backBuffer() override { return &mBackBuffer; }
    Surface* backBufferDepthStencil() override { return &mBackBufferDepth; }
    void setRenderTarget(Surface* color, Surface* depthStencil) override;
    Viewport viewport() const override { return mViewport; }

    void setRenderState(RenderState state, uint32_t value) override;
    void setTextureStageState(int stage, TextureStageState state, uint32_t value) override;
    void setTexture(int stage, DeviceTexture* texture) override;
    void setPixelShader(PixelShader* shader) override;
    void setTransform(TransformState state, const Matrix4& matrix) override;
    void setVertexShader(uint32_t fvf) override;
    void setStreamSource(VertexBuffer* buffer, uint32_t stride) override;
    void setIndices(IndexBuffer* buffer, uint32_t baseVertex) override;

    void clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override;
    void beginScene() override;
    void endScene() override;
    void drawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                              uint32_t primitiveCount) override;
    void drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;

    // What a test reads.
    VertexProcessing processing() const { return mProcessing; }
    const PresentParameters& parameters() const { return mParameters; }
    uint32_t renderState(RenderState state) const { return mStates[static_cast<int>(state)]; }
    uint32_t textureStageState(int stage, TextureStageState state) const;
    DeviceTexture* texture(int stage) const { return mTextures[stage & 1]; }
    const Matrix4& transform(TransformState state) const { return mTransforms[static_cast<int>(state)]; }
    Surface* renderTarget() const { return mTarget; }
    Surface* depthStencil() const { return mDepth; }
    PixelShader* pixelShader() const { return mShader; }
    uint32_t vertexShader() const { return mFvf; }
    uint32_t streamStride() const { return mStride; }
    VertexBuffer* streamSource() const { return mStream; }
    IndexBuffer* indices() const { return mIndices; }
    std::vector<uint16_t> indexContents() const;  // of the bound index buffer
    int vertexLocks() const { return mVertexLocks; }
    int liveDefaultResources() const { return *mLiveDefault; }

    std::vector<Draw> draws;
    std::vector<std::string> calls;  // one line for each call, in order: "present", "clear 1 ff000000", ...
    // Off: calls and draws are only counted, not kept, so that a frame takes no memory (benchmarks).
    bool keepRecords = true;
    uint64_t drawsMade = 0;        // draw calls, kept or not
    uint64_t primitivesDrawn = 0;  // the primitives they drew
    int scenesBegun = 0;
    int scenesEnded = 0;
    int presents = 0;
    int resets = 0;

private:
    friend class RecordingVertexBuffer;
    void record(const char* call) {
        if (keepRecords) calls.emplace_back(call);
    }
    template <typename... Args>
    void record(const char* format, Args... args) {
        if (keepRecords) calls.push_back(formatString(format, args...));
    }
    Draw snapshot() const;
    // Counts a draw from the bound stream; the stream when the draw is to be kept as a record.
    const RecordingVertexBuffer* countDraw(uint32_t primitiveCount);

    std::shared_ptr<RecordingScript> mScript;
    VertexProcessing mProcessing;
    PresentParameters mParameters;
    std::shared_ptr<int> mLiveDefault = std::make_shared<int>(0);
    RecordingSurface mBackBuffer;
    RecordingSurface mBackBufferDepth;
    Surface* mTarget = nullptr;
    Surface* mDepth = nullptr;
    Viewport mViewport;
    uint32_t mStates[static_cast<int>(RenderState::Count)] = {};
    uint32_t mStageStates[2][9] = {};
    DeviceTexture* mTextures[2] = {nullptr, nullptr};
    PixelShader* mShader = nullptr;
    Matrix4 mTransforms[3];
    uint32_t mFvf = 0;
    VertexBuffer* mStream = nullptr;
    uint32_t mStride = 0;
    IndexBuffer* mIndices = nullptr;
    int mVertexLocks = 0;
};

class RecordingRenderBackend : public RenderBackend {
public:
    explicit RecordingRenderBackend(std::shared_ptr<RecordingScript> script = std::make_shared<RecordingScript>())
        : mScript(std::move(script)) {}

    bool displayMode(DisplayMode& mode) override;
    bool checkDepthStencilFormat(DepthFormat format) override;
    std::unique_ptr<RenderDevice> createDevice(VertexProcessing processing,
                                               const PresentParameters& parameters) override;

    RecordingScript& script() { return *mScript; }
    // The last device made (owned by whoever asked for it); null before.
    RecordingRenderDevice* device() const { return mDevice; }
    std::vector<VertexProcessing> attempts;

private:
    std::shared_ptr<RecordingScript> mScript;
    RecordingRenderDevice* mDevice = nullptr;
};

}  // namespace QX::Platform
