// A particle effect: emitters sharing one position, an optional keyframe animation moving that
// position, and the flags that say whether it plays and whether it is over.
#pragma once

#include <string>
#include <vector>

#include "files/nvp.h"
#include "particles/particle_arena.h"
#include "base/vector2.h"
#include "files/visitor_archive.h"
#include "files/xml_iarchive.h"
#include "files/xml_oarchive.h"

namespace QX {

class Animation;
class ParticleEmitter;

class ParticleFX {
public:
    using ObjectPlacement = ParticleArenaPlacement;

    ParticleFX();
    // Clones the emitters, loads an animation of its own, initialises the emitters and joins the
    // particle system's active list.
    ParticleFX(const ParticleFX& source);
    ParticleFX& operator=(const ParticleFX&) = delete;
    virtual ~ParticleFX();

    // Prepares an effect just read from a document.
    virtual void init();
    virtual void serialize(VisitorArchive& ar);
    virtual void serialize(XmlIArchive& ar);
    virtual void serialize(XmlOArchive& ar);

    void update(float dt);
    bool isDead() const;
    void restart();
    void loadAnimation();

    Vector2f mPosition;
    bool mDestroyIfDead = false;
    std::string mAnimationFilename;
    bool mFinished = false;
    bool mLoopedAnimation = true;
    std::string mFileName;
    bool mPlaying = true;
    std::vector<ParticleEmitter*> mParticleEmitters;
    Animation* mAnimation = nullptr;

private:
    template <typename Archive>
    void serializeFields(Archive& ar) {
        ar& make_nvp("mPosition", mPosition);
        ar& make_nvp("mParticleEmitters", mParticleEmitters);
        ar& make_nvp("mDestroyIfDead", mDestroyIfDead);
        ar& make_nvp("mAnimationFilename", mAnimationFilename);
        ar& make_nvp("mLoopedAnimation", mLoopedAnimation);
    }
    void releaseAnimation();
};

}  // namespace QX
