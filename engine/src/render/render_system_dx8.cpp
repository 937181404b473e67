// The render system: device creation and reset, the frame, the fit into the window, and the batch.
#include "render/render_system_dx8.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/assertion.h"
#include "base/geometry.h"
#include "base/log_system.h"
#include "files/config_manager.h"
#include "input/mouse_device_win.h"
#include "render/texture_manager.h"

namespace QX {

using namespace Platform;

namespace {

// Six 16-bit indices for each quad, matching the two triangles createIndexBuffer writes.
constexpr uint32_t kIndexBufferBytes = kBatchQuads * 6 * 2;

// Places a quad record's four corners (outline order) over the rectangle, with the colour.
void placeQuad(RenderData& quad, float x, float y, float w, float h, uint32_t color) {
    Vertex* v = quad.vertices->vertices();
    const float xs[4] = {x, x + w, x + w, x};
    const float ys[4] = {y, y, y + h, y + h};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].z = 0;
        v[i].color = color;
    }
}

// The mapping the mouse takes its first virtual position from: the fit of the moment, once there is a
// virtual screen to fit.
Vector2i mapPointer(const Vector2i& windowPoint) {
    // windowToVirtual reads the current platform's resolution, so until a platform is chosen the
    // point is passed on in window pixels.
    const ConfigManager* config = ConfigManager::instancePtr();
    return config && config->currentPlatform ? windowToVirtual(windowPoint) : windowPoint;
}

// Translates the engine's layout mask into the device's vertex format bits. The vertex buffer and
// the vertex shader setting both use the result, so they agree on what a vertex holds.
uint32_t fvfFromMask(uint32_t mask) {
    uint32_t fvf = 0;
    if (mask & kVertexPosition) fvf |= kFvfXyz;
    if (mask & kVertexNormal) fvf |= kFvfNormal;
    if (mask & kVertexColor) fvf |= kFvfDiffuse;
    if (mask & kVertexTexCoord) fvf |= kFvfTex1;
    return fvf;
}

}  // namespace

RenderSystem::RenderSystem(RenderHost* owner) : mDevice(std::make_unique<QX::RenderDevice>()), mOwner(owner) {
    // The batch record needs one slot from the start, because bindBatchTexture writes entry 0
    // directly. It is pushed without addTexture: the slot shows what the device has bound and owns
    // no reference.
    mBatch.textures.push_back(nullptr);
    MouseDevice::setVirtualMapping(&mapPointer);
}

RenderSystem::~RenderSystem() {
    // The mapping reads the registered render system's window; a replaced one leaves it to the live one.
    if (instancePtr() == this) MouseDevice::setVirtualMapping(nullptr);
    // The batch record only mirrors the device: it has no reference to give back.
    mBatch.textures.assign(1, nullptr);
    releaseDeviceObjects();
    mFadeSprite.reset();
    mLine.reset();
    mBar.reset();
    // Resources before the device, the device before its factory.
    mDevice->pixelShader.reset();
    mDevice->device.reset();
    mDevice->backend.reset();
}

// Answers 0 x 0 while there is no configuration or no current platform.
Vector2i RenderSystem::virtualSize() const {
    const ConfigManager* config = ConfigManager::instancePtr();
    if (!config || !config->currentPlatform) return {0, 0};
    return config->currentPlatform->resolution;
}

// Null and repeated listeners are ignored, so each one gets a single call per event. Listeners are
// called in the order they were added.
void RenderSystem::addDeviceListener(DeviceListener* listener) {
    if (listener && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end()) {
        mListeners.push_back(listener);
    }
}

void RenderSystem::removeDeviceListener(DeviceListener* listener) {
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

// The corners run top left, top right, bottom right, bottom left, with texture coordinates
// spanning the whole texture; the index buffer relies on this outline order. A texture given here
// gets a reference that the record returns when it is destroyed, while null leaves the texture
// list empty.
std::unique_ptr<RenderData> RenderSystem::makeQuad(TextureBase* texture, float width, float height,
                                                   uint32_t color) const {
    auto quad = std::make_unique<RenderData>();
    quad->vertices = std::make_unique<VertexArray>(4);
    if (texture) quad->addTexture(texture);
    Vertex* v = quad->vertices->vertices();
    const float us[4] = {0, 1, 1, 0};
    const float vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        v[i].u = us[i];
        v[i].v = vs[i];
    }
    placeQuad(*quad, 0, 0, width, height, color);
    return quad;
}

// Tries hardware, mixed and then software vertex processing, each only when the one before gave no
// device. The device alone cannot draw a frame yet: the reset at the end makes the targets,
// buffers and states, so first creation and later recovery go the same way.
void RenderSystem::createDevice() {
    mDevice->backend = mOwner ? mOwner->createRenderBackend() : nullptr;
    QX_ASSERT_AT(mDevice->backend, "Failed to initialize Direct3D8", "src/render_system_dx8", 87);

    DisplayMode mode;
    // Without a display mode there can be no device; going on would draw through none.
    if (!mDevice->backend->displayMode(mode)) {
        mDevice->backend.reset();
        QX_FAIL_AT("ERROR! Failed to create DirectX device.", "src/render_system_dx8", 123);
    }

    PresentParameters& p = mDevice->parameters;
    // Starts from default values, so nothing from an earlier device remains in the fields that are
    // not set below.
    p = PresentParameters{};
    const Vector2i client = mOwner->clientSize();
    p.backBufferWidth = client.x;
    p.backBufferHeight = client.y;
    p.backBufferFormat = mode.format;
    p.backBufferCount = 1;
    p.windowed = true;
    p.autoDepthStencil = true;
    p.autoDepthStencilFormat = DepthFormat::D16;
    p.vsync = true;

    mDevice->device = mDevice->backend->createDevice(VertexProcessing::Hardware, p);
    if (!mDevice->device) {
        log("ERROR: Failed to create d3d device with D3DCREATE_HARDWARE_VERTEXPROCESSING, trying "
            "D3DCREATE_MIXED_VERTEXPROCESSING");
        mDevice->device = mDevice->backend->createDevice(VertexProcessing::Mixed, p);
    }
    if (!mDevice->device) {
        log("ERROR: Failed to create d3d device with D3DCREATE_MIXED_VERTEXPROCESSING, trying "
            "D3DCREATE_SOFTWARE_VERTEXPROCESSING");
        mDevice->device = mDevice->backend->createDevice(VertexProcessing::Software, p);
    }
    if (!mDevice->device) {
        mDevice->backend.reset();
        QX_FAIL_AT("ERROR! Failed to create DirectX device.", "src/render_system_dx8", 123);
    }

    const Caps caps = mDevice->device->caps();
    // This flag decides whether createDistortionShader makes a shader and whether endScene may
    // distort the picture. Without it the scene is still drawn, only undistorted.
    mShaderAvailable = caps.pixelShaderVersion >= pixelShaderVersion(1, 4);
    if (!mShaderAvailable) log("WARNING! Shader Model 1.4 is not supported");
    log("Device Capabilities...");
    log("  Pixel Shader 1.4: %s", mShaderAvailable ? "SUPPORTED" : "NOT SUPPORTED");
    log("  MaxTextureWidth: %i", caps.maxTextureWidth);
    log("  MaxTextureHeight: %i", caps.maxTextureHeight);
    if (!mDevice->backend->checkDepthStencilFormat(DepthFormat::D24S8)) {
        log("WARNING! Depth-stencil texture is not supported.");
    }
    reset();
}

// The sprites go first because their records hold references on the target textures, which must be
// returned while those textures still exist.
void RenderSystem::releaseDeviceObjects() {
    releaseSpritesAndSurfaces();
    destroyRenderTargets();
    releaseGeometryBuffers();
}

void RenderSystem::forgetManagedTargets() {
    QX::RenderDevice& d = *mDevice;
    // Targets the render system made itself are not affected; only those of the texture manager
    // are forgotten.
    if (!mManagedTargets) return;
    // The manager deletes the textures itself: the sprites must not give their references back to them.
    if (d.sceneSprite) d.sceneSprite->textures.clear();
    if (d.distortionSprite) d.distortionSprite->textures.clear();
    d.sceneSprite.reset();
    d.distortionSprite.reset();
    d.sceneTexture = nullptr;
    d.distortionTexture = nullptr;
    // With the flag down, a later destroyRenderTargets does not ask the manager to destroy
    // textures that it has already dealt with.
    mManagedTargets = false;
}

// The order matters. Direct3D 8 refuses a reset while resources in the default pool are alive, so
// everything of that kind goes before resetDevice and is made again after it. The render states
// follow because a reset returns them to their defaults, and the batch record is cleared last of
// these so that it matches them.
void RenderSystem::reset() {
    if (!mDevice->device) return;
    log("Resetting DirectX device...");
    releaseSpritesAndSurfaces();
    destroyRenderTargets();
    releaseGeometryBuffers();
    releaseDeviceTextures();
    const Vector2i backBuffer = resetDevice();
    restoreDeviceTextures();
    createRenderTargets(backBuffer);
    createDepthStencil();
    createVertexBuffer();
    createIndexBuffer();
    applyRenderStates();
    resetBatchState();
    createFadeSprite();
    createDistortionShader();
    log("Resetting done.");
}

// The sprites over the targets give their textures back; the saved surfaces are fetched again at the
// next begin of scene, and the own depth-stencil surface is made anew.
void RenderSystem::releaseSpritesAndSurfaces() {
    QX::RenderDevice& d = *mDevice;
    d.sceneSprite.reset();
    d.distortionSprite.reset();
    d.savedBackBuffer = nullptr;
    d.savedDepthStencil = nullptr;
    d.depthStencil.reset();
}

// Both targets are gone when this returns: the manager's are destroyed at once, not at the end of a frame.
void RenderSystem::destroyRenderTargets() {
    QX::RenderDevice& d = *mDevice;
    TextureManager* manager = TextureManager::instancePtr();
    // The sprites must be gone by now, as they hold references on these textures. The casts hold
    // because managed targets come from the manager's createRenderTexture.
    if (mManagedTargets && manager) {
        manager->destroyTexture(static_cast<Texture*>(d.sceneTexture));
        manager->destroyTexture(static_cast<Texture*>(d.distortionTexture));
        manager->destroyDeferredTextures();
    }
    mManagedTargets = false;
    d.sceneTexture = nullptr;
    d.distortionTexture = nullptr;
    d.ownSceneTexture.reset();
    d.ownDistortionTexture.reset();
}

void RenderSystem::releaseGeometryBuffers() {
    QX::RenderDevice& d = *mDevice;
    if (d.device) {
        // Unbinds both buffers first, so the device does not keep using or holding buffers that
        // are about to be released.
        d.device->setStreamSource(nullptr, 0);
        d.device->setIndices(nullptr, 0);
    }
    // The pointer led into the vertex buffer released below. While it is null, batchSpace refuses
    // records and flush does nothing, until beginScene locks the new buffer.
    mWritePointer = nullptr;
    d.vertexBuffer.reset();
    d.indexBuffer.reset();
}

// Every other render texture lets go of its device texture (the texture manager listens).
void RenderSystem::releaseDeviceTextures() {
    for (DeviceListener* l : mListeners) l->releaseDeviceResources();
}

// The device itself, at the window's client size of the moment, which it returns.
Vector2i RenderSystem::resetDevice() {
    QX::RenderDevice& d = *mDevice;
    // Read anew on every reset, so a resized window gets a back buffer of its new size.
    const Vector2i client = mOwner->clientSize();
    d.parameters.backBufferWidth = client.x;
    d.parameters.backBufferHeight = client.y;
    log("RenderSystem::reset, mWndWidth %i, mWndHeight %i", client.x, client.y);
    const DeviceResult result = d.device->reset(d.parameters);
    if (result != DeviceResult::Ok) {
        log("Failed to reset dx8 device");
        switch (result) {
            case DeviceResult::OutOfVideoMemory:
                log("error code: D3DERR_OUTOFVIDEOMEMORY");
                break;
            case DeviceResult::InvalidCall:
                log("error code: D3DERR_INVALIDCALL");
                break;
            case DeviceResult::OutOfMemory:
                log("error code: E_OUTOFMEMORY");
                break;
            default:
                log("error code: %i", deviceResultCode(result));
                break;
        }
        QX_FAIL_AT("Failed to reset DX8 device.", "src/render_system_dx8", 198);
    }
    return client;
}

// The render textures still registered get their device textures again.
void RenderSystem::restoreDeviceTextures() {
    for (DeviceListener* l : mListeners) l->restoreDeviceResources();
}

// The scene and the offset map: the virtual size, but never larger than the back buffer. The texture
// manager makes them as render textures, sized from the viewport, which is the back buffer right after
// the device's reset.
void RenderSystem::createRenderTargets(const Vector2i& backBuffer) {
    QX::RenderDevice& d = *mDevice;
    if (TextureManager* manager = TextureManager::instancePtr()) {
        mManagedTargets = true;  // before the first is made: a failed second leaves the first the manager's
        auto makeTarget = [&](TextureBase*& texture, std::unique_ptr<RenderData>& sprite) {
            texture = manager->createRenderTexture();
            sprite = makeQuad(texture, float(texture->width()), float(texture->height()), 0xFFFFFFFFu);
        };
        makeTarget(d.sceneTexture, d.sceneSprite);
        makeTarget(d.distortionTexture, d.distortionSprite);
        return;
    }
    // Without a texture manager (the render system on its own) the targets are the render system's.
    const Vector2i virt = virtualSize();
    // Each side is limited on its own: a virtual screen of 1024 x 768 over an 800 x 600 back
    // buffer gives 800 x 600 targets. The sprite stretches the picture to the fitted size later.
    const int tw = std::min(virt.x, backBuffer.x), th = std::min(virt.y, backBuffer.y);
    auto makeTarget = [&](std::unique_ptr<TextureBase>& owned, TextureBase*& texture,
                          std::unique_ptr<RenderData>& sprite) {
        owned = std::make_unique<TextureBase>(tw, th);
        owned->setDeviceTexture(d.device->createTexture(tw, th, true, TextureFormat::X8R8G8B8, Pool::Default));
        if (!owned->deviceTexture()) QX_FAIL("Failed to create render texture");
        texture = owned.get();
        sprite = makeQuad(texture, float(tw), float(th), 0xFFFFFFFFu);
    };
    makeTarget(d.ownSceneTexture, d.sceneTexture, d.sceneSprite);
    makeTarget(d.ownDistortionTexture, d.distortionTexture, d.distortionSprite);
}

// Direct3D needs a depth-stencil surface at least as large as the colour target used with it. The
// virtual size meets that for targets cut to the back buffer. A failure is only logged, since
// ordinary drawing does not depend on the surface.
void RenderSystem::createDepthStencil() {
    QX::RenderDevice& d = *mDevice;
    const Vector2i virt = virtualSize();
    d.depthStencil = d.device->createDepthStencilSurface(virt.x, virt.y, DepthFormat::D24S8);
    if (!d.depthStencil) log("ERROR: Failed to create the depth-stencil surface; stencil masks do nothing");
}

void RenderSystem::createVertexBuffer() {
    QX::RenderDevice& d = *mDevice;
    // Must come first: the buffer size, the vertex format and the stream stride below all depend
    // on the layout chosen here.
    mStride = applyConfiguredVertexLayout();
    const uint32_t fvf = fvfFromMask(vertexLayout().mask);
    d.vertexBuffer = d.device->createVertexBuffer(mStride * kBatchVertices, fvf);
    QX_ASSERT_AT(d.vertexBuffer, "Failed to create DirectX Vertex Buffer", "src/render_system_dx8", 230);
    // In Direct3D 8 a vertex format code given as the vertex shader selects the fixed pipeline
    // with that layout.
    d.device->setVertexShader(fvf);
    d.device->setStreamSource(d.vertexBuffer.get(), mStride);
}

void RenderSystem::createIndexBuffer() {
    QX::RenderDevice& d = *mDevice;
    d.indexBuffer = d.device->createIndexBuffer(kIndexBufferBytes);
    QX_ASSERT_AT(d.indexBuffer, "Failed to create DirectX Index Buffer", "src/render_system_dx8", 243);
    uint16_t* indices = d.indexBuffer->lock();
    // An unfilled index buffer would leave the device half made while frames go on.
    QX_ASSERT_AT(indices, "Failed to create DirectX Index Buffer", "src/render_system_dx8", 243);
    for (uint32_t q = 0; q < kBatchQuads; ++q) {
        // Quad 2 starts at vertex 8 and gets the indices 8, 9, 10 and 10, 11, 8: two triangles
        // that share the diagonal of the outline. These indices do not change between frames, so
        // the buffer is filled once after each reset.
        const uint16_t base = static_cast<uint16_t>(4 * q);
        uint16_t* i = indices + 6 * q;
        i[0] = base;
        i[1] = base + 1;
        i[2] = base + 2;
        i[3] = base + 2;
        i[4] = base + 3;
        i[5] = base;
    }
    d.indexBuffer->unlock();
    d.device->setIndices(d.indexBuffer.get(), 0);
}

void RenderSystem::applyRenderStates() {
    Platform::RenderDevice& dev = *mDevice->device;
    // Without culling, quads mirrored by a negative scale are drawn too.
    dev.setRenderState(RenderState::CullMode, value(Cull::None));
    dev.setRenderState(RenderState::Lighting, 0);
    dev.setRenderState(RenderState::AlphaBlendEnable, 1);
    // Colour and alpha are both the texture's value times the vertex colour, so a sprite is tinted
    // and faded through its vertices alone.
    dev.setTextureStageState(0, TextureStageState::ColorOp, value(TextureOp::Modulate));
    dev.setTextureStageState(0, TextureStageState::ColorArg1, value(TextureArg::Texture));
    dev.setTextureStageState(0, TextureStageState::ColorArg2, value(TextureArg::Diffuse));
    dev.setTextureStageState(0, TextureStageState::AlphaOp, value(TextureOp::Modulate));
    dev.setTextureStageState(0, TextureStageState::AlphaArg1, value(TextureArg::Texture));
    dev.setTextureStageState(0, TextureStageState::AlphaArg2, value(TextureArg::Diffuse));
    dev.setTextureStageState(0, TextureStageState::MipFilter, value(TextureFilter::Linear));
    dev.setTextureStageState(0, TextureStageState::MagFilter, value(TextureFilter::Linear));
    dev.setTextureStageState(0, TextureStageState::MinFilter, value(TextureFilter::Linear));
    dev.setRenderState(RenderState::SrcBlend, value(Blend::SrcAlpha));
    // This is blend mode 0, the mode resetBatchState records next. If the two differed, records of
    // mode 0 would join the batch and be drawn with the wrong factor.
    dev.setRenderState(RenderState::DestBlend, value(Blend::InvSrcAlpha));
    dev.setRenderState(RenderState::ZWriteEnable, 0);
    dev.setRenderState(RenderState::ZEnable, 0);
    // Together with the reference of 1 below, this drops pixels of alpha 0. It also shapes stencil
    // masks: fully transparent parts of a mask sprite leave no mark in the stencil.
    dev.setRenderState(RenderState::AlphaTestEnable, 1);
    dev.setRenderState(RenderState::AlphaRef, 1);
    dev.setRenderState(RenderState::AlphaFunc, value(Compare::GreaterEqual));
    dev.setRenderState(RenderState::StencilEnable, 0);
}

// Not lost any more, and the batch's record matches the device: empty, no texture, blend mode 0.
void RenderSystem::resetBatchState() {
    mDevice->lost = false;
    mVertexCount = 0;
    mQuadCount = 0;
    mBatch.textures.assign(1, nullptr);
    mBatch.blendMode = 0;
    mBatch.primitiveType = 0;
    // Serial 0 stands for no texture, which is how batchHolds recognises an unbound stage.
    mBoundSerial = 0;
    mBoundDeviceSerial = 0;
}

void RenderSystem::createFadeSprite() {
    const Vector2i v = virtualSize();
    mFadeSprite = makeQuad(nullptr, float(v.x), float(v.y), 0xFF000000u);
}

// Made once and kept across later resets; a device that cannot make it draws the scene plainly.
void RenderSystem::createDistortionShader() {
    QX::RenderDevice& d = *mDevice;
    if (mShaderAvailable && !d.pixelShader) {
        d.pixelShader = d.device->createDistortionShader();
        if (!d.pixelShader) mShaderAvailable = false;
    }
}

// Only notes the loss. Recovery waits for the next beginScene, where the device is asked whether
// it can be reset yet.
void RenderSystem::present() {
    if (mDevice->device && mDevice->device->present() == DeviceResult::DeviceLost) markDeviceLost();
}

// False means there is no frame to draw. On true the vertex buffer is locked and records can be
// added until endScene, which must follow to unlock it and bring the picture to the window.
bool RenderSystem::beginScene() {
    QX::RenderDevice& d = *mDevice;
    if (!d.device) return false;
    if (d.lost) {
        log("DEVICE LOST!");
        const DeviceResult r = d.device->testCooperativeLevel();
        // A device that is still lost cannot be reset, so this frame is skipped and the question
        // is asked again at the next one. Once it reports that it can be reset, reset() rebuilds
        // everything and clears the lost flag.
        if (r == DeviceResult::DeviceLost) return false;
        if (r == DeviceResult::DeviceNotReset) reset();
    }
    // Kept so that endScene and endDistortionPass can return to the window's own surfaces after
    // drawing into a texture. A reset drops both, and they are fetched again here.
    if (!d.savedBackBuffer) d.savedBackBuffer = d.device->backBuffer();
    if (!d.savedDepthStencil) d.savedDepthStencil = d.device->backBufferDepthStencil();
    // Drawing straight into the window saves the final copy, but distortion needs the scene as a
    // texture. So a frame that follows one with an offset map goes through the scene texture
    // again.
    mDirectFrame = mOnePass && !mEffectLastFrame && d.savedBackBuffer;
    mFitProjection = mDirectFrame;
    if (mDirectFrame) {
        // Only the colour: depth is never tested, and a stencil mask clears the stencil before it is drawn.
        d.device->setRenderTarget(d.savedBackBuffer, d.savedDepthStencil);
        d.device->clear(kClearTarget, 0xFF000000u, 1.0f, 0);
    } else {
        d.device->setRenderTarget(d.sceneTexture->deviceTexture()->surface(), d.depthStencil.get());
        d.device->clear(kClearTarget | kClearZBuffer, 0xFF000000u, 1.0f, 0);
    }
    const Vector2i v = virtualSize();
    // Needs mFitProjection from above: in a direct frame the virtual screen is fitted into the
    // window by the projection itself.
    setProjection(v.x, v.y);
    d.device->beginScene();
    mWritePointer = static_cast<uint8_t*>(d.vertexBuffer->lock(true));
    d.distortionMapDrawn = false;
    d.device->setRenderState(RenderState::FillMode, value(Fill::Solid));
    return true;
}

// Finishes the scene with the fade, then switches to window pixels, where the host can draw before
// and after the picture is placed. It ends by restoring the caller's view and letting the
// listeners work. Without an open frame it does nothing.
void RenderSystem::endScene() {
    QX::RenderDevice& d = *mDevice;
    if (!d.device || !mWritePointer) return;
    d.device->setRenderState(RenderState::FillMode, value(Fill::Solid));
    // A fade of 1 shows the scene unchanged and 0 is black: 0.25 lays black with alpha 0.75 over
    // it. The sprite is added last so that it covers everything drawn in the scene.
    if (mFadeSprite && mFade < 1.0f) {
        const Vector2i v = virtualSize();
        placeQuad(*mFadeSprite, 0, 0, float(v.x), float(v.y), Color::fromFloats(0, 0, 0, 1.0f - mFade).value);
        addToBatch(mFadeSprite.get());
    }
    // The scene's last vertices must be drawn while its target and projection are still in force.
    flush();

    Vector2f fittedSize, offset;
    float scale = 1;
    getScreenFit(fittedSize, offset, scale);
    const bool direct = mDirectFrame;
    // Otherwise setProjection would apply the fit once more when the client size happens to equal
    // the virtual size.
    mFitProjection = false;
    if (!direct) {
        d.device->setRenderTarget(d.savedBackBuffer, d.savedDepthStencil);
        d.device->clear(kClearTarget, 0xFF000000u, 1.0f, 0);
    }

    // The caller's view belongs to the scene and must not move or turn the finished picture in the
    // window.
    const ViewTransform kept = mView;
    setView(ViewTransform{});
    const Vector2i client = mOwner->clientSize();
    // Comes after setView, which ends by setting the projection for the virtual size.
    setProjection(client.x, client.y);

    // The host gets both values by reference and may change them, so they are used for the bars or
    // the picture only after this call.
    mOwner->beforeScreenBlit(fittedSize, offset);

    if (direct) {
        // The scene is in the window already; what it drew beyond the fit goes under the bars. An offset
        // map drawn in this frame has no picture to move: the frames after it are drawn through the target.
        drawLetterbox(fittedSize, offset);
    } else {
        placeQuad(*d.sceneSprite, offset.x, offset.y, fittedSize.x, fittedSize.y, 0xFFFFFFFFu);
        const bool distort = mDistortionEnabled && mShaderAvailable && d.distortionMapDrawn && d.pixelShader;
        if (distort) {
            // Whatever the host put into the batch before the blit must be drawn before the shader
            // is set, or it would be distorted as well.
            flush();
            d.device->setTexture(1, d.distortionTexture->deviceTexture());
            d.device->setPixelShader(d.pixelShader.get());
        }
        addToBatch(d.sceneSprite.get());
        // Draws the picture now, while the shader and the offset map on stage 1 are still bound.
        flush();
        if (distort) {
            d.device->setPixelShader(nullptr);
            d.device->setTexture(1, nullptr);
        }
    }
    // The next beginScene uses this to choose between the window and the scene texture.
    mEffectLastFrame = d.distortionMapDrawn;
    mDirectFrame = false;

    mOwner->afterScreenBlit(scale);
    // The host's drawing is in window pixels, so it has to leave the batch before setView brings
    // back the virtual projection.
    flush();

    setView(kept);
    d.vertexBuffer->unlock();
    mWritePointer = nullptr;
    d.device->endScene();
    // Called after the device's scene has ended, when the frame no longer draws with the textures
    // that listeners may replace or destroy.
    for (DeviceListener* l : mListeners) l->endOfScene();
    mVertexCount = 0;
    mQuadCount = 0;
}

void RenderSystem::setView(const ViewTransform& view) {
    if (mViewLocked) return;
    mView = view;
    // The device still has the old transform here, so vertices already in the batch are drawn with
    // the view they were added under. Setting the projection first would move them.
    flush();
    const Vector2i v = virtualSize();
    setProjection(v.x, v.y);
}

void RenderSystem::setProjection(int width, int height) {
    const float w = float(width), h = float(height);
    const ViewTransform& v = mView;
    // Puts the middle of the screen at the origin before scaling and rotating, so zoom and
    // rotation work around the centre. With 1024 x 768 and no offset, the point 512, 384 becomes
    // 0, 0. The y axis is flipped because screen pixels count downwards.
    const Matrix4 view = Matrix4::scaling(1, -1, 1) * Matrix4::translation(v.offsetX - w / 2, h / 2 - v.offsetY, 0) *
                         Matrix4::scaling(v.scaleX, v.scaleY, 1) * Matrix4::rotationZ(v.angle * kDegToRad);
    Matrix4 m;
    const Vector2i virt = virtualSize();
    if (mFitProjection && width == virt.x && height == virt.y) {
        // The view in the virtual screen's pixels (y up), back to y down, fitted into the window, and
        // then as the window's own projection: the same pixel centres a copy of the scene would give.
        Vector2f fittedSize, offset;
        float scale = 1;
        getScreenFit(fittedSize, offset, scale);
        const Vector2i client = mOwner->clientSize();
        const float cw = float(client.x), ch = float(client.y);
        m = view * Matrix4::translation(w / 2, h / 2, 0) * Matrix4::scaling(1, -1, 1) * Matrix4::translation(0, h, 0) *
            Matrix4::scaling(fittedSize.x / w, fittedSize.y / h, 1) * Matrix4::translation(offset.x, offset.y, 0) *
            Matrix4::scaling(1, -1, 1) * Matrix4::translation(-0.5f, ch + 0.5f, 0) *
            Matrix4::orthoOffCenterLH(0, cw, 0, ch, 0, 128);
    } else {
        // Moves the origin back to the corner. The half-pixel shift lines up texels with pixel
        // centres, which Direct3D 8 places on whole coordinates; without it, sprites drawn at
        // their own size would be blurred by the linear filter.
        m = view * Matrix4::translation(w / 2 - 0.5f, h / 2 + 0.5f, 0) * Matrix4::orthoOffCenterLH(0, w, 0, h, 0, 128);
    }
    mDevice->projection = m;
    // The matrix is kept above even when there is no device to give it to.
    if (!mDevice->device) return;
    mDevice->device->setTransform(TransformState::Projection, m);
    mDevice->device->setTransform(TransformState::View, Matrix4::identity());
}

void RenderSystem::beginDistortionPass() {
    QX::RenderDevice& d = *mDevice;
    // Vertices waiting in the batch belong to the current target and must be drawn before it
    // changes.
    flush();
    d.device->setRenderTarget(d.distortionTexture->deviceTexture()->surface(), nullptr);
    // Only the first pass of a frame clears the map; later passes add their offsets to what is
    // already there.
    if (!d.distortionMapDrawn) d.device->clear(kClearTarget, 0x007F7FFFu, 1.0f, 0);
    // The map covers the virtual screen, so the window fit of a direct frame must not be applied
    // to it.
    mFitProjection = false;
    const Vector2i v = virtualSize();
    setProjection(v.x, v.y);
    d.distortionMapDrawn = true;
}

void RenderSystem::endDistortionPass() {
    QX::RenderDevice& d = *mDevice;
    // Sends the remaining offset sprites to the map before the target goes back to the scene.
    flush();
    if (mDirectFrame)
        d.device->setRenderTarget(d.savedBackBuffer, d.savedDepthStencil);
    else
        d.device->setRenderTarget(d.sceneTexture->deviceTexture()->surface(), d.depthStencil.get());
    // Must be set before setProjection, which reads it: a direct frame gets its window fit back
    // here.
    mFitProjection = mDirectFrame;
    const Vector2i v = virtualSize();
    setProjection(v.x, v.y);
}

// Covers the window around the picture with up to four black bars. For a 1280 x 720 window and a
// 960 x 720 picture at offset 160, 0, the top and bottom bars have no height and are skipped; the
// left one covers x 0 to 160, the right one 1120 to 1280.
void RenderSystem::drawLetterbox(const Vector2f& fittedSize, const Vector2f& offset) {
    const Vector2i client = mOwner->clientSize();
    const float cw = float(client.x), ch = float(client.y);
    const float right = offset.x + fittedSize.x, bottom = offset.y + fittedSize.y;
    struct Bar {
        float x, y, w, h;
    };
    const Bar bars[4] = {{0, 0, cw, offset.y},
                         {0, bottom, cw, ch - bottom},
                         {0, offset.y, offset.x, fittedSize.y},
                         {right, offset.y, cw - right, fittedSize.y}};
    if (!mBar) mBar = makeQuad(nullptr, 0, 0, 0xFF000000u);
    for (const Bar& b : bars) {
        // Written as a negated comparison so that a size that is not a number is skipped too,
        // along with zero and negative ones.
        if (!(b.w > 0.0f) || !(b.h > 0.0f)) continue;
        placeQuad(*mBar, b.x, b.y, b.w, b.h, 0xFF000000u);
        addToBatch(mBar.get());
    }
    flush();
}

// What is drawn after this call writes 1 into the stencil wherever a pixel passes the alpha test,
// and leaves the picture untouched because colour writes are off. Next the caller restores the
// colour mask and calls useStencilMask to draw inside the marked area.
void RenderSystem::beginStencilMask() {
    Platform::RenderDevice& dev = *mDevice->device;
    flush();
    dev.setRenderState(RenderState::StencilEnable, 1);
    dev.setRenderState(RenderState::StencilFunc, value(Compare::Always));
    dev.setRenderState(RenderState::StencilRef, 1);
    dev.setRenderState(RenderState::StencilMask, 0xFFFFFFFFu);
    dev.setRenderState(RenderState::StencilWriteMask, 0xFFFFFFFFu);
    dev.setRenderState(RenderState::StencilFail, value(StencilOp::Keep));
    dev.setRenderState(RenderState::StencilZFail, value(StencilOp::Keep));
    dev.setRenderState(RenderState::StencilPass, value(StencilOp::Replace));
    flush();
    dev.setRenderState(RenderState::ColorWriteEnable, 0);
    // Saved as in setColorWriteMask, so restoreColorWriteMask brings back the colours that were
    // enabled before the mask.
    std::copy(mColorMask, mColorMask + 4, mPreviousColorMask);
    std::fill(mColorMask, mColorMask + 4, false);
}

void RenderSystem::useStencilMask() {
    flush();
    mDevice->device->setRenderState(RenderState::StencilEnable, 1);
    // Relies on the reference value and masks set by beginStencilMask. The pass operation stays
    // Replace, which writes 1 over an equal 1 and so leaves the mask unchanged.
    mDevice->device->setRenderState(RenderState::StencilFunc, value(Compare::Equal));
}

void RenderSystem::disableStencil() {
    flush();
    mDevice->device->setRenderState(RenderState::StencilEnable, 0);
}

void RenderSystem::clearStencil() { mDevice->device->clear(kClearStencil, 0, 1.0f, 0); }

// Red is bit 1, green 2, blue 4 and alpha 8, so red with alpha gives 9. The batch is drawn first,
// because its vertices were added under the old mask. Only one earlier mask is remembered.
void RenderSystem::setColorWriteMask(bool red, bool green, bool blue, bool alpha) {
    flush();
    mDevice->device->setRenderState(RenderState::ColorWriteEnable,
                                    (red ? 1u : 0u) | (green ? 2u : 0u) | (blue ? 4u : 0u) | (alpha ? 8u : 0u));
    std::copy(mColorMask, mColorMask + 4, mPreviousColorMask);
    mColorMask[0] = red;
    mColorMask[1] = green;
    mColorMask[2] = blue;
    mColorMask[3] = alpha;
}

void RenderSystem::restoreColorWriteMask() {
    // setColorWriteMask saves the current mask as the previous one, so this call swaps the two,
    // and a second call swaps them back.
    const bool p[4] = {mPreviousColorMask[0], mPreviousColorMask[1], mPreviousColorMask[2], mPreviousColorMask[3]};
    setColorWriteMask(p[0], p[1], p[2], p[3]);
}

// ---- the batch ----

bool RenderSystem::batchHolds(TextureBase* texture) const {
    // Serials are compared instead of pointers, because a new texture can lie at the address of a
    // deleted one. The device texture's serial also catches a texture whose device texture was
    // replaced since it was bound.
    if (!texture) return mBoundSerial == 0 && mBoundDeviceSerial == 0;
    const DeviceTexture* device = texture->deviceTexture();
    return texture->serial() == mBoundSerial && (device ? device->serial() : 0) == mBoundDeviceSerial;
}

// Changes the device at once, so vertices of the old texture must have been flushed before. The
// pointer is stored without a reference, to mirror what is bound.
void RenderSystem::bindBatchTexture(TextureBase* texture) {
    DeviceTexture* device = texture ? texture->deviceTexture() : nullptr;
    mDevice->device->setTexture(0, device);
    mBatch.textures[0] = texture;
    mBoundSerial = texture ? texture->serial() : 0;
    mBoundDeviceSerial = device ? device->serial() : 0;
}

// Copies the record's vertices into the locked buffer, so the caller may change or reuse the
// record right away. Quads whose vertices all show nothing in their blend mode are counted and
// left out, which also spares the flush that a change of texture would cause.
void RenderSystem::addToBatch(RenderData* record) {
    if (!record || !record->vertices) return;
    const uint32_t count = record->vertices->count();
    if (record->primitiveType == 0 && count > 0 && mWritePointer) {
        const VertexLayout& layout = vertexLayout();
        const uint32_t stride = record->vertices->stride();
        // The colour offset belongs to the current layout, so it is used only for records whose
        // vertices have that stride.
        if ((layout.mask & kVertexColor) && stride == mStride) {
            const uint8_t* at = record->vertices->data() + layout.colorOffset;
            bool invisible = true;
            for (uint32_t i = 0; i < count && invisible; ++i, at += stride) {
                uint32_t color;
                std::memcpy(&color, at, 4);
                invisible = showsNothing(color, record->blendMode);
            }
            if (invisible) {
                mInvisibleSkipped += count / 4;
                return;
            }
        }
    }
    if (uint8_t* to = batchSpace(record, count)) std::memcpy(to, record->vertices->data(), size_t(count) * mStride);
}

// Takes space for a record of count vertices and, where it can join them, for as many whole
// records after it as fit, up to most. With count 4, most 400 and 40 vertices left after the first
// record, it takes 40 more and sets taken to 44. What the caller does not fill goes back through
// returnBatchSpace.
uint8_t* RenderSystem::batchSpace(RenderData* record, uint32_t count, uint32_t most, uint32_t& taken) {
    taken = 0;
    uint8_t* to = batchSpace(record, count);
    if (!to) return nullptr;
    taken = count;
    // A record without a texture never joins: each one is a batch of its own.
    if (count == 0 || most <= count || record->textures.empty()) return to;
    // The batch joins the records that follow while they fit: take what is left of it.
    const uint32_t more = std::min((most - count) / count, (kBatchVertices - mVertexCount) / count) * count;
    mVertexCount += more;
    if (record->primitiveType == 0) mQuadCount += more / 4;
    taken += more;
    return to;
}

// Takes vertices off the end of the batch, so it must be called before anything else is added or
// flushed. The counts are clamped and cannot fall below zero.
void RenderSystem::returnBatchSpace(uint32_t count) {
    count = std::min(count, mVertexCount);
    mVertexCount -= count;
    if (mBatch.primitiveType == 0) mQuadCount -= std::min(mQuadCount, count / 4);
}

// Returns where count vertices are to be written and counts them as part of the batch at once, so
// the caller must fill them before the next flush. Null means nothing was reserved: no record, too
// many vertices, no open frame, or a buffer that could not be locked again.
uint8_t* RenderSystem::batchSpace(RenderData* record, uint32_t count) {
    if (!record) return nullptr;
    if (count > kBatchVertices) {
        log("ERROR: render data of %u vertices does not fit the batch of %u", count, kBatchVertices);
        return nullptr;
    }
    if (!mWritePointer) {
        log("ERROR: render data added outside a frame");
        return nullptr;
    }
    TextureBase* first = record->textures.empty() ? nullptr : record->textures.front();
    // One draw call has a single texture, blend mode and primitive type, so a record joins only
    // when all three match and its vertices still fit.
    const bool joins = !record->textures.empty() && count + mVertexCount <= kBatchVertices && batchHolds(first) &&
                       record->blendMode == mBatch.blendMode && record->primitiveType == mBatch.primitiveType;
    if (!joins) {
        // Draws the earlier vertices while their texture, blend mode and primitive type are still
        // set; the changes follow only after that.
        flush();
        if (record->textures.empty()) {
            bindBatchTexture(nullptr);
        } else if (!batchHolds(first)) {
            bindBatchTexture(first);
        }
        if (record->blendMode != mBatch.blendMode) {
            applyBlendMode(record->blendMode);
            mBatch.blendMode = record->blendMode;
        }
        // Must wait until after the flush, which picks its draw call by this value.
        mBatch.primitiveType = record->primitiveType;
        if (!mWritePointer) return nullptr;  // the device could not give the buffer back
    }
    uint8_t* to = mWritePointer + size_t(mVertexCount) * mStride;
    mVertexCount += count;
    if (record->primitiveType == 0) mQuadCount += count / 4;
    return to;
}

// Draws what the batch holds with the current device state, then locks the buffer again and starts
// at its beginning. The buffer must be unlocked during the draw. Vertices of an unknown primitive
// type are dropped without drawing.
void RenderSystem::flush() {
    if (mVertexCount == 0 || !mWritePointer) return;
    QX::RenderDevice& d = *mDevice;
    d.vertexBuffer->unlock();
    if (mBatch.primitiveType == 0) {
        if (mQuadCount)
            d.device->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, mQuadCount * 4, 0, mQuadCount * 2);
    } else if (mBatch.primitiveType == 1) {
        if (mVertexCount / 2) d.device->drawPrimitive(PrimitiveType::LineList, 0, mVertexCount / 2);
    }
    mVertexCount = 0;
    mQuadCount = 0;
    // The lock can fail and leave the pointer null; batchSpace tests for that after its own flush.
    mWritePointer = static_cast<uint8_t*>(d.vertexBuffer->lock(true));
}

// Changes only the destination factor, as the source factor stays at source alpha from
// applyRenderStates. The batch must be flushed before the call.
void RenderSystem::applyBlendMode(uint32_t mode) {
    if (!mDevice->device) return;
    switch (mode) {
        case 0:
            mDevice->device->setRenderState(RenderState::DestBlend, value(Blend::InvSrcAlpha));
            break;
        case 1:
            mDevice->device->setRenderState(RenderState::DestBlend, value(Blend::InvSrcColor));
            break;
        case 2:
            mDevice->device->setRenderState(RenderState::DestBlend, value(Blend::One));
            break;
        default:
            break;  // the factor in force stays
    }
}

void RenderSystem::drawLine(const Vector2f& from, const Vector2f& to) { drawLine(from, to, Color(0xFF00FF00u)); }

void RenderSystem::drawLine(const Vector2f& from, const Vector2f& to, const Color& color) {
    if (!mLine) {
        mLine = std::make_unique<RenderData>();
        mLine->primitiveType = 1;
        // Mode 3 leaves the destination factor as it is, so a line blends like whatever was drawn
        // before it.
        mLine->blendMode = 3;
        mLine->textures.push_back(nullptr);
        mLine->vertices = std::make_unique<VertexArray>(2);
        // Clears the vertex fields that drawLine does not set itself, such as the texture
        // coordinates.
        std::memset(mLine->vertices->data(), 0, size_t(2) * mLine->vertices->stride());
    }
    Vertex* v = mLine->vertices->vertices();
    v[0].x = from.x;
    v[0].y = from.y;
    v[0].z = 0;
    v[1].x = to.x;
    v[1].y = to.y;
    v[1].z = 0;
    v[0].color = v[1].color = color.value;
    addToBatch(mLine.get());
    flush();
}

void RenderSystem::releasePrimitiveBuffers() {
    // The batch record's slot mirrors the device and holds no reference to give back.
    mBatch.textures.assign(1, nullptr);
    mBatch.vertices.reset();
    if (mLine) {
        mLine->releaseTextures();
        mLine->vertices.reset();
    }
}

// ---- the virtual screen ----

void fitVirtualScreen(const Vector2f& windowSize, const Vector2f& virtualSize, uint32_t fitType, float minimalAspect,
                      Vector2f& fittedSize, Vector2f& offset, float& scale) {
    // The aspect ratios decide which side fills the window. For 1024 x 768 in 1280 x 720 they are
    // 1.33 and 1.78, so the height fills it: the picture is 960 x 720, the offset 160, 0 and the
    // scale 0.9375.
    const float va = virtualSize.x / virtualSize.y;
    const float wa = windowSize.x / windowSize.y;
    if (fitType == 1) {
        if (!(minimalAspect > wa))
            fittedSize = {windowSize.y * va, windowSize.y};
        else
            fittedSize = {minimalAspect * windowSize.x, minimalAspect * windowSize.x / va};
    } else {
        if (va < wa)
            fittedSize = {va * windowSize.y, windowSize.y};
        else
            fittedSize = {windowSize.x, windowSize.x / va};
    }
    // Centres the picture. The offset turns negative when the picture is larger than the window,
    // which fit type 1 allows, and the overhang is then cut off evenly on both sides.
    offset = {(windowSize.x - fittedSize.x) * 0.5f, (windowSize.y - fittedSize.y) * 0.5f};
    scale = fittedSize.x / virtualSize.x;
}

// Needs a configuration with a current platform, as both are read without a test; mapPointer and
// virtualSize make that test for themselves. The result follows the client size of the moment, so
// it should not be kept across a resize.
void getScreenFit(Vector2f& fittedSize, Vector2f& offset, float& scale) {
    const RenderSystem* rs = RenderSystem::instancePtr();
    const ConfigManager& config = ConfigManager::instance();
    const Vector2i client = rs && rs->owner() ? rs->owner()->clientSize() : Vector2i{};
    const ConfigManager::Platform& p = *config.currentPlatform;
    fitVirtualScreen({float(unsigned(client.x)), float(unsigned(client.y))},
                     {float(p.resolution.x), float(p.resolution.y)}, p.fullscreenFitType, p.fullscreenMinimalAspect,
                     fittedSize, offset, scale);
}

// Reverses the fit. In the 1280 x 720 example with a 960 x 720 picture, window point 800, 360
// becomes 682, 384. Points on the bars are not clamped: x 100 gives -64.
Vector2i windowToVirtual(const Vector2i& windowPoint) {
    Vector2f fitted, offset;
    float scale = 1;
    getScreenFit(fitted, offset, scale);
    const Vector2i v = ConfigManager::instance().currentPlatform->resolution;
    const float x = float(windowPoint.x - int(std::trunc(offset.x))) * float(v.x) / fitted.x;
    const float y = float(windowPoint.y - int(std::trunc(offset.y))) * float(v.y) / fitted.y;
    // A window without size makes the divisions above give infinity or no number, and converting
    // such a float to int is undefined, so these cases become 0.
    auto toInt = [](float f) { return std::isfinite(f) && std::fabs(f) < 2.0e9f ? int(std::trunc(f)) : 0; };
    return {toInt(x), toInt(y)};
}

}  // namespace QX
