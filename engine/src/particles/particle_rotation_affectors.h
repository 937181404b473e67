// Affectors that turn particles: orbiting a centre, spinning the sprite angle, and facing the
// direction of motion.
#pragma once

#include "files/nvp.h"
#include "particles/particle_affector.h"
#include "particles/timed_value_interval.h"
#include "base/vector2.h"

namespace QX {

// Carries particles round a centre by changing their positions. What differs between particles is
// settled at birth in a Record, so later changes to the settings reach only particles born
// afterwards.
class ParticleRotateAffector : public ParticleAffector {
public:
    struct Record {
        float angleSpeed = 0.0f;  // radians per second
        Vector2f centre;
        float coefficient = 1.0f;
    };

    // A virtual function cannot be a template, so each archive type has its own override, and all
    // three forward to fields().
    void serialize(VisitorArchive& ar) override { fields(ar); }
    void serialize(XmlIArchive& ar) override { fields(ar); }
    void serialize(XmlOArchive& ar) override { fields(ar); }
    std::string getClassName() const override { return "ParticleRotateAffector"; }
    void attach(ParticleEmitter* emitter) override;
    void resize(int count) override { mRecords.resize(count); }
    void initParticle(int index) override;
    // About the emitter's global place with global coordinates, else about the local origin.
    void update(float dt) override;

    // Sampled once per particle, at the emitter's curve time when it is born.
    TimedValueInterval<float> mInitialAngleVelocity;
    // With both bounds left at 0 the drawn coefficient is 0 and the particle does not turn; the 1
    // in Record is replaced at birth.
    float mInitialRotateCoeffMin = 0.0f;
    float mInitialRotateCoeffMax = 0.0f;
    AffectorRecords<Record> mRecords;

private:
    // One list serves reading and writing, so the two cannot drift apart. mRecords is left out,
    // being run-time state filled by initParticle().
    template <typename Archive>
    void fields(Archive& ar) {
        ar& make_nvp("mInitialAngleVelocity", mInitialAngleVelocity);
        ar& make_nvp("mInitialRotateCoeffMin", mInitialRotateCoeffMin);
        ar& make_nvp("mInitialRotateCoeffMax", mInitialRotateCoeffMax);
    }
};

// Spins the sprite in place; positions are not touched. Unlike the orbiting affector it keeps only
// the coefficient per particle and reads the speed anew on each update.
class ParticleRotateSpriteAffector : public ParticleAffector {
public:
    void serialize(VisitorArchive& ar) override { fields(ar); }
    void serialize(XmlIArchive& ar) override { fields(ar); }
    void serialize(XmlOArchive& ar) override { fields(ar); }
    std::string getClassName() const override { return "ParticleRotateSpriteAffector"; }
    void attach(ParticleEmitter* emitter) override;
    void resize(int count) override { mCoefficient.resize(count); }
    // Two draws: an angle added to the particle's, then the spin coefficient.
    void initParticle(int index) override;
    void update(float dt) override;

    // Sampled at the emitter's curve time, not the particle's age, so old and new particles share
    // one speed at any moment.
    TimedValueInterval<float> mInitialAngleVelocity;  // degrees per second
    // Bounds in degrees of the starting turn; equal bounds give every particle the same one.
    float mInitialMinAngle = 0.0f;
    float mInitialMaxAngle = 0.0f;
    // Bounds of opposite sign let some particles spin one way and some the other.
    float mInitialRotateCoeffMin = 0.0f;
    float mInitialRotateCoeffMax = 0.0f;
    AffectorRecords<float> mCoefficient;

private:
    template <typename Archive>
    void fields(Archive& ar) {
        ar& make_nvp("mInitialAngleVelocity", mInitialAngleVelocity);
        ar& make_nvp("mInitialMinAngle", mInitialMinAngle);
        ar& make_nvp("mInitialMaxAngle", mInitialMaxAngle);
        ar& make_nvp("mInitialRotateCoeffMin", mInitialRotateCoeffMin);
        ar& make_nvp("mInitialRotateCoeffMax", mInitialRotateCoeffMax);
    }
};

// Assigns the angle instead of adding to it, so for a moving particle any spin added earlier in
// the same step is overwritten.
class ParticleAutoRotateAffector : public ParticleAffector {
public:
    void serialize(VisitorArchive& ar) override { fields(ar); }
    void serialize(XmlIArchive& ar) override { fields(ar); }
    void serialize(XmlOArchive& ar) override { fields(ar); }
    std::string getClassName() const override { return "ParticleAutoRotateAffector"; }
    void attach(ParticleEmitter* emitter) override;
    void resize(int count) override { mLastPosition.resize(count); }
    void initParticle(int index) override;
    // 0 toward +x, 90 toward +y, plus mDiffAngle; a particle that barely moved keeps its angle.
    void update(float dt) override;

    // Degrees added to the heading: with 90 here, motion toward +y gives 180.
    float mDiffAngle = 0.0f;
    // Position at birth or at the end of the last update, indexed like the particle pool.
    AffectorRecords<Vector2f> mLastPosition;

private:
    template <typename Archive>
    void fields(Archive& ar) {
        ar& make_nvp("mDiffAngle", mDiffAngle);
    }
};

}  // namespace QX
