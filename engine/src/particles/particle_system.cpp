// The effect caches: recycle, prototype and load roads; giving back; the automatic update.
#include "particles/particle_system.h"

#include <algorithm>
#include <memory>

#include "files/file_contents.h"
#include "files/file_system.h"
#include "base/log_system.h"
#include "particles/object_factory.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_motion_affectors.h"
#include "particles/particle_rotation_affectors.h"
#include "particles/particle_shape_emitters.h"
#include "base/timer_manager.h"
#include "files/xml_iarchive.h"

namespace QX {

ParticleArena& particleArena() { return ParticleSystem::instance().mArena; }

// The creators are registered here, before this object can be asked to read an effect.
ParticleSystem::ParticleSystem(uint32_t arenaCapacity) : mArena(arenaCapacity) { registerObjectCreators(); }

// The body runs before members are destroyed, so mArena still exists while the effects are taken
// down. clearCache() locks mMutex again on this thread, so the mutex must allow nested locking.
ParticleSystem::~ParticleSystem() {
    ScopedLock lock(mMutex);
    clearCache();
    for (ParticleFX* effect : mActiveEffects) destroyInPlace(effect);
    mActiveEffects.clear();
    for (ParticleFX* effect : mRetiredEffects) destroyInPlace(effect);
    mRetiredEffects.clear();
    for (ParticleFX* effect : mLentEffects) destroyInPlace(effect);
    mLentEffects.clear();
}

// Each string equals what the class returns from getClassName(); keep the two in step when adding
// or renaming a class.
void ParticleSystem::registerObjectCreators() {
    ObjectFactory& factory = ObjectFactory::instance();
    factory.registerCreator<ParticlePointEmitter>("ParticlePointEmitter");
    factory.registerCreator<ParticleBoxEmitter>("ParticleBoxEmitter");
    factory.registerCreator<ParticleQuadEmitter>("ParticleQuadEmitter");
    factory.registerCreator<ParticleCircleEmitter>("ParticleCircleEmitter");
    factory.registerCreator<ParticleLinearMovementAffector>("ParticleLinearMovementAffector");
    factory.registerCreator<ParticleGraphicMoveAffector>("ParticleGraphicMoveAffector");
    factory.registerCreator<ParticleRotateAffector>("ParticleRotateAffector");
    factory.registerCreator<ParticleRotateSpriteAffector>("ParticleRotateSpriteAffector");
    factory.registerCreator<ParticleGravityAffector>("ParticleGravityAffector");
    factory.registerCreator<ParticleGravityPointAffector>("ParticleGravityPointAffector");
    factory.registerCreator<ParticleAutoRotateAffector>("ParticleAutoRotateAffector");
}

// Drops prototypes and parked effects only; those on the active, retired and lent lists stay. The
// next createFX() for a dropped name reads its file again.
void ParticleSystem::clearCache() {
    ScopedLock lock(mMutex);
    for (auto& [name, effect] : mPrototypes) destroyInPlace(effect);
    mPrototypes.clear();
    for (auto& [name, effect] : mRecycledEffects) destroyInPlace(effect);
    mRecycledEffects.clear();
}

// Builds the copy inside the arena, so it must be ended with destroyInPlace(), not delete. Gives
// null when the arena has no room, and createFX() passes that on.
ParticleFX* ParticleSystem::copyPrototype(const ParticleFX& prototype) {
    void* room = mArena.allocate(sizeof(ParticleFX));
    return room ? new (room) ParticleFX(prototype) : nullptr;
}

// Takes no lock itself, as createFX() calls it with the mutex released. The result is not yet
// named, initialised or stored.
ParticleFX* ParticleSystem::readEffect(const std::string& fileName) {
    // Declared before the archive, which receives a pointer into this buffer, so the buffer
    // outlives it.
    std::vector<char> bytes;
    {
        std::unique_ptr<File> file;
        if (FileSystem* files = FileSystem::instancePtr()) file = files->openFile(fileName, "default");
        if (!file) {
            log("ERROR: Failed to open particle effect file: %s", fileName.c_str());
            return nullptr;
        }
        const uint32_t size = readFileContents(*file, bytes);
        file->close();
        // Cut to the count actually read, so the archive is not given bytes beyond it.
        bytes.resize(size);
    }
    // A document that does not parse stays a failed assertion of the archive.
    XmlIArchive archive(XmlIArchive::DocumentImage{bytes.data(), bytes.size()});
    // Starts as null, so a document that yields no effect is reported to the caller the same way
    // as a file that did not open.
    ParticleFX* prototype = nullptr;
    archive& make_nvp("ParticleFX", prototype);
    return prototype;
}

// Tries the cheapest source first: a parked effect, then a copy of the prototype, then the file.
// Null means an empty name, a failed read or a full arena. The prototype itself is never returned,
// so callers cannot alter what later copies start from.
ParticleFX* ParticleSystem::createFX(const std::string& fileName) {
    if (fileName.empty()) return nullptr;
    {
        ScopedLock lock(mMutex);
        auto parked = mRecycledEffects.find(fileName);
        if (parked != mRecycledEffects.end()) {
            ParticleFX* effect = parked->second;
            // Erased by iterator, not by name: several parked effects may share the name, and only
            // this one leaves. With three parked, two remain.
            mRecycledEffects.erase(parked);
            mLentEffects.push_back(effect);
            // destroyFX() parks an effect as it stands, so it is restarted here before it goes out
            // again.
            effect->restart();
            return effect;
        }
        auto prototype = mPrototypes.find(fileName);
        if (prototype != mPrototypes.end()) return copyPrototype(*prototype->second);
    }

    // Read with the lock released, so the other thread may go on meanwhile.
    ParticleFX* prototype = readEffect(fileName);
    // Nothing is cached on failure, so a later call tries the file again.
    if (!prototype) return nullptr;

    // The caches may have changed while the file was being read, so the result of the insertion
    // below decides whose prototype stays.
    ScopedLock lock(mMutex);
    // destroyFX() parks effects under this name, so it is set before the copy is taken.
    prototype->mFileName = fileName;
    prototype->init();
    auto [stored, inserted] = mPrototypes.emplace(fileName, prototype);
    (void)stored;
    // Copied before the test below, which may destroy the source.
    ParticleFX* copy = copyPrototype(*prototype);
    // Another thread stored this name first: its prototype stays, this one served only this call.
    if (!inserted) destroyInPlace(prototype);
    return copy;
}

// Parks the effect for reuse instead of destroying it; its arena room stays in use until
// clearCache() or the destructor. Null is ignored.
void ParticleSystem::destroyFX(ParticleFX* effect) {
    if (!effect) return;
    ScopedLock lock(mMutex);
    // Giving one effect back twice must not hand it to two owners later.
    auto [first, last] = mRecycledEffects.equal_range(effect->mFileName);
    for (auto it = first; it != last; ++it) {
        if (it->second == effect) return;
    }
    // Every effect is parked, also one taken from the recycle cache (on no list): dropping it would
    // cost a fresh copy in the arena on every second cycle.
    auto active = std::find(mActiveEffects.begin(), mActiveEffects.end(), effect);
    // Off the active list, a parked effect is no longer advanced by update().
    if (active != mActiveEffects.end()) mActiveEffects.erase(active);
    // Taken off these lists too, since the destructor walks them as well as the recycle cache and
    // would otherwise destroy the effect twice.
    for (std::vector<ParticleFX*>* list : {&mRetiredEffects, &mLentEffects}) {
        auto found = std::find(list->begin(), list->end(), effect);
        if (found != list->end()) list->erase(found);
    }
    mRecycledEffects.emplace(effect->mFileName, effect);
}

// Caps the step after a long frame: 0.25 s becomes 0.1, while 0.016 passes unchanged. NaN fails
// the comparison and also gives 0.1.
float ParticleSystem::clampFrameTime(float frameTime) { return frameTime < 0.1f ? frameTime : 0.1f; }

void ParticleSystem::update() {
    ScopedLock lock(mMutex);
    const TimerManager* timers = TimerManager::instancePtr();
    const float dt = clampFrameTime(timers ? timers->frameTime() : 0.0f);
    // With automatic update off, effects neither advance nor move to the retired list.
    if (!mAutoUpdate.load()) return;
    // An index, not an iterator, because the vector may grow during the loop; the size is read
    // again on each turn. After an erase the index stays, as the next effect has moved into that
    // slot.
    for (size_t i = 0; i < mActiveEffects.size();) {
        ParticleFX* effect = mActiveEffects[i];
        effect->update(dt);
        if (effect->isDead() && effect->mDestroyIfDead) {
            // Retired, not destroyed: its owner may still hold it and give it back.
            mActiveEffects.erase(mActiveEffects.begin() + static_cast<std::ptrdiff_t>(i));
            mRetiredEffects.push_back(effect);
        } else {
            ++i;
        }
    }
}

// Adding an effect again changes nothing, so it is not advanced twice per frame. It must not be
// null, since update() dereferences it.
void ParticleSystem::addActiveEffect(ParticleFX* effect) {
    ScopedLock lock(mMutex);
    if (std::find(mActiveEffects.begin(), mActiveEffects.end(), effect) == mActiveEffects.end()) {
        mActiveEffects.push_back(effect);
    }
}

// Returns a copy of the list taken under the lock, so the caller can walk it while the list itself
// changes. The effects pointed to are still the shared ones.
std::vector<ParticleFX*> ParticleSystem::activeEffects() {
    ScopedLock lock(mMutex);
    return mActiveEffects;
}

// Counts the effects parked under this name, which can exceed one; an unknown name gives 0.
size_t ParticleSystem::recycledCount(const std::string& fileName) {
    ScopedLock lock(mMutex);
    return mRecycledEffects.count(fileName);
}

size_t ParticleSystem::prototypeCount() {
    ScopedLock lock(mMutex);
    return mPrototypes.size();
}

}  // namespace QX
