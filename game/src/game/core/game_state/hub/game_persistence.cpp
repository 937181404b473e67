// The persistence seam over the profile system and the saved game.
#include "game/core/game_state/hub/game_persistence.h"

#include "game/core/game_state/hub/game.h"
#include "game/core/game_state/in_game_ui/in_game_ui.h"
#include "game/core/game_state/inventory/inventory.h"
#include "game/core/game_state/inventory/panel/objects_list_panel_behaviour.h"
#include "game/core/game_state/inventory/panel/inventory_panel_ui.h"
#include "game/core/game_state/saves/profile.h"
#include "game/core/game_state/saves/profile_system.h"
#include "game/core/game_state/tutorial/tutorial_message_box.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_factory.h"

namespace HOG {

// The list is read first because its count bounds the loop below. A profile whose options can't be
// read keeps the ones it already has in memory.
void GameSavePersistence::loadProfiles() {
    mProfiles.loadProfileList();
    // Every profile's own options: the profile dialog switches players without reading them again, and
    // a default left in memory would later be written over the player's file.
    for (int i = 0; i < mProfiles.profileCount(); ++i)
        if (const auto options = mProfiles.readProfileOptions(i))
            mProfiles.setProfileOptions(i, options->data(), options->size());
}

// Null while no profile is current, so callers test the result before using it.
Profile* GameSavePersistence::currentProfile() { return mProfiles.getCurrentProfile(); }

// Points into the current profile itself, not at a copy: a change to that profile's options shows
// through the pointer.
const ProfileOptions* GameSavePersistence::currentOptions() {
    const Profile* profile = mProfiles.getCurrentProfile();
    return profile ? &profile->options : nullptr;
}

void GameSavePersistence::applyVolumes() {
    if (const Profile* profile = mProfiles.getCurrentProfile()) mProfiles.applyVolumes(profile);
}

// Builds a fresh set of hooks on each call. They hold this object, the game and the streamer by
// pointer or reference, so the result must not outlive them; loadGame and saveGame use it up
// within one expression.
SaveGameParts GameSavePersistence::parts() {
    SaveGameParts p;
    // The index is read when the path is asked for, not when the parts are built, so it follows a
    // change of profile in between.
    p.savePath = [this] { return mProfiles.getSaveGamePath(mProfiles.currentIndex()); };
    p.keepDamaged = [](const std::string& path, const std::string& problem) {
        ProfileSystem::keepDamagedFile(path, "saved game", problem);
    };
    p.viewAccess = mViewAccess;
    // The pointer is copied into both hooks, so a later setStreamer does not affect parts already
    // built. With no streamer both hooks stay unset.
    if (ViewStreamerControl* streamer = mStreamer) {
        p.lock = [streamer] { streamer->lock(); };
        p.unlock = [streamer] { streamer->unlock(); };
    }
    // Without a game only the path, damage, view access and streamer parts are filled, and
    // addViewParts is not called either.
    if (!mGame) return p;
    Game& game = *mGame;
    p.items = &game.itemFactory();
    p.heldItems = &game.inventory().items();
    p.journal = &game.journal();
    p.notebook = &game.inGameUI().notebook();
    p.tutorials = &game.tutorials();
    p.cutScene = &game.cutScene();
    p.mode = [&game] { return game.mode(); };
    p.setCutSceneResume = [&game](bool resume) { game.cutSceneResumePending = resume; };
    p.viewStack = [&game] { return game.viewStack(); };
    p.flushTasks = [&game] { game.tasks().flush(); };
    p.resetState = [&game] { game.resetState(); };
    p.closeAllViews = [&game] { game.closeAllViews(); };
    p.deactivateView = [&game](View& view) { game.deactivateRestoredView(&view); };
    // Goes through pushRestoredView, not pushView: a restored stack is rebuilt without the
    // duplicate check, the fade or the depth limit.
    p.pushAndActivate = [&game](View& view) { game.pushRestoredView(&view); };
    // A restored part starts again from waiting; no part holds the notebook's lock until one shows.
    p.hideTutorialBox = [&game] {
        game.tutorialMessageBox().hide();
        game.tutorialMessageBox().setLockMode(TutorialMessageBox::kLockNothing);
    };
    // Looks the behaviour up at each use instead of keeping a pointer. The static cast relies on
    // kName belonging to this class alone; a null lookup stays null and both hooks below then do
    // nothing.
    const auto objectsList = [&game]() -> ObjectsListPanelBehaviour* {
        return static_cast<ObjectsListPanelBehaviour*>(
            game.inGameUI().inventoryPanel().findBehaviour(ObjectsListPanelBehaviour::kName));
    };
    p.clearItemSlots = [objectsList] {
        if (ObjectsListPanelBehaviour* list = objectsList()) list->clearSlots();
    };
    p.fillItemSlots = [objectsList] {
        if (ObjectsListPanelBehaviour* list = objectsList()) list->updateItems();
    };
    // Runs last, so it can add to or replace anything set above.
    if (addViewParts) addViewParts(p);
    return p;
}

// The progress system reports success as 0, turned into true here; having no game counts as
// failure.
bool GameSavePersistence::loadGame() {
    if (!mGame) return false;
    return SaveLoadGameProgressSystem(parts()).loadGame() == 0;
}

bool GameSavePersistence::saveGame() {
    if (!mGame) return false;
    return SaveLoadGameProgressSystem(parts()).saveGame() == 0;
}

// The factory is held by reference and must outlive the returned function. Its views and state
// area are read each time parts() runs, so a save after a reload sees the new ones.
std::function<void(SaveGameParts&)> viewFactoryParts(ViewFactory& factory) {
    return [&factory](SaveGameParts& parts) {
        parts.triggers = &factory.triggerPool();
        parts.views = factory.views();
        parts.stateArea = factory.stateArea();
        parts.unloadContent = [](View& view) { view.unloadContent(); };
        parts.remakeExtensions = [&factory] { factory.remakeExtensions(); };
    };
}

void GameSavePersistence::saveProfileOptions() { mProfiles.saveProfileOptions(mProfiles.currentIndex()); }

// Answers true once for each time the flag is set: the flag is cleared in memory before the list
// is written, so the next call returns false.
bool GameSavePersistence::takeNewGameFlag() {
    Profile* profile = mProfiles.getCurrentProfile();
    if (!profile || profile->newGame == 0) return false;
    profile->newGame = 0;
    // The game has begun: a crash from here on still finds the player going on, at the difficulty chosen.
    mProfiles.saveProfileList();
    mProfiles.saveProfileOptions(mProfiles.currentIndex());
    return true;
}

void GameSavePersistence::setGameCompleted() {
    Profile* profile = mProfiles.getCurrentProfile();
    if (!profile) return;
    profile->options.gameCompleted = 1;
    mProfiles.saveProfileOptions(mProfiles.currentIndex());
}

}  // namespace HOG
