// The overhead of the game's frame over its drawing: one whole frame of the demo game on its heaviest
// view (the second location, background and scene), the application's tick and render on the recording
// device, against the sprite batch alone drawing as many textured quads a frame. The batch finds the
// frame's quad count itself, so neither run reads what the other leaves; the CPU column of the frame's
// run is its time a frame, against a budget of 1 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/timer_manager.h"
#include "files/base_paths.h"
#include "files/config_manager.h"
#include "game/core/app_state_manager.h"
#include "game/core/game_application.h"
#include "game/core/game_state/hub/game.h"
#include "game/core/game_state/views/view.h"
#include "input/input_manager_win_mac.h"
#include "platform/posix/clock.h"
#include "platform/recording_render_device.h"
#include "render/recording_render_host.h"
#include "render/render_data.h"
#include "render/render_system_dx8.h"
#include "render/texture_base.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kHeaviestView = "location02";

class BenchApplication : public GameApplication {
public:
    std::unique_ptr<QX::Platform::RenderBackend> createRenderBackend() override {
        return std::make_unique<QX::Platform::RecordingRenderBackend>();
    }
};

void stepClock(QX::TimerManager& timers) {
    timers.lastCount = QX::Platform::monotonicNanoseconds() -
                       static_cast<int64_t>(static_cast<double>(kFrame) * static_cast<double>(timers.frequency));
}

bool onView(const std::string& name) {
    HOG::Game* game = HOG::Game::instancePtr();
    HOG::View* top = game ? game->getActiveView() : nullptr;
    return top && top->nameString() == name && top->isLoaded() && top->active;
}

// The game on the heaviest view, past its fades; null (and the benchmark skipped) where it does not open.
std::unique_ptr<BenchApplication> gameOnView(benchmark::State& state) {
    QX::setContentFolder(std::string(QX_BENCH_MEDIA_DIR));
    auto app = std::make_unique<BenchApplication>();
    app->running = false;
    app->windowInfo->width = 1680;
    app->windowInfo->height = 1050;
    app->renderSystem->createDevice();
    app->inputManager->startDevices(nullptr, nullptr);
    app->init();
    app->running = true;
    HOG::AppStateManager::instance().setState("Game");
    auto frame = [&] {
        stepClock(*app->timerManager);
        app->tick();
        app->renderFrame();
    };
    for (int i = 0; i < 300 && !onView("location01"); ++i) frame();
    if (HOG::Game* game = HOG::Game::instancePtr()) game->openView(kHeaviestView);
    for (int i = 0; i < 300 && !onView(kHeaviestView); ++i) frame();
    if (!onView(kHeaviestView)) {
        state.SkipWithError("the heaviest view did not open");
        app->shutdown();
        return nullptr;
    }
    for (int i = 0; i < 30; ++i) frame();
    return app;
}

void frameOf(BenchApplication& app) {
    stepClock(*app.timerManager);
    app.tick();
    app.renderFrame();
}

uint64_t quadsOfFrame(BenchApplication& app) {
    auto* device = static_cast<QX::Platform::RecordingRenderDevice*>(app.renderSystem->getDevice());
    device->keepRecords = false;
    const uint64_t before = device->primitivesDrawn;
    frameOf(app);
    return (device->primitivesDrawn - before) / 2;  // two triangles a quad
}

void Game_WholeFrame(benchmark::State& state) {
    auto app = gameOnView(state);
    if (!app) return;
    const uint64_t quads = quadsOfFrame(*app);
    for (auto _ : state) frameOf(*app);
    state.counters["quads"] = static_cast<double>(quads);
    app->shutdown();
    app.reset();
}

// The quads of the game's steady frame on the view, found once by playing it.
uint64_t gameFrameQuads(benchmark::State& state) {
    static const uint64_t quads = [&]() -> uint64_t {
        auto app = gameOnView(state);
        if (!app) return 0;
        const uint64_t n = quadsOfFrame(*app);
        app->shutdown();
        return n;
    }();
    return quads;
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
    QX::RecordingRenderHost host({1680, 1050});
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

}  // namespace

BENCHMARK(Game_WholeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Batch_SameQuads)->Unit(benchmark::kMicrosecond);
