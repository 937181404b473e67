// A render host of a fixed client size whose devices record instead of drawing: tools, benchmarks and
// tests run the render system on it without a window.
#pragma once

#include <memory>

#include "platform/recording_render_device.h"
#include "render/render_host.h"

namespace QX {

class RecordingRenderHost : public RenderHost {
public:
    explicit RecordingRenderHost(Vector2i size = {1024, 768}) : mSize(size) {}

    Vector2i clientSize() const override { return mSize; }
    std::unique_ptr<Platform::RenderBackend> createRenderBackend() override {
        return std::make_unique<Platform::RecordingRenderBackend>();
    }

private:
    Vector2i mSize;
};

}  // namespace QX
