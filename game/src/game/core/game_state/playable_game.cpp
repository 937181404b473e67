// The running game's parts and their hand-over to the hub.
#include "game/core/game_state/playable_game.h"


namespace HOG {
namespace {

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

}  // namespace HOG
