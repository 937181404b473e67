// Particles updated and drawn: effects of one looped 1,000-particle emitter with a gravity and a
// linear-movement affector, drawn with one textured sprite through the batch of the recording device;
// against a bare loop over a plain array that applies the same motion, evaluates the same curves and
// writes the same quads.
// Heap allocations inside the timed loop are counted (this program replaces the global operator new)
// and must stay at zero in the steady state.
// A shared machine's cores change speed between runs by up to two times, which shows at one effect
// (a short frame): compare the two sides with --benchmark_enable_random_interleaving=true on one
// core (taskset), so that both see the same machine.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "files/config_manager.h"
#include "particles/object_factory.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_motion_affectors.h"
#include "particles/particle_shape_emitters.h"
#include "particles/particle_system.h"
#include "platform/recording_render_device.h"
#include "base/random.h"
#include "render/render_data.h"
#include "render/recording_render_host.h"
#include "render/render_system_dx8.h"
#include "sprite/sprite.h"
#include "render/texture_base.h"

namespace {

std::atomic<uint64_t> gAllocations{0};

void* allocate(std::size_t size, std::size_t alignment = 0) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0) size = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}

void* allocateOrThrow(std::size_t size, std::size_t alignment = 0) {
    if (void* p = allocate(size, alignment)) return p;
    throw std::bad_alloc();
}

}  // namespace

// Every C++ allocation of the program passes here and is counted.
void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateOrThrow(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateOrThrow(size, std::size_t(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, std::size_t(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

constexpr int kPool = 1000;
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr float kLife = 1.0f;
constexpr float kRadius = 20.0f;
constexpr float kGravity = 50.0f;
constexpr float kSpeed = 30.0f;
constexpr int kWarmFrames = 120;  // two lives: the pools are full and every buffer has grown

QX::TimedValueInterval<float> flat(float value) {
    QX::TimedValueInterval<float> curve;
    curve.addPoint(0, 0, value);
    curve.addPoint(0, 100, value);
    return curve;
}

QX::ParticleFX* makeEffect(QX::Sprite* sprite, QX::Vector2f at) {
    auto* fx = QX::particleArena().construct<QX::ParticleFX>();
    fx->mPosition = at;
    auto* e = QX::particleArena().construct<QX::ParticleCircleEmitter>();
    e->mRadius = kRadius;
    e->mMaxParticlesCount = kPool;
    e->mEmitRate = flat(kPool / kLife);
    e->mInitialLifeTime = flat(kLife);
    e->mInitialScaleX = flat(1);
    e->mInitialScaleY = flat(1);
    e->mParticleColor.addPoint(0, 0, QX::Color(0xFFFFFFFFu));
    e->mEmitterLifeTime = -1;
    e->mLooped = true;
    e->mBlendMode = 2;
    e->mSprite = sprite;
    auto* gravity = QX::particleArena().construct<QX::ParticleGravityAffector>();
    gravity->mForce = flat(kGravity);
    auto* linear = QX::particleArena().construct<QX::ParticleLinearMovementAffector>();
    linear->mInitialDirection = {{-1, -1}, {1, 1}};
    linear->mInitialVelocity = flat(kSpeed);
    e->mParticleAffectors = {gravity, linear};
    fx->mParticleEmitters.push_back(e);
    fx->mFileName = "bench_fx";
    fx->init();
    return fx;
}

QX::ConfigManager::Platform screen() {
    QX::ConfigManager::Platform p;
    p.name = "pc";
    p.resolution = {1024, 768};
    return p;
}

QX::Vector2f placeOf(int64_t i) { return {float(100 + (i * 37) % 800), float(100 + (i * 53) % 500)}; }

void Ours_ParticleUpdateDraw(benchmark::State& state) {
    QX::ConfigManager config(screen(), "en");
    QX::RecordingRenderHost host;
    QX::RenderSystem rs(&host);
    rs.createDevice();
    auto* device = static_cast<QX::Platform::RecordingRenderDevice*>(rs.getDevice());
    device->keepRecords = false;  // the device only counts what it is given
    QX::TextureBase texture(8, 8);
    auto sprite = std::make_unique<QX::Sprite>();
    sprite->create(&texture);  // textured, so that a frame's particles share batches

    QX::ObjectFactory factory;
    QX::ParticleSystem system;
    QX::srand(7);
    std::vector<QX::ParticleFX*> effects;
    for (int64_t i = 0; i < state.range(0); ++i) effects.push_back(makeEffect(sprite.get(), placeOf(i)));
    auto frame = [&] {
        rs.beginScene();
        int64_t drawn = 0;
        for (QX::ParticleFX* fx : effects) {
            fx->update(kFrameTime);
            for (QX::ParticleEmitter* e : fx->mParticleEmitters) {
                e->render(&fx->mPosition);
                drawn += e->mAliveCount;
            }
        }
        rs.endScene();
        return drawn;
    };
    for (int warm = 0; warm < kWarmFrames; ++warm) frame();

    // A frame's own quads (the screen fit) beside the particles'.
    uint64_t quadsBefore = device->primitivesDrawn / 2;
    rs.beginScene();
    rs.endScene();
    const uint64_t framing = device->primitivesDrawn / 2 - quadsBefore;

    const uint32_t top = system.mArena.top();
    quadsBefore = device->primitivesDrawn / 2;
    int64_t particles = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = gAllocations.load(std::memory_order_relaxed);
        particles += frame();
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["particles/s"] = benchmark::Counter(double(particles), benchmark::Counter::kIsRate);
    state.counters["allocations"] = double(allocations);
    const uint64_t quads = device->primitivesDrawn / 2 - quadsBefore - framing * uint64_t(state.iterations());
    if (quads != uint64_t(particles)) {
        state.SkipWithError("the device did not get one quad per live particle");
    } else if (allocations != 0) {
        state.SkipWithError("heap allocations in the steady state");
    } else if (system.mArena.top() != top) {
        state.SkipWithError("the particle arena grew in the steady state");
    }
    for (QX::ParticleFX* fx : effects) QX::destroyInPlace(fx);
}
BENCHMARK(Ours_ParticleUpdateDraw)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// The same particles by hand: age and life, a respawn on the circle with a fresh direction when the life
// is spent, the gravity and linear motion, the same curves read from plain arrays of points (rate and
// life per birth, colour and both scales per particle at its share of life), and one coloured, textured
// quad written per particle, its alpha scaled the way the emitter draws it.
struct Bare {
    float x, y, dx, dy, fall, life, age;
};

struct Point {
    int time;
    float value;
};

// Linear between the points around t, clamped at the ends (points in time order).
float curveAt(const Point* points, int count, int t) {
    if (count == 1 || t <= points[0].time) return points[0].value;
    for (int i = 1; i < count; ++i) {
        if (t < points[i].time) {
            const Point& lo = points[i - 1];
            const Point& hi = points[i];
            const float f = float(hi.time - t) / float(hi.time - lo.time);
            return f * lo.value + (1.0f - f) * hi.value;
        }
    }
    return points[count - 1].value;
}

constexpr Point kRate[] = {{0, kPool / kLife}, {100, kPool / kLife}};
constexpr Point kLifeCurve[] = {{0, kLife}, {100, kLife}};
constexpr Point kScale[] = {{0, 1}, {100, 1}};
constexpr Point kAlpha[] = {{0, 255}};  // the colour curve: one white point

float unit() { return float(QX::rand()) / 32767.0f; }

void respawn(Bare& b, QX::Vector2f at, float life) {
    const float angle = unit() * 6.2831855f, distance = unit() * kRadius;
    const float r = unit();
    b = {at.x + std::cos(angle) * distance, at.y + std::sin(angle) * distance, -1 + 2 * r, -1 + 2 * r, 0, life, 0};
}

void Base_ParticleUpdateDraw(benchmark::State& state) {
    const auto count = size_t(state.range(0));
    std::vector<std::vector<Bare>> effects(count, std::vector<Bare>(kPool));
    std::vector<float> accumulators(count, 0.0f);
    std::vector<QX::Vertex> vertices(size_t(kPool) * 4);
    QX::srand(7);
    for (size_t i = 0; i < count; ++i) {
        for (Bare& b : effects[i]) {
            respawn(b, placeOf(int64_t(i)), kLife);
            b.life = unit() * kLife;  // spread, as a running emitter has them
        }
    }
    // The curves as data read at run time, as the emitter's are: constant arrays in the loop would be
    // folded away by the compiler, and the base would then evaluate no curve at all.
    std::vector<Point> rate(std::begin(kRate), std::end(kRate)), lifeCurve(std::begin(kLifeCurve), std::end(kLifeCurve));
    std::vector<Point> scaleCurve(std::begin(kScale), std::end(kScale)), alphaCurve(std::begin(kAlpha), std::end(kAlpha));
    for (std::vector<Point>* curve : {&rate, &lifeCurve, &scaleCurve, &alphaCurve}) benchmark::DoNotOptimize(curve->data());
    const float dt = kFrameTime;
    const float size = 8.0f;  // an 8 x 8 sprite
    int64_t particles = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = gAllocations.load(std::memory_order_relaxed);
        for (size_t i = 0; i < count; ++i) {
            const QX::Vector2f at = placeOf(int64_t(i));
            // The emission rate read once a frame, spending the accumulator as the emitter does; the
            // pool is full, so every spent record is born again at once.
            accumulators[i] += dt;
            const float interval = 1.0f / curveAt(rate.data(), int(rate.size()), 0);
            while (accumulators[i] > interval) accumulators[i] -= interval;
            QX::Vertex* out = vertices.data();
            for (Bare& b : effects[i]) {
                b.age += dt;
                b.life -= dt;
                if (b.life <= 0) respawn(b, at, curveAt(lifeCurve.data(), int(lifeCurve.size()), 0));
                const double whole = double(b.age) + double(b.life);
                const int t = whole == 0 ? 0 : int(double(float(double(b.age) / whole)) * 100.0);
                const float alpha = curveAt(alphaCurve.data(), int(alphaCurve.size()), t);
                const float sx = curveAt(scaleCurve.data(), int(scaleCurve.size()), t);
                const float sy = curveAt(scaleCurve.data(), int(scaleCurve.size()), t);
                const uint32_t color = 0x00FFFFFFu | (uint32_t(uint8_t(int64_t(255.0 * (alpha / 255.0f)))) << 24);
                const float s = 0.5f * kGravity * dt * dt + b.fall * dt;
                b.y += s;
                b.fall += kGravity * dt;
                b.x += b.dx * kSpeed * dt;
                b.y += b.dy * kSpeed * dt;
                const float hx = size * sx * 0.5f, hy = size * sy * 0.5f;
                const float x0 = b.x - hx, y0 = b.y - hy, x1 = x0 + size * sx, y1 = y0 + size * sy;
                out[0] = {x0, y0, 0, color, 0, 0};
                out[1] = {x1, y0, 0, color, 1, 0};
                out[2] = {x1, y1, 0, color, 1, 1};
                out[3] = {x0, y1, 0, color, 0, 1};
                out += 4;
            }
            particles += int64_t(effects[i].size());
            benchmark::DoNotOptimize(vertices.data());
            benchmark::ClobberMemory();
        }
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["particles/s"] = benchmark::Counter(double(particles), benchmark::Counter::kIsRate);
    state.counters["allocations"] = double(allocations);
    if (allocations != 0) state.SkipWithError("heap allocations in the steady state");
}
BENCHMARK(Base_ParticleUpdateDraw)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
