// Rotate, rotate sprite and auto rotate.
#include "particles/particle_rotation_affectors.h"

#include <cmath>

#include "particles/particle_emitter.h"
#include "particles/particle_numbers.h"
#include "base/random.h"
#include "files/visitor_archive.h"
#include "files/xml_iarchive.h"
#include "files/xml_oarchive.h"

namespace QX {
namespace {

// min + (max - min) * rand() / 32767.0: one draw; the product, the quotient and the sum in double,
// rounded to a float once at the end.
float drawBetween(float minValue, float maxValue) {
    // Both bounds are widened first, so the subtraction is done in double too. Reversed bounds
    // work: from 3 to 1, a draw of 32767 gives 1. Equal bounds still use up a draw.
    const double low = minValue, high = maxValue;
    return toFloat(low + (high - low) * static_cast<double>(QX::rand()) / 32767.0);
}

// The null test comes first, so poolCount() is only asked of a real emitter.
bool isPoolIndex(const ParticleEmitter* emitter, int index) {
    return emitter && index >= 0 && index < emitter->poolCount();
}

}  // namespace

void ParticleRotateAffector::attach(ParticleEmitter* emitter) {
    ParticleAffector::attach(emitter);
    mRecords.allocate(emitter ? emitter->mMaxParticlesCount : 0);
}

// Fixes speed, centre and coefficient at birth; update() only reads them. The early return comes
// before drawBetween(), so a rejected index takes no draw for the coefficient.
void ParticleRotateAffector::initParticle(int index) {
    if (!mRecords.has(index) || !mEmitter) return;
    Record& record = mRecords.data[index];
    record.angleSpeed = mInitialAngleVelocity.getValue(emitterCurveTime());
    // The centre is where the emitter stands now; if it moves later, this particle keeps circling
    // the old place.
    record.centre = mEmitter->mPosition + mEmitter->ownerPosition();
    record.coefficient = drawBetween(mInitialRotateCoeffMin, mInitialRotateCoeffMax);
}

// Turns the position, not the sprite angle: 2 radians per second over 0.5 s with coefficient 1 is
// a turn of 1 radian.
void ParticleRotateAffector::update(float dt) {
    const int n = walkCount(mRecords.count);
    for (int i = 0; i < n; ++i) {
        Particle& p = mEmitter->mParticles[i];
        if (p.dead) continue;
        const Record& record = mRecords.data[i];
        // The angle and its cosine and sine, each worked out in double and rounded to a float once.
        const float a = toFloat(static_cast<double>(record.angleSpeed) * static_cast<double>(dt) *
                                static_cast<double>(record.coefficient));
        const float c = toFloat(std::cos(static_cast<double>(a)));
        const float s = toFloat(std::sin(static_cast<double>(a)));
        // About the centre under global coordinates, else about the local origin.
        const Vector2f centre = mEmitter->mGlobalCoords ? record.centre : Vector2f();
        // The offset is copied before the position is written, so both new coordinates come from
        // the old ones. A quarter turn takes offset (1, 0) to (0, 1).
        const Vector2f d = mEmitter->mGlobalCoords ? p.position - record.centre : p.position;
        const double cd = c, sd = s;
        p.position = Vector2f(toFloat(static_cast<double>(centre.x) + (cd * d.x - sd * d.y)),
                              toFloat(static_cast<double>(centre.y) + (sd * d.x + cd * d.y)));
    }
}

void ParticleRotateSpriteAffector::attach(ParticleEmitter* emitter) {
    ParticleAffector::attach(emitter);
    mCoefficient.allocate(emitter ? emitter->mMaxParticlesCount : 0);
}

// Both draws come before the index tests, so the random sequence advances equally whether or not
// the index is accepted.
void ParticleRotateSpriteAffector::initParticle(int index) {
    const float angle = drawBetween(mInitialMinAngle, mInitialMaxAngle);
    const float coefficient = drawBetween(mInitialRotateCoeffMin, mInitialRotateCoeffMax);
    // Added, not assigned: a particle already at 30 degrees with a draw of 15 starts at 45. The
    // pool and the coefficient records are tested separately because their sizes are kept
    // separately.
    if (isPoolIndex(mEmitter, index)) mEmitter->mParticles[index].angle += angle;
    if (mCoefficient.has(index)) mCoefficient.data[index] = coefficient;
}

void ParticleRotateSpriteAffector::update(float dt) {
    const int n = walkCount(mCoefficient.count);
    if (n <= 0) return;
    // One sample serves the whole pass, and the coefficient sets particles apart: 90 degrees per
    // second, coefficient 0.5 and a step of 0.1 s add 4.5 degrees. The sum is not wrapped at 360.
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

// Needs the particle's position to be set already. Without this the first update would measure
// from where the slot's previous particle was.
void ParticleAutoRotateAffector::initParticle(int index) {
    if (mLastPosition.has(index) && isPoolIndex(mEmitter, index)) {
        mLastPosition.data[index] = mEmitter->mParticles[index].position;
    }
}

// The time step is unused: the heading comes from the displacement since the last update, whatever
// caused it.
void ParticleAutoRotateAffector::update(float) {
    const int n = walkCount(mLastPosition.count);
    for (int i = 0; i < n; ++i) {
        Particle& p = mEmitter->mParticles[i];
        if (p.dead) continue;
        const Vector2f d = p.position - mLastPosition.data[i];
        const float len = d.length();
        if (len > 0.0005f) {
            const float c = d.x / len;
            // Rounding can push the ratio just past 1 or -1, where acos gives NaN, so the ends are
            // answered directly.
            const float a = c <= -1.0f ? 3.1415927f : (c >= 1.0f ? 0.0f : std::acos(c));
            float degrees = a * 57.29578f;
            // acos covers only 0 to 180 degrees, and the sign of y picks the half. A step of (3,
            // 4) gives about 53.13, a step of (3, -4) about 306.87.
            if (d.y < 0.0f) degrees = 360.0f - degrees;
            p.angle = mDiffAngle + degrees;
        }
        // Stored even after a tiny step, so small steps do not add up: a particle moving 0.0004
        // per update keeps its angle.
        mLastPosition.data[i] = p.position;
    }
}

}  // namespace QX
