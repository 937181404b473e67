// 5,000 animated sprites a frame: each animation updated, each sprite transformed and drawn into the batch
// of the recording device; against a bare loop that computes and writes the same vertices into a buffer.
// The ratio is the cost of the sprite and animation machinery above the vertex writes themselves.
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

constexpr int kSprites = 5000;
constexpr float kFrameTime = 1.0f / 60.0f;

struct Placement {
    QX::Vector2f from, to;
    float duration;
};

std::vector<Placement> makePlacements() {
    std::vector<Placement> out(kSprites);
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

void Ours_SpriteUpdateDraw(benchmark::State& state) {
    QX::ConfigManager config(screen(), "en");
    QX::RecordingRenderHost host;
    QX::RenderSystem rs(&host);
    rs.createDevice();
    auto* device = static_cast<QX::Platform::RecordingRenderDevice*>(rs.getDevice());
    QX::TextureBase texture(32, 32);

    const std::vector<Placement> placements = makePlacements();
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
            animation->getParameterKey<QX::Color>("color", k) = QX::Color(k == 0 ? 0xFFFFFFFFu : 0x80FF8000u);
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
        benchmark::DoNotOptimize(device->draws.size());
        device->draws.clear();
        device->calls.clear();
    }
    sprites.clear();
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(Ours_SpriteUpdateDraw)->Unit(benchmark::kMillisecond);

// The same vertices: the position, angle and colour blended by hand, four corners turned and written.
void Base_SpriteUpdateDraw(benchmark::State& state) {
    const std::vector<Placement> placements = makePlacements();
    std::vector<float> times(kSprites, 0.0f);
    std::vector<QX::Vertex> buffer(size_t(kSprites) * 4);
    for (auto _ : state) {
        QX::Vertex* out = buffer.data();
        for (int i = 0; i < kSprites; ++i) {
            const Placement& p = placements[i];
            float& t = times[i];
            t += kFrameTime;
            const float total = 2 * p.duration;
            if (t > total) t -= std::trunc(t / total) * total;
            const float u = std::fmin(t / p.duration, 1.0f);
            const float x = p.from.x * (1 - u) + p.to.x * u;
            const float y = p.from.y * (1 - u) + p.to.y * u;
            const float a = 90.0f * u * 0.017453292f;
            const float cs = std::cos(a), sn = std::sin(a);
            const QX::Color color = QX::Color(0xFFFFFFFFu) * QX::Color::fromScalar(1 - u) +
                                    QX::Color(0x80FF8000u) * QX::Color::fromScalar(u);
            const float cx = x + 16, cy = y + 16;
            const float ox[4] = {0, 32, 32, 0}, oy[4] = {0, 0, 32, 32};
            const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
            for (int k = 0; k < 4; ++k) {
                const float dx = x + ox[k] - cx, dy = y + oy[k] - cy;
                out[k] = {dx * cs - dy * sn + cx, dy * cs + dx * sn + cy, 0, color.value, us[k], vs[k]};
            }
            out += 4;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(Base_SpriteUpdateDraw)->Unit(benchmark::kMillisecond);

}  // namespace
