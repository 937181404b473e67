// The look of a hint: glowing ribbons that leave the button one after another, fly on wavering
// bowed paths to a target point and set off a burst where the first of them arrives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/vector2.h"

namespace QX {
class Animation;
class ParticleFX;
class Sprite;
class Trail;
}  // namespace QX

namespace HOG {

class HintRibbons {
public:
    // A head nearer than this to the target counts as arrived.
    static constexpr float kArrivalDistance = 10.0f;
    // How much shorter each path key is than the one before, as a share of the first.
    static constexpr float kShortening = 0.7f;
    // A trail shorter than this is not drawn.
    static constexpr float kMinDrawnLength = 1.0f;

    // Takes the trail sprite over (shared by every ribbon, released once). A segment count below 2
    // is taken as 2, a frame count below 1 as 1 and a negative ribbon count as none.
    HintRibbons(QX::Sprite* trailSprite, int count, float curvatureCoef, float flyingTime, float randomStartingDelay,
                int segmentCount, float trailDuration, int frameCount, const std::string& arrivalEffect,
                const std::string& headEffect);
    ~HintRibbons();
    HintRibbons(const HintRibbons&) = delete;
    HintRibbons& operator=(const HintRibbons&) = delete;

    // Restarts every ribbon from start towards target, whatever they were doing.
    void launch(QX::Vector2f target, QX::Vector2f start);
    void update(float dt);
    void render();
    // Hides the set and puts the burst away; the ribbons go on moving unseen.
    void stop();
    // Every ribbon's flight has run its planned length (an empty set is finished).
    bool isFinished() const;

    int count() const { return mCount; }
    const QX::Trail& trail(int index) const { return *mTrails[static_cast<size_t>(index)]; }
    QX::Animation& animation(int index) const { return *mAnimations[static_cast<size_t>(index)]; }
    QX::ParticleFX* headEffect(int index) const { return mHeadEffects[static_cast<size_t>(index)]; }
    QX::ParticleFX* arrivalEffect() const { return mArrivalEffect; }
    bool isArrivalShown() const { return mArrivalShown; }
    bool hasArrived() const { return mArrived; }
    bool isActive() const { return mActive; }
    QX::Vector2f target() const { return mTarget; }
    // How many times the burst has been set off (once a launch at most).
    int arrivalCount() const { return mArrivalCount; }

private:
    void startArrival(QX::Vector2f at);

    std::vector<std::unique_ptr<QX::Trail>> mTrails;
    std::vector<QX::Animation*> mAnimations;    // owned
    std::vector<QX::ParticleFX*> mHeadEffects;  // the particle system's; null entries without one
    QX::ParticleFX* mArrivalEffect = nullptr;
    float mArrivalAlpha = 1.0f;
    bool mArrivalShown = false;
    int mCount = 0;
    float mCurvatureCoef = 0.5f;
    float mFlyingTime = 0.7f;
    float mRandomStartingDelay = 4.0f;
    int mSegmentCount = 15;
    int mFrameCount = 5;
    bool mArrived = true;
    QX::Vector2f mTarget{-100.0f, 0.0f};
    bool mActive = true;
    QX::Sprite* mSprite = nullptr;
    int mArrivalCount = 0;
    bool mLaunched = false;
};

}  // namespace HOG
