// The heaviest demo view's frame in a window of the whole screen: through our renderer (the game's own
// tick and frame on OpenGL), and through SDL2's renderer with its logical size set to the virtual
// screen, drawing the same pictures at the same sizes (every quad the game's frame drew, with its
// texture, corners, colours and blend) into the same window. Neither reads anything the other leaves:
// scripts/bench gives the ratio of their frames a second over interleaved repetitions. The paced pair
// draws the still hall the same two ways at a fixed rate, resting between frames as the game's pacer
// rests, and reports what that costs the process: percent of a core, over every thread (the GL
// driver's too).
// Needs a display whose screen is the window's size (xvfb-run -s "-screen 0 1920x1200x24").
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/frame_pacer.h"
#include "game_on_view.h"
#include "platform/dxt_decoder.h"
#include "platform/gl/gl_render_device.h"
#include "platform/posix/clock.h"
#include "platform/recording_render_device.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/window.h"
#include "render/render_system_dx8.h"
#include "render/vertex_layout.h"

namespace {

using QXBench::GameOnView;
using QXBench::kHeaviestView;

// The still view the paced pair draws: the hall, the location the story spends longest in.
constexpr const char* kStillView = "location02";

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
    std::string why;  // why there are no draws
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
const ViewPicture& viewPicture(const std::string& view, QX::Vector2i window) {
    static std::map<std::tuple<std::string, int, int>, ViewPicture> pictures;
    auto found = pictures.find({view, window.x, window.y});
    if (found != pictures.end()) return found->second;
    ViewPicture& picture = pictures[{view, window.x, window.y}];
    picture.window = window;
    auto app = std::make_unique<GameOnView>(&QXBench::recordingBackend);
    if (app->start(window, view, picture.why)) {
        QX::Platform::RecordingRenderDevice* device = app->recordingDevice();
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

// The game on the view in the screen's window; null (and the benchmark skipped) without either.
std::unique_ptr<GameOnView> gameOnScreen(benchmark::State& state, const std::string& view) {
    QX::Platform::Window* window = screenWindow();
    if (!window) {
        state.SkipWithError("needs a display (run under xvfb-run -a)");
        return nullptr;
    }
    auto app = std::make_unique<GameOnView>(&screenBackend);
    std::string why;
    if (!app->start(window->drawableSize(), view, why)) {
        state.SkipWithError(why.c_str());
        app->shutdown();
        return nullptr;
    }
    return app;
}

// SDL's renderer on the screen's window with the view's picture in its textures.
class Peer {
public:
    explicit Peer(SDL_Window* sdl, const ViewPicture& picture) : mPicture(picture) {
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        mRenderer = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_ACCELERATED);
        if (!mRenderer) return;
        SDL_RenderSetLogicalSize(mRenderer, kVirtualWidth, kVirtualHeight);
        for (const PeerTexture& t : picture.textures) {
            SDL_Texture* texture =
                SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t.width, t.height);
            SDL_UpdateTexture(texture, nullptr, t.pixels.data(), t.width * 4);
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
            mTextures.push_back(texture);
        }
        frame();  // the driver builds its programs
    }
    ~Peer() {
        for (SDL_Texture* t : mTextures) SDL_DestroyTexture(t);
        if (mRenderer) SDL_DestroyRenderer(mRenderer);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool made() const { return mRenderer != nullptr; }

    void frame() {
        SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
        SDL_RenderClear(mRenderer);
        for (const PeerDraw& d : mPicture.draws) {
            SDL_Texture* texture = d.texture >= 0 ? mTextures[size_t(d.texture)] : nullptr;
            if (texture)
                SDL_SetTextureBlendMode(texture, d.blend);
            else
                SDL_SetRenderDrawBlendMode(mRenderer, d.blend);
            SDL_RenderGeometry(mRenderer, texture, d.vertices.data(), int(d.vertices.size()), d.indices.data(),
                               int(d.indices.size()));
        }
        SDL_RenderPresent(mRenderer);
    }

private:
    const ViewPicture& mPicture;
    SDL_Renderer* mRenderer = nullptr;
    std::vector<SDL_Texture*> mTextures;
};

// The peer on the screen's window; null (and the benchmark skipped) without a display or a picture.
std::unique_ptr<Peer> peerOnScreen(benchmark::State& state, const std::string& view) {
    QX::Platform::Window* window = screenWindow();
    SDL_Window* sdl = window ? QX::Platform::sdlWindow(*window) : nullptr;
    if (!sdl) {
        state.SkipWithError("needs a display (run under xvfb-run -a)");
        return nullptr;
    }
    const ViewPicture& picture = viewPicture(view, window->drawableSize());
    if (picture.draws.empty()) {
        state.SkipWithError(picture.why.empty() ? "the view drew nothing" : picture.why.c_str());
        return nullptr;
    }
    auto peer = std::make_unique<Peer>(sdl, picture);
    if (!peer->made()) {
        state.SkipWithError(SDL_GetError());
        return nullptr;
    }
    return peer;
}

// CPU time of the whole process, every thread.
double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Frames as fast as they come; besides the rate, what a frame costs the process on every thread (the
// rasteriser's too), which tells work done apart from work spread over more cores.
template <typename Frame>
void unpaced(benchmark::State& state, Frame&& frame) {
    const double cpuBefore = processSeconds();
    for (auto _ : state) frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms"] = 1000.0 * (processSeconds() - cpuBefore) / double(state.iterations());
}

void Ours_ViewFrame(benchmark::State& state) {
    auto app = gameOnScreen(state, kHeaviestView);
    if (!app) return;
    unpaced(state, [&] { app->frame(); });
    app->shutdown();
    app.reset();
}

void Base_ViewFrame(benchmark::State& state) {
    auto peer = peerOnScreen(state, kHeaviestView);
    if (!peer) return;
    unpaced(state, [&] { peer->frame(); });
}

// Frames drawn at the rate given as the argument, each followed by the pacer's rest; the counters are
// the frames a second reached and the process's CPU over the run's wall time, in percent of a core.
template <typename Frame>
void paced(benchmark::State& state, Frame&& frame) {
    const int64_t period = 1000000000 / state.range(0);
    QX::FramePacer pacer(true);
    pacer.afterPresent(QX::Platform::monotonicNanoseconds(), period);
    const double cpuBefore = processSeconds();
    const int64_t wallBefore = QX::Platform::monotonicNanoseconds();
    for (auto _ : state) {
        frame();
        const int64_t rest = pacer.afterPresent(QX::Platform::monotonicNanoseconds(), period);
        if (rest > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(rest));
    }
    const double wall = double(QX::Platform::monotonicNanoseconds() - wallBefore) / 1e9;
    state.counters["fps"] = double(state.iterations()) / wall;
    state.counters["cpu_percent"] = 100.0 * (processSeconds() - cpuBefore) / wall;
}

void Paced_OursViewFrame(benchmark::State& state) {
    auto app = gameOnScreen(state, kStillView);
    if (!app) return;
    paced(state, [&] { app->frame(); });
    app->shutdown();
    app.reset();
}

void Paced_PeerViewFrame(benchmark::State& state) {
    auto peer = peerOnScreen(state, kStillView);
    if (!peer) return;
    paced(state, [&] { peer->frame(); });
}

// A fixed count, so each repetition opens the game on the view once and not once per trial count.
BENCHMARK(Ours_ViewFrame)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(240);
BENCHMARK(Base_ViewFrame)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(240);
// At the display's rate, and at half of it, a rate both reach on a few cores: ten seconds of frames each.
BENCHMARK(Paced_OursViewFrame)->ArgName("rate")->Arg(60)->Iterations(600)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Paced_OursViewFrame)->ArgName("rate")->Arg(30)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Paced_PeerViewFrame)->ArgName("rate")->Arg(60)->Iterations(600)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Paced_PeerViewFrame)->ArgName("rate")->Arg(30)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
