// The game's saves and profiles behind the hub's persistence seam: the player profiles of the
// profile system and the current profile's saved game, taken from and poured into the game's parts.
#pragma once

#include <functional>

#include "game/core/game_state/services/game_seams.h"
#include "game/core/game_state/saves/save_load_game_progress_system.h"

namespace HOG {

class Game;
class ProfileSystem;
class ViewFactory;

class GameSavePersistence : public GamePersistence {
public:
    explicit GameSavePersistence(ProfileSystem& profiles) : mProfiles(profiles) {}

    // The game whose parts are saved; without one nothing is saved or loaded.
    void setGame(Game* game) { mGame = game; }
    // The seam the game reads its views through (the one in its GameSeams).
    void setViewAccess(GameViewAccess* access) { mViewAccess = access; }
    // The view streamer, held locked for a whole save or load.
    void setStreamer(ViewStreamerControl* streamer) { mStreamer = streamer; }
    // Adds what the view list owns (the trigger pool, the views, their state area and the remaking
    // of their extensions); without it those sections are written empty and not matched on load.
    std::function<void(SaveGameParts&)> addViewParts;

    void loadProfiles() override;
    Profile* currentProfile() override;
    const ProfileOptions* currentOptions() override;
    void applyVolumes() override;
    bool loadGame() override;
    bool saveGame() override;
    void saveProfileOptions() override;
    bool takeNewGameFlag() override;
    void setGameCompleted() override;

    // The saved game's parts of the game: its items, journal, notebook, tutorials, cut scene and
    // view stack, and the current profile's save path.
    SaveGameParts parts();

private:
    ProfileSystem& mProfiles;
    Game* mGame = nullptr;
    GameViewAccess* mViewAccess = nullptr;
    ViewStreamerControl* mStreamer = nullptr;
};

// The view list's parts of a saved game: its trigger pool, views, state area and extensions.
std::function<void(SaveGameParts&)> viewFactoryParts(ViewFactory& factory);

}  // namespace HOG
