// The heaviest demo view's frame (the hall, location02) in a window of the whole screen: through our
// renderer (the game's own tick and frame on OpenGL), and through SDL2's renderer with its logical size
// set to the virtual screen, drawing the same pictures at the same sizes (every quad the game's frame
// drew, with its texture, corners, colours and blend) into the same window. Neither reads anything the
// other leaves: scripts/bench gives the ratio of their frames a second over interleaved repetitions.
// Needs a display whose screen is the window's size (xvfb-run -s "-screen 0 1920x1200x24").
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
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
#include "platform/dxt_decoder.h"
#include "platform/gl/gl_render_device.h"
#include "platform/posix/clock.h"
#include "platform/recording_render_device.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/window.h"
#include "render/render_system_dx8.h"
#include "render/vertex_layout.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kView = "location02";
constexpr int kVirtualWidth = 1680;
constexpr int kVirtualHeight = 1050;

// The window both draw into: the whole screen of the display, made once and kept to the end.
QX::Platform::Window* screenWindow() {
    static QX::Platform::Window* window = []() -> QX::Platform::Window* {
        setenv("QX_VSYNC", "0", 1);
        if (!QX::Platform::initVideo()) return nullptr;
        SDL_DisplayMode mode{};
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return nullptr;
        auto made = QX::Platform::Window::create("view frame", {mode.w, mode.h});
        if (made) made->placeFullscreen({mode.w, mode.h});
        return made.release();
    }();
    return window;
}

void stepClock(QX::TimerManager& timers) {
    timers.lastCount = QX::Platform::monotonicNanoseconds() -
                       static_cast<int64_t>(static_cast<double>(kFrame) * static_cast<double>(timers.frequency));
}

bool onView(const std::string& name) {
    HOG::Game* game = HOG::Game::instancePtr();
    HOG::View* top = game ? game->getActiveView() : nullptr;
    return top && top->nameString() == name && top->isLoaded() && top->active;
}

// The game on a device of the caller's choice, at a client size, played into the view; false when the
// view does not open.
class ViewApplication : public GameApplication {
public:
    using Backend = std::unique_ptr<QX::Platform::RenderBackend> (*)();
    explicit ViewApplication(Backend backend) : mBackend(backend) {}
    std::unique_ptr<QX::Platform::RenderBackend> createRenderBackend() override { return mBackend(); }
    bool start(QX::Vector2i client) {
        QX::setContentFolder(std::string(QX_BENCH_MEDIA_DIR));
        running = false;
        windowInfo->width = client.x;
        windowInfo->height = client.y;
        renderSystem->createDevice();
        inputManager->startDevices(nullptr, nullptr);
        init();
        running = true;
        HOG::AppStateManager::instance().setState("Game");
        for (int i = 0; i < 300 && !onView("location01"); ++i) frame();
        if (HOG::Game* game = HOG::Game::instancePtr()) game->openView(kView);
        for (int i = 0; i < 300 && !onView(kView); ++i) frame();
        // Past the fades, into the still view.
        for (int i = 0; i < 120; ++i) frame();
        return onView(kView);
    }
    void frame() {
        stepClock(*timerManager);
        tick();
        renderFrame();
    }

private:
    Backend mBackend;
};

std::unique_ptr<QX::Platform::RenderBackend> recordingBackend() {
    return std::make_unique<QX::Platform::RecordingRenderBackend>();
}
std::unique_ptr<QX::Platform::RenderBackend> screenBackend() {
    return QX::Platform::createGLRenderBackend(*screenWindow());
}

// One draw of the game's frame as SDL's renderer takes it: positions in the virtual screen's pixels.
struct PeerDraw {
    int texture = -1;  // into ViewPicture::textures; -1: none
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};
struct PeerTexture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
};
struct ViewPicture {
    std::vector<PeerTexture> textures;
    std::vector<PeerDraw> draws;
    QX::Vector2i window;
};

SDL_BlendMode blendOf(uint32_t destBlend) {
    using QX::Platform::Blend;
    if (destBlend == QX::Platform::value(Blend::One)) return SDL_BLENDMODE_ADD;
    if (destBlend == QX::Platform::value(Blend::InvSrcColor)) {
        return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                          SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_SRC_ALPHA,
                                          SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR, SDL_BLENDOPERATION_ADD);
    }
    return SDL_BLENDMODE_BLEND;
}

// The game's steady frame on the view, recorded once: what the peer draws.
const ViewPicture& viewPicture(QX::Vector2i window) {
    static std::map<std::pair<int, int>, ViewPicture> pictures;
    auto found = pictures.find({window.x, window.y});
    if (found != pictures.end()) return found->second;
    ViewPicture& picture = pictures[{window.x, window.y}];
    picture.window = window;
    auto app = std::make_unique<ViewApplication>(&recordingBackend);
    if (app->start(window)) {
        auto* device = static_cast<QX::Platform::RecordingRenderDevice*>(app->renderSystem->getDevice());
        device->draws.clear();
        app->frame();
        std::map<const QX::Platform::DeviceTexture*, int> known;
        const float scale = float(window.x) / float(kVirtualWidth);
        const float offsetY = (float(window.y) - float(kVirtualHeight) * scale) / 2.0f;
        for (const auto& d : device->draws) {
            if (d.type != QX::Platform::PrimitiveType::TriangleList || !d.indexed) continue;
            PeerDraw draw;
            if (d.texture0) {
                auto [at, added] = known.emplace(d.texture0, int(picture.textures.size()));
                if (added) {
                    auto* texture = const_cast<QX::Platform::DeviceTexture*>(d.texture0);
                    PeerTexture t{texture->width(), texture->height(), {}};
                    t.pixels.resize(size_t(t.width) * size_t(t.height));
                    const QX::Platform::LockedRect lr = texture->lock(false);
                    if (lr.bits && QX::Platform::isCompressed(texture->format())) {
                        QX::Platform::decodeDxt(texture->format(), static_cast<const uint8_t*>(lr.bits), t.width,
                                                t.height, reinterpret_cast<uint8_t*>(t.pixels.data()));
                    } else if (lr.bits) {
                        for (int y = 0; y < t.height; ++y)
                            std::memcpy(&t.pixels[size_t(y) * size_t(t.width)],
                                        static_cast<const uint8_t*>(lr.bits) + size_t(y) * lr.pitch,
                                        size_t(t.width) * 4);
                    }
                    texture->unlock();
                    if (texture->format() == QX::Platform::TextureFormat::X8R8G8B8)
                        for (uint32_t& p : t.pixels) p |= 0xFF000000u;
                    picture.textures.push_back(std::move(t));
                }
                draw.texture = at->second;
            }
            draw.blend = d.alphaBlend ? blendOf(d.destBlend) : SDL_BLENDMODE_NONE;
            const size_t count = d.vertices.size() / sizeof(QX::Vertex);
            for (size_t i = 0; i < count; ++i) {
                QX::Vertex v;
                std::memcpy(&v, d.vertices.data() + i * sizeof v, sizeof v);
                // Where the game's projection puts the corner in the window, back in virtual pixels.
                const QX::Platform::Vector4 c = QX::Platform::transform({v.x, v.y, v.z, 1}, d.projection);
                const float wx = (c.x / c.w + 1) / 2 * float(window.x), wy = (1 - c.y / c.w) / 2 * float(window.y);
                SDL_Vertex s;
                s.position = {wx / scale, (wy - offsetY) / scale};
                s.color = {uint8_t(v.color >> 16), uint8_t(v.color >> 8), uint8_t(v.color), uint8_t(v.color >> 24)};
                s.tex_coord = {v.u, v.v};
                draw.vertices.push_back(s);
            }
            for (size_t q = 0; q + 3 < count; q += 4) {
                const int b = int(q);
                for (int k : {0, 1, 2, 2, 3, 0}) draw.indices.push_back(b + k);
            }
            picture.draws.push_back(std::move(draw));
        }
    }
    app->shutdown();
    app.reset();
    return picture;
}

void Ours_ViewFrame(benchmark::State& state) {
    QX::Platform::Window* window = screenWindow();
    if (!window) {
        state.SkipWithError("needs a display (run under xvfb-run -a)");
        return;
    }
    auto app = std::make_unique<ViewApplication>(&screenBackend);
    if (!app->start(window->drawableSize())) {
        state.SkipWithError("the view did not open");
        app->shutdown();
        return;
    }
    for (auto _ : state) app->frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    app->shutdown();
    app.reset();
}

void Base_ViewFrame(benchmark::State& state) {
    QX::Platform::Window* window = screenWindow();
    SDL_Window* sdl = window ? QX::Platform::sdlWindow(*window) : nullptr;
    if (!sdl) {
        state.SkipWithError("needs a display (run under xvfb-run -a)");
        return;
    }
    const ViewPicture& picture = viewPicture(window->drawableSize());
    if (picture.draws.empty()) {
        state.SkipWithError("the view did not open");
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_Renderer* renderer = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_RenderSetLogicalSize(renderer, kVirtualWidth, kVirtualHeight);
    std::vector<SDL_Texture*> textures;
    for (const PeerTexture& t : picture.textures) {
        SDL_Texture* texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t.width, t.height);
        SDL_UpdateTexture(texture, nullptr, t.pixels.data(), t.width * 4);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        textures.push_back(texture);
    }
    auto frame = [&] {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const PeerDraw& d : picture.draws) {
            SDL_Texture* texture = d.texture >= 0 ? textures[size_t(d.texture)] : nullptr;
            if (texture)
                SDL_SetTextureBlendMode(texture, d.blend);
            else
                SDL_SetRenderDrawBlendMode(renderer, d.blend);
            SDL_RenderGeometry(renderer, texture, d.vertices.data(), int(d.vertices.size()), d.indices.data(),
                               int(d.indices.size()));
        }
        SDL_RenderPresent(renderer);
    };
    frame();  // untimed: the driver builds its programs
    for (auto _ : state) frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer);
}

BENCHMARK(Ours_ViewFrame)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(Base_ViewFrame)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
