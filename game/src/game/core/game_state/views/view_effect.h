// The full-screen transition effects drawn around the bottom location of the view stack: a fade-out
// that darkens the old view while zooming towards the clicked transition, and a fade-in that uncovers
// the new one.
#pragma once

#include "base/vector2.h"
#include "game/core/game_state/services/game_message_dispatcher.h"
#include "render/render_system_dx8.h"

namespace QX {
class Sprite;
}

namespace HOG {

class ViewEffect {
public:
    virtual ~ViewEffect() = default;

    // Creates the effect's drawing once (not without a sprite manager); later calls keep what is there.
    virtual void init() = 0;
    virtual void update(float dt) = 0;
    // The effect's own drawing, over the location.
    virtual void render() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Around the location's drawing.
    virtual void beginView() = 0;
    virtual void endView() = 0;
    virtual float getDuration() const = 0;
    virtual float getTime() const = 0;
    virtual bool isActive() const = 0;
};

// The shared part of both fades: the clock and a full-screen black quad.
class ViewFadeEffect : public ViewEffect {
public:
    explicit ViewFadeEffect(float duration) : mDuration(duration) {}
    // Gives the quad back to the sprite manager.
    ~ViewFadeEffect() override;
    ViewFadeEffect(const ViewFadeEffect&) = delete;
    ViewFadeEffect& operator=(const ViewFadeEffect&) = delete;

    // An untextured quad of the virtual screen's size, transparent black.
    void init() override;
    void start() override {
        mTime = 0.0f;
        mActive = true;
    }
    void stop() override { mActive = false; }
    float getDuration() const override { return mDuration; }
    float getTime() const override { return mTime; }
    bool isActive() const override { return mActive; }

    const QX::Sprite* quad() const { return mQuad; }

protected:
    // Draws the quad in black with that alpha, when there is a quad.
    void drawQuad(float alpha);
    // time / duration, at most 1.
    float progress() const;

    float mTime = 0.0f;
    bool mActive = false;
    float mDuration;

private:
    QX::Sprite* mQuad = nullptr;
};

// Uncovers the new view from black over a second, fast at first. It never stops itself: once its time
// is past the duration it stays active but draws nothing until it is stopped or started again.
class ViewFadeInEffect : public ViewFadeEffect {
public:
    static constexpr float kDuration = 1.0f;

    ViewFadeInEffect() : ViewFadeEffect(kDuration) {}

    void update(float dt) override;
    // Black with alpha (1 - a)^2, a = time / duration held at 1.
    void render() override;
    void beginView() override {}
    void endView() override {}
};

// Darkens the old view to black in half a second while scaling it up towards the transition the
// player clicked, and holds the black until it stops itself after a fixed second.
class ViewFadeOutEffect : public ViewFadeEffect, public GameMessageListener {
public:
    static constexpr float kDuration = 0.5f;
    static constexpr float kZoom = 0.15f;  // the scale added at full effect
    static constexpr float kStopTime = 1.0f;

    ViewFadeOutEffect() : ViewFadeEffect(kDuration) {}
    // Leaves the view as it found it when it is destroyed between beginView and endView.
    ~ViewFadeOutEffect() override;

    void update(float dt) override;
    // Black with alpha time / duration, held at 1.
    void render() override;
    // While active: saves the render system's view, sets the zoomed one and locks it.
    void beginView() override;
    // Unlocks and restores the saved view whenever beginView set one, active or not, so that an effect
    // stopped in between never leaves the rest of the frame zoomed.
    void endView() override;

    // A clicked transition: the zoom goes towards its point on the screen, and a trigger of id 0 gives
    // no zoom. A trigger whose view is not in the view list changes nothing.
    void onGameMessage(const GameMessage& message) override;

    // The view beginView would set now.
    QX::ViewTransform zoomedView() const;

    const QX::Vector2f& target() const { return mTarget; }
    void setTarget(const QX::Vector2f& point) { mTarget = point; }
    bool isZoomEnabled() const { return mZoomEnabled; }
    void setZoomEnabled(bool enabled) { mZoomEnabled = enabled; }
    float zoom() const { return mZoom; }

private:
    float mZoom = kZoom;
    QX::ViewTransform mSavedView{0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
    QX::Vector2f mTarget{0.0f, 0.0f};
    bool mZoomEnabled = true;
    // Set by a beginView that changed the render system's view, with the lock state it found.
    bool mViewApplied = false;
    bool mWasLocked = false;
};

}  // namespace HOG
