// The game's application object.
#include "game/core/game_application.h"

#include <algorithm>

#include "base/log_system.h"
#include "base/string_utils.h"
#include "base/timer_manager.h"
#include "game/core/app_state.h"
#include "game/core/app_state_manager.h"
#include "game/core/authors_movie.h"
#include "game/core/game_cursor_manager.h"
#include "game/core/game_state/sound/event_sound_player.h"
#include "game/core/game_state/hub/game.h"
#include "game/core/game_state/hub/game_persistence.h"
#include "game/core/game_state/hub/playable_game.h"
#include "game/core/game_state/saves/profile_system.h"
#include "game/core/logo_state/logo_game_state.h"
#include "game/core/main_menu_state/main_menu.h"
#include "particles/particle_system.h"
#include "platform/posix/clock.h"
#include "render/render_system_dx8.h"
#include "text/text_manager.h"

namespace {

constexpr char kTitleText[] = "PELLMORA_TITLE";

HOG::IAppState* currentLoadedState() {
    HOG::AppStateManager* states = HOG::AppStateManager::instancePtr();
    HOG::IAppState* current = states ? states->current() : nullptr;
    return current && current->loaded ? current : nullptr;
}

}  // namespace

GameApplication::GameApplication() {
    QX::log("Application started");
    if (const QX::TextManager* texts = QX::TextManager::instancePtr())
        name = QX::toNarrowString(texts->getText(kTitleText));
    if (windowInfo) windowInfo->hideSystemCursor = 1;
}

GameApplication::~GameApplication() = default;

void GameApplication::init() {
    // Effects are advanced by whoever draws them, in step with the game's own frame.
    if (QX::ParticleSystem* particles = QX::ParticleSystem::instancePtr()) particles->setAutoUpdate(false);

    if (!HOG::AppStateManager::instancePtr()) mStateManager = std::make_unique<HOG::AppStateManager>();
    if (!HOG::ProfileSystem::instancePtr()) {
        mProfiles = std::make_unique<HOG::ProfileSystem>();
        // The players of earlier runs, each with the options of their own file.
        if (mProfiles->loadProfileList()) {
            for (int i = 0; i < mProfiles->profileCount(); ++i) {
                if (const auto options = mProfiles->readProfileOptions(i))
                    mProfiles->setProfileOptions(i, options->data(), options->size());
            }
        }
    }
    HOG::AppStateManager& states = HOG::AppStateManager::instance();
    if (!mCursor) mCursor = makeCursorManager();
    // The system arrow goes only where the game draws a cursor of its own; without one the player
    // would have no pointer at all.
    if (!mCursor && windowInfo) windowInfo->hideSystemCursor = 0;
    // A second init registers no second set of states.
    if (states.stateCount() > 0) return;
    std::unique_ptr<HOG::IAppState> mainMenu = makeMainMenu();
    std::unique_ptr<HOG::IAppState> game = makeGame();
    std::unique_ptr<HOG::IAppState> authorsMovie = makeAuthorsMovie();
    if (!mEventSounds) mEventSounds = makeEventSoundPlayer();
    std::unique_ptr<HOG::IAppState> logo = makeLogoState();

    states.addState(std::move(logo));
    states.addState(std::move(mainMenu));
    states.addState(std::move(game));
    states.addState(std::move(authorsMovie));
}

void GameApplication::onShutdown() {
    if (HOG::AppStateManager* states = HOG::AppStateManager::instancePtr()) states->clearStates();
    // Leaving the game saved under the current profile; the list names that profile, so it is written
    // on every way out (a signal or a scripted end as well as the window or the menu's Exit), else the
    // next start does not find the player and their save.
    if (mProfiles) mProfiles->saveProfileList();
    // The game is gone with the states; its saves go after it.
    mPersistence.reset();
    mProfiles.reset();
    mEventSounds.reset();
    mCursor.reset();
    mStateManager.reset();
    mProfiles.reset();
}

void GameApplication::update() {
    const QX::TimerManager* timers = QX::TimerManager::instancePtr();
    const float dt = std::min(timers ? timers->frameTime() : 0.0f, 0.1f);
    mLastStep = dt;
    if (mFrameWatcher) mFrameWatcher->afterInput();
    if (HOG::IAppState* state = currentLoadedState()) state->update(dt);
    if (mCursor) {
        mCursor->update(dt);
        // The window shows the system arrow while it is inactive, or while this flag is clear.
        if (windowInfo) windowInfo->hideSystemCursor = mCursor->wantsSystemArrow() ? 0 : 1;
    }
}

void GameApplication::render() {
    QX::RenderSystem* renderSystem = QX::RenderSystem::instancePtr();
    if (!renderSystem || !renderSystem->getDevice()) {
        // No device (a failed start): keep the pump from spinning a core.
        QX::Platform::sleepMilliseconds(16);
        return;
    }
    // A lost device that cannot be reset yet skips the frame: no end of scene, no present.
    if (!renderSystem->beginScene()) return;
    if (HOG::IAppState* state = currentLoadedState()) state->render();
    renderSystem->endScene();
    if (mFrameWatcher) mFrameWatcher->afterDraw();
    // A present that finds the device lost marks it, so the next begin of scene tries to reset it.
    renderSystem->present();
}

void GameApplication::afterScreenBlit(float scale) {
    if (mCursor) mCursor->draw(scale);
}

void GameApplication::onWindowClosing() {
    ++mWindowClosings;
    if (HOG::ProfileSystem* profiles = HOG::ProfileSystem::instancePtr()) profiles->saveProfileList();
}

std::unique_ptr<HOG::IGameCursor> GameApplication::makeCursorManager() {
    auto cursors = std::make_unique<HOG::GameCursorManager>([this] { return systemCursorOption(); });
    if (cursors->cursorCount() == 0) return nullptr;
    return cursors;
}

std::unique_ptr<HOG::IAppState> GameApplication::makeMainMenu() { return std::make_unique<HOG::MainMenu>(); }

std::unique_ptr<HOG::IAppState> GameApplication::makeGame() {
    if (!HOG::ProfileSystem::instancePtr()) mProfiles = std::make_unique<HOG::ProfileSystem>();
    mPersistence = std::make_unique<HOG::GameSavePersistence>(HOG::ProfileSystem::instance());
    HOG::GameSeams seams;
    seams.persistence = mPersistence.get();
    auto game = std::make_unique<HOG::PlayableGame>(seams);
    mPersistence->setGame(game.get());
    mPersistence->addViewParts = HOG::viewFactoryParts(game->factory());
    // Saves and loads hold the streamer's lock, so no view is loaded or unloaded under them.
    mPersistence->setStreamer(&game->streamer());
    return game;
}

std::unique_ptr<HOG::IAppState> GameApplication::makeAuthorsMovie() { return std::make_unique<HOG::AuthorsMovie>(); }

std::unique_ptr<HOG::IGamePart> GameApplication::makeEventSoundPlayer() {
    auto player = std::make_unique<HOG::EventSoundPlayer>();
    // Without its settings the game still runs, only silent on its events.
    player->load();
    return player;
}

std::unique_ptr<HOG::IAppState> GameApplication::makeLogoState() { return std::make_unique<HOG::LogoGameState>(); }
