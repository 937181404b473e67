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
#include "render/texture_base.h"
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
    // One image for every node, as the nodes of a scene's layer share a sheet: their quads batch.
    QX::TextureBase texture(32, 32);

    auto root = std::make_unique<AE::ISceneNode>();
    const std::vector<NodeKeys> keys = makeKeys(count);
    for (const NodeKeys& k : keys) {
        auto* node = new AE::SpriteSceneNode();
        AE::ISceneNode::addChild(root.get(), node, true);
        node->getSprite()->create(&texture);
        node->setSize({32, 32});
        node->setSrcRect(QX::Rect(0, 0, 32, 32));
        node->setKeyFrame(k.x0, k.y0, 0, 0, 1, 1, QX::kWhite, 0, {16, 16}, 0, {0, 0}, AE::Matrix3(), 0);
        node->setKeyFrame(k.x1, k.y1, 0, k.angle1, 1, 1, QX::Color(0x80FF8000u), 0, {16, 16}, 0, {0, 0},
                          AE::Matrix3(), k.lastFrame);
        node->setLoop(true);
    }
    root->play();
    // One frame before timing, as the sprite and particle benchmarks have: it turns every node's keys
    // into the form a frame reads, which a scene does once after loading.
    rs.beginScene();
    root->update(0);
    AE::renderSceneTree(root.get());
    rs.endScene();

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

// The same work by hand: each node's fifteen keyed values (the twelve of every node and the sprite's
// blend mode, frame index and texture offset) blended between its two keys at its looping time and
// stored, its local matrix composed about the pivot, its colour kept, the source rectangle moved by the
// texture offset and turned into texture coordinates, and its quad's corners written.
void Base_SceneUpdateDraw(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<NodeKeys> keys = makeKeys(count);
    // The float values as two keys each, from memory as the nodes hold them: x, y, rotation, scale x,
    // scale y, posZ, pivot x, pivot y, the four shear entries, texture x and y.
    constexpr int kFloats = 14;
    struct Node {
        float key[2][kFloats];
        QX::Color color[2];
        int blendMode[2], frameIndex[2];
        float value[kFloats];
        QX::Color colorValue;
        int blendValue, frameValue;
        float time;
        float duration;
        QX::Rect source;  // texels
    };
    std::vector<Node> nodes(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const NodeKeys& k = keys[i];
        Node& n = nodes[i];
        const float first[kFloats] = {k.x0, k.y0, 0, 1, 1, 0, 16, 16, 1, 0, 0, 1, 0, 0};
        const float last[kFloats] = {k.x1, k.y1, k.angle1, 1, 1, 0, 16, 16, 1, 0, 0, 1, 0, 0};
        for (int f = 0; f < kFloats; ++f) {
            n.key[0][f] = first[f];
            n.key[1][f] = last[f];
        }
        n.color[0] = QX::kWhite;
        n.color[1] = QX::Color(0x80FF8000u);
        n.blendMode[0] = n.blendMode[1] = 0;
        n.frameIndex[0] = n.frameIndex[1] = 0;
        n.time = 0;
        n.duration = static_cast<float>(k.lastFrame) / 24.0f;
        n.source = QX::Rect(0, 0, 32, 32);
    }
    const float texelX = 1.0f / 32.0f, texelY = 1.0f / 32.0f;
    std::vector<QX::Vertex> buffer(keys.size() * 4);
    for (auto _ : state) {
        QX::Vertex* out = buffer.data();
        for (Node& n : nodes) {
            n.time += kFrameTime;
            if (n.time > n.duration) n.time -= std::trunc(n.time / n.duration) * n.duration;
            const float u = std::fmin(n.time / n.duration, 1.0f);
            for (int f = 0; f < kFloats; ++f) n.value[f] = n.key[0][f] * (1 - u) + n.key[1][f] * u;
            n.colorValue = n.color[0] * QX::Color::fromScalar(1 - u) + n.color[1] * QX::Color::fromScalar(u);
            n.blendValue = n.blendMode[0];
            n.frameValue = n.frameIndex[0];
            const float* v = n.value;
            AE::Matrix3 shear;
            shear.m[0][0] = v[8];
            shear.m[0][1] = v[9];
            shear.m[1][0] = v[10];
            shear.m[1][1] = v[11];
            const AE::Matrix3 m = AE::Matrix3::compose({v[6], v[7]}, {v[3], v[4]}, shear, v[2], {v[0], v[1]});
            const QX::Color derived = QX::kWhite * n.colorValue;
            const float ox[4] = {0, 32, 32, 0}, oy[4] = {0, 0, 32, 32};
            const float cu[4] = {0, 1, 1, 0}, cv[4] = {0, 0, 1, 1};
            const QX::Rect r(n.source.left + v[12], n.source.top + v[13], n.source.right + v[12],
                             n.source.bottom + v[13]);
            for (int c = 0; c < 4; ++c) {
                const QX::Vector2f p = m.transform({ox[c], oy[c]});
                const float u = (cu[c] * (r.right - r.left) + r.left) * texelX;
                const float tv = (r.top + cv[c] * (r.bottom - r.top)) * texelY;
                out[c] = {p.x, p.y, 0, derived.value, u, tv};
            }
            out += 4;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::DoNotOptimize(nodes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(Base_SceneUpdateDraw)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
