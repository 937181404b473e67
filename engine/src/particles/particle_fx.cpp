// Effect copies, the per-frame step, the end test and the effect's document members.
#include "particles/particle_fx.h"

#include <algorithm>

#include "particles/object_factory.h"
#include "particles/particle_animation.h"
#include "particles/particle_emitter.h"
#include "particles/particle_system.h"
#include "files/visitor_archive.h"
#include "files/xml_iarchive.h"
#include "files/xml_oarchive.h"

namespace QX {

// Carries an effect from loading through its steps to its end. Copying and init() both load the
// animation first and then give each emitter its owner before initialising it, because an
// emitter's init runs a zero-length update that reads the owner's position and finished flag. A
// step advances the animation, then the emitters, and isDead() judges by the flag or the emitters.
ParticleFX::ParticleFX() = default;

ParticleFX::ParticleFX(const ParticleFX& source) {
    mParticleEmitters.reserve(source.mParticleEmitters.size());
    ObjectFactory* factory = ObjectFactory::instancePtr();
    for (const ParticleEmitter* emitter : source.mParticleEmitters) {
        if (!emitter) continue;
        ParticleEmitter* copy = factory ? factory->clone<ParticleEmitter>(*emitter) : copyObject(*emitter);
        // A full arena leaves the emitter out of the copy.
        if (!copy) continue;
        // The emitter's copy constructor does not carry mOwner over, so a clone has none until
        // this.
        copy->mOwner = this;
        mParticleEmitters.push_back(copy);
    }
    mPosition = source.mPosition;
    mDestroyIfDead = source.mDestroyIfDead;
    mAnimationFilename = source.mAnimationFilename;
    mLoopedAnimation = source.mLoopedAnimation;
    mFileName = source.mFileName;
    // Needs the file name copied above, and hands over the address of this copy's mPosition, not
    // the source's.
    loadAnimation();
    for (ParticleEmitter* emitter : mParticleEmitters) {
        emitter->mOwner = this;
        emitter->init();
    }
    // Joins last, once position, animation and emitter pools are all set up.
    if (ParticleSystem* system = ParticleSystem::instancePtr()) system->addActiveEffect(this);
}

ParticleFX::~ParticleFX() {
    for (ParticleEmitter* emitter : mParticleEmitters) destroyInPlace(emitter);
    mParticleEmitters.clear();
    releaseAnimation();
}

void ParticleFX::releaseAnimation() {
    if (mAnimation) releaseEffectAnimation(mAnimation);
    mAnimation = nullptr;
}

void ParticleFX::init() {
    loadAnimation();
    for (ParticleEmitter* emitter : mParticleEmitters) {
        emitter->mOwner = this;
        emitter->init();
    }
}

void ParticleFX::serialize(VisitorArchive& ar) { serializeFields(ar); }

void ParticleFX::serialize(XmlIArchive& ar) {
    serializeFields(ar);
    // An emitter whose class could not be made leaves no hole in the list.
    mParticleEmitters.erase(std::remove(mParticleEmitters.begin(), mParticleEmitters.end(), nullptr),
                            mParticleEmitters.end());
}

void ParticleFX::serialize(XmlOArchive& ar) { serializeFields(ar); }

void ParticleFX::loadAnimation() {
    // Released before the name is tested, so an empty name also drops the old animation.
    releaseAnimation();
    if (mAnimationFilename.empty()) return;
    mAnimation = loadEffectAnimation(mAnimationFilename, &mPosition);
}

void ParticleFX::update(float dt) {
    // A paused effect still runs the whole step with dt 0: ages stand still, while a changed pool
    // size still takes effect.
    if (!mPlaying) dt = 0.0f;
    if (mAnimation) advanceEffectAnimation(*mAnimation, mLoopedAnimation, dt);
    for (ParticleEmitter* emitter : mParticleEmitters) emitter->update(dt);
    // Set after the emitters have run, so they see the end of the animation one update later.
    if (mAnimation) mFinished = !mLoopedAnimation && isEffectAnimationFinished(*mAnimation);
}

bool ParticleFX::isDead() const {
    if (mFinished) return true;
    // An empty emitter list counts as finished; a looped emitter does not finish.
    return std::all_of(mParticleEmitters.begin(), mParticleEmitters.end(),
                       [](const ParticleEmitter* emitter) { return emitter->isFinished(); });
}

void ParticleFX::restart() {
    if (mAnimation) rewindEffectAnimation(*mAnimation);
    // The rewind comes first because reset() runs an update that reads the effect's position.
    for (ParticleEmitter* emitter : mParticleEmitters) emitter->reset();
    mPlaying = true;
}

}  // namespace QX
