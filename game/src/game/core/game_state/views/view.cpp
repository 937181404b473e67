// The view: loading and unloading its content under its lock, activation, deactivation, and the
// try-locked frame (update and render) with the trigger highlights.
#include "game/core/game_state/views/view.h"

#include <algorithm>
#include <cstring>

#include "animationeditor/scene_loader.h"
#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "base/random.h"
#include "game/core/game_state/views/animation_state_journal.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/services/game_lua_state.h"
#include "game/core/game_state/services/game_services.h"
#include "game/core/game_state/views/view_desc.h"
#include "game/core/game_state/views/view_extension.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "sprite/animation.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace HOG {
namespace {

constexpr const char* kPackage = "default";
constexpr int kPrewarmSteps = 5;

// Zeroes the whole field first and copies at most 63 bytes, so the text is terminated whatever its
// length: a name of 70 characters keeps its first 63.
void copyName(char (&field)[View::kNameSize], const std::string& text) {
    std::memset(field, 0, View::kNameSize);
    std::memcpy(field, text.data(), std::min(text.size(), View::kNameSize - 1));
}

// An empty field means the view has no such content, and loadContent skips that part.
bool isSet(const char* field) { return field[0] != '\0'; }

GameServices* services() { return IBaseAreaTrigger::services(); }

}  // namespace

View::View() = default;

View::~View() { unloadContent(); }

void View::initFromDesc(const ViewDesc& desc) {
    copyName(name, desc.name);
    // Built from the field rather than from the description, so a name cut to 63 characters reads
    // the same through nameText and nameString.
    mNameString = std::string(nameText());
    copyName(backgroundFile, desc.backgroundFile);
    copyName(backgroundTable, desc.backgroundTable);
    copyName(sceneFile, desc.sceneFile);
    copyName(uiFile, desc.uiFile);
    copyName(uiTable, desc.uiTable);
    id = desc.id;
    position = {desc.positionX, desc.positionY};
    size = {desc.sizeX, desc.sizeY};
    type = desc.type;
    closeOnOutsideClick = desc.closeOnOutsideClick;
    doNotUnloadResources = desc.doNotUnloadResources;
}

void View::addTrigger(IBaseAreaTrigger* trigger) { triggers.push_back(trigger); }

// Null entries in the list are skipped, and when two triggers share an id the one added first
// wins.
IBaseAreaTrigger* View::findTrigger(int32_t triggerId) const {
    const auto found = std::find_if(triggers.begin(), triggers.end(),
                                    [triggerId](const IBaseAreaTrigger* t) { return t && t->triggerId == triggerId; });
    return found == triggers.end() ? nullptr : *found;
}

// With position.x 100 and size.x 50, x = 100 is inside and x = 150 is outside, so two views side
// by side do not both claim their shared edge.
bool View::containsPoint(QX::Vector2f p) const {
    return position.x <= p.x && p.x < position.x + size.x && position.y <= p.y && p.y < position.y + size.y;
}

std::string_view View::nameText() const { return std::string_view(name, strnlen(name, kNameSize)); }

// Holds the lock for the whole load, so update and render on another thread fail their try-lock
// and skip the view until it ends. A view already loaded is left as it is.
void View::loadContent() {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (isLoaded()) return;
    // Frees anything still held before the pointers below are overwritten. Passing false keeps
    // onUnload from an extension whose view did not count as loaded.
    releaseContent(false);

    if (isSet(backgroundFile) && isSet(backgroundTable)) {
        if (auto* sprites = QX::SpriteManager<QX::Sprite>::instancePtr()) {
            background = sprites->loadSprite(backgroundFile, backgroundTable, kPackage);
            if (background) background->setPosition(position);
        }
    }
    if (isSet(uiFile) && isSet(uiTable)) {
        if (auto* ui = QX::UIManager::instancePtr()) {
            // The game draws the window with the view, never the UI manager, not even in the frame
            // the window is registered in.
            window = ui->loadOwnerDrawn(uiFile, uiTable, kPackage);
        }
    }
    if (isSet(sceneFile)) {
        scene = AE::loadScene(sceneFile);
        if (scene) {
            scene->play();
            scene->setPosition(position);
        }
    }
    // Slots are filled in trigger order from zero. Of 20 triggers that name an effect the first 16
    // get a slot and the last four have no highlight. A slot whose effect came back null still
    // counts, which is why the loops over the slots test for it.
    mHighlightCount = 0;
    if (auto* particles = QX::ParticleSystem::instancePtr()) {
        for (IBaseAreaTrigger* trigger : triggers) {
            if (mHighlightCount >= kMaxHighlights) break;
            if (!trigger || IBaseAreaTrigger::isEmpty(trigger->backlightParticleFX)) continue;
            Highlight& slot = mHighlights[mHighlightCount++];
            slot.effect = particles->createFX(trigger->backlightParticleFX.data());
            slot.trigger = trigger;
        }
    }
    if (extension) extension->onLoad();
    createReturnAnimation();
    // Must stay the last step: the release store pairs with the acquire load in isLoaded, so a
    // thread that reads true also sees the pointers written above.
    mLoaded.store(true, std::memory_order_release);
}

void View::unloadContent() {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (!isLoaded()) return;
    // Cleared before the content goes, so that isLoaded already answers false while the pointers
    // are being released.
    mLoaded.store(false, std::memory_order_release);
    releaseContent(true);
}

void View::releaseContent(bool wasLoaded) {
    if (background) {
        if (auto* sprites = QX::SpriteManager<QX::Sprite>::instancePtr()) sprites->releaseSprite(background);
        background = nullptr;
    }
    auto* ui = QX::UIManager::instancePtr();
    // A loaded view asks for the removal even without a window, and a failure is then logged as
    // <EMPTY>. A view that was not loaded asks only when it holds a window.
    if (ui && (window || wasLoaded)) {
        if (ui->removeWidget(window) != 0)
            QX::log("Failed to delete widget: %s", window ? window->name.c_str() : "<EMPTY>");
    }
    window = nullptr;
    delete scene;
    scene = nullptr;
    // The carried object and its flight pointed into the scene just deleted.
    carriedNode = nullptr;
    returningTrigger = nullptr;
    if (auto* particles = QX::ParticleSystem::instancePtr()) {
        for (uint32_t i = 0; i < mHighlightCount; ++i) particles->destroyFX(mHighlights[i].effect);
    }
    mHighlights.fill({});
    mHighlightCount = 0;
    // The background, window and scene pointers are already null here, so onUnload cannot reach
    // them through the view.
    if (extension && wasLoaded) extension->onUnload();
    returnAnimation.reset();
}

// Takes the lock again although update and render already hold it, which works because the mutex
// is recursive. The script callback comes first, then the triggers, the journal, the window and
// the extension.
void View::activate() {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    GameServices* game = services();
    if (scene && !scene->isPlaying()) scene->play();
    if (game) game->scriptState().callFunction(ScriptNames::forView(ScriptNames::kViewOnActivate, id));
    for (IBaseAreaTrigger* trigger : triggers) {
        if (trigger) trigger->invokeOnActivate();
    }
    if (isLoaded() && game) game->journal().restore(scene, static_cast<uint32_t>(id));
    if (window) window->enable();
    if (extension) {
        // A skip request left from an earlier visit must not carry over into this one.
        extension->skipRequested = false;
        if (extension->announcesItself()) extension->announceActive();
        extension->reset();
    }
    prewarmHighlights();
    active = true;
}

void View::deactivate() {
    active = false;
    // Drops an activation that has not run yet; otherwise a view left before its load finished
    // would activate itself once loaded.
    activationPending = false;
    if (GameServices* game = services())
        game->scriptState().callFunction(ScriptNames::forView(ScriptNames::kViewOnDeactivate, id));
    // The streamer may be building the window right now; a window still loading was never enabled.
    {
        std::unique_lock<std::recursive_mutex> lock(mMutex, std::try_to_lock);
        if (lock.owns_lock() && isLoaded() && window) window->disable();
    }
    if (extension) {
        if (extension->announcesItself()) extension->announceInactive();
        extension->onDeactivate();
    }
}

void View::update(float dt) {
    std::unique_lock<std::recursive_mutex> lock(mMutex, std::try_to_lock);
    if (!lock.owns_lock()) return;
    if (isLoaded() && activationPending) {
        // Cleared before the call, so a new request made by a callback inside activate survives
        // until the next frame.
        activationPending = false;
        activate();
    }
    // A view that is not loaded keeps its pending activation and tries again in a later frame.
    if (!isLoaded()) return;
    if (scene) {
        scene->setPosition(position);
        scene->update(dt);
    }
    // Placed before it is shown, so the window does not appear at an old position.
    if (window && !window->shown) {
        window->position = position;
        window->showForcibly();
    }
    updateHighlights(dt);
    if (extension) extension->update(dt);
    updateObjectReturn(dt);
}

void View::render() {
    std::unique_lock<std::recursive_mutex> lock(mMutex, std::try_to_lock);
    if (!lock.owns_lock()) return;
    // Repeated from update because the load may end between the two calls; whichever gets the lock
    // first activates the view, and the cleared flag stops the other.
    if (isLoaded() && activationPending) {
        activationPending = false;
        activate();
    }
    if (!isLoaded()) return;
    // Drawn from back to front: background, scene, highlights, extension. The UI window is left
    // out and drawn through ViewAccess::renderWindow.
    if (background) {
        background->updateTransform();
        background->render();
    }
    if (scene) AE::renderSceneTree(scene);
    renderHighlights();
    if (extension) extension->render();
}

void View::setHighlightEmission(const Highlight& slot) {
    if (!slot.effect || !slot.trigger) return;
    // The coefficient is 1 for a trigger that is enabled and not dead, and 0 otherwise. The effect
    // is still updated at 0, so particles already out can live on.
    const float coef = slot.trigger->isEnabled() && !slot.trigger->isDead() ? 1.0f : 0.0f;
    for (QX::ParticleEmitter* emitter : slot.effect->mParticleEmitters) {
        if (emitter) emitter->setEmitCoef(coef);
    }
}

void View::updateHighlights(float dt) {
    for (uint32_t i = 0; i < mHighlightCount; ++i) {
        const Highlight& slot = mHighlights[i];
        if (!slot.effect) continue;
        setHighlightEmission(slot);
        slot.effect->update(dt);
    }
}

// Ages each effect by its own random time, so the highlights neither start empty nor run in step.
void View::prewarmHighlights() {
    for (uint32_t i = 0; i < mHighlightCount; ++i) {
        const Highlight& slot = mHighlights[i];
        if (!slot.effect || !slot.trigger) continue;
        setHighlightEmission(slot);
        // The time lies between 0 and 9.9 in tenths: a remainder of 37 gives 3.7, run as five
        // updates of 0.74.
        const float time = static_cast<float>(QX::rand() % 100) * 0.1f;
        for (int step = 0; step < kPrewarmSteps; ++step) slot.effect->update(time / kPrewarmSteps);
    }
}

void View::renderHighlights() {
    GameServices* game = services();
    // Without a game (or a profile) the difficulty reads as the default, easy.
    if (!highlightsDrawnOn(game ? game->currentDifficulty() : 0)) return;
    for (uint32_t i = 0; i < mHighlightCount; ++i) {
        const Highlight& slot = mHighlights[i];
        if (!slot.effect || !slot.trigger) continue;
        QX::Vector2f at;
        // Asked for in each frame, so the effect follows a trigger or view that moves. The same
        // point goes to the effect and to its emitters.
        slot.trigger->getScreenCenter(*this, at);
        slot.effect->mPosition = at;
        for (QX::ParticleEmitter* emitter : slot.effect->mParticleEmitters) {
            if (emitter) emitter->render(&at);
        }
    }
}

}  // namespace HOG
