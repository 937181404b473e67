// The running game's parts and their hand-over to the hub.
#include "game/core/game_state/hub/playable_game.h"

#include "game/core/game_state/inventory/inventory_item_factory.h"
#include "game/core/game_state/views/view.h"

namespace HOG {
namespace {

GameSeams withParts(GameSeams seams, PlayableGameParts& parts) {
    seams.views = &parts.partViews;
    seams.viewFactory = &parts.partFactory;
    seams.fadeIn = &parts.partFadeIn;
    seams.fadeOut = &parts.partFadeOut;
    seams.streamer = &parts.partStreamer;
    // Every script state the game opens (its first and each new game's) gets the seven tables.
    if (!seams.registerScriptApi) seams.registerScriptApi = &ScriptApi::registerInto;
    return seams;
}

// The streamer's links into a running game: its view list, view stack and item factory.
ViewStreamer::Links streamerLinks(Game& game) {
    ViewStreamer::Links links;
    links.viewList = [&game]() -> const std::vector<View*>* {
        ViewFactory* factory = game.viewFactory();
        return factory ? &factory->views() : nullptr;
    };
    links.viewStack = [&game](std::vector<View*>& out) { out = game.viewStack(); };
    links.stackLock = [&game] { return &game.viewStackLock(); };
    links.items = [&game] { return &game.itemFactory().items(); };
    return links;
}

}  // namespace

GameSeams PlayableGameParts::seams() { return withParts({}, *this); }

// The streamer's thread started paused in the hub's constructor; it walks the game from its first
// pass on, once the game is entered.
PlayableGame::PlayableGame(GameSeams extra)
    : Game(withParts(std::move(extra), *this)),
      mScriptServices(
          *this, [this] { return partFactory.views(); },
          [this](const std::string& name) { return partFactory.findViewByName(name); }) {
    partStreamer.setLinks(streamerLinks(*this));
    ScriptApi::install(&mScriptServices);
    ScriptTaskBodies::install(&mTaskBodies);
}

PlayableGame::~PlayableGame() {
    if (ScriptApi::installed() == &mScriptServices) ScriptApi::install(nullptr);
    if (ScriptTaskBodies::installed() == &mTaskBodies) ScriptTaskBodies::install(nullptr);
}

}  // namespace HOG
