// Rotate, rotate sprite and auto rotate.
#include "particles/particle_rotation_affectors.h"

#include <cmath>

#include "particles/particle_emitter.h"
#include "base/random.h"
#include "files/visitor_archive.h"
#include "files/xml_iarchive.h"
#include "files/xml_oarchive.h"

namespace QX {
namespace {

// min + (max - min) * rand() / 32767.0: the product in floats, the rest in doubles.
float drawBetween(float minValue, float maxValue) {
    const float product = (maxValue - minValue) * static_cast<float>(QX::rand());
    return static_cast<float>(static_cast<double>(minValue) + static_cast<double>(product) / 32767.0);
}

bool isPoolIndex(const ParticleEmitter* emitter, int index) {
    return emitter && index >= 0 && index < emitter->poolCount();
}

}  // namespace

void ParticleRotateAffector::attach(ParticleEmitter* emitter) {
    ParticleAffector::attach(emitter);
    mRecords.allocate(emitter ? emitter->mMaxParticlesCount : 0);
}

void ParticleRotateAffector::initParticle(int index) {
    if (!mRecords.has(index) || !mEmitter) return;
    Record& record = mRecords.data[index];
    record.angleSpeed = mInitialAngleVelocity.getValue(emitterCurveTime());
    record.centre = mEmitter->mPosition + mEmitter->ownerPosition();
    record.coefficient = drawBetween(mInitialRotateCoeffMin, mInitialRotateCoeffMax);
}

void ParticleRotateAffector::update(float dt) {
    const int n = walkCount(mRecords.count);
    for (int i = 0; i < n; ++i) {
        Particle& p = mEmitter->mParticles[i];
        if (p.dead) continue;
        const Record& record = mRecords.data[i];
        const float a = record.angleSpeed * dt * record.coefficient;
        const float c = std::cos(a);
        const float s = std::sin(a);
        if (mEmitter->mGlobalCoords) {
            const Vector2f d = p.position - record.centre;
            p.position = record.centre + Vector2f(c * d.x - s * d.y, s * d.x + c * d.y);
        } else {
            const Vector2f q = p.position;
            p.position = Vector2f(c * q.x - s * q.y, s * q.x + c * q.y);
        }
    }
}

void ParticleRotateSpriteAffector::attach(ParticleEmitter* emitter) {
    ParticleAffector::attach(emitter);
    mCoefficient.allocate(emitter ? emitter->mMaxParticlesCount : 0);
}

void ParticleRotateSpriteAffector::initParticle(int index) {
    const float angle = drawBetween(mInitialMinAngle, mInitialMaxAngle);
    const float coefficient = drawBetween(mInitialRotateCoeffMin, mInitialRotateCoeffMax);
    if (isPoolIndex(mEmitter, index)) mEmitter->mParticles[index].angle += angle;
    if (mCoefficient.has(index)) mCoefficient.data[index] = coefficient;
}

void ParticleRotateSpriteAffector::update(float dt) {
    const int n = walkCount(mCoefficient.count);
    if (n <= 0) return;
    const float w = mInitialAngleVelocity.getValue(emitterCurveTime());
    for (int i = 0; i < n; ++i) {
        Particle& p = mEmitter->mParticles[i];
        if (p.dead) continue;
        p.angle += w * (mCoefficient.data[i] * dt);
    }
}

void ParticleAutoRotateAffector::attach(ParticleEmitter* emitter) {
    ParticleAffector::attach(emitter);
    mLastPosition.allocate(emitter ? emitter->mMaxParticlesCount : 0);
}

void ParticleAutoRotateAffector::initParticle(int index) {
    if (mLastPosition.has(index) && isPoolIndex(mEmitter, index)) {
        mLastPosition.data[index] = mEmitter->mParticles[index].position;
    }
}

void ParticleAutoRotateAffector::update(float) {
    const int n = walkCount(mLastPosition.count);
    for (int i = 0; i < n; ++i) {
        Particle& p = mEmitter->mParticles[i];
        if (p.dead) continue;
        const Vector2f d = p.position - mLastPosition.data[i];
        const float len = d.length();
        if (len > 0.0005f) {
            const float c = d.x / len;
            const float a = c <= -1.0f ? 3.1415927f : (c >= 1.0f ? 0.0f : std::acos(c));
            float degrees = a * 57.29578f;
            if (d.y < 0.0f) degrees = 360.0f - degrees;
            p.angle = mDiffAngle + degrees;
        }
        mLastPosition.data[i] = p.position;
    }
}

}  // namespace QX
