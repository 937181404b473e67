// The hint ribbons: every trail, flight and effect made once; a launch only rewrites the keys.
#include "game/core/game_state/hints/hint_ribbons.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/random.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "sprite/animation.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"
#include "sprite/trail.h"

namespace HOG {

namespace {

// Builds a fixed set of ribbons, each a trail driven by its own animation and followed by an
// optional head effect, and reuses them for every flight. The constructor lays out the key frames,
// launch() writes new delays and path points into them, and update() moves the animations, then
// the trails, and sets off the burst at the first arrival. The three vectors run in parallel, one
// entry a ribbon, with null for a missing head effect. All trails share one sprite. stop() only
// hides the set, so update() keeps the ribbons moving until the next launch() shows them again.
float unitRandom() { return static_cast<float>(QX::rand()) / 32767.0f; }

// A null effect is accepted because ribbons may have no head. The coefficient goes to each
// emitter: launch() sets 1, and update() sets 0 for a collapsed trail.
void setEmission(QX::ParticleFX* effect, float coef) {
    if (!effect) return;
    for (QX::ParticleEmitter* emitter : effect->mParticleEmitters)
        if (emitter) emitter->setEmitCoef(coef);
}

void renderEffect(QX::ParticleFX* effect) {
    if (!effect) return;
    for (QX::ParticleEmitter* emitter : effect->mParticleEmitters)
        if (emitter) emitter->render(&effect->mPosition);
}

}  // namespace

// At least one path frame is needed because the frame count is a divisor below. Effects are
// created only if the particle system exists and a name was given; otherwise their pointers stay
// null, which the other methods check.
HintRibbons::HintRibbons(QX::Sprite* trailSprite, int count, float curvatureCoef, float flyingTime,
                         float randomStartingDelay, int segmentCount, float trailDuration, int frameCount,
                         const std::string& arrivalEffect, const std::string& headEffect)
    : mCount(std::max(count, 0)),
      mCurvatureCoef(curvatureCoef),
      mFlyingTime(flyingTime),
      mRandomStartingDelay(randomStartingDelay),
      mSegmentCount(std::max(segmentCount, 2)),
      mFrameCount(std::max(frameCount, 1)),
      mSprite(trailSprite) {
    QX::ParticleSystem* particles = QX::ParticleSystem::instancePtr();
    if (particles && !arrivalEffect.empty()) mArrivalEffect = particles->createFX(arrivalEffect);
    if (mArrivalEffect) mArrivalEffect->mPlaying = false;

    // Each path frame is shorter than the one before, so the ribbon speeds up towards the target.
    // With a flying time of 0.7 and 5 frames the base is 0.14 and each step takes off 0.0196:
    // 0.14, 0.1204, 0.1008, 0.0812, 0.0616, together 0.504.
    const float base = mFlyingTime / static_cast<float>(mFrameCount);
    for (int i = 0; i < mCount; ++i) {
        auto trail = std::make_unique<QX::Trail>(mSprite, trailDuration, mSegmentCount, QX::Vector2f(0.0f, 0.0f));
        QX::ParticleFX* head = particles && !headEffect.empty() ? particles->createFX(headEffect) : nullptr;
        if (head) {
            head->mPosition = QX::Vector2f(0.0f, 0.0f);
            head->mPlaying = false;
        }
        auto* animation = new QX::Animation();
        animation->setSmooth(true);
        trail->bindAnimation(animation);
        // The animation holds the address of the head's position and writes to it, so the head
        // effect has to outlive the animation.
        if (head) animation->bindParameter<QX::Vector2f>("pos2", &head->mPosition);
        // Frame 0 is the wait before the flight; its length here is a placeholder that launch()
        // replaces with the ribbon's starting delay. The path frames follow as 1 to mFrameCount.
        animation->addFrame(1.0f);
        for (int j = 1; j <= mFrameCount; ++j) {
            const float shortened = static_cast<float>(j - 1) / static_cast<float>(mFrameCount) * base * kShortening;
            animation->addFrame(base - shortened);
        }
        animation->loop = false;
        animation->playing = false;
        mTrails.push_back(std::move(trail));
        mAnimations.push_back(animation);
        mHeadEffects.push_back(head);
    }
}

// The order matters. Animations are bound to the trails and to the head positions, so they go
// first; trails use the sprite, so they go before it is released; the effects go last, when
// nothing points into them any more.
HintRibbons::~HintRibbons() {
    for (QX::Animation* animation : mAnimations) {
        animation->clear();
        delete animation;
    }
    mAnimations.clear();
    mTrails.clear();
    // One sprite for every ribbon: released once.
    if (mSprite) {
        if (auto* sprites = QX::SpriteManager<QX::Sprite>::instancePtr()) sprites->releaseSprite(mSprite);
        mSprite = nullptr;
    }
    if (QX::ParticleSystem* particles = QX::ParticleSystem::instancePtr()) {
        for (QX::ParticleFX* head : mHeadEffects) particles->destroyFX(head);
        particles->destroyFX(mArrivalEffect);
    }
    mHeadEffects.clear();
    mArrivalEffect = nullptr;
}

void HintRibbons::launch(QX::Vector2f target, QX::Vector2f start) {
    mLaunched = true;
    mArrived = false;
    mActive = true;
    mTarget = target;

    // The weights spread the starts over the delay; all-zero draws would make 0 / 0.
    std::vector<float> weights(static_cast<size_t>(mCount));
    float total = 0.0f;
    for (float& weight : weights) {
        weight = unitRandom();
        total += weight;
    }
    if (!(total > 0.0f)) {
        std::fill(weights.begin(), weights.end(), 1.0f);
        total = static_cast<float>(mCount);
    }

    const QX::Vector2f delta = target - start;
    const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    // A start on the target has no direction: the path then only carries the jitter along no axis.
    const QX::Vector2f unit = length > 0.0f ? QX::Vector2f(delta.x / length, delta.y / length) : QX::Vector2f(0, 0);
    // The path's direction turned by a quarter, the axis along which bow and jitter push a key
    // sideways.
    const QX::Vector2f normal(-unit.y, unit.x);
    // The bow grows with the distance: 400 units at a coefficient of 0.5 give 200.
    const float bow = length * mCurvatureCoef;

    float startTime = 0.0f;
    for (int i = 0; i < mCount; ++i) {
        const size_t at = static_cast<size_t>(i);
        QX::Trail& trail = *mTrails[at];
        QX::Animation& animation = *mAnimations[at];
        QX::ParticleFX* head = mHeadEffects[at];
        if (mSprite) {
            for (QX::Color* color : mSprite->vertexColors) *color = QX::kWhite;
        }
        trail.setDuration(1.0f);

        // The delays add up, so ribbons leave in index order and the last one leaves when the full
        // delay has passed. Weights 0.2, 0.6, 0.2 over a delay of 4 give starts at 0.8, 3.2 and
        // 4.0.
        startTime += weights[at] / total * mRandomStartingDelay;
        // Stopped and rewound before its keys are rewritten, and set playing again only when the
        // whole path is in place.
        animation.playing = false;
        animation.time = 0.0f;
        trail.reset(start);
        animation.durations()[0] = startTime;
        animation.getParameterKey<QX::Vector2f>("pos", 0) = start;
        if (head) animation.getParameterKey<QX::Vector2f>("pos2", 0) = start;

        // A positive bow of 200 gives each ribbon its own amplitude between -200 and 200, so the
        // set fans out to both sides. A negative coefficient skips the draw: every ribbon gets the
        // same full amplitude on one side.
        const float amplitude = bow > 0.0f ? bow * (2.0f * unitRandom() - 1.0f) : -bow;
        for (int j = 1; j <= mFrameCount; ++j) {
            // Above 1.4 of 2 means about three keys in ten use a full sine wave instead of a half
            // one. The draw is made per key, so one path can mix both, which makes it waver.
            const float wave = 2.0f * unitRandom() > 1.4f ? 2.0f : 1.0f;
            // Runs from 0 at key 1 to 1 at the last key: 0, 0.25, 0.5, 0.75, 1 for five. A single
            // key takes 1 directly, since the division would be 0 / 0.
            const float t = mFrameCount > 1 ? static_cast<float>(j - 1) / static_cast<float>(mFrameCount - 1) : 1.0f;
            float jitter = 100.0f * unitRandom() - 50.0f;
            if (j == mFrameCount) jitter = 0.0f;
            const float side = amplitude * std::sin(std::numbers::pi_v<float> * wave * t) + jitter;
            QX::Vector2f key(start.x + t * delta.x + side * normal.x, start.y + t * delta.y + side * normal.y);
            // The last key is the target itself, not a sine's rounding away from it.
            if (j == mFrameCount) key = target;
            animation.getParameterKey<QX::Vector2f>("pos", static_cast<unsigned>(j)) = key;
            if (head) animation.getParameterKey<QX::Vector2f>("pos2", static_cast<unsigned>(j)) = key;
        }
        animation.playing = true;
        animation.update(0.0f);
        if (head) {
            head->restart();
            // Emission has to be turned back on, as update() may have set it to 0 when the last
            // flight came to rest.
            setEmission(head, 1.0f);
        }
    }
}

// The burst stands where the ribbon's head is, which can be up to kArrivalDistance off the target.
// The arrival is recorded and counted even when there is no effect to show.
void HintRibbons::startArrival(QX::Vector2f at) {
    mArrived = true;
    ++mArrivalCount;
    mArrivalAlpha = 1.0f;
    if (!mArrivalEffect) return;
    for (QX::ParticleEmitter* emitter : mArrivalEffect->mParticleEmitters)
        if (emitter) emitter->setAlpha(mArrivalAlpha);
    mArrivalEffect->restart();
    mArrivalShown = true;
    mArrivalEffect->mPosition = at;
}

void HintRibbons::update(float dt) {
    // Before the first flight nothing moves: the heads rest where the trails were built.
    if (!mLaunched) return;
    for (int i = 0; i < mCount; ++i) {
        const size_t at = static_cast<size_t>(i);
        QX::Trail& trail = *mTrails[at];
        // The animation moves first and the trail follows, so the distance below is measured from
        // this frame's head. mArrived lets only the first ribbon near the target set off the
        // burst.
        mAnimations[at]->update(dt);
        trail.update(dt);
        const QX::Vector2f gap = trail.head - mTarget;
        if (!mArrived && std::sqrt(gap.x * gap.x + gap.y * gap.y) < kArrivalDistance) startArrival(trail.head);
        if (QX::ParticleFX* head = mHeadEffects[at]) {
            head->update(dt);
            const auto& points = trail.getPoints();
            // The ends can be compared only when there are two points.
            if (points.size() >= 2) {
                const QX::Vector2f span = points.back() - points.front();
                // Collapsed onto the resting head: the head stops emitting.
                if (std::sqrt(span.x * span.x + span.y * span.y) < 1.0f) setEmission(head, 0.0f);
            }
        }
    }
    if (mArrivalEffect && mArrivalEffect->mPlaying) mArrivalEffect->update(dt);
}

void HintRibbons::render() {
    if (!mActive) return;
    for (int i = 0; i < mCount; ++i) {
        const QX::Trail& trail = *mTrails[static_cast<size_t>(i)];
        // A ribbon gathered on one point (waiting at the button, or come to rest) has no length to
        // draw: its edges would fan out into a blot.
        if (trail.getLength() >= kMinDrawnLength) mTrails[static_cast<size_t>(i)]->render();
        // Drawn even when its ribbon is too short to draw.
        renderEffect(mHeadEffects[static_cast<size_t>(i)]);
    }
    // Once for the set, after every ribbon.
    if (mArrivalShown) renderEffect(mArrivalEffect);
}

// mLaunched and the flights are untouched. A ribbon that arrives after this still counts as an
// arrival, but render() draws nothing until launch() sets mActive again.
void HintRibbons::stop() {
    if (!mActive) return;
    if (mArrivalEffect) {
        mArrivalEffect->restart();
        mArrivalEffect->mPlaying = false;
    }
    mArrivalAlpha = 0.0f;
    mArrivalShown = false;
    mActive = false;
}

bool HintRibbons::isFinished() const {
    return std::all_of(mAnimations.begin(), mAnimations.end(), [](const QX::Animation* animation) {
        return !animation->loop && animation->time >= animation->total;
    });
}

}  // namespace HOG
