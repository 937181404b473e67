// Two threads creating and giving back effects at once: one prototype per name, distinct objects,
// and arena blocks that never overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/particle_test_world.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"

namespace {

// Two emitters of different classes, one with an affector and curves, so that a single copy
// consists of several objects and the two threads have more chances to interleave.
std::string effect() {
    return "<root><ParticleFX><mParticleEmitters sz='2'>"
           "<e0 class_name='ParticleCircleEmitter'><mRadius v='3'/><mMaxParticlesCount v='16'/>"
           "<mParticleAffectors sz='1'><e0 class_name='ParticleGravityAffector'/></mParticleAffectors>" +
           QXTest::flatCurve("mEmitRate", "30") + QXTest::flatCurve("mInitialLifeTime", "1") +
           "<mEmitterLifeTime v='-1'/><mLooped v='true'/></e0>"
           "<e1 class_name='ParticleBoxEmitter'><mMaxParticlesCount v='8'/></e1>"
           "</mParticleEmitters></ParticleFX></root>";
}

TEST(ParticleSystemThreads, TwoThreadsCreateAndGiveBackTheSameNewName) {
    QXTest::ParticleWorld world;
    world.addEffect("shared_fx", effect());
    QX::ParticleSystem& system = world.system();

    // Both threads spin on this flag, so they ask for the still unread name at nearly the same
    // moment.
    std::atomic<bool> go{false};
    // Each thread writes only the list of its own id, and the lists are read after the joins, so
    // they need no lock.
    std::vector<QX::ParticleFX*> seen[2];
    auto work = [&](int id) {
        while (!go.load()) std::this_thread::yield();
        std::vector<QX::ParticleFX*> held;
        for (int i = 0; i < 100; ++i) {
            QX::ParticleFX* fx = system.createFX("shared_fx");
            ASSERT_NE(fx, nullptr);
            ASSERT_EQ(fx->mParticleEmitters.size(), 2u);
            seen[id].push_back(fx);
            held.push_back(fx);
            // Every third round gives back the oldest effect held, 33 of the 100, so recycled
            // effects mix with fresh copies. The other 67 go back after the loop.
            if (i % 3 == 2) {
                system.destroyFX(held.front());
                held.erase(held.begin());
            }
        }
        for (QX::ParticleFX* fx : held) system.destroyFX(fx);
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    go = true;
    a.join();
    b.join();

    EXPECT_EQ(system.prototypeCount(), 1u);
    // Both threads may read the document before either has stored its prototype, so two opens are
    // allowed, but only one prototype may remain.
    EXPECT_LE(world.files().reader().opens(), 2);
    EXPECT_TRUE(system.activeEffects().empty());

    // Every distinct effect is its own arena block: none starts inside another.
    std::set<QX::ParticleFX*> distinct(seen[0].begin(), seen[0].end());
    // A recycled effect can turn up several times and in both lists. The set keeps it once and
    // sorts by address, which makes neighbours comparable.
    distinct.insert(seen[1].begin(), seen[1].end());
    const QX::ParticleFX* previous = nullptr;
    for (const QX::ParticleFX* fx : distinct) {
        EXPECT_TRUE(world.arena().contains(fx));
        if (previous) {
            EXPECT_GE(reinterpret_cast<const char*>(fx) - reinterpret_cast<const char*>(previous),
                      static_cast<std::ptrdiff_t>(sizeof(QX::ParticleFX)));
        }
        previous = fx;
    }
    // Everything was given back, so each distinct effect must be parked exactly once.
    EXPECT_EQ(system.recycledCount("shared_fx"), distinct.size());
}

TEST(ParticleArenaThreads, ConcurrentBumpsNeverOverlap) {
    QX::ParticleArena arena(1u << 20);
    std::vector<char*> blocks[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (;;) {
                // The four threads ask for 24, 32, 40 and 48 bytes until the arena refuses.
                char* p = static_cast<char*>(arena.allocate(static_cast<uint64_t>(24 + t * 8)));
                if (!p) break;
                blocks[t].push_back(p);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<char*> all;
    for (auto& list : blocks) all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    // Even a 24-byte request must therefore occupy at least 32 bytes.
    for (size_t i = 1; i < all.size(); ++i) ASSERT_GE(all[i] - all[i - 1], 32);
    // Refused requests must not push the top past the end.
    EXPECT_LE(arena.top(), arena.capacity());
}

}  // namespace
