// Shared by the image fuzz targets: one in-memory file of the fuzzer's bytes, failed assertions thrown
// and caught, and a texture manager on the recording device so that decoded images are uploaded too.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "assertion.h"
#include "config_manager.h"
#include "engine_allocators.h"
#include "file_system.h"
#include "platform/recording_render_device.h"
#include "render_system_dx8.h"
#include "texture_manager.h"

namespace QXFuzz {

struct Failed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class BytesFile : public QX::File {
public:
    explicit BytesFile(const std::string& bytes) : mBytes(bytes) {}
    int32_t read(void* destination, int32_t count) override {
        if (count <= 0) return 0;
        const size_t n = std::min<size_t>(size_t(count), mBytes.size() - mPosition);
        std::memcpy(destination, mBytes.data() + mPosition, n);
        mPosition += n;
        return int32_t(n);
    }
    int close() override { return 0; }
    uint32_t size() override { return uint32_t(mBytes.size()); }
    int32_t tell() override { return int32_t(mPosition); }
    bool open(const std::string&) override { return true; }

private:
    const std::string& mBytes;
    size_t mPosition = 0;
};

class BytesReader : public QX::FileReader {
public:
    QX::File* open(const std::string& name) override { return name == "/input" ? new BytesFile(bytes) : nullptr; }
    std::string bytes;
};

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
        QX::setAssertHandler([](const std::string&, const std::string& description, const char*, int) {
            throw Failed(description);
        });
        allocators.init();
        files.addReader(reader);
        files.registerFile("input", "/input");
        render.createDevice();
    }
    static QX::ConfigManager::Platform platform() {
        QX::ConfigManager::Platform p;
        p.name = "pc";
        p.resolution = {64, 64};
        return p;
    }
    QX::EngineAllocators allocators;
    QX::FileSystem files{QX::FileSystem::Chain::Empty};
    BytesReader* reader = new BytesReader();  // owned by the file system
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
    w.reader->bytes.assign(reinterpret_cast<const char*>(data), size);
    auto image = std::make_unique<ImageKind>();
    try {
        image->load("input", "default");
    } catch (const Failed&) {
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
