// The game hub: construction and destruction of the game's parts, entering and leaving the game
// state, and the frame of play or of a cut scene.
#include "game/core/game_state/hub/game.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "files/config_manager.h"
#include "game/core/app_state_manager.h"
#include "game/core/authors_movie.h"
#include "game/core/game_state/hidden_objects/hos_item_disapperence_effect_manager.h"
#include "game/core/game_state/hints/hint_system.h"
#include "game/core/game_state/hub/view_extension_classes.h"
#include "game/core/game_state/in_game_ui/in_game_menu.h"
#include "game/core/game_state/in_game_ui/in_game_ui.h"
#include "game/core/game_state/in_game_ui/ui_message_manager.h"
#include "game/core/game_state/inventory/inventory.h"
#include "game/core/game_state/inventory/inventory_item_factory.h"
#include "game/core/game_state/notebook/notebook_ui.h"
#include "game/core/game_state/saves/profile_options.h"
#include "game/core/game_state/saves/profile_system.h"
#include "game/core/game_state/script_api/script_task_bodies_game.h"
#include "game/core/game_state/services/game_view_access.h"
#include "game/core/game_state/sound/music_player.h"
#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/tutorial/tutorial.h"
#include "game/core/game_state/tutorial/tutorial_message_box.h"
#include "game/core/game_state/views/view_effect.h"
#include "game/core/game_state/views/view_factory.h"
#include "media/video_player.h"
#include "script/lex_binder.h"
#include "sound_system/sound_manager.h"
#include "sprite/sprite_manager.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"

namespace HOG {

namespace {

using CloseActiveViewBinder = QX::LexBinder<Game>;

void releaseSprite(QX::Sprite*& sprite) {
    if (auto* sprites = QX::SpriteManager<QX::Sprite>::instancePtr()) sprites->releaseSprite(sprite);
    sprite = nullptr;
}

// Held through a save while the streamer runs, so no view is loaded or unloaded meanwhile. Taken only
// while the main thread holds none of the view-stack, view or manager locks.
class StreamerLock {
public:
    explicit StreamerLock(ViewStreamerControl* streamer) : mStreamer(streamer) {
        if (mStreamer) mStreamer->lock();
    }
    ~StreamerLock() {
        if (mStreamer) mStreamer->unlock();
    }
    StreamerLock(const StreamerLock&) = delete;
    StreamerLock& operator=(const StreamerLock&) = delete;

private:
    ViewStreamerControl* mStreamer;
};

void setControllerLocked(bool locked) {
    QX::UIManager* ui = QX::UIManager::instancePtr();
    if (auto* controller = ui ? dynamic_cast<QX::UIPCController*>(&ui->controller()) : nullptr)
        controller->locked = locked ? 1 : 0;
}

}  // namespace

Game::Game(GameSeams seams) : mSeams(std::move(seams)), mTasks(*this) {
    registerViewExtensionClasses();
    loadInThread = false;
    // The script state, tasks, bus, effects and cut scene are members built above.
    mScriptState.init();
    autosavePeriod = kAutosavePeriod;
    savingEnabled = true;

    if (QX::LexBindedFunctionManager* actions = QX::LexBindedFunctionManager::instancePtr()) {
        auto* binder = new CloseActiveViewBinder(this, &Game::closeActiveView);
        // A binder that loses to an earlier registration is deleted by the manager.
        if (actions->registerFunction(kCloseActiveViewAction, binder)) mCloseActiveViewBinder = binder;
    }
    mViewStack.reserve(16);

    if (mSeams.registerScriptApi) mSeams.registerScriptApi(mScriptState);

    for (ViewEffect* effect : {mSeams.fadeIn, mSeams.fadeOut}) {
        if (!effect || mEffectCount >= kMaxEffects) continue;
        mEffects[mEffectCount++] = effect;
        effect->init();
    }

    mItemFactory = std::make_unique<InventoryItemFactory>();
    mItemFactory->load();
    // Before the views load: the extensions made with them attach to the bus through the host.
    ViewExtensionHost::install(this);
    if (!HOSItemDisapperenceEffectManager::instancePtr())
        mDisappearanceEffects = std::make_unique<HOSItemDisapperenceEffectManager>();
    if (mSeams.viewFactory) {
        // The triggers reach the game from their first load on (item triggers look items up).
        IBaseAreaTrigger::installServices(this);
        // Before the streamer starts: nothing walks the views yet.
        mSeams.viewFactory->loadViews(&mScriptState);
    }
    mInventory = std::make_unique<Inventory>(*mItemFactory, makeLinks());
    mUIMessages = std::make_unique<UIMessageManager>();
    mUIMessages->init();

    if (mSeams.persistence) mSeams.persistence->loadProfiles();
    applyProfileOptions();

    mInGameUI = std::make_unique<InGameUI>(mInventory.get(), makeLinks());
    mInGameUI->resetWindows();
    mMusicPlayer = std::make_unique<MusicPlayer>();
    mMusicPlayer->loadConfig();
    if (mSeams.streamer) mSeams.streamer->start();

    mDispatcher.addListener(this);
    mDispatcher.addListener(mInventory.get());
    mDispatcher.addListener(mInGameUI.get());
    mDispatcher.addListener(&mInGameUI->inventoryPanel());
    if (auto* fadeOutListener = dynamic_cast<GameMessageListener*>(mSeams.fadeOut))
        mDispatcher.addListener(fadeOutListener);
    mDispatcher.addListener(&mInGameUI->menu());
    mDispatcher.addListener(&mInGameUI->notebook());

    if (auto* sprites = QX::SpriteManager<QX::Sprite>::instancePtr())
        mMaskQuad = sprites->createSprite(static_cast<QX::TextureBase*>(nullptr));

    mTutorialMessageBox = std::make_unique<TutorialMessageBox>(makeLinks());
    mTutorialMessageBox->load(TutorialMessageBox::kConfigName);
    auto tutorial = std::make_unique<Tutorial>(kTutorialName);
    tutorial->attach(mTutorialMessageBox.get(), makeLinks());
    tutorial->load();
    mTutorials.push_back(std::move(tutorial));

    mCutScene.setServices(this);
    mCutScene.setFinishCallback([this] { onCutSceneFinished(); });
}

Game::~Game() {
    if (ViewExtensionHost::installed() == this) ViewExtensionHost::install(nullptr);
    if (IBaseAreaTrigger::services() == this) IBaseAreaTrigger::installServices(nullptr);
    if (mSeams.streamer) mSeams.streamer->stop();
    releaseSprite(mDimQuad);
    releaseSprite(mLoadingImage);
    loaded = false;
    mDispatcher.removeListener(this);
    mDispatcher.removeListener(mInventory.get());
    mDispatcher.removeListener(mInGameUI.get());
    mDispatcher.removeListener(&mInGameUI->inventoryPanel());
    if (auto* fadeOutListener = dynamic_cast<GameMessageListener*>(mSeams.fadeOut))
        mDispatcher.removeListener(fadeOutListener);
    releaseSprite(mMaskQuad);

    mTutorials.clear();
    mTutorialMessageBox.reset();
    mMusicPlayer->stop();
    mMusicPlayer.reset();
    mInGameUI.reset();
    mUIMessages->shutdown();
    mUIMessages.reset();
    mInventory.reset();
    mItemFactory->unloadSprites();
    mItemFactory.reset();

    // Only our own binder: another game may hold the name.
    QX::LexBindedFunctionManager* actions = QX::LexBindedFunctionManager::instancePtr();
    if (actions && mCloseActiveViewBinder) actions->unregisterFunction(kCloseActiveViewAction, mCloseActiveViewBinder);
    mCloseActiveViewBinder = nullptr;
    mDisappearanceEffects.reset();
    mJournal.clear();
    mCutScene.setFinishCallback(nullptr);
    mCutScene.setServices(nullptr);
    mCutScene.setScene(nullptr);
    mEffectCount = 0;
    mTasks.clear();
    {
        QX::ScopedLock lock(mViewStackLock);
        mViewStack.clear();
    }
    mScriptState.close();
}

FeatureGameLinks Game::makeLinks() {
    FeatureGameLinks links;
    links.dispatcher = &mDispatcher;
    links.lockFlag = &mLockFlag;
    links.viewChangeLock = &mViewChangeLock;
    links.selectedItem = [this] { return mSelectedItem; };
    links.setSelectedItem = [this](InventoryItem* item) { setSelectedInventoryItem(item); };
    links.fillTargetTriggers = [this](int32_t targetTrigger) {
        mTargetTriggerCount = 0;
        View* top = getActiveView();
        if (top && mSeams.views && targetTrigger >= 0) {
            if (IBaseAreaTrigger* trigger = mSeams.views->findTrigger(*top, static_cast<uint32_t>(targetTrigger)))
                mTargetTriggers[mTargetTriggerCount++] = trigger;
        }
        mTargetTriggersActive = true;
    };
    links.isLocked = [this] { return isLocked(); };
    links.isTopViewActive = [this] { return isTopViewActive(); };
    links.topViewName = [this] {
        View* top = getActiveView();
        return top && mSeams.views ? mSeams.views->name(*top) : std::string();
    };
    links.hasView = [this](const std::string& name) { return !name.empty() && lookUpView(name) != nullptr; };
    links.openViewWithFade = [this](const std::string& name) { openViewWithFade(name); };
    links.currentProfile = [this] { return currentProfile(); };
    links.saveProfileList = [] {
        if (ProfileSystem* profiles = ProfileSystem::instancePtr()) profiles->saveProfileList();
    };
    links.clearTargetTriggers = [this] {
        mTargetTriggerCount = 0;
        mTargetTriggersActive = false;
    };
    links.activeView = [this] { return getActiveView(); };
    links.isViewLoaded = [this](const View& view) { return mSeams.views && mSeams.views->isLoaded(view); };
    links.inGameMenuShown = [this] { return mInGameUI && mInGameUI->menu().isShown(); };
    links.notebookOpened = [this] { return mInGameUI && mInGameUI->notebook().isOpened(); };
    links.itemHeld = [this](const std::string& name) { return mInventory && mInventory->isItemPresent(name); };
    // The tutorial's own press: the hint shows the way without using the charge.
    links.pressHintButton = [this] {
        if (mInGameUI) mInGameUI->hintSystem().onButtonPressed(false);
    };
    links.setNotebookLocked = [this](bool locked) {
        if (mInGameUI) mInGameUI->notebook().locked = locked;
    };
    return links;
}

QX::Vector2i Game::virtualScreenSize() {
    const QX::ConfigManager* config = QX::ConfigManager::instancePtr();
    if (!config || !config->currentPlatform) return {0, 0};
    return config->currentPlatform->resolution;
}

// ---- IAppState ----

void Game::load() {
    auto* sprites = QX::SpriteManager<QX::Sprite>::instancePtr();
    if (!sprites) return;
    const QX::Vector2i screen = virtualScreenSize();
    const auto width = static_cast<float>(screen.x);
    const auto height = static_cast<float>(screen.y);

    releaseSprite(mDimQuad);
    mDimQuad = sprites->createSprite(static_cast<QX::TextureBase*>(nullptr));
    mDimQuad->setPosition(0.0f, 0.0f);
    mDimQuad->setSize({width, height});
    mDimQuad->setColor(QX::Color(0.0f, 0.0f, 0.0f, 0.5f));
    mDimQuad->updateTransform();

    // Mandatory: a missing loading image fails the creation's assertion.
    releaseSprite(mLoadingImage);
    mLoadingImage = sprites->createSprite(kLoadingImage, "default");
    const QX::Vector2f size = mLoadingImage->size;
    mLoadingImage->setPosition(width / 2.0f - size.x / 2.0f, height / 2.0f - size.y / 2.0f + height / 3.0f);
}

void Game::unload() {
    releaseSprite(mDimQuad);
    releaseSprite(mLoadingImage);
}

void Game::onActivate() {
    if (savingEnabled) {
        // The game is read anew: a cut scene left running must not play over what is loaded or
        // started; a saved one is replayed from its start once the top view is active.
        if (mCutScene.isActive()) mCutScene.stop();
        // The streamer is paused here: no pass runs until the resume below.
        const bool restored = mSeams.persistence && mSeams.persistence->loadGame();
        if (!restored) {
            startNewGame();
            openView(kFirstView);
        }
    }
    if (mSeams.streamer) mSeams.streamer->resume();
    if (mSeams.persistence && mSeams.persistence->takeNewGameFlag()) {
        if (QX::VideoPlayer* movies = QX::VideoPlayer::instancePtr()) movies->addMovie(kIntroMovie);
    }
    // Music that still plays goes on; without tracks nothing starts.
    if (mMusicPlayer->playingTrack < 0) mMusicPlayer->playRandomTrack();
}

void Game::onDeactivate() {
    mMusicPlayer->stopPlaying();
    if (mSeams.streamer) mSeams.streamer->pause();

    mInGameUI->notebook().setOpened(false);
    dropTakedObject(true);
    mInGameUI->hintSystem().reset(true, true);

    // Paused above: the pass under way has ended and no other runs while the game is written.
    if (mSeams.persistence) {
        if (savingEnabled) mSeams.persistence->saveGame();
        mSeams.persistence->saveProfileOptions();
    }

    if (QX::SoundManager* sounds = QX::SoundManager::instancePtr()) sounds->stopAll();
    if (mSeams.views) {
        QX::ScopedLock lock(mViewStackLock);
        for (auto view = mViewStack.rbegin(); view != mViewStack.rend(); ++view) mSeams.views->stopScene(**view);
    }
}

void Game::update(float dt) {
    if (gameCompleted) {
        gameCompleted = false;
        // The finished story has nothing to go back to: the credits lead to the main menu.
        if (AuthorsMovie* credits = AuthorsMovie::instancePtr()) credits->returnToMainMenu = true;
        // The option first, so that leaving the state saves it with the options.
        if (mSeams.persistence) mSeams.persistence->setGameCompleted();
        if (AppStateManager* states = AppStateManager::instancePtr()) states->setState("AuthorsMovie");
        return;
    }

    if (mMode == kModePlay)
        playUpdate(dt);
    else
        cutSceneUpdate(dt);

    if (cutSceneResumePending) {
        View* top = getActiveView();
        if (top && mSeams.views && mSeams.views->isActive(*top)) {
            const std::string description = mCutScene.fileName();
            playCutScene(mCutScene.viewId(), description.c_str(), true);
            cutSceneResumePending = false;
        }
    }

    autosave(dt);
}

void Game::playUpdate(float dt) {
    if (!mLockFlag) mLockTime = std::max(mLockTime - dt, 0.0f);
    mTasks.update();
    processInput();

    std::array<View*, kMaxCollectedViews> views{};
    const size_t count = collectViews(views);
    if (mSeams.views) {
        for (size_t i = count; i-- > 0;) mSeams.views->update(*views[i], dt);
    }

    mTasks.update();
    mUIMessages->update(dt);

    if (mLoadingImage) mLoadingImage->angle += 360.0f * dt;
    if (View* top = getActiveView(); top && mSeams.views) {
        const float step = 5.0f * dt;
        mLoadingAlpha += mSeams.views->isLoaded(*top) ? -step : step;
        mLoadingAlpha = std::clamp(mLoadingAlpha, 0.0f, 1.0f);
    }
    if (mLoadingImage) mLoadingImage->setColor(QX::Color(1.0f, 1.0f, 1.0f, mLoadingAlpha));

    mInGameUI->update(dt);
    for (size_t i = 0; i < mEffectCount; ++i) mEffects[i]->update(dt);

    for (const std::unique_ptr<Tutorial>& tutorial : mTutorials) {
        // Its update advances past a finished part.
        if (tutorial->currentPart && tutorial->enabled) tutorial->update(dt);
    }

    if (mTutorialMessageBox->isVisible()) {
        if (AE::ISceneNode* arrow = mTutorialMessageBox->arrowSceneNode()) arrow->update(dt);
    }

    mMusicPlayer->update(dt);
}

void Game::cutSceneUpdate(float dt) {
    InputSnapshot input;
    readInput(input);
    if (mCutScene.isActive()) mCutScene.handleSkipInput(input);
    mCutScene.update(dt);
}

void Game::autosave(float dt) {
    mAutosaveTimer += dt;
    if (mAutosaveTimer <= autosavePeriod) return;
    if (mSeams.persistence) {
        if (savingEnabled) {
            StreamerLock lock(mSeams.streamer);
            mSeams.persistence->saveGame();
        }
        mSeams.persistence->saveProfileOptions();
    }
    mAutosaveTimer = 0.0f;
}

void Game::onGameMessage(const GameMessage& message) {
    for (const std::unique_ptr<Tutorial>& tutorial : mTutorials) tutorial->onGameMessage(message);
    mInGameUI->hintSystem().onGameMessage(message);
    mInGameUI->amuletsButton().onGameMessage(message);
}

// ---- the lock ----

bool Game::isLocked() const { return mLockFlag || mLockTime >= std::numeric_limits<float>::epsilon(); }

bool Game::isTopViewActive() const {
    QX::ScopedLock lock(mViewStackLock);
    if (mViewStack.empty()) return true;
    return mSeams.views && mSeams.views->isActive(*mViewStack.back());
}

void Game::addLockTime(float seconds) {
    // An infinite or undefined delay from the data would lock the game for good.
    if (!std::isfinite(seconds)) {
        QX::log("WARNING: Game::addLockTime ignored a lock time that is not a number: %f",
                static_cast<double>(seconds));
        return;
    }
    // Two huge delays can add up past the largest float: that sum would lock the game for good too.
    const float sum = mLockTime + seconds;
    if (!std::isfinite(sum)) {
        QX::log("WARNING: Game::addLockTime ignored a lock time that is not a number: %f", static_cast<double>(sum));
        return;
    }
    // A negative delay shortens the lock; the countdown brings it back to 0.
    mLockTime = sum;
}

// ---- the player ----

Profile* Game::currentProfile() { return mSeams.persistence ? mSeams.persistence->currentProfile() : nullptr; }

int32_t Game::currentDifficulty() const {
    const ProfileOptions* options = mSeams.persistence ? mSeams.persistence->currentOptions() : nullptr;
    return options ? options->difficulty : 0;
}

void Game::applyProfileOptions() {
    const ProfileOptions* options = mSeams.persistence ? mSeams.persistence->currentOptions() : nullptr;
    if (!options) return;
    mSeams.persistence->applyVolumes();
    applyWindowOptions(*options);
}

// ---- cut scenes ----

void Game::playCutScene(uint32_t viewId, const char* description, bool resume) {
    QX::ScopedLock lock(mViewStackLock);
    View* top = getActiveView();
    AE::ISceneNode* scene = top && mSeams.views ? mSeams.views->scene(*top) : nullptr;
    if (!scene) return;
    if (resume) QX::log("Game::playCutScene(...), replaying %s from its start", description ? description : "");
    // A scene the cut scene loaded itself goes with setScene; the view's scene stays the view's.
    mCutScene.setScene(scene);
    mCutScene.init(description, viewId);
    mCutScene.play();
    mMode = kModeCutScene;
    setControllerLocked(true);
}

void Game::onCutSceneFinished() {
    mMode = kModePlay;
    setControllerLocked(false);
    for (size_t i = 0; i < mEffectCount; ++i) mEffects[i]->stop();
}

void Game::setNodeEnabled(uint32_t viewId, const std::string& nodeName, bool enabled) {
    // The node changes at once where its scene is loaded and free; the journal keeps it for the
    // view's next activation either way.
    LuaIntegration::setNodeEnable(viewId, nodeName, enabled);
}

Tutorial* Game::findTutorial(const std::string& name) const {
    for (const std::unique_ptr<Tutorial>& tutorial : mTutorials)
        if (tutorial->name() == name) return tutorial.get();
    return nullptr;
}

}  // namespace HOG
