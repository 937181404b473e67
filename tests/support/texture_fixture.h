// A render system on the recording device for texture tests. Managed textures start out full of
// garbage (0xCD), so a test sees every byte an upload wrote and every byte it left alone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "files/config_manager.h"
#include "memory/engine_allocators.h"
#include "platform/recording_render_device.h"
#include "render/render_system_dx8.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "render/texture_manager.h"

namespace QXTest {

// Puts memory buffers that count their locks, and can refuse them, in place of the recording
// device's ordinary textures. RecordingHost hands out the backend, the backend remembers the
// device it made last, and that device makes the textures, so TextureWorld can reach the device
// through its host. TextureWorld starts the allocators, then the device, then the texture manager.
class DirtyTexture : public QX::Platform::DeviceTexture {
public:
    DirtyTexture(int w, int h, QX::Platform::TextureFormat f)
        : DeviceTexture(w, h, f, QX::Platform::Pool::Managed, false),
          bytes(QX::Platform::textureByteSize(f, w, h), 0xCD) {}
    QX::Platform::Surface* surface() override { return nullptr; }
    // A discarding lock is just noted: the old bytes stay, so whatever the caller leaves unwritten
    // can still be seen. A refused lock is counted too, and returns null bits with the usual row
    // pitch.
    QX::Platform::LockedRect lock(bool discard) override {
        ++locks;
        lastDiscard = discard;
        return {failLocks ? nullptr : bytes.data(), QX::Platform::textureRowPitch(format(), width())};
    }
    void unlock() override { ++unlocks; }
    std::vector<uint8_t> bytes;
    int locks = 0, unlocks = 0;
    bool lastDiscard = false;
    bool failLocks = false;
};

class DirtyDevice : public QX::Platform::RecordingRenderDevice {
public:
    using RecordingRenderDevice::RecordingRenderDevice;
    std::unique_ptr<QX::Platform::DeviceTexture> createTexture(int width, int height, bool renderTarget,
                                                               QX::Platform::TextureFormat format,
                                                               QX::Platform::Pool pool) override {
        auto made = RecordingRenderDevice::createTexture(width, height, renderTarget, format, pool);
        // A null result and render targets pass through unchanged. Any other texture the base made
        // is dropped for a DirtyTexture, which reports the managed pool whatever pool was asked
        // for.
        if (!made || renderTarget) return made;
        auto texture = std::make_unique<DirtyTexture>(width, height, format);
        // The flag is copied at creation, so changing it on the device later affects new textures
        // and not existing ones.
        texture->failLocks = failTextureLocks;
        return texture;
    }
    bool failTextureLocks = false;
};

class DirtyBackend : public QX::Platform::RecordingRenderBackend {
public:
    using RecordingRenderBackend::RecordingRenderBackend;
    std::unique_ptr<QX::Platform::RenderDevice> createDevice(QX::Platform::VertexProcessing processing,
                                                             const QX::Platform::PresentParameters& p) override {
        // The device gets its own copy of the script as it stands now; later changes to the
        // backend's script do not reach it.
        auto device = std::make_unique<DirtyDevice>(std::make_shared<QX::Platform::RecordingScript>(script()),
                                                    processing, p);
        last = device.get();
        return device;
    }
    // Not owned. It points to the newest device and is valid just as long as the caller of
    // createDevice keeps that device.
    DirtyDevice* last = nullptr;
};

class RecordingHost : public QX::RenderHost {
public:
    explicit RecordingHost(QX::Vector2i size) : mSize(size) {}
    QX::Vector2i clientSize() const override { return mSize; }
    std::unique_ptr<QX::Platform::RenderBackend> createRenderBackend() override {
        auto backend = std::make_unique<DirtyBackend>();
        // Set before the backend is handed over, because createDevice copies the script.
        backend->script().maxTextureSize = 1024;
        mBackend = backend.get();
        return backend;
    }
    DirtyBackend* backend() const { return mBackend; }

private:
    QX::Vector2i mSize;
    DirtyBackend* mBackend = nullptr;
};

// Files in memory, the engine's allocators, a render system on the recording device and a texture manager.
class TextureWorld {
public:
    explicit TextureWorld(QX::Vector2i screen = {64, 48})
        : config(platformOfSize(screen), "en"), host(screen), render(&host) {
        allocators.init();
        render.createDevice();
        manager = std::make_unique<QX::TextureManager>();
    }
    // The manager goes first, while the render system, the host and the allocators are still
    // alive.
    ~TextureWorld() { manager.reset(); }

    DirtyDevice& device() { return *host.backend()->last; }
    static DirtyTexture* dirty(QX::Texture* texture) {
        // Null when the device texture is of another type, such as a render target, or is missing.
        return dynamic_cast<DirtyTexture*>(texture->deviceTexture());
    }
    // One frame with the records drawn in it.
    void frame(const std::vector<QX::RenderData*>& records = {}) {
        // When the scene cannot begin, nothing is batched and nothing is presented.
        if (!render.beginScene()) return;
        for (QX::RenderData* record : records) render.addToBatch(record);
        render.endScene();
        render.getDevice()->present();
    }

    MemoryFileSystem files;
    QX::EngineAllocators allocators;
    // Members are built in this order: the config exists before the render system is constructed,
    // and the host before its address is passed on. Destruction runs the other way.
    QX::ConfigManager config;
    RecordingHost host;
    QX::RenderSystem render;
    std::unique_ptr<QX::TextureManager> manager;
};

// A quad record of the size at the origin, white, with the texture (holding a reference).
inline std::unique_ptr<QX::RenderData> texturedQuad(QX::TextureBase* texture, float w, float h) {
    auto quad = std::make_unique<QX::RenderData>();
    quad->vertices = std::make_unique<QX::VertexArray>(4);
    QX::Vertex* v = quad->vertices->vertices();
    // Corners go round from the origin: for w = 8 and h = 4 they are (0,0), (8,0), (8,4), (0,4),
    // with the texture coordinates running from 0 to 1 in step.
    const float xs[4] = {0, w, w, 0}, ys[4] = {0, 0, h, h}, us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) v[i] = {xs[i], ys[i], 0, 0xFFFFFFFFu, us[i], vs[i]};
    if (texture) quad->addTexture(texture);
    return quad;
}

}  // namespace QXTest
