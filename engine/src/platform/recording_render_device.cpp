// The recording render device: memory-only resources, a log of calls and draws, scripted answers.
#include "platform/recording_render_device.h"

#include <algorithm>
#include <cstring>

#include "base/assertion.h"
#include "base/string_utils.h"

namespace QX::Platform {

namespace {

// Takes the scripted answers in order, one a call. An exhausted queue means Ok, so a script needs
// to list results only up to its last failure: {failure} fails the first call and lets later ones
// succeed.
DeviceResult nextResult(std::deque<DeviceResult>& queue) {
    if (queue.empty()) return DeviceResult::Ok;
    const DeviceResult r = queue.front();
    queue.pop_front();
    return r;
}

// Counts itself among the device's default-pool resources while it lives.
class LiveToken {
public:
    // A null counter marks a resource that is not counted, and the destructor tests the same
    // pointer, so every increment has its decrement. Sharing ownership keeps the counter valid
    // even if a resource outlives the device.
    LiveToken(std::shared_ptr<int> counter, bool counted) : mCounter(counted ? std::move(counter) : nullptr) {
        if (mCounter) ++*mCounter;
    }
    ~LiveToken() {
        if (mCounter) --*mCounter;
    }
    // A copy would decrement the counter a second time for one increment.
    LiveToken(const LiveToken&) = delete;
    LiveToken& operator=(const LiveToken&) = delete;

private:
    std::shared_ptr<int> mCounter;
};

// Keeps its pixels in ordinary memory, so what is written through lock stays readable by later
// locks. It counts as live only in the default pool; textures of other pools do not stand in the
// way of a reset.
class RecordingTexture : public DeviceTexture {
public:
    RecordingTexture(std::shared_ptr<int> live, int w, int h, bool rt, TextureFormat f, Pool pool)
        : DeviceTexture(w, h, f, pool, rt),
          mLive(std::move(live), pool == Pool::Default),
          mSurface("texture", w, h),
          mPixels(textureByteSize(f, w, h)) {}
    // Only a render target hands out its surface; for other textures the caller gets null.
    Surface* surface() override { return isRenderTarget() ? &mSurface : nullptr; }
    LockedRect lock(bool) override { return {mPixels.data(), textureRowPitch(format(), width())}; }
    void unlock() override {}

private:
    LiveToken mLive;
    RecordingSurface mSurface;
    std::vector<uint8_t> mPixels;
};

// Always counted, so it has to be released before a reset can succeed.
class RecordingDepthSurface : public RecordingSurface {
public:
    RecordingDepthSurface(std::shared_ptr<int> live, int w, int h)
        : RecordingSurface("depth-stencil", w, h), mLive(std::move(live), true) {}

private:
    LiveToken mLive;
};

// Holds 16-bit indices, hence half as many elements as bytes: 12 bytes make 6 indices. The script
// is held by plain reference and must outlive the buffer.
class RecordingIndexBuffer : public IndexBuffer {
public:
    RecordingIndexBuffer(std::shared_ptr<int> live, uint32_t bytes, const RecordingScript& script)
        : IndexBuffer(bytes), mLive(std::move(live), true), mScript(script), mData(bytes / 2) {}
    // The flag is read at each lock, so a script can make locking fail after the buffer was
    // created successfully.
    uint16_t* lock() override { return mScript.indexLockFails ? nullptr : mData.data(); }
    void unlock() override {}
    const std::vector<uint16_t>& data() const { return mData; }

private:
    LiveToken mLive;
    const RecordingScript& mScript;
    std::vector<uint16_t> mData;
};

class RecordingShader : public PixelShader {};

}  // namespace

// Reports its locks to the device that made it, through a plain reference, so it must not be
// locked or unlocked once that device is gone. The locked flag lets countDraw check that no draw
// reads a buffer still being written.
class RecordingVertexBuffer : public VertexBuffer {
public:
    RecordingVertexBuffer(RecordingRenderDevice& device, std::shared_ptr<int> live, uint32_t bytes)
        : VertexBuffer(bytes), mDevice(device), mLive(std::move(live), true), mData(bytes) {}
    void* lock(bool discard) override {
        ++mDevice.mVertexLocks;
        mDevice.record(discard ? "lock vertices discard" : "lock vertices");
        mLocked = true;
        return mData.data();
    }
    void unlock() override {
        mDevice.record("unlock vertices");
        mLocked = false;
    }
    bool locked() const { return mLocked; }
    // The bytes of `count` vertices from `first`, cut at the buffer's end.
    std::vector<uint8_t> bytesOf(uint32_t first, uint32_t count, uint32_t stride) const {
        // Widened before multiplying, so the byte offset is not formed in 32 bits.
        const size_t from = size_t(first) * stride;
        // With a stride of 24, first 2 and count 4, the range is 48 to 144; a buffer of 100 bytes
        // cuts it to 48 to 100, so 52 bytes come back.
        const size_t to = std::min(mData.size(), from + size_t(count) * stride);
        if (from >= to) return {};
        return {mData.begin() + std::ptrdiff_t(from), mData.begin() + std::ptrdiff_t(to)};
    }

private:
    RecordingRenderDevice& mDevice;
    LiveToken mLive;
    std::vector<uint8_t> mData;
    bool mLocked = false;
};

RecordingRenderDevice::RecordingRenderDevice(std::shared_ptr<RecordingScript> script, VertexProcessing processing,
                                             const PresentParameters& parameters)
    : mScript(std::move(script)),
      mProcessing(processing),
      mParameters(parameters),
      mBackBuffer("back buffer", parameters.backBufferWidth, parameters.backBufferHeight),
      mBackBufferDepth("back buffer depth", parameters.backBufferWidth, parameters.backBufferHeight) {
    for (Matrix4& m : mTransforms) m = Matrix4::identity();
    setRenderTarget(&mBackBuffer, &mBackBufferDepth);
    // Drops the entry that setRenderTarget has just made, so the log starts with the caller's own
    // first call.
    calls.clear();
}

RecordingRenderDevice::~RecordingRenderDevice() = default;

Caps RecordingRenderDevice::caps() const { return mScript->caps; }

DeviceResult RecordingRenderDevice::present() {
    // Counts attempts, including those the script answers with a failure.
    ++presents;
    const DeviceResult r = nextResult(mScript->presentResults);
    record("present %s", deviceResultName(r));
    return r;
}

DeviceResult RecordingRenderDevice::testCooperativeLevel() {
    const DeviceResult r = nextResult(mScript->cooperativeResults);
    record("testCooperativeLevel %s", deviceResultName(r));
    return r;
}

DeviceResult RecordingRenderDevice::reset(const PresentParameters& parameters) {
    ++resets;
    // The scripted answer is used up even when the live count then overrides it: a scripted Ok
    // with one default-pool texture alive becomes InvalidCall, while a scripted failure stays as
    // it is.
    DeviceResult r = nextResult(mScript->resetResults);
    // As a real device does: nothing of the default pool may outlive a reset.
    if (r == DeviceResult::Ok && *mLiveDefault != 0) r = DeviceResult::InvalidCall;
    record("reset %s", deviceResultName(r));
    // A refused reset leaves parameters, states and bindings as they were.
    if (r != DeviceResult::Ok) return r;
    mParameters = parameters;
    // The sizes must change before setRenderTarget below, which takes the viewport from the back
    // buffer.
    mBackBuffer.resize(parameters.backBufferWidth, parameters.backBufferHeight);
    mBackBufferDepth.resize(parameters.backBufferWidth, parameters.backBufferHeight);
    for (uint32_t& s : mStates) s = 0;
    // The bindings are plain pointers that own nothing. Clearing them keeps the device from
    // referring to resources released for the reset.
    mTextures[0] = mTextures[1] = nullptr;
    mShader = nullptr;
    mStream = nullptr;
    mIndices = nullptr;
    setRenderTarget(&mBackBuffer, &mBackBufferDepth);
    return r;
}

std::unique_ptr<DeviceTexture> RecordingRenderDevice::createTexture(int width, int height, bool renderTarget,
                                                                    TextureFormat format, Pool pool) {
    // Recorded before the size check, so refused attempts show up in the log too.
    record("createTexture %dx%d", width, height);
    if (width <= 0 || height <= 0 || width > mScript->maxTextureSize || height > mScript->maxTextureSize)
        return nullptr;
    QX_ASSERT(!renderTarget || pool == Pool::Default, "A render target lives in the default pool");
    // Each texture receives the counter, and its token decides by the pool whether to use it.
    return std::make_unique<RecordingTexture>(mLiveDefault, width, height, renderTarget, format, pool);
}

std::unique_ptr<Surface> RecordingRenderDevice::createDepthStencilSurface(int width, int height, DepthFormat) {
    record("createDepthStencilSurface %dx%d", width, height);
    return std::make_unique<RecordingDepthSurface>(mLiveDefault, width, height);
}

std::unique_ptr<VertexBuffer> RecordingRenderDevice::createVertexBuffer(uint32_t byteSize, uint32_t fvf) {
    record("createVertexBuffer %u %u", byteSize, fvf);
    // Refusal comes after the log entry, so a test can see that the buffer was asked for.
    if (!mScript->vertexBufferAvailable) return nullptr;
    return std::make_unique<RecordingVertexBuffer>(*this, mLiveDefault, byteSize);
}

std::unique_ptr<IndexBuffer> RecordingRenderDevice::createIndexBuffer(uint32_t byteSize) {
    record("createIndexBuffer %u", byteSize);
    if (!mScript->indexBufferAvailable) return nullptr;
    return std::make_unique<RecordingIndexBuffer>(mLiveDefault, byteSize, *mScript);
}

std::unique_ptr<PixelShader> RecordingRenderDevice::createDistortionShader() {
    record("createDistortionShader");
    if (!mScript->shaderAvailable) return nullptr;
    return std::make_unique<RecordingShader>();
}

void RecordingRenderDevice::setRenderTarget(Surface* color, Surface* depthStencil) {
    QX_ASSERT(color, "A render target is needed");
    const bool backBuffer = color == &mBackBuffer;
    // Both comparisons must agree: the back buffer goes with its own depth surface, and another
    // target with a different one or none. A texture with the back buffer's depth fails the check.
    QX_ASSERT(backBuffer == (depthStencil == &mBackBufferDepth), "Render target and depth-stencil do not pair");
    mTarget = color;
    mDepth = depthStencil;
    // Each change of target resets the viewport to the full target, so a smaller viewport has to
    // be set afterwards.
    mViewport = {0, 0, color->width(), color->height()};
    record(backBuffer     ? "setRenderTarget back buffer"
           : depthStencil ? "setRenderTarget texture+depth"
                          : "setRenderTarget texture");
}

void RecordingRenderDevice::setRenderState(RenderState state, uint32_t value) {
    mStates[static_cast<int>(state)] = value;
    record("renderState %d %u", static_cast<int>(state), value);
}

void RecordingRenderDevice::setTextureStageState(int stage, TextureStageState state, uint32_t value) {
    QX_ASSERT(stage == 0 || stage == 1, "Only texture stages 0 and 1 exist");
    // Stage states are stored without a log entry; read them back through textureStageState.
    mStageStates[stage][static_cast<int>(state)] = value;
}

uint32_t RecordingRenderDevice::textureStageState(int stage, TextureStageState state) const {
    // The mask keeps the index within the two stages: 0 and 1 stay as they are, and 3 reads stage
    // 1.
    return mStageStates[stage & 1][static_cast<int>(state)];
}

void RecordingRenderDevice::setTexture(int stage, DeviceTexture* texture) {
    QX_ASSERT(stage == 0 || stage == 1, "Only texture stages 0 and 1 exist");
    mTextures[stage] = texture;
    record("setTexture %d %s", stage, texture ? "texture" : "none");
}

void RecordingRenderDevice::setPixelShader(PixelShader* shader) {
    mShader = shader;
    record(shader ? "setPixelShader distortion" : "setPixelShader none");
}

void RecordingRenderDevice::setTransform(TransformState state, const Matrix4& matrix) {
    // Not logged; of the transforms, a recorded draw carries the projection.
    mTransforms[static_cast<int>(state)] = matrix;
}

void RecordingRenderDevice::setVertexShader(uint32_t fvf) {
    QX_ASSERT(fvf == (kFvfXyz | kFvfDiffuse | kFvfTex1), "Only position, colour and one texture coordinate are drawn");
    mFvf = fvf;
}

void RecordingRenderDevice::setStreamSource(VertexBuffer* buffer, uint32_t stride) {
    // Buffer and stride are only remembered here; countDraw checks them at the next draw. The
    // buffer stays the caller's and must live until it is unbound or no longer drawn from.
    mStream = buffer;
    mStride = stride;
}

void RecordingRenderDevice::setIndices(IndexBuffer* buffer, uint32_t) { mIndices = buffer; }

// Copies the whole bound index buffer as it is now, not as it was at an earlier draw. The cast
// relies on the bound buffer having come from createIndexBuffer.
std::vector<uint16_t> RecordingRenderDevice::indexContents() const {
    if (!mIndices) return {};
    return static_cast<RecordingIndexBuffer*>(mIndices)->data();
}

void RecordingRenderDevice::clear(uint32_t flags, uint32_t argb, float, uint32_t) {
    // Only the flags and the colour are logged; the depth and stencil values are dropped.
    record("clear %u %08x", flags, argb);
}

void RecordingRenderDevice::beginScene() {
    ++scenesBegun;
    record("beginScene");
}

void RecordingRenderDevice::endScene() {
    ++scenesEnded;
    record("endScene");
}

// Copies the state a draw depends on, so later state changes do not alter draws already recorded.
// Textures, surfaces and shader remain plain pointers: they tell which object was bound, but must
// not be followed once it is destroyed. The calling draw method fills in the type, counts and
// vertices.
RecordingRenderDevice::Draw RecordingRenderDevice::snapshot() const {
    Draw d;
    d.texture0 = mTextures[0];
    d.texture1 = mTextures[1];
    d.srcBlend = renderState(RenderState::SrcBlend);
    d.destBlend = renderState(RenderState::DestBlend);
    d.alphaBlend = renderState(RenderState::AlphaBlendEnable) != 0;
    d.stencilEnable = renderState(RenderState::StencilEnable) != 0;
    d.stencilFunc = renderState(RenderState::StencilFunc);
    d.colorWriteMask = renderState(RenderState::ColorWriteEnable);
    d.target = mTarget;
    d.depthStencil = mDepth;
    d.shader = mShader;
    d.projection = transform(TransformState::Projection);
    return d;
}

// The common start of both draw methods: checks the stream, then counts the draw. The totals grow
// even with keepRecords off; the null returned then tells the caller to skip the snapshot, the
// vertex copy and the log entry, which spares long runs their memory.
const RecordingVertexBuffer* RecordingRenderDevice::countDraw(uint32_t primitiveCount) {
    QX_ASSERT(mStream && mStride, "Nothing to draw from");
    auto* vb = static_cast<RecordingVertexBuffer*>(mStream);
    QX_ASSERT(!vb->locked(), "The vertex buffer is drawn from while locked");
    ++drawsMade;
    primitivesDrawn += primitiveCount;
    return keepRecords ? vb : nullptr;
}

void RecordingRenderDevice::drawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                                 uint32_t startIndex, uint32_t primitiveCount) {
    QX_ASSERT(mIndices, "Nothing to draw from");
    const RecordingVertexBuffer* vb = countDraw(primitiveCount);
    if (!vb) return;
    Draw d = snapshot();
    d.type = type;
    d.indexed = true;
    d.minIndex = minIndex;
    d.numVertices = numVertices;
    d.startIndex = startIndex;
    d.primitiveCount = primitiveCount;
    // The copy starts at minIndex, so an index i refers to vertex i - minIndex in it: with
    // minIndex 100, index 102 is the third vertex. Copying now keeps the data even if the buffer
    // is refilled for the next draw.
    d.vertices = vb->bytesOf(minIndex, numVertices, mStride);
    record("drawIndexedPrimitive %u %u", numVertices, primitiveCount);
    draws.push_back(std::move(d));
}

void RecordingRenderDevice::drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    const RecordingVertexBuffer* vb = countDraw(primitiveCount);
    if (!vb) return;
    Draw d = snapshot();
    d.type = type;
    d.startVertex = startVertex;
    d.primitiveCount = primitiveCount;
    // Lines take two vertices, and the other types are counted with three each: 10 lines cover 20
    // vertices, 10 triangles 30.
    const uint32_t perPrimitive = type == PrimitiveType::LineList ? 2 : 3;
    d.numVertices = primitiveCount * perPrimitive;
    d.vertices = vb->bytesOf(startVertex, d.numVertices, mStride);
    record("drawPrimitive %u", primitiveCount);
    draws.push_back(std::move(d));
}

bool RecordingRenderBackend::displayMode(DisplayMode& mode) {
    // On failure the caller's mode is left untouched.
    if (!mScript->displayModeAvailable) return false;
    mode = mScript->displayMode;
    return true;
}

bool RecordingRenderBackend::checkDepthStencilFormat(DepthFormat) { return mScript->depthStencilSupported; }

std::unique_ptr<RenderDevice> RecordingRenderBackend::createDevice(VertexProcessing processing,
                                                                   const PresentParameters& parameters) {
    // Noted before the refusal, so the list shows the order in which the caller fell back from one
    // kind of processing to the next.
    attempts.push_back(processing);
    if (mScript->refusedProcessing.count(processing)) return nullptr;
    // The device shares the backend's script, so answers queued after its creation still reach it,
    // and a second device draws from the same queues.
    auto device = std::make_unique<RecordingRenderDevice>(mScript, processing, parameters);
    // The caller owns the device; this pointer only observes the latest one and is valid only
    // while that device lives.
    mDevice = device.get();
    return device;
}

}  // namespace QX::Platform
