// Gravity, gravity point, linear movement and graphic move.
#include "particles/particle_motion_affectors.h"

#include <cmath>

#include "base/geometry.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_numbers.h"
#include "base/random.h"
#include "files/visitor_archive.h"
#include "files/xml_iarchive.h"
#include "files/xml_oarchive.h"

namespace QX {
namespace {

// Shifts particle positions once per emitter update, after the births and the ageing pass, so a
// newborn can move in the update it was born in and one that has just died is skipped. Each
// affector keeps an array parallel to the emitter's pool: attach sizes it, initParticle writes the
// entry of a birth and update uses it under the same index. Positions are added to, not set, so
// several affectors on one emitter build on each other's result.
double fraction() { return static_cast<double>(QX::rand()) / 32767.0; }

// The motion formulas are worked out in double from the 32-bit values and rounded to a float once,
// where they are stored, so every build gives the same bits.

// 0.5 g dt² + v dt: the distance of one step under constant acceleration.
float stepDistance(float g, float speed, float dt) {
    // With g 100, speed 20 and dt 0.5 this gives 12.5 + 10 = 22.5, and accelerated then raises the
    // speed to 70.
    const double gd = g, t = dt;
    return toFloat(0.5 * gd * t * t + static_cast<double>(speed) * t);
}

// v + g dt.
float accelerated(float speed, float g, float dt) {
    return toFloat(static_cast<double>(speed) + static_cast<double>(g) * static_cast<double>(dt));
}

// p + s d, one component.
float advanced(float position, float s, float direction) {
    return toFloat(static_cast<double>(position) + static_cast<double>(s) * static_cast<double>(direction));
}

double length(double x, double y) { return std::sqrt(x * x + y * y); }

// v / |v| when |v| > 0; a zero vector stays as it is.
Vector2f normalized(const Vector2f& v) {
    const double x = v.x, y = v.y;
    const double n = length(x, y);
    // Written as a negation so that a NaN length also returns here instead of being divided by.
    if (!(n > 0.0)) return v;
    return {toFloat(x / n), toFloat(y / n)};
}

}  // namespace

void ParticleGravityAffector::attach(ParticleEmitter* emitter) {
    ParticleAffector::attach(emitter);
    // Sized by the pool's maximum, so a particle's index serves for its speed too; a null emitter
    // gets no records.
    mSpeed.allocate(emitter ? emitter->mMaxParticlesCount : 0);
}

void ParticleGravityAffector::initParticle(int index) {
    // Records are reused along with their particles: without this a newborn would go on with the
    // speed of the dead one before it.
    if (mSpeed.has(index)) mSpeed.data[index] = 0.0f;
}

void ParticleGravityAffector::update(float dt) {
    const int n = walkCount(mSpeed.count);
    if (n <= 0) return;
    const float g = mForce.getValue(emitterCurveTime());
    // The parts of stepDistance and accelerated that do not depend on the particle, worked out once
    // with the same operations in the same order.
    const double t = dt;
    const double fall = 0.5 * static_cast<double>(g) * t * t;
    const double gain = static_cast<double>(g) * t;
    // The direction is not normalised, so its length scales the fall: (0, 2) moves a particle
    // twice as far as (0, 1).
    const double dirX = mDirection.x, dirY = mDirection.y;
    Particle* particles = mEmitter->mParticles;
    float* speeds = mSpeed.data;
    for (int i = 0; i < n; ++i) {
        Particle& p = particles[i];
        if (p.dead) continue;
        const double speed = speeds[i];
        // Rounded to float before the multiplication, as stepDistance returns it; keeping the
        // double here could change the last bits. It uses the speed from before this step, so the
        // gain is stored only afterwards.
        const double s = toFloat(fall + speed * t);
        p.position.x = toFloat(static_cast<double>(p.position.x) + s * dirX);
        p.position.y = toFloat(static_cast<double>(p.position.y) + s * dirY);
        speeds[i] = toFloat(speed + gain);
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
    // With global coordinates the centre is fixed where the emitter stands at the birth, and does
    // not follow an effect that moves later.
    record.centre = mEmitter->mGlobalCoords ? mEmitter->mPosition + mEmitter->ownerPosition() : Vector2f();
}

void ParticleGravityPointAffector::update(float dt) {
    const int n = walkCount(mRecords.count);
    for (int i = 0; i < n; ++i) {
        Particle& p = mEmitter->mParticles[i];
        if (p.dead) continue;
        Record& record = mRecords.data[i];
        const Vector2f d = normalized(record.centre - p.position);
        // Two numbers are drawn for each live particle even where the direction needs no help, and
        // in separate statements, which fixes their order. Changing either would alter the random
        // sequence.
        const float rx = toFloat(2.0 * fraction() - 1.0);
        const float ry = toFloat(2.0 * fraction() - 1.0);
        const Vector2f r = normalized(Vector2f(rx, ry));
        // 1 away from the centre, 0 exactly on it: there the random direction takes over.
        const double m = toFloat(length(d.x, d.y));
        // For a particle at (0, 0) and a centre at (30, 40), d is (0.6, 0.8) and m about 1, so r
        // all but drops out. On the centre d and m are 0 and r alone remains.
        const Vector2f dir =
            normalized(Vector2f(toFloat(m * d.x + (1.0 - m) * r.x), toFloat(m * d.y + (1.0 - m) * r.y)));
        const float g = mForce.getValue(emitterCurveTime());
        const float s = stepDistance(g, record.speed, dt);
        p.position.x = advanced(p.position.x, s, dir.x);
        p.position.y = advanced(p.position.y, s, dir.y);
        // The speed has no direction of its own, so a particle that overshoots the centre turns
        // round without slowing down.
        record.speed = accelerated(record.speed, g, dt);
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
    // Speed and direction are chosen once at birth; update only reads them, so the path stays
    // straight.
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
        // t is a whole number, so 99 fails and 100 passes. Before that p.angle is left alone, and
        // the sprite does not turn with its path.
        if (t > 99.9) {
            p.angle = heading;
            mAngle.data[i] = heading;
        }
        // The step is laid along the x axis and then turned about the origin: velocity 10 with dt
        // 0.5 moves the particle 5 units, whatever the heading.
        Vector2f step(v, 0.0f);
        rotatePoint(step, heading, Vector2f());
        p.position += step;
    }
}

}  // namespace QX
