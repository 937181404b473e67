// The parts of the game that the hub calls but that are built elsewhere: the saved game and the
// player profiles, the view streamer, and the script API. Each is optional: without one the hub
// does what it does when that part fails or is empty.
#pragma once

#include <cstdint>
#include <functional>
#include <string>


namespace HOG {

class GameLuaState;
struct ProfileOptions;
class GameViewAccess;
class Profile;
class View;
class ViewEffect;
class ViewFactory;

// Saved games and profiles.
class GamePersistence {
public:
    virtual ~GamePersistence() = default;
    // Reads the profile list and the current profile's options.
    virtual void loadProfiles() = 0;
    virtual Profile* currentProfile() = 0;
    // The current profile's options; null when there is no current profile.
    virtual const ProfileOptions* currentOptions() = 0;
    // Gives the sound groups the current profile's volumes; nothing without a profile.
    virtual void applyVolumes() = 0;
    virtual bool loadGame() = 0;
    virtual bool saveGame() = 0;
    virtual void saveProfileOptions() = 0;
    // The current profile's newGame flag, cleared as it is read.
    virtual bool takeNewGameFlag() = 0;
    // Sets the current profile's game-completed option.
    virtual void setGameCompleted() = 0;
};

// The thread that loads and unloads the views' content.
class ViewStreamerControl {
public:
    virtual ~ViewStreamerControl() = default;
    virtual void start() = 0;
    // Sets the stop flag and joins the thread.
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Held around a reload of the view list, so the thread never walks views being replaced.
    virtual void lock() {}
    virtual void unlock() {}
};

// What a game is built with; every member may be left empty.
struct GameSeams {
    GamePersistence* persistence = nullptr;
    ViewStreamerControl* streamer = nullptr;
    // Forwards to the views; without it the stack holds nothing the hub can drive.
    GameViewAccess* views = nullptr;
    // Registers the script API in a freshly opened script state.
    std::function<void(GameLuaState&)> registerScriptApi;
    // Looks a view up by name in the view list (the view factory); null when there is none.
    std::function<View*(const std::string&)> findViewByName;
    // The view list; when given, the game loads it and looks views up in it by name (unless
    // findViewByName is given) and by id. Stays owned by the caller.
    ViewFactory* viewFactory = nullptr;
    // The transition effects, in this order; they stay owned by the caller.
    ViewEffect* fadeIn = nullptr;
    ViewEffect* fadeOut = nullptr;
};

}  // namespace HOG
