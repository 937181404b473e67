// The game as the application runs it: the hub with its real view access, view list and transition
// effects, owned here for the game's whole life.
#pragma once

#include <memory>

#include "game/core/game_state/game.h"
#include "game/core/game_state/view_access.h"
#include "game/core/game_state/view_effect.h"
#include "game/core/game_state/view_factory.h"

namespace HOG {

// Made before the game and destroyed after it, so the game's seams point at live parts throughout.
struct PlayableGameParts {
    ViewAccess partViews;
    ViewFactory partFactory;
    ViewFadeInEffect partFadeIn;
    ViewFadeOutEffect partFadeOut;

    GameSeams seams();
};

class PlayableGame : private PlayableGameParts, public Game {
public:
    explicit PlayableGame(GameSeams extra = {});
    ~PlayableGame() override;

    ViewFactory& factory() { return partFactory; }

    // Until the view streamer runs, the stacked views are loaded here, on the main thread, before
    // the frame uses them.
    void update(float dt) override;
};

}  // namespace HOG
