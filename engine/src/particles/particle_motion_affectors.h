// Affectors that move particles: gravity along a direction, gravity towards a point fixed at
// birth, a constant velocity drawn at birth, and a heading and speed read from curves over life.
#pragma once

#include "files/nvp.h"
#include "particles/particle_affector.h"
#include "particles/timed_value_interval.h"
#include "particles/value_range.h"
#include "base/vector2.h"

namespace QX {

class ParticleGravityAffector : public ParticleAffector {
public:
    void serialize(VisitorArchive& ar) override { fields(ar); }
    void serialize(XmlIArchive& ar) override { fields(ar); }
    void serialize(XmlOArchive& ar) override { fields(ar); }
    std::string getClassName() const override { return "ParticleGravityAffector"; }
    void attach(ParticleEmitter* emitter) override;
    void resize(int count) override { mSpeed.resize(count); }
    void initParticle(int index) override;
    void update(float dt) override;

    TimedValueInterval<float> mForce{0.0f, 5.0f};
    Vector2f mDirection{0.0f, 1.0f};  // not normalised: its length scales the motion
    AffectorRecords<float> mSpeed;

private:
    template <typename Archive>
    void fields(Archive& ar) {
        ar& make_nvp("mForce", mForce);
        ar& make_nvp("mDirection", mDirection);
    }
};

class ParticleGravityPointAffector : public ParticleAffector {
public:
    struct Record {
        float speed = 0.0f;
        Vector2f centre;
    };

    void serialize(VisitorArchive& ar) override { fields(ar); }
    void serialize(XmlIArchive& ar) override { fields(ar); }
    void serialize(XmlOArchive& ar) override { fields(ar); }
    std::string getClassName() const override { return "ParticleGravityPointAffector"; }
    void attach(ParticleEmitter* emitter) override;
    void resize(int count) override { mRecords.resize(count); }
    void initParticle(int index) override;
    // Two draws per live particle: a particle on its centre moves off in a random direction.
    void update(float dt) override;

    TimedValueInterval<float> mForce;
    float mMaxVelocity = 0.0f;  // read and written, but the speed is not limited
    AffectorRecords<Record> mRecords;

private:
    template <typename Archive>
    void fields(Archive& ar) {
        ar& make_nvp("mForce", mForce);
        ar& make_nvp("mMaxVelocity", mMaxVelocity);
    }
};

class ParticleLinearMovementAffector : public ParticleAffector {
public:
    struct Record {
        Vector2f direction;
        float speed = 0.0f;
    };

    void serialize(VisitorArchive& ar) override { fields(ar); }
    void serialize(XmlIArchive& ar) override { fields(ar); }
    void serialize(XmlOArchive& ar) override { fields(ar); }
    std::string getClassName() const override { return "ParticleLinearMovementAffector"; }
    void attach(ParticleEmitter* emitter) override;
    void resize(int count) override { mRecords.resize(count); }
    // One draw: the direction lies on the segment between the two bounds.
    void initParticle(int index) override;
    void update(float dt) override;

    ValueRange<Vector2f> mInitialDirection;
    TimedValueInterval<float> mInitialVelocity;
    AffectorRecords<Record> mRecords;

private:
    template <typename Archive>
    void fields(Archive& ar) {
        ar& make_nvp("mInitialDirection", mInitialDirection);
        ar& make_nvp("mInitialVelocity", mInitialVelocity);
    }
};

class ParticleGraphicMoveAffector : public ParticleAffector {
public:
    void serialize(VisitorArchive& ar) override { fields(ar); }
    void serialize(XmlIArchive& ar) override { fields(ar); }
    void serialize(XmlOArchive& ar) override { fields(ar); }
    std::string getClassName() const override { return "ParticleGraphicMoveAffector"; }
    void attach(ParticleEmitter* emitter) override;
    void resize(int count) override { mAngle.resize(count); }
    void initParticle(int index) override;
    // Moves along the particle's own angle turned by the angle curve, at the velocity curve's speed.
    void update(float dt) override;

    TimedValueInterval<float> mAngleGraphic;
    TimedValueInterval<float> mVelocityGraphic;
    AffectorRecords<float> mAngle;

private:
    template <typename Archive>
    void fields(Archive& ar) {
        ar& make_nvp("mAngleGraphic", mAngleGraphic);
        ar& make_nvp("mVelocityGraphic", mVelocityGraphic);
    }
};

}  // namespace QX
