// The game's application object: at init it makes the app states and the game's parts, each frame it
// updates and draws the current app state and the game cursor, and at shut-down it deletes them again.
#pragma once

#include <memory>

#include "app/application.h"
#include "base/singleton.h"
#include "game/core/game_part.h"

namespace HOG {

class AppStateManager;
class GameSavePersistence;
class ProfileSystem;
class IAppState;

// The game cursor as the frame drives it: advanced after the current state and drawn over the fitted
// screen. The game cursor manager implements it.
class IGameCursor {
public:
    virtual ~IGameCursor() = default;
    // Advances the current cursor's animation, when there is a current cursor.
    virtual void update(float dt) = 0;
    // Draws the current cursor, in window pixels, at the scale of the virtual screen in the window.
    virtual void draw(float scale) = 0;
    // Whether the system arrow should show over the window as well (a player option).
    virtual bool wantsSystemArrow() const { return false; }
};

// Watches the frame from outside the states (the scripted player of the tests): once a frame after the
// input is read, and after the frame is drawn, before it is presented.
class IFrameWatcher {
public:
    virtual ~IFrameWatcher() = default;
    virtual void afterInput() = 0;
    virtual void afterDraw() = 0;
};

}  // namespace HOG

class GameApplication : public Application, public QX::Singleton<GameApplication> {
public:
    // The engine starts first (in Application's constructor), then the title is set from the
    // localised text "PELLMORA_TITLE" and the system cursor is hidden over the window.
    GameApplication();
    ~GameApplication() override;

    // Makes, each only when it does not exist yet, the state manager, the cursor manager, the main
    // menu, the game, the credits, the event-sound player and the logo state, then registers the states
    // in the order logo, main menu, game, credits; the logo state is loaded and activated at once.
    void init() override;
    // The current state's update when it is loaded (the step at most 0.1 s), then the cursor's; the
    // system arrow then shows over the game's cursor only where the player asked for it.
    void update() override;
    // The current state's drawing when it is loaded, between the begin and end of the scene.
    void render() override;
    // The current state's onDeactivate (no unload), the states deleted in registration order, then the
    // event-sound player, the cursor manager and the state manager.
    void onShutdown() override;
    // While a job runs nothing is updated or drawn; nothing is drawn under the scene image.
    void updateLoading() override {}
    void renderLoadingScreen() override {}
    void beforeScreenBlit(QX::Vector2f&, QX::Vector2f&) override {}
    // Draws the game cursor at the fit's scale.
    void afterScreenBlit(float scale) override;
    // Saves the profile list before the window goes.
    void onWindowClosing() override;

    // The step the current app state was last updated by (at most 0.1 s).
    float lastStep() const { return mLastStep; }
    int windowClosings() const { return mWindowClosings; }
    HOG::IGameCursor* cursor() const { return mCursor.get(); }
    // Not owned; null for none.
    void setFrameWatcher(HOG::IFrameWatcher* watcher) { mFrameWatcher = watcher; }

protected:
    // The makers of the game's parts, called by init in the creation order, after the profile system
    // (made with the players of earlier runs). The cursor manager is null when no cursor scene loads
    // (the player then keeps the system arrow); there is no event-sound player yet (null).
    virtual std::unique_ptr<HOG::IGameCursor> makeCursorManager();
    virtual std::unique_ptr<HOG::IAppState> makeMainMenu();
    virtual std::unique_ptr<HOG::IAppState> makeGame();
    virtual std::unique_ptr<HOG::IAppState> makeAuthorsMovie();
    virtual std::unique_ptr<HOG::IGamePart> makeEventSoundPlayer();
    virtual std::unique_ptr<HOG::IAppState> makeLogoState();
    // The current profile's system-cursor option (options byte 17 equal to 1). Off until the profile
    // system is wired in here; no current profile counts as off.
    virtual bool systemCursorOption() const { return false; }

private:
    // Declared in the reverse of the deletion order.
    std::unique_ptr<HOG::AppStateManager> mStateManager;  // null when one existed before init
    // The profiles (null when one existed before init) and the game's saves over them.
    std::unique_ptr<HOG::ProfileSystem> mProfiles;
    std::unique_ptr<HOG::GameSavePersistence> mPersistence;
    std::unique_ptr<HOG::IGameCursor> mCursor;
    std::unique_ptr<HOG::IGamePart> mEventSounds;
    HOG::IFrameWatcher* mFrameWatcher = nullptr;
    float mLastStep = 0.0f;
    int mWindowClosings = 0;
};
