// The base of the affectors: what an emitter tells each of its affectors, and when. The base itself
// changes nothing (an affector of an empty class name in a document).
#pragma once

#include <algorithm>
#include <string>

#include "particles/particle_arena.h"
#include "files/visitor_archive.h"
#include "files/xml_iarchive.h"
#include "files/xml_oarchive.h"

namespace QX {

class ParticleEmitter;

class ParticleAffector {
public:
    using ObjectPlacement = ParticleArenaPlacement;

    ParticleAffector() = default;
    // A copy is not attached: it gets its emitter and records from `attach`.
    ParticleAffector(const ParticleAffector&) : mEmitter(nullptr) {}
    ParticleAffector& operator=(const ParticleAffector&) = delete;
    virtual ~ParticleAffector() = default;

    virtual void update(float) {}
    virtual void initParticle(int) {}
    virtual void attach(ParticleEmitter* emitter) { mEmitter = emitter; }
    virtual void resize(int) {}
    virtual void serialize(VisitorArchive&) {}
    virtual void serialize(XmlIArchive&) {}
    virtual void serialize(XmlOArchive&) {}
    virtual std::string getClassName() const { return "ParticleAffector"; }

    ParticleEmitter* mEmitter = nullptr;

protected:
    // The emitter curve time of the attached emitter (0 when there is none).
    int emitterCurveTime() const;
    // Records that may be walked: never past the affector's own array nor the emitter's pool.
    int walkCount(int recordCount) const;
};

// A per-particle array in the particle arena. Growing keeps the old records and appends default
// ones; when the arena is full the array is empty and the affector touches nothing.
template <typename Record>
struct AffectorRecords {
    Record* data = nullptr;
    int count = 0;

    void allocate(int n) {
        data = particleArena().allocateArray<Record>(n);
        count = data ? n : 0;
    }
    void resize(int n) {
        Record* fresh = particleArena().allocateArray<Record>(n);
        const int keep = fresh ? std::min(count, n) : 0;
        for (int i = 0; i < keep; ++i) fresh[i] = data[i];
        data = fresh;
        count = fresh ? n : 0;
    }
    bool has(int index) const { return index >= 0 && index < count; }
};

}  // namespace QX
