// An emitter: a fixed pool of particle records, born at a rate read from a curve, aged, moved by its
// affectors and drawn with one shared sprite (or as ribbon tails). The shapes derive from it.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "files/nvp.h"
#include "particles/particle.h"
#include "particles/particle_affector.h"
#include "particles/particle_tail.h"
#include "particles/timed_value_interval.h"
#include "base/vector2.h"
#include "files/visitor_archive.h"
#include "files/xml_iarchive.h"
#include "files/xml_oarchive.h"

namespace QX {

class ParticleFX;
class Sprite;

class ParticleEmitter {
public:
    using ObjectPlacement = ParticleArenaPlacement;

    ParticleEmitter();
    ParticleEmitter(const ParticleEmitter& other);
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;
    virtual ~ParticleEmitter();

    virtual void init();
    virtual void serialize(VisitorArchive& ar) { serializeFields(ar); }
    virtual void serialize(XmlIArchive& ar);
    virtual void serialize(XmlOArchive& ar) { serializeFields(ar); }
    virtual std::string getClassName() const { return "ParticleEmitter"; }
    // Places a new particle; the base keeps the position it got at birth.
    virtual void initParticlePosition(int) {}
    virtual void resizePool();

    void update(float dt);
    void render(const Vector2f* offset);
    void reset();
    void setAlpha(float alpha) { mAlpha = alpha; }
    void setEmitCoef(float coef) { mEmitCoef = coef; }
    bool isFinished() const;

    // Percent of the cycle, or tenths of a second without a lifetime.
    int getCurveTime() const;
    // Percent of the particle's whole life spent.
    static int particleCurveTime(const Particle& particle);
    // Records that exist: never negative, 0 without a pool.
    int poolCount() const { return mParticles && mPoolSize > 0 ? mPoolSize : 0; }
    Vector2f ownerPosition() const;
    // The alpha a particle is drawn with: the low 8 bits of 255 * (alpha / 255) * coef.
    static uint8_t drawAlpha(uint8_t alpha, float coef);

    std::vector<ParticleAffector*> mParticleAffectors;
    Particle* mParticles = nullptr;
    int mAliveCount = 0;
    int mMinParticlesCount = 0;
    int mMaxParticlesCount = 0;
    Vector2f mPosition;
    TimedValueInterval<float> mEmitRate;
    Sprite* mSprite = nullptr;
    std::string mSpriteFileName;
    std::string mSpriteTableName;
    float mEmitCoef = 1.0f;
    TimedValueInterval<float> mInitialLifeTime;
    TimedValueInterval<Color> mParticleColor;
    TimedValueInterval<float> mInitialScaleX;
    TimedValueInterval<float> mInitialScaleY;
    float mEmitterLifeTime = 0.0f;
    float mTime = 0.0f;
    bool mLooped = false;
    int mPoolSize = 0;
    bool mGlobalCoords = false;
    ParticleFX* mOwner = nullptr;
    float mEmitterDelay = 0.0f;
    int mBlendMode = 0;
    bool mUseTails = false;
    ParticleTailSettings mTailSettings;
    int mTailBuffersSegments = 0;
    float mAlpha = 1.0f;
    float mEmitAccumulator = 0.0f;

protected:
    template <typename Archive>
    void serializeFields(Archive& ar) {
        ar& make_nvp("mMinParticlesCount", mMinParticlesCount);
        ar& make_nvp("mMaxParticlesCount", mMaxParticlesCount);
        ar& make_nvp("mPosition", mPosition);
        ar& make_nvp("mEmitRate", mEmitRate);
        ar& make_nvp("mSpriteFileName", mSpriteFileName);
        ar& make_nvp("mSpriteTableName", mSpriteTableName);
        ar& make_nvp("mInitialLifeTime", mInitialLifeTime);
        ar& make_nvp("mParticleColor", mParticleColor);
        ar& make_nvp("mInitialScaleX", mInitialScaleX);
        ar& make_nvp("mInitialScaleY", mInitialScaleY);
        ar& make_nvp("mParticleAffectors", mParticleAffectors);
        ar& make_nvp("mEmitterLifeTime", mEmitterLifeTime);
        ar& make_nvp("mLooped", mLooped);
        ar& make_nvp("mEmitterDelay", mEmitterDelay);
        ar& make_nvp("mBlendMode", mBlendMode);
        ar& make_nvp("mGlobalCoords", mGlobalCoords);
        ar& make_nvp("mUseTails", mUseTails);
        ar& make_nvp("mHeadSizeTex", mTailSettings.mHeadSizeTex);
        ar& make_nvp("mMaxSegments", mTailSettings.mMaxSegments);
        ar& make_nvp("mFadeSpeed", mTailSettings.mFadeSpeed);
        ar& make_nvp("mMinDistSegments", mTailSettings.mMinDistSegments);
        ar& make_nvp("mHeadSize", mTailSettings.mHeadSize);
    }

private:
    // Every record of mParticles below mFreeFrom is alive, while mParticles is still mFreePool: births
    // look for the lowest free record from there instead of from the start. Records die only in the
    // emitter's own passes (ageing, reset, pool changes), which keep this true.
    int mFreeFrom = 0;
    const Particle* mFreePool = nullptr;

    void emit(float dt);
    void initParticle(int index);
    void updateParticles(float dt);
    void rebuildTailBuffers();
    void releaseTails();
};

}  // namespace QX
