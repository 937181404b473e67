// What scene tests with drawing nodes need: files in memory, the engine's allocators, a render system
// on the recording device in an open frame, a texture manager, the sprite manager and a particle
// system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "memory/engine_allocators.h"
#include "particles/object_factory.h"
#include "particles/particle_system.h"
#include "render/texture_manager.h"
#include "sprite/sprite_manager.h"
#include "support/memory_file_reader.h"
#include "support/sprite_fixtures.h"

namespace QXTest {

class SceneWorld {
public:
    SceneWorld();
    ~SceneWorld();

    // A PNG of that size in one colour (RGBA bytes), registered under the name in "default".
    void addImage(const std::string& name, uint32_t width, uint32_t height, uint32_t rgba = 0xFFFFFFFFu);

    MemoryFileSystem& files() { return mFiles; }
    RecordingFrame& frame() { return *mFrame; }
    QX::RenderSystem& renderSystem() { return mFrame->renderSystem(); }
    QX::Platform::RecordingRenderDevice& device() { return mFrame->device(); }
    QX::ParticleSystem& particles() { return *mParticles; }

private:
    QX::EngineAllocators mAllocators;
    MemoryFileSystem mFiles;
    std::unique_ptr<RecordingFrame> mFrame;
    std::unique_ptr<QX::TextureManager> mTextures;
    std::unique_ptr<QX::SpriteManager<QX::Sprite>> mSprites;
    std::unique_ptr<QX::ObjectFactory> mFactory;
    std::unique_ptr<QX::ParticleSystem> mParticles;
};

}  // namespace QXTest
