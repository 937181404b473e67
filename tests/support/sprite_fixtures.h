// Fixtures of the sprite tests: a texture of a given size, and a render system on the recording device
// whose batch draws can be read back as vertices.
#pragma once

#include <memory>
#include <vector>

#include "files/config_manager.h"
#include "platform/recording_render_device.h"
#include "render/render_system_dx8.h"
#include "render/texture_base.h"

namespace QXTest {

// A texture of that size without device texture; the references are what the tests read.
class SizedTexture : public QX::TextureBase {
public:
    SizedTexture(int width, int height) : QX::TextureBase(width, height) {}
};

// A render system of a 1024 x 768 virtual screen over the recording device, in an open frame.
class RecordingFrame : public QX::RenderHost {
public:
    RecordingFrame();
    ~RecordingFrame() override;

    QX::Vector2i clientSize() const override { return {1024, 768}; }
    std::unique_ptr<QX::Platform::RenderBackend> createRenderBackend() override;

    QX::RenderSystem& renderSystem() { return *mRenderSystem; }
    QX::Platform::RecordingRenderDevice& device();
    // Flushes the batch and returns the vertices of every sprite draw since the frame began (or the last
    // call), in drawing order.
    std::vector<QX::Vertex> takeVertices();

private:
    std::unique_ptr<QX::ConfigManager> mConfig;
    std::unique_ptr<QX::RenderSystem> mRenderSystem;
    size_t mTaken = 0;
};

}  // namespace QXTest
