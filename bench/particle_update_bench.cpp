// Particle updates: effects of one looped 1,000-particle emitter with a gravity and a linear-movement
// affector, against a bare loop over a plain array applying the same motion. Updates only; the
// arena top is checked to stay flat in the steady state (no allocation per frame).
#include <benchmark/benchmark.h>

#include <vector>

#include "particles/object_factory.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_motion_affectors.h"
#include "particles/particle_shape_emitters.h"
#include "particles/particle_system.h"
#include "random.h"

namespace {

QX::TimedValueInterval<float> flat(float value) {
    QX::TimedValueInterval<float> curve;
    curve.addPoint(0, 0, value);
    curve.addPoint(0, 100, value);
    return curve;
}

QX::ParticleFX* makeEffect() {
    auto* fx = QX::particleArena().construct<QX::ParticleFX>();
    auto* e = QX::particleArena().construct<QX::ParticleCircleEmitter>();
    e->mRadius = 20;
    e->mMaxParticlesCount = 1000;
    e->mEmitRate = flat(1000);
    e->mInitialLifeTime = flat(1.0f);
    e->mInitialScaleX = flat(1);
    e->mInitialScaleY = flat(1);
    e->mParticleColor.addPoint(0, 0, QX::Color(0xFFFFFFFFu));
    e->mEmitterLifeTime = -1;
    e->mLooped = true;
    auto* gravity = QX::particleArena().construct<QX::ParticleGravityAffector>();
    gravity->mForce = flat(50);
    auto* linear = QX::particleArena().construct<QX::ParticleLinearMovementAffector>();
    linear->mInitialDirection = {{-1, -1}, {1, 1}};
    linear->mInitialVelocity = flat(30);
    e->mParticleAffectors = {gravity, linear};
    fx->mParticleEmitters.push_back(e);
    fx->mFileName = "bench_fx";
    fx->init();
    return fx;
}

void Ours_ParticleUpdate(benchmark::State& state) {
    QX::ObjectFactory factory;
    QX::ParticleSystem system;
    QX::srand(7);
    std::vector<QX::ParticleFX*> effects;
    for (int i = 0; i < state.range(0); ++i) effects.push_back(makeEffect());
    for (int warm = 0; warm < 90; ++warm) {
        for (QX::ParticleFX* fx : effects) fx->update(1.0f / 60.0f);
    }
    const uint32_t top = system.mArena.top();
    int64_t particles = 0;
    for (auto _ : state) {
        for (QX::ParticleFX* fx : effects) {
            fx->update(1.0f / 60.0f);
            particles += fx->mParticleEmitters[0]->mAliveCount;
        }
    }
    if (system.mArena.top() != top) state.SkipWithError("the arena grew in the steady state");
    state.counters["particles/s"] = benchmark::Counter(static_cast<double>(particles), benchmark::Counter::kIsRate);
    for (QX::ParticleFX* fx : effects) QX::destroyInPlace(fx);
}
BENCHMARK(Ours_ParticleUpdate)->Arg(1)->Arg(10)->Arg(100);

struct Bare {
    float x, y, vx, vy, speed, life, age;
};

void Base_ParticleUpdate(benchmark::State& state) {
    std::vector<std::vector<Bare>> effects(static_cast<size_t>(state.range(0)), std::vector<Bare>(1000));
    QX::srand(7);
    for (auto& list : effects) {
        for (Bare& b : list) b = {0, 0, QX::rand() / 16384.0f - 1, QX::rand() / 16384.0f - 1, 0, 1.0f, 0};
    }
    const float dt = 1.0f / 60.0f;
    int64_t particles = 0;
    for (auto _ : state) {
        for (auto& list : effects) {
            for (Bare& b : list) {
                b.age += dt;
                b.life -= dt;
                if (b.life <= 0) b.life += 1.0f;
                const float s = 0.5f * 50 * dt * dt + b.speed * dt;
                b.y += s;
                b.speed += 50 * dt;
                b.x += b.vx * 30 * dt;
                b.y += b.vy * 30 * dt;
            }
            particles += static_cast<int64_t>(list.size());
            benchmark::DoNotOptimize(list.data());
        }
    }
    state.counters["particles/s"] = benchmark::Counter(static_cast<double>(particles), benchmark::Counter::kIsRate);
}
BENCHMARK(Base_ParticleUpdate)->Arg(1)->Arg(10)->Arg(100);

}  // namespace
