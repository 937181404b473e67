// Emission by rate with its accumulator, birth values, the ageing pass, pool changes, tails and
// drawing through the emitter's one sprite.
#include "particles/particle_emitter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "particles/line_memo.h"
#include "particles/object_factory.h"
#include "particles/particle_drawing.h"
#include "particles/particle_fx.h"
#include "particles/particle_numbers.h"
#include "files/visitor_archive.h"
#include "files/xml_iarchive.h"
#include "files/xml_oarchive.h"

namespace QX {
namespace {

// The interval of a rate that does not emit.
constexpr float kNoEmissionInterval = 1e11f;

}  // namespace

ParticleEmitter::ParticleEmitter() = default;

ParticleEmitter::ParticleEmitter(const ParticleEmitter& other)
    : mMinParticlesCount(other.mMinParticlesCount),
      mMaxParticlesCount(other.mMaxParticlesCount),
      mPosition(other.mPosition),
      mEmitRate(other.mEmitRate),
      mSpriteFileName(other.mSpriteFileName),
      mSpriteTableName(other.mSpriteTableName),
      mInitialLifeTime(other.mInitialLifeTime),
      mParticleColor(other.mParticleColor),
      mInitialScaleX(other.mInitialScaleX),
      mInitialScaleY(other.mInitialScaleY),
      mEmitterLifeTime(other.mEmitterLifeTime),
      mTime(other.mTime),
      mLooped(other.mLooped),
      mPoolSize(other.mMaxParticlesCount),
      mGlobalCoords(other.mGlobalCoords),
      mEmitterDelay(other.mEmitterDelay),
      mBlendMode(other.mBlendMode),
      mUseTails(other.mUseTails),
      mTailSettings(other.mTailSettings) {
    if (other.mSprite) mSprite = copyParticleSprite(*other.mSprite);
    mParticleAffectors.reserve(other.mParticleAffectors.size());
    ObjectFactory* factory = ObjectFactory::instancePtr();
    for (const ParticleAffector* affector : other.mParticleAffectors) {
        if (!affector) continue;
        ParticleAffector* copy = factory ? factory->clone<ParticleAffector>(*affector) : copyObject(*affector);
        // A full arena leaves the affector out; nothing may call into a missing one.
        if (copy) mParticleAffectors.push_back(copy);
    }
}

ParticleEmitter::~ParticleEmitter() {
    for (ParticleAffector* affector : mParticleAffectors) destroyInPlace(affector);
    mParticleAffectors.clear();
    releaseTails();
}

void ParticleEmitter::releaseTails() {
    const int n = poolCount();
    for (int i = 0; i < n; ++i) {
        delete mParticles[i].tail;
        mParticles[i].tail = nullptr;
    }
}

void ParticleEmitter::serialize(XmlIArchive& ar) {
    serializeFields(ar);
    // Elements whose class could not be made leave no hole in the list.
    mParticleAffectors.erase(std::remove(mParticleAffectors.begin(), mParticleAffectors.end(), nullptr),
                             mParticleAffectors.end());
}

int ParticleEmitter::getCurveTime() const {
    const double time = mTime;
    if (mEmitterLifeTime > 0.0f) return toCurveTime(time * 100.0 / static_cast<double>(mEmitterLifeTime));
    return toCurveTime(time * 10.0);
}

int ParticleEmitter::particleCurveTime(const Particle& particle) {
    return QX::particleCurveTime(particle.age, particle.life);
}

uint8_t ParticleEmitter::drawAlpha(uint8_t alpha, float coef) { return particleDrawAlpha(alpha, coef); }

Vector2f ParticleEmitter::ownerPosition() const { return mOwner ? mOwner->mPosition : Vector2f(); }

void ParticleEmitter::init() {
    releaseTails();
    mPoolSize = mMaxParticlesCount;
    mParticles = particleArena().allocateArray<Particle>(mMaxParticlesCount);
    // A pool the arena could not supply counts as empty.
    if (!mParticles && mPoolSize > 0) mPoolSize = 0;
    if (!mSprite && !mSpriteFileName.empty() && !mSpriteTableName.empty()) {
        mSprite = createParticleSprite(mSpriteFileName, mSpriteTableName);
    }
    for (ParticleAffector* affector : mParticleAffectors) affector->attach(this);
    reset();
}

void ParticleEmitter::update(float dt) {
    mTime += dt;
    if (mEmitterLifeTime > 0.0f && mLooped && mTime > mEmitterLifeTime) mTime = 0.0f;
    // A dead owner stops emission. Of the two ways an effect dies only its ended animation needs
    // asking: when every emitter has finished, this one has too and emits nothing anyway, and asking
    // the whole effect from each emitter would make an update cost the square of the emitter count.
    const bool ownerDead = mOwner && mOwner->mFinished;
    if (!ownerDead && mTime > mEmitterDelay && (mLooped || mEmitterLifeTime > mTime)) emit(dt);
    updateParticles(dt);
    for (ParticleAffector* affector : mParticleAffectors) affector->update(dt);
}

void ParticleEmitter::emit(float dt) {
    if (mEmitterLifeTime >= 0.0f && mTime >= mEmitterLifeTime) return;
    mEmitAccumulator += dt;
    if (!std::isfinite(mEmitAccumulator)) mEmitAccumulator = 0.0f;
    const float rate = mEmitRate.getValue(getCurveTime()) * mEmitCoef;
    // A rate that is not a number or infinite emits nothing, like one of zero: an interval of 0
    // would never end the loop below.
    float interval = kNoEmissionInterval;
    if (rate > 0.0f && std::isfinite(rate)) interval = 1.0f / rate;
    if (!(interval > 0.0f)) interval = kNoEmissionInterval;

    const int n = poolCount();
    int searchFrom = mParticles == mFreePool ? std::clamp(mFreeFrom, 0, std::max(n, 0)) : 0;
    // However the loop ends, the records below searchFrom are alive.
    mFreePool = mParticles;
    while (mEmitAccumulator > interval) {
        mFreeFrom = searchFrom;
        if (mAliveCount >= mMaxParticlesCount) {
            mEmitAccumulator = 0.0f;
            return;
        }
        // Births take the lowest free record; those below the last one taken are all alive.
        int index = -1;
        for (int i = searchFrom; i < n; ++i) {
            if (mParticles[i].dead) {
                index = i;
                break;
            }
        }
        if (index < 0) {
            mFreeFrom = n;
            // No record left: spend the accumulator at once the way the loop would, ending in
            // (0, interval], instead of one pass per interval.
            float rest = std::fmod(mEmitAccumulator, interval);
            if (!(rest > 0.0f)) rest = interval;
            mEmitAccumulator = std::min(rest, interval);
            return;
        }
        searchFrom = index + 1;
        initParticle(index);
        initParticlePosition(index);
        for (ParticleAffector* affector : mParticleAffectors) affector->initParticle(index);
        if (mGlobalCoords) mParticles[index].position += mPosition + ownerPosition();
        mEmitAccumulator -= interval;
    }
    mFreeFrom = searchFrom;
}

void ParticleEmitter::initParticle(int index) {
    Particle& p = mParticles[index];
    p.dead = 0;
    p.life = mInitialLifeTime.getValue(getCurveTime());
    p.age = 0.0f;
    p.color = mParticleColor.getValue(0);
    p.scaleX = mInitialScaleX.getValue(0);
    p.scaleY = mInitialScaleY.getValue(0);
    p.position = mPosition;
    p.angle = 0.0f;
    if (mUseTails && p.tail) p.tail->empty();
}

void ParticleEmitter::updateParticles(float dt) {
    if (mPoolSize != mMaxParticlesCount) resizePool();
    if (mUseTails && mTailBuffersSegments != mTailSettings.mMaxSegments) rebuildTailBuffers();
    mAliveCount = 0;
    const int n = poolCount();
    const Vector2f shift = mPosition + ownerPosition();
    // Particles share a handful of curve times: each curve is read once per time in the pass, the
    // three of a time together.
    LineMemo<Color> color(mParticleColor);
    LineMemo<float> scaleX(mInitialScaleX);
    LineMemo<float> scaleY(mInitialScaleY);
    struct Looks {
        Color color;
        float scaleX, scaleY;
    };
    constexpr int kTimes = 101;
    std::array<bool, kTimes> known{};
    std::array<Looks, kTimes> looks;
    // The pass keeps what it needs in locals: its stores to the records (a byte among them) may
    // alias any member, which would otherwise be read again for every particle.
    Particle* const particles = mParticles;
    const bool tails = mUseTails;
    int alive = 0;
    int firstFree = n;
    for (int i = 0; i < n; ++i) {
        Particle& p = particles[i];
        if (p.dead) {
            if (firstFree > i) firstFree = i;
            continue;
        }
        p.age += dt;
        p.life -= dt;
        const int x = particleCurveTime(p);
        if (x >= 0 && x < kTimes) {
            Looks& at = looks[static_cast<size_t>(x)];
            if (!known[static_cast<size_t>(x)]) {
                at = {color.at(x), scaleX.at(x), scaleY.at(x)};
                known[static_cast<size_t>(x)] = true;
            }
            p.color = at.color;
            p.scaleX = at.scaleX;
            p.scaleY = at.scaleY;
        } else {
            p.color = color.at(x);
            p.scaleX = scaleX.at(x);
            p.scaleY = scaleY.at(x);
        }
        if (!(p.life > 0.0f)) p.dead = 1;
        if (tails && p.tail) {
            p.tail->width = p.scaleY * mTailSettings.mFrameHeight;
            p.tail->update(dt, mGlobalCoords ? p.position : p.position + shift);
        }
        if (!p.dead) {
            ++alive;
        } else if (firstFree > i) {
            firstFree = i;
        }
    }
    mAliveCount = alive;
    mFreeFrom = firstFree;
    mFreePool = particles;
    mTailBuffersSegments = mTailSettings.mMaxSegments;
}

void ParticleEmitter::rebuildTailBuffers() {
    mTailSettings.mPointsPerTail = mTailSettings.pointsPerTail();
    const int n = poolCount();
    for (int i = 0; i < n; ++i) {
        if (mParticles[i].tail) mParticles[i].tail->init(mSprite, &mTailSettings);
    }
}

void ParticleEmitter::resizePool() {
    if (mMaxParticlesCount < 0) {
        mMaxParticlesCount = mPoolSize;
        return;
    }
    Particle* fresh = particleArena().allocateArray<Particle>(mMaxParticlesCount);
    const int oldCount = poolCount();
    const int newCount = fresh ? mMaxParticlesCount : 0;
    const int keep = std::min(oldCount, newCount);
    for (int i = 0; i < keep; ++i) fresh[i] = mParticles[i];
    for (int i = keep; i < oldCount; ++i) {
        delete mParticles[i].tail;
        mParticles[i].tail = nullptr;
    }
    mParticles = fresh;
    mFreePool = nullptr;  // a new array: births look from its start
    // A pool the arena could not supply counts as empty; the next pass tries again.
    mPoolSize = newCount;
    for (ParticleAffector* affector : mParticleAffectors) affector->resize(mMaxParticlesCount);
}

bool ParticleEmitter::isFinished() const {
    if (mLooped || mTime < mEmitterLifeTime) return false;
    const int n = poolCount();
    for (int i = 0; i < n; ++i) {
        if (!mParticles[i].dead) return false;
    }
    return true;
}

void ParticleEmitter::reset() {
    mTime = 0.0f;
    mEmitAccumulator = 0.0f;
    if (mSprite) resetParticleSpriteGrid(*mSprite);
    const int n = poolCount();
    mFreeFrom = 0;
    for (int i = 0; i < n; ++i) {
        Particle& p = mParticles[i];
        if (mUseTails && p.tail) p.tail->empty();
        p.dead = 1;
        p.position = Vector2f();
        p.angle = 0.0f;
        p.life = 0.0f;
        p.age = 0.0f;
        p.scaleX = 1.0f;
        p.scaleY = 1.0f;
    }
    if (mUseTails) {
        if (mSprite) {
            particleSpriteFrame(*mSprite, mTailSettings.mFrameWidth, mTailSettings.mFrameHeight,
                                mTailSettings.mFrameLeft, mTailSettings.mFrameTop);
        }
        mTailSettings.mPointsPerTail = mTailSettings.pointsPerTail();
        for (int i = 0; i < n; ++i) {
            Particle& p = mParticles[i];
            if (p.tail) continue;
            p.tail = new ParticleTail();
            p.tail->init(mSprite, &mTailSettings);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            if (mParticles[i].tail) mParticles[i].tail->releasePoints();
        }
    }
    mAliveCount = 0;
    update(0.0f);
}

void ParticleEmitter::render(const Vector2f* offset) {
    if (!mSprite) return;
    const Vector2f at = offset ? *offset : Vector2f();
    const Vector2f size = particleSpriteSize(*mSprite);
    const int n = poolCount();
    std::optional<ParticleQuadWriter> writer;
    // Nothing looks at the sprite's record between two particles: it gets the last quad at the end.
    if (!mUseTails) writer.emplace(*mSprite, mAliveCount, false);
    const bool direct = writer && writer->usable();
    int alphaIn = -1;
    uint32_t alphaOut = 0;
    if (direct) {
        // The common case on its own: no per-particle choice between tails, posing and writing.
        ParticlePoolLook look;
        look.global = mGlobalCoords;
        look.origin = mPosition;
        look.offset = at;
        look.size = size;
        look.alpha = mAlpha;
        look.blendMode = mBlendMode;
        writer->drawPool(mParticles, n, look);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const Particle& p = mParticles[i];
        if (p.dead) continue;
        ParticlePose local;
        ParticlePose& pose = direct ? writer->pose() : local;
        const Vector2f where = (mUseTails || mGlobalCoords) ? p.position : p.position + mPosition + at;
        const Vector2f half = mUseTails ? Vector2f() : Vector2f(size.x * p.scaleX * 0.5f, size.y * p.scaleY * 0.5f);
        // Particles mostly share an alpha: the last one's scaled value is kept.
        if (p.color.a() != alphaIn) {
            alphaIn = p.color.a();
            alphaOut = static_cast<uint32_t>(drawAlpha(alphaIn, mAlpha)) << 24;
        }
        pose.color = Color((p.color.value & 0x00FFFFFFu) | alphaOut);
        pose.blendMode = mBlendMode;
        pose.rotationCenter = half;
        if (!mUseTails) {
            pose.position = where - half;
            pose.scale = Vector2f(p.scaleX, p.scaleY);
            pose.angle = p.angle;
            if (direct) {
                writer->draw();
            } else {
                poseParticleSprite(*mSprite, pose, true);
            }
        } else if (p.tail) {
            // Tail points are already in the owner's space: the sprite stays at the origin, unturned.
            pose.position = Vector2f();
            pose.scale = Vector2f(1.0f, 1.0f);
            pose.angle = 0.0f;
            poseParticleSprite(*mSprite, pose, false);
            p.tail->draw();
        }
    }
}

}  // namespace QX
