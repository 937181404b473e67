// The render device on OpenGL 3.3 core (libepoxy) in the platform's window. Direct3D's conventions are kept in
// the vertex shader: row vectors, integer pixel centres, y down, texture row 0 at the top.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/render_device.h"

namespace QX::Platform {

class Window;
class GLStateCache;

// The attributes the window's pixel format needs (24-bit depth and 8-bit stencil, so that a scene with
// masks can be drawn straight into the window; double buffered, a 3.3 core context); Window::create sets
// them before it makes its window.
void setGLWindowAttributes();

// The device factory for a window that someone else owns and that outlives every device made here.
std::unique_ptr<RenderBackend> createGLRenderBackend(Window& window);

struct GLShared;

class GLRenderDevice : public RenderDevice {
public:
    // Null when no 3.3 core context can be made on the window (the reason is logged).
    static std::unique_ptr<GLRenderDevice> create(Window& window, const PresentParameters& parameters);
    ~GLRenderDevice() override;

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

    Surface* backBuffer() override;
    Surface* backBufferDepthStencil() override;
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
    void endScene() override {}
    void drawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                              uint32_t primitiveCount) override;
    void drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;

    // Reads pixels of a colour surface as 0xAARRGGBB, row y = 0 at the top, as drawn (screenshots, tests).
    std::vector<uint32_t> readPixels(Surface* surface, int x, int y, int width, int height);
    // A context is never lost here: this plays the loss. Present answers lost once, the cooperative level
    // answers lost `lostFrames` times and then "not reset" until the next reset.
    void simulateLoss(int lostFrames);
    bool hasS3tc() const { return mS3tc; }
    void forceCpuDxtDecode(bool on) { mS3tc = on ? false : mS3tcAvailable; }
    // Runs the alpha test even where it cannot change a pixel (to compare against the draw without it).
    void keepAlphaTest(bool on) { mKeepAlphaTest = on; }
    // Interpolates the colour even where every triangle has one colour (to compare against the flat draw).
    void keepSmoothColor(bool on) { mKeepSmoothColor = on; }
    // Takes every use of the window's stencil into the stand-in's real buffer (to compare against the
    // rectangle the device keeps).
    void keepStencilBuffer(bool on) { mKeepStencilBuffer = on; }
    // Counts the passes over a whole target (a quad drawn over all of it, a whole picture copied into
    // it), the cost that bounds a frame where filling pixels is slow. Off by default: it reads every quad.
    void countPasses(bool on) { mCountPasses = on; }
    uint64_t fullScreenPasses() const { return mFullScreenPasses; }
    void resetPassCount() { mFullScreenPasses = 0; }

private:
    struct Program;
    friend struct GLShared;

    GLRenderDevice(Window& window, void* context, const PresentParameters& parameters);
    bool initialise();
    void applyDefaults();
    void applyState(RenderState state);
    void applyCull();
    void prepareDraw(uint32_t verticesNeeded, bool flatColor = false);
    // Every triangle of the draw (from its first index, or its first vertex where it is not indexed)
    // has one colour at its three corners, all within the vertex buffer.
    bool trianglesShareColor(uint32_t startIndex, uint32_t triangles, bool indexed) const;
    // One opaque textured quad onto the window: drawn without blending or alpha test, or copied as a
    // framebuffer blit where it is the texture's own picture, pixel for pixel. False: not such a quad.
    bool drawOpaqueWindowQuad(uint32_t startIndex);
    // A colour clear of the window waits for the next use of the window: a blit over all of it drops it.
    void flushClear();
    // A render texture shown whole on the whole window in the last frame is drawn straight into the window
    // in this one, until anything needs it as a texture of its own (a read, a sample, the stencil, a draw
    // beside it on the window): then the window's picture is copied into it and drawing goes on there.
    void drawSceneIntoTexture();
    void bindTarget(Surface* color, Surface* depthStencil);
    void forgetSurface(const Surface* surface);
    void forgetTexture(const DeviceTexture* texture);
    void updateSampler(int stage);
    uint32_t state(RenderState s) const { return mStates[static_cast<int>(s)]; }

    Window& mWindow;
    void* mContext;  // SDL's GL context
    PresentParameters mParameters;
    std::shared_ptr<GLShared> mShared;
    std::unique_ptr<Surface> mBackBuffer;
    std::unique_ptr<Surface> mBackBufferDepth;
    Surface* mTarget = nullptr;
    Surface* mDepth = nullptr;
    bool mTargetIsTexture = false;
    Viewport mViewport;
    std::map<std::pair<const Surface*, const Surface*>, unsigned> mFramebuffers;

    uint32_t mStates[static_cast<int>(RenderState::Count)] = {};
    uint32_t mStageStates[2][9] = {};
    DeviceTexture* mTextures[2] = {nullptr, nullptr};
    PixelShader* mShader = nullptr;
    Matrix4 mTransforms[3];
    bool mTransformDirty = true;
    uint32_t mStride = 0;
    VertexBuffer* mStream = nullptr;
    IndexBuffer* mIndices = nullptr;
    uint32_t mBaseVertex = 0;

    std::unique_ptr<GLStateCache> mGL;  // every piece of state the device sets goes through it
    unsigned mVao = 0;
    unsigned mBlitFramebuffer = 0;  // reads a render texture for a blit
    bool mClearPending = false;
    uint32_t mPendingClearArgb = 0;
    DeviceTexture* mDirect = nullptr;           // drawn straight into the window this frame
    DeviceTexture* mDirectCandidate = nullptr;  // shown whole on the whole window last frame
    Surface* mDirectDepth = nullptr;            // the depth-stencil surface it was set with
    bool mDirectCleared = false;                // its whole picture was cleared on the window: the window holds it
    bool mDirectDepthCleared = false;
    float mDirectDepthValue = 1.0f;
    unsigned mSamplers[2] = {0, 0};
    // Where the alpha test is on but every fragment it holds back would leave the target as it is.
    bool alphaTestChangesNothing() const;
    Program* fixedProgram(bool affine = false, bool flatColor = false);
    std::map<uint64_t, std::unique_ptr<Program>> mFixed;  // by the states they are made for
    std::unique_ptr<Program> mDistortion;                 // the program shaders made with createDistortionShader share
    int mMaxTextureSize = 0;
    bool mS3tcAvailable = false;
    bool mS3tc = false;
    bool mKeepAlphaTest = false;
    bool mKeepSmoothColor = false;
    bool mKeepStencilBuffer = false;
    bool mCountPasses = false;
    uint64_t mFullScreenPasses = 0;
    void countFullScreenQuads(uint32_t startIndex, uint32_t quads);
    // The draw's every fragment is its opaque source: blending and the alpha test change nothing.
    bool drawsOpaque(uint32_t minIndex, uint32_t numVertices) const;
    // The quad at the index is upright and covers the whole target.
    bool coversTarget(uint32_t startIndex) const;

    // The window holds colour only: a depth or stencil buffer bound to a frame costs a software
    // rasteriser the draws it would drop under an opaque one. Its stencil is kept here while it is one
    // value outside a rectangle and another inside (what a clip leaves), drawn through as a scissor box;
    // any other use of depth or stencil moves the window's drawing into the stand-in until the present.
    struct PixelRect {
        int left = 0, top = 0, right = 0, bottom = 0;  // rows from the top; right and bottom excluded
        bool empty() const { return left >= right || top >= bottom; }
        bool operator==(const PixelRect&) const = default;
    };
    struct WindowStencil {
        bool known = true;  // false: the stand-in's buffer holds it
        uint8_t outside = 0, inside = 0;
        PixelRect rect;
    };
    enum class StencilPlan { Draw, Skip, Clip, StandIn };
    // How a draw on the window meets the window's stencil and depth (the rectangle for Clip).
    StencilPlan planWindowStencil(PrimitiveType type, bool indexed, uint32_t first, uint32_t primitives,
                                  uint32_t minIndex, uint32_t numVertices, PixelRect& clip);
    // The six corners of the quad (two triangles) from the index, in the target's pixels from the top
    // left: where the projection puts them, or (asShaded) where the shader and rasteriser do.
    bool quadCorners(uint32_t startIndex, bool asShaded, double xs[6], double ys[6]) const;
    // The pixels an upright quad covers on the target (its two triangles from the index); false for
    // any other shape.
    bool uprightQuadPixels(uint32_t startIndex, PixelRect& covered) const;
    // Every vertex of the range is opaque (false past the buffer's end).
    bool verticesOpaque(uint32_t minIndex, uint32_t numVertices) const;
    // The alpha test holds back no fragment of the draw.
    bool alphaTestPassesAll(uint32_t minIndex, uint32_t numVertices) const;
    // The draw itself, once the plan is made.
    void drawIndexed(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                     uint32_t primitiveCount);
    // Meets the plan before a draw (false: nothing to draw), entering the stand-in or setting the clip;
    // endClip after the draw takes the clip off.
    bool meetWindowStencil(PrimitiveType type, bool indexed, uint32_t first, uint32_t primitives, uint32_t minIndex,
                           uint32_t numVertices);
    void endClip();
    std::optional<PixelRect> mDrawClip;  // the scissor box of the draw being made
    void enterStandIn();
    void leaveStandIn();
    void deleteStandIn();
    WindowStencil mWindowStencil;
    // A depth clear of the window waits for the stand-in, which makes it on taking the window's drawing.
    bool mWindowDepthPending = true;
    float mWindowDepthValue = 1.0f;
    unsigned mStandIn = 0, mStandInColor = 0, mStandInDepth = 0;  // framebuffer and renderbuffers
    bool mOnStandIn = false;

    // A frame as big as the one before hands its first half to the rasteriser half way (a software
    // rasteriser otherwise starts only at the swap, after every triangle is sent).
    static constexpr uint64_t kHandOverLeast = 8000;  // triangles or lines in the frame before
    uint32_t primitivesBeforeHandOver(uint32_t primitives) const;
    void noteDrawn(uint32_t primitives);
    uint64_t mFramePrimitives = 0;
    uint64_t mHandOverAt = 0;  // 0: no hand-over in this frame

    int mLostFrames = -1;  // -1: not lost
    bool mPresentLost = false;
};

}  // namespace QX::Platform
