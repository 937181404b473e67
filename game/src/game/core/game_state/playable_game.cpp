// The running game's parts and their hand-over to the hub.
#include "game/core/game_state/playable_game.h"

#include <vector>

#include "game/core/game_state/view.h"

namespace HOG {
namespace {

// Points four of the hub's seams at the parts owned here, replacing what the caller passed for
// them. Each update then loads the stacked views that are not loaded yet before the hub runs its
// own update.
GameSeams withParts(GameSeams seams, PlayableGameParts& parts) {
    seams.views = &parts.partViews;
    seams.viewFactory = &parts.partFactory;
    seams.fadeIn = &parts.partFadeIn;
    seams.fadeOut = &parts.partFadeOut;
    return seams;
}

}  // namespace

GameSeams PlayableGameParts::seams() { return withParts({}, *this); }

PlayableGame::PlayableGame(GameSeams extra) : Game(withParts(std::move(extra), *this)) {}

PlayableGame::~PlayableGame() = default;

void PlayableGame::update(float dt) {
    std::vector<View*> stacked;
    {
        // The stack is copied under the lock and loaded after it is released, so loadContent never
        // runs with this lock held.
        QX::ScopedLock lock(viewStackLock());
        stacked = viewStack();
    }
    for (View* view : stacked) {
        if (view && !view->isLoaded()) view->loadContent();
    }
    Game::update(dt);
}

}  // namespace HOG
