// The fade-in and fade-out between two locations.
#include "game/core/game_state/views/view_effect.h"

#include <algorithm>

#include "base/color.h"
#include "files/config_manager.h"
#include "game/core/game_state/services/game_services.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/views/view.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"

namespace HOG {
namespace {

QX::Vector2f virtualScreenSize() {
    const QX::ConfigManager* config = QX::ConfigManager::instancePtr();
    if (!config || !config->currentPlatform) return {0.0f, 0.0f};
    const QX::Vector2i size = config->currentPlatform->resolution;
    return {static_cast<float>(size.x), static_cast<float>(size.y)};
}

}  // namespace

// ---- both fades ----

ViewFadeEffect::~ViewFadeEffect() {
    // A manager that went first took its sprites with it.
    if (auto* sprites = QX::SpriteManager<QX::Sprite>::instancePtr()) sprites->releaseSprite(mQuad);
}

void ViewFadeEffect::init() {
    auto* sprites = QX::SpriteManager<QX::Sprite>::instancePtr();
    if (mQuad || !sprites) return;
    mQuad = sprites->createSprite(static_cast<QX::TextureBase*>(nullptr));
    mQuad->setPosition(0.0f, 0.0f);
    mQuad->setSize(virtualScreenSize());
    mQuad->setColor(QX::Color(0u));
    // Drawing does not place the corners: they are placed once here, as the quad never moves.
    mQuad->updateTransform();
}

void ViewFadeEffect::drawQuad(float alpha) {
    if (!mQuad) return;
    mQuad->setColor(QX::Color::fromFloats(0.0f, 0.0f, 0.0f, alpha));
    mQuad->render();
}

float ViewFadeEffect::progress() const { return std::min(mTime / mDuration, 1.0f); }

// ---- fade-in ----

void ViewFadeInEffect::update(float dt) {
    if (mActive) mTime += dt;
}

void ViewFadeInEffect::render() {
    if (!mActive) return;
    const float left = 1.0f - progress();
    // Uncovered: a transparent quad would show nothing.
    if (left <= 0.0f) return;
    drawQuad(left * left);
}

// ---- fade-out ----

ViewFadeOutEffect::~ViewFadeOutEffect() { endView(); }

void ViewFadeOutEffect::update(float dt) {
    if (!mActive) return;
    mTime += dt;
    if (mTime > kStopTime) {
        mTime = 0.0f;
        stop();
    }
}

void ViewFadeOutEffect::render() {
    if (mActive) drawQuad(progress());
}

QX::ViewTransform ViewFadeOutEffect::zoomedView() const {
    // Without zoom the view stays where it is: an offset alone would uncover an edge of the screen.
    if (!mZoomEnabled) return {0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
    const float scale = 1.0f + mZoom * progress();
    const QX::Vector2f screen = virtualScreenSize();
    const QX::Vector2f centre{screen.x / 2.0f, screen.y / 2.0f};
    const QX::Vector2f direction = QX::normalize(mTarget - centre);
    // A target below the centre gives no vertical shift.
    const float dy = direction.y <= 0.0f ? direction.y : 0.0f;
    const float grown = scale - 1.0f;
    return {-direction.x * screen.x * grown * 0.125f, -dy * screen.y * grown * 0.125f, scale, scale, 0.0f};
}

void ViewFadeOutEffect::beginView() {
    if (!mActive || mViewApplied) return;
    QX::RenderSystem& renderSystem = QX::RenderSystem::instance();
    mSavedView = renderSystem.getView();
    mWasLocked = renderSystem.isViewLocked();
    renderSystem.setView(zoomedView());
    renderSystem.setViewLocked(true);
    mViewApplied = true;
}

void ViewFadeOutEffect::endView() {
    if (!mViewApplied) return;
    mViewApplied = false;
    QX::RenderSystem* renderSystem = QX::RenderSystem::instancePtr();
    if (!renderSystem) return;
    renderSystem->setViewLocked(false);
    renderSystem->setView(mSavedView);
    // A lock that was there before beginView stays.
    renderSystem->setViewLocked(mWasLocked);
}

void ViewFadeOutEffect::onGameMessage(const GameMessage& message) {
    if (message.type != GameMessageType::TransitionTriggerClicked || !message.trigger) return;
    const IBaseAreaTrigger& trigger = *message.trigger;
    GameServices* game = IBaseAreaTrigger::services();
    const View* view = game ? game->findView(trigger.viewId) : nullptr;
    if (!view) return;
    trigger.getScreenCenter(*view, mTarget);
    mZoomEnabled = trigger.triggerId != 0;
}

}  // namespace HOG
