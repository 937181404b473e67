// Gravity, gravity point, linear movement and graphic move.
#include "particles/particle_motion_affectors.h"

#include <cmath>

#include "base/geometry.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "base/random.h"
#include "files/visitor_archive.h"
#include "files/xml_iarchive.h"
#include "files/xml_oarchive.h"

namespace QX {
namespace {

double fraction() { return static_cast<double>(QX::rand()) / 32767.0; }

}  // namespace

void ParticleGravityAffector::attach(ParticleEmitter* emitter) {
    ParticleAffector::attach(emitter);
    mSpeed.allocate(emitter ? emitter->mMaxParticlesCount : 0);
}

void ParticleGravityAffector::initParticle(int index) {
    if (mSpeed.has(index)) mSpeed.data[index] = 0.0f;
}

void ParticleGravityAffector::update(float dt) {
    const int n = walkCount(mSpeed.count);
    if (n <= 0) return;
    const float g = mForce.getValue(emitterCurveTime());
    for (int i = 0; i < n; ++i) {
        Particle& p = mEmitter->mParticles[i];
        if (p.dead) continue;
        const float s = 0.5f * g * dt * dt + mSpeed.data[i] * dt;
        p.position.x += s * mDirection.x;
        p.position.y += s * mDirection.y;
        mSpeed.data[i] += g * dt;
    }
}

void ParticleGravityPointAffector::attach(ParticleEmitter* emitter) {
    ParticleAffector::attach(emitter);
    mRecords.allocate(emitter ? emitter->mMaxParticlesCount : 0);
}

void ParticleGravityPointAffector::initParticle(int index) {
    if (!mRecords.has(index) || !mEmitter) return;
    Record& record = mRecords.data[index];
    record.speed = 0.0f;
    record.centre = mEmitter->mGlobalCoords ? mEmitter->mPosition + mEmitter->ownerPosition() : Vector2f();
}

void ParticleGravityPointAffector::update(float dt) {
    const int n = walkCount(mRecords.count);
    for (int i = 0; i < n; ++i) {
        Particle& p = mEmitter->mParticles[i];
        if (p.dead) continue;
        Record& record = mRecords.data[i];
        Vector2f d = record.centre - p.position;
        d.normalize();
        const float rx = static_cast<float>(2.0 * fraction() - 1.0);
        const float ry = static_cast<float>(2.0 * fraction() - 1.0);
        Vector2f r(rx, ry);
        r.normalize();
        const float m = d.length();
        Vector2f dir = d * m + r * (1.0f - m);
        dir.normalize();
        const float g = mForce.getValue(emitterCurveTime());
        const float s = 0.5f * g * dt * dt + record.speed * dt;
        p.position += dir * s;
        record.speed += g * dt;
    }
}

void ParticleLinearMovementAffector::attach(ParticleEmitter* emitter) {
    ParticleAffector::attach(emitter);
    mRecords.allocate(emitter ? emitter->mMaxParticlesCount : 0);
}

void ParticleLinearMovementAffector::initParticle(int index) {
    if (!mRecords.has(index)) return;
    const float r = static_cast<float>(fraction());
    Record& record = mRecords.data[index];
    record.direction = mInitialDirection.at(r);
    record.speed = mInitialVelocity.getValue(emitterCurveTime());
}

void ParticleLinearMovementAffector::update(float dt) {
    const int n = walkCount(mRecords.count);
    for (int i = 0; i < n; ++i) {
        Particle& p = mEmitter->mParticles[i];
        if (p.dead) continue;
        const Record& record = mRecords.data[i];
        p.position += (record.direction * record.speed) * dt;
    }
}

void ParticleGraphicMoveAffector::attach(ParticleEmitter* emitter) {
    ParticleAffector::attach(emitter);
    mAngle.allocate(emitter ? emitter->mMaxParticlesCount : 0);
}

void ParticleGraphicMoveAffector::initParticle(int index) {
    if (mAngle.has(index)) mAngle.data[index] = static_cast<float>(QX::rand() % 360);
}

void ParticleGraphicMoveAffector::update(float dt) {
    const int n = walkCount(mAngle.count);
    for (int i = 0; i < n; ++i) {
        Particle& p = mEmitter->mParticles[i];
        if (p.dead) continue;
        const int t = ParticleEmitter::particleCurveTime(p);
        const float v = mVelocityGraphic.getValue(t) * dt;
        mAngle.data[i] = mAngleGraphic.getValue(t);
        const float heading = mAngle.data[i] + p.angle;
        if (t > 99.9) {
            p.angle = heading;
            mAngle.data[i] = heading;
        }
        Vector2f step(v, 0.0f);
        rotatePoint(step, heading, Vector2f());
        p.position += step;
    }
}

}  // namespace QX
