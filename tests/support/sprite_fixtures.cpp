// The recording frame of the sprite tests.
#include "support/sprite_fixtures.h"

#include <cstring>

namespace QXTest {

// Opens a frame on a recording backend and turns the recorded draw bytes back into vertices. The
// constructor makes a config manager if none exists, then the device, then the scene, which stays
// open until the destructor ends it.
RecordingFrame::RecordingFrame() {
    if (!QX::ConfigManager::instancePtr()) {
        QX::ConfigManager::Platform platform;
        platform.name = "pc";
        platform.resolution = {1024, 768};
        mConfig = std::make_unique<QX::ConfigManager>(platform, "en");
    }
    mRenderSystem = std::make_unique<QX::RenderSystem>(this);
    mRenderSystem->createDevice();
    mRenderSystem->beginScene();
}

RecordingFrame::~RecordingFrame() {
    mRenderSystem->endScene();
    mRenderSystem.reset();
}

std::unique_ptr<QX::Platform::RenderBackend> RecordingFrame::createRenderBackend() {
    return std::make_unique<QX::Platform::RecordingRenderBackend>();
}

QX::Platform::RecordingRenderDevice& RecordingFrame::device() {
    return *static_cast<QX::Platform::RecordingRenderDevice*>(mRenderSystem->getDevice());
}

std::vector<QX::Vertex> RecordingFrame::takeVertices() {
    mRenderSystem->flush();
    std::vector<QX::Vertex> out;
    const auto& draws = device().draws;
    // mTaken outlives the call, so a draw is returned once: with three draws recorded and mTaken
    // at 2, just draws[2] is copied.
    for (; mTaken < draws.size(); ++mTaken) {
        const auto& bytes = draws[mTaken].vertices;
        const size_t n = bytes.size() / sizeof(QX::Vertex);
        const size_t start = out.size();
        out.resize(start + n);
        // A draw without vertices leaves out at its old size, where &out[start] would index past
        // the end.
        if (n) std::memcpy(&out[start], bytes.data(), n * sizeof(QX::Vertex));
    }
    return out;
}

}  // namespace QXTest
