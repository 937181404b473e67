// 0, 1,000, 10,000 and 50,000 textured, tinted, half-transparent, rotated quads a frame at 1680 x 1050:
// through our render system and sprite batch, and through SDL2's own renderer (SDL_RenderCopyEx, batching
// on), on the same window with vsync off. Each iteration is a frame; neither run reads anything the other
// leaves, so any order (random interleaving too) measures the same; scripts/bench gives the ratio of the
// pair. Needs a display (run under xvfb-run -a).
// Both draw one untimed frame first: a new renderer's first frame has the driver build its shader
// variants, a one-off cost that differs between the two (ours shows its first frame through the scene
// texture), so the frames timed are the steady ones.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "files/config_manager.h"
#include "platform/gl/gl_render_device.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/window.h"
#include "render/render_system_dx8.h"

namespace {

constexpr int kWidth = 1680;
constexpr int kHeight = 1050;
constexpr int kMaxQuads = 50000;
constexpr int kSize = 32;
constexpr uint8_t kAlpha = 0x80;

// The process's CPU time a frame, every thread's (the rasteriser's among them), in milliseconds.
void countProcessCpu(benchmark::State& state, std::clock_t started) {
    const double ms = double(std::clock() - started) * 1000.0 / CLOCKS_PER_SEC;
    if (state.iterations() > 0) state.counters["cpu_all_ms"] = ms / double(state.iterations());
}

struct Quad {
    float x, y, angle, spin;
    uint8_t r, g, b;
};

std::vector<Quad> makeQuads() {
    std::vector<Quad> quads(kMaxQuads);
    uint32_t seed = 12345;
    auto next = [&]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    for (Quad& q : quads) {
        q.x = float(next() % kWidth);
        q.y = float(next() % kHeight);
        q.angle = float(next() % 360);
        q.spin = float(next() % 7) - 3.0f;
        q.r = uint8_t(next());
        q.g = uint8_t(next());
        q.b = uint8_t(next());
    }
    return quads;
}

// A soft disc: alpha falls to 0 at the edge, so blending and the alpha test both matter.
std::vector<uint32_t> makeImage() {
    std::vector<uint32_t> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float dx = x + 0.5f - kSize / 2.0f, dy = y + 0.5f - kSize / 2.0f;
            const float d = std::sqrt(dx * dx + dy * dy) / (kSize / 2.0f);
            const uint32_t a = d >= 1 ? 0 : uint32_t((1 - d) * 255);
            pixels[y * kSize + x] = a << 24 | 0xFFFFFF;
        }
    }
    return pixels;
}

// The one window both paths draw into, made once and kept to the end of the process.
QX::Platform::Window* benchWindow() {
    static QX::Platform::Window* window = []() -> QX::Platform::Window* {
        setenv("QX_VSYNC", "0", 1);
        if (!QX::Platform::initVideo()) return nullptr;
        return QX::Platform::Window::create("sprite batch", {kWidth, kHeight}).release();
    }();
    return window;
}

class BenchHost : public QX::RenderHost {
public:
    explicit BenchHost(QX::Platform::Window& window) : mWindow(window) {}
    QX::Vector2i clientSize() const override { return mWindow.drawableSize(); }
    std::unique_ptr<QX::Platform::RenderBackend> createRenderBackend() override {
        return QX::Platform::createGLRenderBackend(mWindow);
    }

private:
    QX::Platform::Window& mWindow;
};

void Ours_SpriteBatch(benchmark::State& state) {
    const int count = int(state.range(0));
    QX::Platform::Window* window = benchWindow();
    if (!window) {
        state.SkipWithError("needs a display (run under xvfb-run -a)");
        return;
    }
    QX::ConfigManager::Platform platform;
    platform.name = "pc";
    platform.resolution = {kWidth, kHeight};
    QX::ConfigManager config(platform, "en");
    BenchHost host(*window);
    auto rs = std::make_unique<QX::RenderSystem>(&host);
    rs->createDevice();

    const std::vector<uint32_t> image = makeImage();
    auto texture = std::make_unique<QX::TextureBase>(kSize, kSize);
    texture->setDeviceTexture(rs->getDevice()->createTexture(kSize, kSize, false, QX::Platform::TextureFormat::A8R8G8B8,
                                                             QX::Platform::Pool::Managed));
    QX::Platform::LockedRect lr = texture->deviceTexture()->lock(true);
    for (int y = 0; y < kSize; ++y)
        std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch, &image[y * kSize], kSize * 4);
    texture->deviceTexture()->unlock();

    std::vector<Quad> quads = makeQuads();
    std::vector<std::unique_ptr<QX::RenderData>> sprites(count);
    for (int i = 0; i < count; ++i) {
        sprites[i] = std::make_unique<QX::RenderData>();
        sprites[i]->vertices = std::make_unique<QX::VertexArray>(4);
        sprites[i]->addTexture(texture.get());
    }

    const float half = kSize / 2.0f;
    const float cx[4] = {-half, half, half, -half}, cy[4] = {-half, -half, half, half};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    auto frame = [&] {
        if (!rs->beginScene()) return;
        for (int i = 0; i < count; ++i) {
            Quad& q = quads[i];
            q.angle += q.spin;
            const float a = q.angle * 0.0174532924f, c = std::cos(a), s = std::sin(a);
            const uint32_t color = uint32_t(kAlpha) << 24 | uint32_t(q.r) << 16 | uint32_t(q.g) << 8 | q.b;
            QX::Vertex* v = sprites[i]->vertices->vertices();
            for (int k = 0; k < 4; ++k) {
                v[k] = {q.x + cx[k] * c - cy[k] * s, q.y + cx[k] * s + cy[k] * c, 0, color, us[k], vs[k]};
            }
            rs->addToBatch(sprites[i].get());
        }
        rs->endScene();
        if (rs->getDevice()->present() == QX::Platform::DeviceResult::DeviceLost) rs->markDeviceLost();
    };
    frame();  // untimed: see the note at the top
    const std::clock_t cpuStarted = std::clock();
    for (auto _ : state) frame();
    countProcessCpu(state, cpuStarted);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    sprites.clear();
    texture.reset();
    rs.reset();
}
void Base_SpriteBatch(benchmark::State& state) {
    const int count = int(state.range(0));
    SDL_Window* window = benchWindow() ? QX::Platform::sdlWindow(*benchWindow()) : nullptr;
    if (!window) {
        state.SkipWithError("needs a display (run under xvfb-run -a)");
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSize, kSize);
    const std::vector<uint32_t> image = makeImage();
    SDL_UpdateTexture(texture, nullptr, image.data(), kSize * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    SDL_SetTextureAlphaMod(texture, kAlpha);

    std::vector<Quad> quads = makeQuads();
    quads.resize(size_t(count));
    auto frame = [&] {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (Quad& q : quads) {
            q.angle += q.spin;
            const SDL_FRect dst = {q.x - kSize / 2.0f, q.y - kSize / 2.0f, float(kSize), float(kSize)};
            SDL_SetTextureColorMod(texture, q.r, q.g, q.b);
            SDL_RenderCopyExF(renderer, texture, nullptr, &dst, q.angle, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderPresent(renderer);
    };
    frame();  // untimed: see the note at the top
    const std::clock_t cpuStarted = std::clock();
    for (auto _ : state) frame();
    countProcessCpu(state, cpuStarted);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
}

// The pair side by side at each size.
const bool registered = [] {
    for (int count : {0, 1000, 10000, 50000}) {
        benchmark::RegisterBenchmark("Base_SpriteBatch", Base_SpriteBatch)
            ->Arg(count)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
        benchmark::RegisterBenchmark("Ours_SpriteBatch", Ours_SpriteBatch)
            ->Arg(count)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
    }
    return true;
}();

}  // namespace
