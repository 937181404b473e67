// What every affector reads of its emitter.
#include "particles/particle_affector.h"

#include "particles/particle_emitter.h"

namespace QX {

int ParticleAffector::emitterCurveTime() const { return mEmitter ? mEmitter->getCurveTime() : 0; }

int ParticleAffector::walkCount(int recordCount) const {
    if (!mEmitter) return 0;
    return std::min(recordCount, mEmitter->poolCount());
}

}  // namespace QX
