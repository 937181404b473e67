// Shared by the image fuzz targets: one in-memory file of the fuzzer's bytes, failed assertions thrown
// and caught, and a texture manager on the recording device so that decoded images are uploaded too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "files/config_manager.h"
#include "memory/engine_allocators.h"
#include "files/file_system.h"
#include "fuzz_support.h"
#include "platform/recording_render_device.h"
#include "render/render_system_dx8.h"
#include "render/texture_manager.h"

namespace QXFuzz {

class Host : public QX::RenderHost {
public:
    QX::Vector2i clientSize() const override { return {64, 64}; }
    std::unique_ptr<QX::Platform::RenderBackend> createRenderBackend() override {
        auto backend = std::make_unique<QX::Platform::RecordingRenderBackend>();
        backend->script().maxTextureSize = 512;  // keeps each run short
        return backend;
    }
};

struct World {
    World() : config(platform(), "en"), render(&host) {
        installThrowingAsserts();
        allocators.init();
        auto owned = std::make_unique<BytesReader>();
        reader = owned.get();
        files.addReader(std::move(owned));
        files.registerFile("input", "/input");
        render.createDevice();
        // The world lives for the whole run: a journal of every call would grow without end.
        static_cast<QX::Platform::RecordingRenderDevice*>(render.getDevice())->keepRecords = false;
    }
    // The fuzzer's bytes become the file "input".
    void setInput(std::string bytes) { reader->add("/input", std::move(bytes)); }
    static QX::ConfigManager::Platform platform() {
        QX::ConfigManager::Platform p;
        p.name = "pc";
        p.resolution = {64, 64};
        return p;
    }
    QX::EngineAllocators allocators;
    QX::FileSystem files{QX::FileSystem::Chain::Empty};
    BytesReader* reader = nullptr;  // owned by the file system
    QX::ConfigManager config;
    Host host;
    QX::RenderSystem render;
    QX::TextureManager textures;
};

inline World& world() {
    static World* w = new World();  // kept for the whole run
    return *w;
}

// Decodes with the image kind, then makes and uploads a texture of it.
template <typename ImageKind>
void decodeAndUpload(const uint8_t* data, size_t size, bool pad = false) {
    World& w = world();
    w.setInput(std::string(reinterpret_cast<const char*>(data), size));
    auto image = std::make_unique<ImageKind>();
    try {
        image->load("input", "default");
    } catch (const AssertionThrown&) {
        return;
    }
    if constexpr (requires { image->padToPowerOfTwo(); }) {
        if (pad && image->getWidth() <= 1024 && image->getHeight() <= 1024) image->padToPowerOfTwo();
    }
    QX::Texture* texture = w.textures.getTextureFromImage(image.release(), "input", "default");
    w.textures.processPending();
    w.textures.destroyTexture(texture);
    w.textures.processPending();
}

}  // namespace QXFuzz
