// The renderer: one off-screen frame of the virtual resolution, fitted into the window with black bars,
// with the view transform, fade, stencil mask, colour mask, distortion pass and the sprite batch.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/color.h"
#include "base/singleton.h"
#include "base/vector2.h"
#include "platform/matrix4.h"
#include "platform/render_device.h"
#include "render/render_data.h"
#include "render/render_host.h"
#include "render/texture_base.h"
#include "render/vertex_layout.h"

namespace QX {

struct ViewTransform {
    float offsetX = 0;
    float offsetY = 0;
    float scaleX = 1;
    float scaleY = 1;
    float angle = 0;  // degrees, counter-clockwise on screen
};

// The render system's device record: the device and everything made on it.
struct RenderDevice {
    std::unique_ptr<Platform::RenderBackend> backend;
    std::unique_ptr<Platform::RenderDevice> device;
    Platform::PresentParameters parameters;
    Platform::Matrix4 projection = Platform::Matrix4::identity();
    bool lost = false;
    std::unique_ptr<Platform::VertexBuffer> vertexBuffer;
    std::unique_ptr<Platform::IndexBuffer> indexBuffer;
    // The scene and the offset map: render textures of the texture manager (which owns them), or the
    // render system's own when it runs without a manager.
    TextureBase* sceneTexture = nullptr;
    std::unique_ptr<RenderData> sceneSprite;
    TextureBase* distortionTexture = nullptr;
    std::unique_ptr<RenderData> distortionSprite;
    std::unique_ptr<TextureBase> ownSceneTexture;
    std::unique_ptr<TextureBase> ownDistortionTexture;
    Platform::Surface* savedBackBuffer = nullptr;
    Platform::Surface* savedDepthStencil = nullptr;
    std::unique_ptr<Platform::Surface> depthStencil;  // D24S8, the virtual screen's size
    std::unique_ptr<Platform::PixelShader> pixelShader;
    bool distortionMapDrawn = false;
};

inline constexpr uint32_t kBatchVertices = 4000;
inline constexpr uint32_t kBatchQuads = 1000;

class RenderSystem : public Singleton<RenderSystem> {
public:
    explicit RenderSystem(RenderHost* owner);
    ~RenderSystem() override;

    // Device.
    void createDevice();
    void reset();
    Platform::RenderDevice* getDevice() const { return mDevice->device.get(); }
    void markDeviceLost() { mDevice->lost = true; }
    // Presents the frame (no rectangles, no override window); a device that reports itself lost is
    // marked so the next begin of scene waits until it can be reset.
    void present();
    bool isDeviceLost() const { return mDevice->lost; }
    bool isShaderAvailable() const { return mShaderAvailable; }
    void addDeviceListener(DeviceListener* listener);
    void removeDeviceListener(DeviceListener* listener);

    // Frame: false when the device is lost and cannot be reset yet (draw nothing, no end, no present).
    bool beginScene();
    void endScene();

    // View and projection.
    void setView(const ViewTransform& view);
    const ViewTransform& getView() const { return mView; }
    void setViewLocked(bool locked) { mViewLocked = locked; }
    bool isViewLocked() const { return mViewLocked; }
    void setProjection(int width, int height);
    const Platform::Matrix4& getProjection() const { return mDevice->projection; }

    // Kept within 0..1 (a NaN counts as 0): a product of times can leave that range.
    void setFade(float fade) { mFade = fade >= 1.0f ? 1.0f : (fade > 0.0f ? fade : 0.0f); }
    float getFade() const { return mFade; }

    // The scene drawn straight into the window, fitted by the projection, in frames where no effect
    // needs a picture of it: one pass over the screen instead of a picture and its copy. A frame that
    // draws an offset map keeps the scene target for the frames after it, until one draws none.
    void setOnePass(bool on) { mOnePass = on; }
    bool isOnePass() const { return mOnePass; }
    // This frame draws the scene into the window.
    bool sceneOnWindow() const { return mDirectFrame; }

    void beginDistortionPass();
    void endDistortionPass();
    // Off, the offset map may still be drawn but the scene reaches the window plainly (the in-game
    // menu turns it off while it is open). On from the start.
    void setDistortionEnabled(bool on) { mDistortionEnabled = on; }
    bool isDistortionEnabled() const { return mDistortionEnabled; }

    void beginStencilMask();
    void useStencilMask();
    void disableStencil();
    void clearStencil();
    void setColorWriteMask(bool red, bool green, bool blue, bool alpha);
    void restoreColorWriteMask();

    // The sprite batch.
    void addToBatch(RenderData* record);
    // Quads that show nothing (quadShowsNothing; the alpha test is on from the reset) never reach the
    // device.
    static bool showsNothing(uint32_t color, uint32_t blendMode) { return quadShowsNothing(color, blendMode); }
    // Quads left out of the batch this way since the device was made.
    uint64_t invisibleQuadsSkipped() const { return mInvisibleSkipped; }
    void noteInvisibleQuad() { ++mInvisibleSkipped; }
    // Room in the batch for `count` vertices drawn as `record` draws (its texture, blend mode and
    // primitive kind), joined or flushed exactly as addToBatch would; the caller writes the vertices
    // there, batchStride() bytes each, before the next batch call. Null, with nothing taken, where
    // addToBatch would add nothing.
    uint8_t* batchSpace(RenderData* record, uint32_t count);
    // The same for a run of records alike: room for `count` vertices and as many more whole `count`s,
    // up to `most`, as would join the batch one by one without a flush; `taken` says how many. What
    // is not written must be given back before the next batch call.
    uint8_t* batchSpace(RenderData* record, uint32_t count, uint32_t most, uint32_t& taken);
    // Gives back the last `count` vertices taken and left unwritten.
    void returnBatchSpace(uint32_t count);
    uint32_t batchStride() const { return mStride; }
    void flush();
    void applyBlendMode(uint32_t mode);
    void drawLine(const Vector2f& from, const Vector2f& to);
    void drawLine(const Vector2f& from, const Vector2f& to, const Color& color);
    void releasePrimitiveBuffers();
    uint32_t batchVertexCount() const { return mVertexCount; }
    uint32_t batchQuadCount() const { return mQuadCount; }

    RenderHost* owner() const { return mOwner; }
    TextureBase* sceneTexture() const { return mDevice->sceneTexture; }
    TextureBase* distortionTexture() const { return mDevice->distortionTexture; }
    // The texture manager is going and takes its textures with it, the scene and distortion targets
    // among them: the render system lets go of them without giving anything back.
    void forgetManagedTargets();

private:
    Vector2i virtualSize() const;
    void bindBatchTexture(TextureBase* texture);
    bool batchHolds(TextureBase* texture) const;
    void releaseDeviceObjects();

    // The steps of a reset, in their order.
    void releaseSpritesAndSurfaces();
    void destroyRenderTargets();
    void releaseGeometryBuffers();
    void releaseDeviceTextures();
    Vector2i resetDevice();
    void restoreDeviceTextures();
    void createRenderTargets(const Vector2i& backBuffer);
    void createDepthStencil();
    void createVertexBuffer();
    void createIndexBuffer();
    void applyRenderStates();
    void resetBatchState();
    void createFadeSprite();
    void createDistortionShader();
    std::unique_ptr<RenderData> makeQuad(TextureBase* texture, float width, float height, uint32_t color) const;

    std::unique_ptr<RenderDevice> mDevice;
    uint32_t mVertexCount = 0;
    RenderHost* mOwner;
    RenderData mBatch;  // its first slot is what stage 0 holds; it takes no reference
    std::unique_ptr<RenderData> mLine;
    uint8_t* mWritePointer = nullptr;
    uint32_t mQuadCount = 0;
    ViewTransform mView;
    float mFade = 1.0f;
    std::unique_ptr<RenderData> mFadeSprite;
    bool mShaderAvailable = false;
    bool mDistortionEnabled = true;
    bool mViewLocked = false;
    bool mColorMask[4] = {true, true, true, true};
    bool mPreviousColorMask[4] = {true, true, true, true};

    // What stage 0 holds, by identity: the texture's serial and its device texture's (0 for none), so that
    // a new texture at a freed address, or a texture uploaded since, binds again.
    uint64_t mBoundSerial = 0;
    uint64_t mBoundDeviceSerial = 0;
    uint32_t mStride = 24;
    std::vector<DeviceListener*> mListeners;
    bool mManagedTargets = false;  // the targets are the texture manager's
    uint64_t mInvisibleSkipped = 0;
    bool mOnePass = false;
    bool mDirectFrame = false;      // this frame's scene goes into the window
    bool mFitProjection = false;    // the projection of the virtual screen carries the fit into the window
    bool mEffectLastFrame = false;  // the frame before drew an offset map
    void drawLetterbox(const Vector2f& fittedSize, const Vector2f& offset);
    std::unique_ptr<RenderData> mBar;
};

// The virtual screen inside the window.
void fitVirtualScreen(const Vector2f& windowSize, const Vector2f& virtualSize, uint32_t fitType, float minimalAspect,
                      Vector2f& fittedSize, Vector2f& offset, float& scale);
void getScreenFit(Vector2f& fittedSize, Vector2f& offset, float& scale);
Vector2i windowToVirtual(const Vector2i& windowPoint);

}  // namespace QX
