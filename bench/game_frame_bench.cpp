// The overhead of the game's frame over its drawing: one whole frame of the demo game on its heaviest
// view, the application's tick and render on the recording device, against two bare loops: the same
// sprites (every quad the game's frame drew, with its texture, corners, colours and blend) through the
// render system and the same device with nothing of the game, and the sprite batch alone drawing as
// many screen-sized quads of one texture. Each finds what it draws itself, so no run reads what another
// leaves; the CPU column of the frame's run is its time a frame, against a budget of 1 ms.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/config_manager.h"
#include "game_on_view.h"
#include "platform/recording_render_device.h"
#include "render/recording_render_host.h"
#include "render/render_data.h"
#include "render/render_system_dx8.h"
#include "render/texture_base.h"
#include "render/vertex_layout.h"

namespace {

using QXBench::GameOnView;
using QXBench::kHeaviestView;

constexpr QX::Vector2i kScreen{1680, 1050};

// The game on the heaviest view, past its fades; null (and the benchmark skipped) where it does not open.
std::unique_ptr<GameOnView> gameOnView(benchmark::State& state) {
    auto app = std::make_unique<GameOnView>(&QXBench::recordingBackend);
    std::string why;
    if (!app->start(kScreen, kHeaviestView, why)) {
        state.SkipWithError(why.c_str());
        app->shutdown();
        return nullptr;
    }
    return app;
}

// The draws and quads one frame gives the device.
struct FrameCount {
    uint64_t draws = 0;
    uint64_t quads = 0;
};

template <typename Frame>
FrameCount countFrame(QX::Platform::RecordingRenderDevice& device, Frame&& frame) {
    device.keepRecords = false;
    const uint64_t draws = device.drawsMade, primitives = device.primitivesDrawn;
    frame();
    return {device.drawsMade - draws, (device.primitivesDrawn - primitives) / 2};  // two triangles a quad
}

void Game_WholeFrame(benchmark::State& state) {
    auto app = gameOnView(state);
    if (!app) return;
    QX::Platform::RecordingRenderDevice& device = *app->recordingDevice();
    const FrameCount count = countFrame(device, [&] { app->frame(); });
    for (auto _ : state) app->frame();
    state.counters["quads"] = static_cast<double>(count.quads);
    state.counters["draws"] = static_cast<double>(count.draws);
    app->shutdown();
    app.reset();
}

// The quads of the game's steady frame on the view, found once by playing it.
uint64_t gameFrameQuads(benchmark::State& state) {
    static const uint64_t quads = [&]() -> uint64_t {
        auto app = gameOnView(state);
        if (!app) return 0;
        const uint64_t n = countFrame(*app->recordingDevice(), [&] { app->frame(); }).quads;
        app->shutdown();
        return n;
    }();
    return quads;
}

// One sprite of the game's frame as plain data, kept past the game: its texture's index, blend mode
// and four corners.
struct SpriteCopy {
    int texture = -1;  // into ViewSprites::textures; -1: none
    uint32_t blendMode = 0;
    QX::Vertex corners[4];
};
struct TextureCopy {
    int width = 0, height = 0;
    QX::Platform::TextureFormat format = QX::Platform::TextureFormat::A8R8G8B8;
    std::vector<uint8_t> bytes;  // the device's rows, packed
};
struct ViewSprites {
    std::vector<TextureCopy> textures;
    std::vector<SpriteCopy> sprites;
    std::string why;  // why there are none
};

uint32_t blendModeOf(uint32_t destBlend) {
    using QX::Platform::Blend;
    if (destBlend == QX::Platform::value(Blend::InvSrcColor)) return 1;
    if (destBlend == QX::Platform::value(Blend::One)) return 2;
    return 0;
}

// The sprites of the game's steady frame on the heaviest view, recorded once by playing it.
const ViewSprites& viewSprites() {
    static const ViewSprites recorded = [] {
        ViewSprites out;
        auto app = std::make_unique<GameOnView>(&QXBench::recordingBackend);
        if (!app->start(kScreen, kHeaviestView, out.why)) {
            app->shutdown();
            return out;
        }
        QX::Platform::RecordingRenderDevice& device = *app->recordingDevice();
        device.draws.clear();
        device.keepRecords = true;
        app->frame();
        std::map<const QX::Platform::DeviceTexture*, int> known;
        for (const auto& d : device.draws) {
            if (d.type != QX::Platform::PrimitiveType::TriangleList || !d.indexed) continue;
            int texture = -1;
            if (d.texture0) {
                auto [at, added] = known.emplace(d.texture0, int(out.textures.size()));
                if (added) {
                    QX::Platform::DeviceTexture& t = *d.texture0;
                    TextureCopy copy{t.width(), t.height(), t.format(), {}};
                    const uint32_t row = QX::Platform::textureRowPitch(copy.format, copy.width);
                    const uint32_t size = QX::Platform::textureByteSize(copy.format, copy.width, copy.height);
                    copy.bytes.resize(size);
                    const QX::Platform::LockedRect lr = t.lock(false);
                    if (lr.bits)
                        for (uint32_t y = 0; y * row < size; ++y)
                            std::memcpy(&copy.bytes[y * row], static_cast<const uint8_t*>(lr.bits) + y * lr.pitch, row);
                    t.unlock();
                    out.textures.push_back(std::move(copy));
                }
                texture = at->second;
            }
            const size_t count = d.vertices.size() / sizeof(QX::Vertex);
            for (size_t q = 0; q + 3 < count; q += 4) {
                SpriteCopy sprite;
                sprite.texture = texture;
                sprite.blendMode = blendModeOf(d.destBlend);
                std::memcpy(sprite.corners, d.vertices.data() + q * sizeof(QX::Vertex), sizeof sprite.corners);
                out.sprites.push_back(sprite);
            }
        }
        if (out.sprites.empty()) out.why = "the view drew nothing";
        app->shutdown();
        return out;
    }();
    return recorded;
}

QX::ConfigManager::Platform screen() {
    QX::ConfigManager::Platform p;
    p.name = "pc";
    p.resolution = {1680, 1050};
    return p;
}

// The same number of screen-sized textured quads straight into the batch.
void Batch_SameQuads(benchmark::State& state) {
    const uint64_t quads = gameFrameQuads(state);
    if (quads == 0) return;
    QX::ConfigManager config(screen(), "en");
    QX::RecordingRenderHost host(kScreen);
    QX::RenderSystem rs(&host);
    rs.createDevice();
    auto* device = static_cast<QX::Platform::RecordingRenderDevice*>(rs.getDevice());
    device->keepRecords = false;
    QX::TextureBase texture(256, 256);
    std::vector<std::unique_ptr<QX::RenderData>> records(quads);
    for (auto& record : records) {
        record = std::make_unique<QX::RenderData>();
        record->vertices = std::make_unique<QX::VertexArray>(4);
        record->addTexture(&texture);
    }
    const float xs[4] = {0, 1680, 1680, 0}, ys[4] = {0, 0, 1050, 1050};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (auto _ : state) {
        rs.beginScene();
        for (auto& record : records) {
            QX::Vertex* v = record->vertices->vertices();
            for (int k = 0; k < 4; ++k) v[k] = {xs[k], ys[k], 0, 0xFFFFFFFFu, us[k], vs[k]};
            rs.addToBatch(record.get());
        }
        rs.endScene();
        benchmark::DoNotOptimize(device->primitivesDrawn);
    }
    state.counters["quads"] = static_cast<double>(quads);
    records.clear();
}

// The same sprites as the game's frame on the view, through a render system and a recording device
// of their own with nothing of the game: each of them a record with its texture and blend mode, put in
// the batch in the frame's order, the frame begun, ended and presented.
void Bare_ViewSprites(benchmark::State& state) {
    const ViewSprites& view = viewSprites();
    if (view.sprites.empty()) {
        state.SkipWithError(view.why.c_str());
        return;
    }
    QX::ConfigManager config(screen(), "en");
    QX::RecordingRenderHost host(kScreen);
    QX::RenderSystem rs(&host);
    rs.createDevice();
    auto* device = static_cast<QX::Platform::RecordingRenderDevice*>(rs.getDevice());
    device->keepRecords = false;
    std::vector<std::unique_ptr<QX::TextureBase>> textures;
    for (const TextureCopy& copy : view.textures) {
        auto texture = std::make_unique<QX::TextureBase>(copy.width, copy.height);
        auto made = device->createTexture(copy.width, copy.height, false, copy.format, QX::Platform::Pool::Managed);
        if (made) {
            const QX::Platform::LockedRect lr = made->lock(false);
            const uint32_t row = QX::Platform::textureRowPitch(copy.format, copy.width);
            if (lr.bits)
                for (uint32_t y = 0; y * row < copy.bytes.size(); ++y)
                    std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch, &copy.bytes[y * row], row);
            made->unlock();
        }
        texture->setDeviceTexture(std::move(made));
        textures.push_back(std::move(texture));
    }
    std::vector<std::unique_ptr<QX::RenderData>> records;
    for (const SpriteCopy& sprite : view.sprites) {
        auto record = std::make_unique<QX::RenderData>();
        record->vertices = std::make_unique<QX::VertexArray>(4);
        if (sprite.texture >= 0) record->addTexture(textures[size_t(sprite.texture)].get());
        record->blendMode = sprite.blendMode;
        records.push_back(std::move(record));
    }
    auto frame = [&] {
        rs.beginScene();
        for (size_t i = 0; i < records.size(); ++i) {
            QX::Vertex* v = records[i]->vertices->vertices();
            std::memcpy(v, view.sprites[i].corners, sizeof view.sprites[i].corners);
            rs.addToBatch(records[i].get());
        }
        rs.endScene();
        rs.present();
    };
    const FrameCount count = countFrame(*device, frame);
    for (auto _ : state) {
        frame();
        benchmark::DoNotOptimize(device->primitivesDrawn);
    }
    state.counters["quads"] = static_cast<double>(count.quads);
    state.counters["draws"] = static_cast<double>(count.draws);
    records.clear();
}

}  // namespace

BENCHMARK(Game_WholeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Batch_SameQuads)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bare_ViewSprites)->Unit(benchmark::kMicrosecond);
