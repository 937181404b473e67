// 100 to 100,000 animated sprites a frame: each animation updated, each sprite transformed and drawn into
// the batch of the recording device (keeping no records); against a bare loop that runs the same frame
// clock over the same keys, blends them the same way and writes the same vertices into a buffer. The
// ratio is the cost of the sprite and animation machinery above the work itself; the time per sprite
// shows whether it stays flat as the sprites outgrow the caches.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "sprite/animation.h"
#include "files/config_manager.h"
#include "platform/recording_render_device.h"
#include "render/recording_render_host.h"
#include "render/render_system_dx8.h"
#include "sprite/sprite.h"
#include "render/texture_base.h"

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;

struct Placement {
    QX::Vector2f from, to;
    float duration;
};

std::vector<Placement> makePlacements(int count) {
    std::vector<Placement> out(size_t(count), Placement{});
    uint32_t seed = 2024;
    auto next = [&]() {
        seed = seed * 1103515245u + 12345u;
        return float((seed >> 8) & 0x3FF);
    };
    for (Placement& p : out) {
        p.from = QX::Vector2f(next() * 0.75f, next() * 0.6f);
        p.to = QX::Vector2f(next() * 0.75f, next() * 0.6f);
        p.duration = 0.5f + next() / 1024.0f;
    }
    return out;
}

QX::ConfigManager::Platform screen() {
    QX::ConfigManager::Platform p;
    p.name = "pc";
    p.resolution = {1024, 768};
    return p;
}

const QX::Color kFirstColor(0xFFFFFFFFu);
const QX::Color kLastColor(0x80FF8000u);

void Ours_SpriteUpdateDraw(benchmark::State& state) {
    const int count = int(state.range(0));
    QX::ConfigManager config(screen(), "en");
    QX::RecordingRenderHost host;
    QX::RenderSystem rs(&host);
    rs.createDevice();
    auto* device = static_cast<QX::Platform::RecordingRenderDevice*>(rs.getDevice());
    device->keepRecords = false;
    QX::TextureBase texture(32, 32);

    const std::vector<Placement> placements = makePlacements(count);
    std::vector<std::unique_ptr<QX::Sprite>> sprites;
    std::vector<std::unique_ptr<QX::Animation>> animations;
    for (const Placement& p : placements) {
        auto sprite = std::make_unique<QX::Sprite>();
        sprite->create(&texture);
        auto animation = std::make_unique<QX::Animation>();
        sprite->bindAnimation(*animation);
        animation->addFrame(p.duration);
        animation->addFrame(p.duration);
        for (unsigned k = 0; k < 2; ++k) {
            animation->getParameterKey<QX::Vector2f>("pos", k) = k == 0 ? p.from : p.to;
            animation->getParameterKey<QX::Vector2f>("scale", k) = QX::Vector2f(1, 1);
            animation->getParameterKey<QX::Vector2f>("rotCenter", k) = QX::Vector2f(16, 16);
            animation->getParameterKey<float>("angle", k) = 90.0f * float(k);
            animation->getParameterKey<QX::Color>("color", k) = k == 0 ? kFirstColor : kLastColor;
            animation->getParameterKey<QX::Rect>("SrcRect0", k) = QX::Rect(0, 0, 32, 32);
        }
        animation->loop = true;
        sprites.push_back(std::move(sprite));
        animations.push_back(std::move(animation));
    }

    for (auto _ : state) {
        rs.beginScene();
        for (size_t i = 0; i < sprites.size(); ++i) {
            animations[i]->update(kFrameTime);
            sprites[i]->updateTransform();
            sprites[i]->render();
        }
        rs.endScene();
        benchmark::DoNotOptimize(device->drawsMade);
    }
    sprites.clear();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(Ours_SpriteUpdateDraw)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The keys of one sprite as plain values, two frames, and its clock.
struct Keys {
    QX::Vector2f pos[2], scale[2], centre[2];
    float angle[2];
    QX::Color color[2];
    QX::Rect source[2];  // texels; each holds for its whole frame
    float duration[2];
    float time = 0, total = 0;
};

// The same work by hand: the looping frame clock, the current frame and its share, the same linear blends
// of the same keys, the source rectangle of the frame turned into texture coordinates, the four corners
// turned about the centre and written with the colour.
void Base_SpriteUpdateDraw(benchmark::State& state) {
    const int count = int(state.range(0));
    const std::vector<Placement> placements = makePlacements(count);
    std::vector<Keys> keys(placements.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        Keys& k = keys[i];
        const Placement& p = placements[i];
        k.pos[0] = p.from;
        k.pos[1] = p.to;
        for (int f = 0; f < 2; ++f) {
            k.scale[f] = QX::Vector2f(1, 1);
            k.centre[f] = QX::Vector2f(16, 16);
            k.angle[f] = 90.0f * float(f);
            k.duration[f] = p.duration;
            k.source[f] = QX::Rect(0, 0, 32, 32);
        }
        k.color[0] = kFirstColor;
        k.color[1] = kLastColor;
        k.total = p.duration + p.duration;
    }
    std::vector<QX::Vertex> buffer(keys.size() * 4);
    const float ox[4] = {0, 32, 32, 0}, oy[4] = {0, 0, 32, 32};
    const float cu[4] = {0, 1, 1, 0}, cv[4] = {0, 0, 1, 1};
    const float texelX = 1.0f / 32.0f, texelY = 1.0f / 32.0f;
    for (auto _ : state) {
        QX::Vertex* out = buffer.data();
        for (Keys& k : keys) {
            k.time += kFrameTime;
            if (k.time > k.total) k.time = k.time - std::trunc(k.time / k.total) * k.total;
            const int frame = k.time < k.duration[0] ? 0 : 1;
            const float start = frame == 0 ? 0.0f : k.duration[0];
            const int next = frame == 1 ? 1 : frame + 1;
            const float u = std::fmin((k.time - start) / k.duration[frame], 1.0f);
            auto blend = [&](const QX::Vector2f* v) {
                return QX::Vector2f(v[frame].x * (1 - u) + v[next].x * u, v[frame].y * (1 - u) + v[next].y * u);
            };
            const QX::Vector2f pos = blend(k.pos), scale = blend(k.scale), centre = pos + blend(k.centre);
            const float a = (k.angle[frame] * (1 - u) + k.angle[next] * u) * 0.017453292f;
            const QX::Color color =
                k.color[frame] * QX::Color::fromScalar(1 - u) + k.color[next] * QX::Color::fromScalar(u);
            const QX::Rect& r = k.source[frame];
            const float cs = std::cos(a), sn = std::sin(a);
            for (int c = 0; c < 4; ++c) {
                const float dx = ox[c] * scale.x + pos.x - centre.x, dy = oy[c] * scale.y + pos.y - centre.y;
                const float u = (cu[c] * (r.right - r.left) + r.left) * texelX;
                const float v = (r.top + cv[c] * (r.bottom - r.top)) * texelY;
                out[c] = {dx * cs - dy * sn + centre.x, dy * cs + dx * sn + centre.y, 0, color.value, u, v};
            }
            out += 4;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(Base_SpriteUpdateDraw)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
