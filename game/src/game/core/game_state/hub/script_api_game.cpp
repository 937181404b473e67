// The script services over the game hub: each request goes to the feature that handles it.
#include "game/core/game_state/hub/script_api_game.h"

#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "game/core/game_cursor_manager.h"
#include "game/core/game_state/in_game_ui/amulets_button.h"
#include "game/core/game_state/sound/event_sound_player.h"
#include "game/core/game_state/hub/game.h"
#include "game/core/game_state/in_game_ui/in_game_ui.h"
#include "game/core/game_state/inventory/inventory.h"
#include "game/core/game_state/inventory/inventory_item_factory.h"
#include "game/core/game_state/inventory/panel/objects_list_panel_behaviour.h"
#include "game/core/game_state/inventory/panel/inventory_panel_ui.h"
#include "game/core/game_state/notebook/notebook_ui.h"
#include "game/core/game_state/in_game_ui/ui_message_manager.h"
#include "game/core/game_state/views/view.h"
#include "media/video_player.h"
#include "sound_system/sound_manager.h"

namespace HOG {

// Carries out script requests by passing each one to the hub or to a feature reached through it;
// no game state is kept here. Inventory, message, notebook and amulets requests go through the
// game reference, view lookups go through the two functions given at construction, and sound,
// cursor and movie requests go to singletons fetched anew on each call. An absent singleton turns
// its request into nothing. The game must outlive this object, since only a reference to it is
// held.
GameScriptServices::GameScriptServices(Game& game, ViewList views, ViewByName findByName)
    : mGame(game), mViews(std::move(views)), mFindByName(std::move(findByName)) {}

GameServices& GameScriptServices::game() { return mGame; }

// Scans in list order and skips null entries, so when two views share an id the first one wins:
// with ids 3, 7, 7 a request for 7 returns the second view.
View* GameScriptServices::findView(int32_t viewId) {
    // viewList() returns a vector by value; the range-for keeps that temporary alive until the
    // loop ends, and the pointer returned is to the view, not into the vector.
    for (View* view : viewList())
        if (view && view->id == viewId) return view;
    return nullptr;
}

// Calling an empty std::function throws std::bad_function_call, so the test turns a missing lookup
// into a plain "not found".
View* GameScriptServices::findViewByName(const std::string& name) { return mFindByName ? mFindByName(name) : nullptr; }

// The caller gets a vector of its own, though its pointers still refer to the same views. Without
// a list function it is empty, so callers can loop over it with no test.
std::vector<View*> GameScriptServices::viewList() { return mViews ? mViews() : std::vector<View*>{}; }

void GameScriptServices::setDebugTriggersEnabled(bool enabled) { mGame.debugTriggers = enabled; }

void GameScriptServices::setSavingEnabled(bool enabled) { mGame.savingEnabled = enabled; }

void GameScriptServices::setGameCompleted() { mGame.gameCompleted = true; }

void GameScriptServices::playCutScene(uint32_t viewId, const std::string& description) {
    mGame.playCutScene(viewId, description.c_str(), false);
}

bool GameScriptServices::isItemPresent(const std::string& name) { return mGame.inventory().isItemPresent(name); }

int32_t GameScriptServices::addItem(const std::string& name, bool announce) {
    return mGame.inventory().addItem(name, announce);
}

int32_t GameScriptServices::removeItem(const std::string& name) { return mGame.inventory().removeItem(name); }

InventoryItem* GameScriptServices::findItemDefinition(const std::string& name) {
    return mGame.itemFactory().findItem(name);
}

void GameScriptServices::updateInventoryItemsUI() {
    InventoryPanelBehaviour* behaviour =
        mGame.inGameUI().inventoryPanel().findBehaviour(ObjectsListPanelBehaviour::kName);
    // dynamic_cast of null gives null, so a panel without this behaviour and one with another
    // class under that name both end in no update.
    if (auto* list = dynamic_cast<ObjectsListPanelBehaviour*>(behaviour)) list->updateItems();
}

// Two separate flags have to change together here, the panel's own lock and the interface's
// amuletsLock; setting just one would leave the other at its former value.
void GameScriptServices::setInventoryPanelLocked(bool locked) {
    mGame.inGameUI().inventoryPanel().setLocked(locked);
    mGame.inGameUI().amuletsLock = locked;
}

void GameScriptServices::showMessage(const std::string& textKey, float seconds) {
    mGame.uiMessages().showMessage(textKey, seconds);
}

void GameScriptServices::showNonLocalizedMessage(const std::string& text, float seconds) {
    mGame.uiMessages().showNonLocalizedMessage(text, seconds);
}

void GameScriptServices::hideAllMessages() { mGame.uiMessages().hideAllMessages(); }

void GameScriptServices::pushNotebookRecord(const std::string& section, const std::string& record) {
    mGame.inGameUI().notebook().pushRecord(section, record);
}

void GameScriptServices::pushNotebookRecordImmediately(const std::string& section, const std::string& record) {
    mGame.inGameUI().notebook().pushRecordImmediately(section, record);
}

void GameScriptServices::showNotebookRecord(const std::string& section, const std::string& record) {
    mGame.inGameUI().notebook().openAtRecord(section, record);
}

// The two directions differ in timing: show() only starts the appearing animation, and the button
// takes input once AmuletsButton::update() has finished it, while hide() clears the profile flag
// at once.
void GameScriptServices::enableAmuletsButton(bool enabled) {
    AmuletsButton& button = mGame.inGameUI().amuletsButton();
    if (enabled)
        button.show();
    else
        button.hide();
}

void GameScriptServices::openAmulets() { mGame.inGameUI().amuletsButton().open(); }

// An unknown scene name changes nothing; the false that setScenePlay() returns for it is not
// passed on to the script.
void GameScriptServices::setAmuletScenePlay(const std::string& name, bool play) {
    mGame.inGameUI().amuletsButton().setScenePlay(name, play);
}

void GameScriptServices::startVolumeFilter(int32_t group, float fadeOut, float silent, float fadeIn) {
    if (QX::SoundManager* sounds = QX::SoundManager::instancePtr())
        sounds->startGroupFade(group, fadeOut, silent, fadeIn);
}

void GameScriptServices::playSound(const std::string& fileName) {
    if (QX::SoundManager* sounds = QX::SoundManager::instancePtr()) sounds->playSoundByName(fileName);
}

void GameScriptServices::stopAllSounds() {
    if (QX::SoundManager* sounds = QX::SoundManager::instancePtr()) sounds->stopAll();
}

void GameScriptServices::stopSoundsInGroup(int32_t group) {
    if (QX::SoundManager* sounds = QX::SoundManager::instancePtr()) sounds->stopGroup(group);
}

void GameScriptServices::playEventSound(uint32_t type) {
    if (EventSoundPlayer* player = EventSoundPlayer::instancePtr()) player->play(type);
}

void GameScriptServices::playMovie(const std::string& description) {
    // A movie shows the normal cursor; the one it replaces stays the previous one.
    if (GameCursorManager* cursors = GameCursorManager::instancePtr()) cursors->setCursor(0);
    // The cursor change above does not depend on this test: without a video player the cursor is
    // still set.
    if (QX::VideoPlayer* player = QX::VideoPlayer::instancePtr()) player->addMovie(description.c_str());
}

}  // namespace HOG
