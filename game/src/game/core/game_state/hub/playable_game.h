// The game as the application runs it: the hub with its real view access, view list, view streamer,
// transition effects and script API, owned here for the game's whole life.
#pragma once

#include <memory>

#include "game/core/game_state/hub/game.h"
#include "game/core/game_state/hub/script_api_game.h"
#include "game/core/game_state/script_api/script_task_bodies_game.h"
#include "game/core/game_state/views/view_access.h"
#include "game/core/game_state/views/view_effect.h"
#include "game/core/game_state/views/view_factory.h"
#include "game/core/game_state/views/view_streamer.h"

namespace HOG {

// Made before the game and destroyed after it, so the game's seams point at live parts throughout.
struct PlayableGameParts {
    ViewAccess partViews;
    ViewFactory partFactory;
    ViewFadeInEffect partFadeIn;
    ViewFadeOutEffect partFadeOut;
    ViewStreamer partStreamer;

    GameSeams seams();
};

class PlayableGame : private PlayableGameParts, public Game {
public:
    explicit PlayableGame(GameSeams extra = {});
    ~PlayableGame() override;

    ViewFactory& factory() { return partFactory; }
    ViewStreamer& streamer() { return partStreamer; }

private:
    // The scripts' requests reach this game and its view list; installed for the game's life.
    GameScriptServices mScriptServices;
    LuaTaskBodies mTaskBodies;
};

}  // namespace HOG
