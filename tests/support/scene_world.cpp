// The scene tests' world.
#include "support/scene_world.h"

#include "support/image_fixtures.h"
#include "writers/png_writer.h"

namespace QXTest {

// Builds the engine objects that scene tests share and takes them down in reverse order. The
// allocators are initialised before anything else is made and, like the in-memory files, are
// members destroyed only after the destructor's body has released the rest.
SceneWorld::SceneWorld() {
    mAllocators.init();
    mFrame = std::make_unique<RecordingFrame>();
    mTextures = std::make_unique<QX::TextureManager>();
    mSprites = std::make_unique<QX::SpriteManager<QX::Sprite>>();
    mFactory = std::make_unique<QX::ObjectFactory>();
    mParticles = std::make_unique<QX::ParticleSystem>(8u * 1024u * 1024u);
}

SceneWorld::~SceneWorld() {
    mParticles.reset();
    mFactory.reset();
    mSprites.reset();
    mTextures.reset();
    mFrame.reset();
}

void SceneWorld::addImage(const std::string& name, uint32_t width, uint32_t height, uint32_t rgba) {
    // The colour has red in its top byte, so 0xFF0000FF is opaque red.
    const auto pixels = solidRGBA(width, height, rgba);
    mFiles.addFile(name, QX::encodePng(QX::PngPicture::fromRGBA(pixels.data(), width, height)));
}

}  // namespace QXTest
