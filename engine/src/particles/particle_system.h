// The one owner of particle effects: hands them out by effect file name (each document read once
// into a prototype, then copied), takes them back for reuse, advances them while the automatic
// update is on, and owns the arena every particle object is placed in.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "particles/particle_arena.h"
#include "base/scoped_lock.h"
#include "base/singleton.h"

namespace QX {

class ParticleFX;

class ParticleSystem : public Singleton<ParticleSystem> {
public:
    // Registers the particle classes with the object factory, which must exist.
    explicit ParticleSystem(uint32_t arenaCapacity = ParticleArena::kDefaultCapacity);
    ~ParticleSystem() override;

    // A playing effect of that document, or null: for an empty name (nothing logged), a missing file
    // (logged), a document without an effect, or a full arena. Safe from several threads.
    ParticleFX* createFX(const std::string& fileName);
    // Parks the effect for reuse under its file name; null and an effect already parked are ignored.
    void destroyFX(ParticleFX* effect);
    // Advances the active effects by the frame time, at most 0.1 s, while the automatic update is on.
    void update();
    void setAutoUpdate(bool on) { mAutoUpdate.store(on); }
    bool autoUpdate() const { return mAutoUpdate.load(); }
    void addActiveEffect(ParticleFX* effect);

    // The frame time as effects are advanced by it: below 0.1 s as it is, else (or NaN) 0.1 s.
    static float clampFrameTime(float frameTime);

    // Seams for tests and tools.
    std::vector<ParticleFX*> activeEffects();
    size_t recycledCount(const std::string& fileName);
    size_t prototypeCount();

    ParticleArena mArena;

private:
    void registerObjectCreators();
    void clearCache();
    // The document read into a prototype (lock released), or null.
    static ParticleFX* readEffect(const std::string& fileName);
    ParticleFX* copyPrototype(const ParticleFX& prototype);

    std::multimap<std::string, ParticleFX*> mRecycledEffects;
    std::vector<ParticleFX*> mActiveEffects;
    std::map<std::string, ParticleFX*> mPrototypes;
    // Dead effects the automatic update took off the active list; their owners may still give
    // them back, so they are destroyed only with the system.
    std::vector<ParticleFX*> mRetiredEffects;
    // Effects handed out again from the recycle cache: on no list, so that the automatic update leaves
    // them alone, but still destroyed with the system like the active ones.
    std::vector<ParticleFX*> mLentEffects;
    std::atomic<bool> mAutoUpdate{true};
    RecursiveMutex mMutex;
};

}  // namespace QX
