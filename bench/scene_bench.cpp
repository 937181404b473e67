// A scene of animated sprite nodes a frame: every track evaluated, world matrices composed, derived
// colours kept and every node drawn in depth order into the batch of the recording device; against a
// bare loop that blends the same keys, composes the same matrices and writes the same vertices.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "animationeditor/matrix3.h"
#include "animationeditor/scene_node.h"
#include "animationeditor/sprite_scene_node.h"
#include "files/config_manager.h"
#include "platform/recording_render_device.h"
#include "render/recording_render_host.h"
#include "render/render_system_dx8.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;

struct NodeKeys {
    float x0, y0, x1, y1, angle1;
    uint32_t lastFrame;
};

std::vector<NodeKeys> makeKeys(int count) {
    std::vector<NodeKeys> out(static_cast<size_t>(count));
    uint32_t seed = 2026;
    auto next = [&]() {
        seed = seed * 1103515245u + 12345u;
        return float((seed >> 8) & 0x3FF);
    };
    for (NodeKeys& k : out) {
        k = {next() * 0.75f, next() * 0.6f, next() * 0.75f, next() * 0.6f, next() / 8.0f, 24 + (seed >> 20) % 48};
    }
    return out;
}

QX::ConfigManager::Platform screen() {
    QX::ConfigManager::Platform p;
    p.name = "pc";
    p.resolution = {1024, 768};
    return p;
}

void Ours_SceneUpdateDraw(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    QX::ConfigManager config(screen(), "en");
    QX::RecordingRenderHost host;
    QX::RenderSystem rs(&host);
    rs.createDevice();
    auto* device = static_cast<QX::Platform::RecordingRenderDevice*>(rs.getDevice());
    device->keepRecords = false;
    QX::SpriteManager<QX::Sprite> sprites;

    auto root = std::make_unique<AE::ISceneNode>();
    const std::vector<NodeKeys> keys = makeKeys(count);
    for (const NodeKeys& k : keys) {
        auto* node = new AE::SpriteSceneNode();
        AE::ISceneNode::addChild(root.get(), node, true);
        node->setSize({32, 32});
        node->setSrcRect(QX::Rect(0, 0, 32, 32));
        node->setKeyFrame(k.x0, k.y0, 0, 0, 1, 1, QX::kWhite, 0, {16, 16}, 0, {0, 0}, AE::Matrix3(), 0);
        node->setKeyFrame(k.x1, k.y1, 0, k.angle1, 1, 1, QX::Color(0x80FF8000u), 0, {16, 16}, 0, {0, 0},
                          AE::Matrix3(), k.lastFrame);
        node->setLoop(true);
    }
    root->play();

    for (auto _ : state) {
        rs.beginScene();
        root->update(kFrameTime);
        AE::renderSceneTree(root.get());
        rs.endScene();
        benchmark::DoNotOptimize(device->primitivesDrawn);
    }
    root.reset();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(Ours_SceneUpdateDraw)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same work by hand: each node's two keys blended at its looping time, its local matrix composed
// about the pivot and its quad's corners written as vertices.
void Base_SceneUpdateDraw(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<NodeKeys> keys = makeKeys(count);
    std::vector<float> times(keys.size(), 0.0f);
    std::vector<QX::Vertex> buffer(keys.size() * 4);
    for (auto _ : state) {
        QX::Vertex* out = buffer.data();
        for (size_t i = 0; i < keys.size(); ++i) {
            const NodeKeys& k = keys[i];
            float& t = times[i];
            t += kFrameTime;
            const float duration = static_cast<float>(k.lastFrame) / 24.0f;
            if (t > duration) t -= std::trunc(t / duration) * duration;
            const float u = std::fmin(t / duration, 1.0f);
            const float x = k.x0 * (1 - u) + k.x1 * u;
            const float y = k.y0 * (1 - u) + k.y1 * u;
            const float angle = k.angle1 * u;
            const QX::Color color = QX::Color(0xFFFFFFFFu) * QX::Color::fromScalar(1 - u) +
                                    QX::Color(0x80FF8000u) * QX::Color::fromScalar(u);
            const AE::Matrix3 m = AE::Matrix3::compose({16, 16}, {1, 1}, AE::Matrix3(), angle, {x, y});
            const float ox[4] = {0, 32, 32, 0}, oy[4] = {0, 0, 32, 32};
            const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
            for (int c = 0; c < 4; ++c) {
                const QX::Vector2f p = m.transform({ox[c], oy[c]});
                out[c] = {p.x, p.y, 0, color.value, us[c], vs[c]};
            }
            out += 4;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(Base_SceneUpdateDraw)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
