// The main menu state.
#include "game/core/main_menu_state/main_menu.h"

#include <pugixml.hpp>

#include "animationeditor/scene_loader.h"
#include "animationeditor/scene_node.h"
#include "base/log_system.h"
#include "base/scoped_lock.h"
#include "files/xml_data_reader.h"
#include "game/core/app_state_manager.h"
#include "game/core/game_application.h"
#include "game/core/game_state/saves/profile_system.h"
#include "game/core/main_menu_state/difficult_selection_window.h"
#include "game/core/main_menu_state/enter_profile_name_window.h"
#include "game/core/main_menu_state/info_message_box.h"
#include "game/core/main_menu_state/menu_dialog.h"
#include "game/core/main_menu_state/more_games_window.h"
#include "game/core/main_menu_state/options_window.h"
#include "game/core/main_menu_state/user_dialog.h"
#include "game/core/menu_music.h"
#include "input/input_manager_win_mac.h"
#include "platform/sdl/keyboard.h"
#include "script/lex_binder.h"
#include "sound_system/sound_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

// Runs the main menu as an application state. Loading reads the settings, binds the button
// actions, builds the dialogs and then the menu window, the scene and the confirmations; unloading
// drops the windows and the scene but keeps the dialog objects. While active, update handles
// Escape, the delayed music and the shown dialogs, and render draws everything back to front.
// Button actions arrive through the bindings in mBindings and either open a dialog, switch the
// state or ask the application to quit.
constexpr char kConfig[] = "main_menu_config_xml";
constexpr char kMenuScene[] = "main_menu_xml";

// The state may be null, which matches no name. Building a string makes this a comparison of the
// characters, not of the two pointers.
bool isState(IAppState* state, const char* name) { return state && std::string(state->getName()) == name; }

Profile* currentProfile() {
    ProfileSystem* profiles = ProfileSystem::instancePtr();
    return profiles ? profiles->getCurrentProfile() : nullptr;
}

}  // namespace

// The dialog objects live as long as the menu, whether or not their windows are loaded. That is
// why the other methods dereference these pointers without a check and test only the window,
// loaded or visible inside.
MainMenu::MainMenu()
    : optionsWindow(std::make_unique<OptionsWindow>()),
      difficultyWindow(std::make_unique<DifficultSelectionWindow>()),
      profileNameWindow(std::make_unique<EnterProfileNameWindow>()),
      firstProfileNameWindow(std::make_unique<EnterProfileNameWindow>()),
      userDialog(std::make_unique<UserDialog>()),
      infoMessageBox(std::make_unique<InfoMessageBox>()),
      moreGamesWindow(std::make_unique<MoreGamesWindow>()) {}

// unload comes first because it calls into the dialogs, which must still exist. The last loop
// walks a copy of mBindings, since unbindAction erases from the original and would invalidate the
// iteration.
MainMenu::~MainMenu() {
    unload();
    moreGamesWindow.reset();
    optionsWindow.reset();
    difficultyWindow.reset();
    profileNameWindow.reset();
    firstProfileNameWindow.reset();
    userDialog.reset();
    infoMessageBox.reset();
    // The bindings kept across loads point at this menu: they go with it.
    for (const auto& binding : std::vector(mBindings)) unbindAction(binding.first);
}

void MainMenu::readSettings() {
    QX::XmlDataReader reader;
    const pugi::xml_node section =
        reader.open(kConfig, "default") ? reader.cursor.child("MainMenuConfig") : pugi::xml_node();
    // Returning here leaves the names of an earlier load as they were; on a first load they stay
    // empty, and bindAction and load skip empty names.
    if (!section) {
        QX::log("ERROR: Can't load main menu config file! %s", kConfig);
        return;
    }
    reader.cursor = section;
    const auto read = [&reader](const char* key) {
        std::string value;
        reader.readString(key, &value);
        return fixedName(value);
    };
    uiFile = read("UIMainMenuFile");
    uiTable = read("UIMainMenuTable");
    optionsAction = read("UIOptionsBtnAction");
    playAction = read("UIPlayBtnAction");
    exitAction = read("UIExitBtnAction");
    profileAction = read("UIProfileBtnAction");
    moreGamesAction = read("UIMoreGamesBtnAction");
    moreGamesButton = read("UIMoreGamesButton");
    moreGamesNode = read("UIMoreGamesNode");
    // The window keys are spelt as the stored settings spell them.
    optionsWindow->setConfig(read("UIOptionsWidnowFile"), read("UIOptionsWidnowTable"));
    profileNameWindow->setConfig(read("UIEnterProfileNameFILE"), read("UIEnterProfileNameTable"), read("UIOKAction"));
    firstProfileNameWindow->setConfig(read("UIFirstEnterProfileNameFILE"), read("UIFirstEnterProfileNameTable"),
                                      read("UIFirstOKAction"));
}

// Does nothing for an empty name, as an unset setting gives, or for a name this menu already
// holds, so a repeated load does not bind twice. Only a binding the registry accepts is recorded
// in mBindings.
void MainMenu::bindAction(const std::string& name, void (MainMenu::*method)()) {
    QX::LexBindedFunctionManager* registry = QX::LexBindedFunctionManager::instancePtr();
    if (!registry || name.empty() || holdsAction(name)) return;
    auto* binder = new QX::LexBinder<MainMenu>(this, method);
    if (registry->registerFunction(name.c_str(), binder)) mBindings.emplace_back(name, binder);
}

void MainMenu::unbindAction(const std::string& name) {
    for (auto it = mBindings.begin(); it != mBindings.end(); ++it) {
        if (it->first != name) continue;
        if (QX::LexBindedFunctionManager* registry = QX::LexBindedFunctionManager::instancePtr())
            registry->unregisterFunction(name, it->second);
        // The erase invalidates the iterator, so the search has to end right here.
        mBindings.erase(it);
        return;
    }
}

bool MainMenu::holdsAction(const std::string& name) const {
    const QX::LexBindedFunctionManager* registry = QX::LexBindedFunctionManager::instancePtr();
    if (!registry) return false;
    for (const auto& [bound, binder] : mBindings) {
        // The binder pointers are compared, not just the name: if another object's binding now
        // stands under this name, the answer is false.
        if (bound == name) return registry->findFunction(name) == binder;
    }
    return false;
}

// Takes the pointer by reference and nulls it, so the caller's member cannot dangle and a second
// call does nothing.
void MainMenu::removeRoot(QX::UIWidget*& widget) {
    if (!widget) return;
    if (QX::UIManager* ui = QX::UIManager::instancePtr()) ui->removeWidget(widget);
    widget = nullptr;
}

// Names, prefixes and owners are set before each load because loading uses them: "MMDiff" becomes
// the actions "MMDiffHide" and "MMDiffOK". The two name dialogs get their files from readSettings,
// which must have run before.
void MainMenu::loadDialogs() {
    optionsWindow->prefix = "MMOptions";
    optionsWindow->load();
    difficultyWindow->name = "MMDiff";
    difficultyWindow->setConfig("selectdiff_ui", "selectdif_window");
    difficultyWindow->load();
    profileNameWindow->owner = this;
    // Loaded ahead of the first-profile window, so between the two this one binds the shared
    // "closeClick" first.
    profileNameWindow->load();
    firstProfileNameWindow->owner = this;
    firstProfileNameWindow->load();
    if (ProfileSystem* profiles = ProfileSystem::instancePtr()) profiles->applyVolumes(profiles->getCurrentProfile());
    userDialog->load();
    infoMessageBox->load();
}

void MainMenu::load() {
    // The action names bound below come from the settings, so they have to be read first.
    readSettings();
    bindAction(playAction, &MainMenu::play);
    bindAction(optionsAction, &MainMenu::openOptions);
    bindAction(exitAction, &MainMenu::openExitDialog);
    bindAction(profileAction, &MainMenu::openProfiles);
    bindAction(moreGamesAction, &MainMenu::openMoreGames);
    bindAction("confirmExitDialog_btnOkClicked", &MainMenu::confirmExitOk);
    bindAction("confirmExitDialog_btnCancelClicked", &MainMenu::confirmExitCancel);
    bindAction("confirmRestartDialog_btnCancelClicked", &MainMenu::confirmRestartCancel);
    bindAction("confirmRestartDialog_btnOkClicked", &MainMenu::confirmRestartOk);

    // The dialogs first: their actions (the options window's credits among them) must be registered
    // when the menu's buttons are bound to them as its window loads.
    loadDialogs();
    QX::UIManager* ui = QX::UIManager::instancePtr();
    removeRoot(root);
    if (ui && !uiFile.empty() && !uiTable.empty()) root = ui->load(uiFile, uiTable, nullptr, "default");
    // Looked up again on each load, as the old label belonged to the tree just removed; null
    // without a window or a matching label, and update then skips the name.
    profileNameLabel = root ? dynamic_cast<QX::UILabel*>(root->findChild("profileName")) : nullptr;

    delete menuScene;
    // Cleared at once, so a scene that fails to load leaves null, not a deleted pointer; update
    // and render both test for it.
    menuScene = nullptr;
    AE::ISceneNode* scene = nullptr;
    pugi::xml_document scratch;
    if (AE::loadSceneInto(kMenuScene, scene, scratch) && scene) {
        menuScene = scene;
        menuScene->play();
    }

    // A dialog of an earlier load is gone already (unload), so there is one of each on the manager.
    removeRoot(confirmExitDialog);
    removeRoot(confirmRestartDialog);
    if (ui) {
        confirmExitDialog = ui->load("confirm_exit_ui", "ConfirmExitDialog", nullptr, "default");
        if (confirmExitDialog) {
            confirmExitDialog->show();
            confirmExitDialog->hideForcibly();
        }
        confirmRestartDialog = ui->load("confirm_restart_ui", "ConfirmRestartDialog", nullptr, "default");
        if (confirmRestartDialog) confirmRestartDialog->hideForcibly();
    }

    // Without promo content there is nothing to open, so both ways in are switched off: the button
    // in the window and the node in the scene.
    const bool content = moreGamesWindow->promoReady;
    if (root && !moreGamesButton.empty() && !content) {
        QX::UIWidget* button = root->findChild(moreGamesButton);
        if (button && button->enabled) button->disable();
    }
    if (menuScene && !moreGamesNode.empty() && !content) {
        if (AE::ISceneNode* node = AE::findSceneNode(menuScene, moreGamesNode)) node->setEnabled(false);
    }
}

// Only the play, options and exit actions are unbound here. The other actions stay in mBindings,
// where the next load finds them held and leaves them alone, until the destructor removes them.
void MainMenu::unload() {
    removeRoot(root);
    // The label was part of the removed tree, so its pointer goes with it.
    profileNameLabel = nullptr;
    unbindAction(playAction);
    unbindAction(optionsAction);
    unbindAction(exitAction);
    optionsWindow->unload();
    difficultyWindow->unload();
    // The dialogs' actions stay bound; their windows go, and the next load builds them again.
    profileNameWindow->unload();
    firstProfileNameWindow->unload();
    userDialog->unload();
    infoMessageBox->unload();
    // Left on the manager, the confirmations would pile up as stale roots, one more each load.
    removeRoot(confirmExitDialog);
    removeRoot(confirmRestartDialog);
    delete menuScene;
    menuScene = nullptr;
}

void MainMenu::onActivate() {
    if (root) {
        root->hideForcibly();
        root->show();
    }
    ProfileSystem* profiles = ProfileSystem::instancePtr();
    // A single profile that the player did not create means no name has been given yet, so the
    // name is asked for on entering the menu.
    if (profiles && profiles->profileCount() == 1 && !profiles->profile(0)->userCreated) firstProfileNameWindow->show();
    const AppStateManager* states = AppStateManager::instancePtr();
    // On the way back from "AuthorsMovie" the sounds were never stopped, as onDeactivate returns
    // early for the same state. Leaving before the fade and the reset lets the music run on
    // instead of starting over.
    if (states && isState(states->previous(), "AuthorsMovie")) return;
    if (QX::SoundManager* sounds = QX::SoundManager::instancePtr()) sounds->startFadeAll(0.0f, 1.0f, 3.0f);
    // With both fields reset, update counts the delay anew and starts the music once.
    musicDelay = 0.0f;
    musicStarted = false;
}

void MainMenu::onDeactivate() {
    if (root) root->hide();
    if (optionsWindow->loaded && optionsWindow->isShown()) optionsWindow->window->hide();
    if (difficultyWindow->visible) {
        if (difficultyWindow->window) difficultyWindow->window->hideForcibly();
        // The window is hidden directly and not through onHide, so the flag must be cleared by
        // hand; otherwise update would go on handling clicks for a hidden dialog.
        difficultyWindow->visible = false;
    }
    if (profileNameWindow->visible && profileNameWindow->loaded) {
        profileNameWindow->window->hide();
        profileNameWindow->visible = false;
    }
    if (confirmExitDialog && confirmExitDialog->shown) confirmExitDialog->hide();
    const AppStateManager* states = AppStateManager::instancePtr();
    // The counterpart of the early return in onActivate: the sounds are kept across the visit to
    // "AuthorsMovie". Change one and the other must follow.
    if (states && isState(states->next(), "AuthorsMovie")) return;
    if (QX::SoundManager* sounds = QX::SoundManager::instancePtr()) {
        sounds->stopGroup(1);
        sounds->finishFades();
    }
}

void MainMenu::startMusic() {
    QX::SoundManager* sounds = QX::SoundManager::instancePtr();
    if (!sounds) return;
    playMenuMusic(*sounds);
}

void MainMenu::update(float dt) {
    const QX::InputManager* input = QX::InputManager::instancePtr();
    const QX::KeyboardDevice* keys = input ? input->keyboard() : nullptr;
    if (keys && keys->wasReleased(QX::Platform::VK::Escape)) closeTopDialog();
    if (!musicStarted) {
        // Frame times add up until the delay is reached: with 0.4 s frames the sum goes 0.4, 0.8,
        // 1.2, and the music starts on the third frame.
        musicDelay += dt;
        if (musicDelay >= kMusicDelay) {
            startMusic();
            musicDelay = 0.0f;
            musicStarted = true;
        }
    }
    if (profileNameLabel) {
        // Set on each update, so a switch to another profile shows without any notice to the menu.
        // Without a current profile the last text stays.
        if (const Profile* profile = currentProfile()) profileNameLabel->setText(profile->name);
    }
    if (menuScene) menuScene->update(dt);
    if (difficultyWindow->visible) difficultyWindow->update();
    if (optionsWindow->loaded && optionsWindow->isShown()) optionsWindow->update(dt);
    if (confirmExitDialog) confirmExitDialog->updateTree(dt);
    if (confirmRestartDialog) confirmRestartDialog->updateTree(dt);
    if (moreGamesWindow->window && moreGamesWindow->promoReady && moreGamesWindow->isShown()) {
        moreGamesWindow->updateCursor();
        moreGamesWindow->window->updateTree(dt);
    }
}

// The order of the calls is the order of depth: scene, menu window, then the dialogs. A dialog
// raised from another is drawn after it, such as the delete confirmation after the profile list
// and the message box after the name dialogs. A new dialog needs its place here and in
// closeTopDialog.
void MainMenu::render() {
    if (menuScene) AE::renderSceneTree(menuScene);
    if (root) root->renderTree(true);
    optionsWindow->render();
    // The quad is shown only when OK would start the game, and follows startsGame on each frame.
    if (difficultyWindow->blackQuad) difficultyWindow->blackQuad->setVisible(difficultyWindow->startsGame);
    if (difficultyWindow->visible && difficultyWindow->window) difficultyWindow->window->renderTree(true);
    if (userDialog->window) userDialog->window->renderTree(true);
    if (userDialog->confirmDeleteDialog && userDialog->confirmDeleteDialog->shown)
        userDialog->confirmDeleteDialog->renderTree(true);
    if (profileNameWindow->window) profileNameWindow->window->renderTree(true);
    if (firstProfileNameWindow->window) firstProfileNameWindow->window->renderTree(true);
    if (infoMessageBox->window) infoMessageBox->window->renderTree(true);
    if (confirmExitDialog) confirmExitDialog->renderTree(true);
    if (confirmRestartDialog) confirmRestartDialog->renderTree(true);
    if (moreGamesWindow->window && moreGamesWindow->promoReady) moreGamesWindow->window->renderTree(true);
    if (QX::UIManager* ui = QX::UIManager::instancePtr()) {
        QX::ScopedLock lock(ui->lock());
        // Done last, under the manager's lock, once the whole frame has been drawn.
        ui->resetRenderedFlags();
    }
}

void MainMenu::play() {
    Profile* profile = currentProfile();
    if (!profile) return;
    // Tested before newGame, so a finished profile gets the restart question whatever that field
    // holds; confirmRestartOk carries on from there.
    if (profile->options.gameCompleted) {
        if (confirmRestartDialog) confirmRestartDialog->show();
        return;
    }
    // A new game first asks for the difficulty, and the dialog's OK then switches the state. A
    // game in progress (0) switches directly, and another value does nothing.
    if (profile->newGame == 1) {
        difficultyWindow->startsGame = true;
        difficultyWindow->show();
    } else if (profile->newGame == 0) {
        // The switch unloads this menu and removes the tree whose button ran this action; the UI kit
        // frees it only after the queued events.
        if (AppStateManager* states = AppStateManager::instancePtr()) states->setState("Game");
    }
}

void MainMenu::openOptions() { optionsWindow->open(true); }

// Tests the dialogs from the topmost down and acts on the first one found, so one press closes at
// most one. A dialog opened from another must be tested before it: the delete confirmation before
// the profile list, the options' difficulty dialog before the options. The first-profile branch
// returns without closing, which also shields whatever lies below.
void MainMenu::closeTopDialog() {
    const auto shown = [](const QX::UIWidget* w) { return w && w->shown; };
    // The options window has a difficulty dialog of its own, separate from the menu's
    // difficultyWindow, and it may be null.
    DifficultSelectionWindow* optionsDifficulty = optionsWindow->difficultyWindow.get();
    if (infoMessageBox->isShown())
        infoMessageBox->infoMessageBox_btnOkClicked();
    else if (shown(userDialog->confirmDeleteDialog))
        userDialog->confirmDeleteDialog_btnCancelClicked();
    else if (profileNameWindow->visible)
        profileNameWindow->closeClick();
    else if (firstProfileNameWindow->visible)
        return;
    else if (optionsDifficulty && optionsDifficulty->visible)
        optionsDifficulty->onHide();
    else if (optionsWindow->loaded && optionsWindow->isShown())
        optionsWindow->onHide();
    else if (difficultyWindow->visible)
        difficultyWindow->onHide();
    else if (userDialog->isShown())
        userDialog->userDialog_btnExitClicked();
    else if (moreGamesWindow->isShown())
        moreGamesWindow->onCloseClick();
    else if (shown(confirmRestartDialog))
        confirmRestartCancel();
    else if (shown(confirmExitDialog))
        confirmExitCancel();
}

void MainMenu::openExitDialog() {
    if (confirmExitDialog) confirmExitDialog->show();
}

void MainMenu::openProfiles() {
    if (!userDialog->window) return;
    // Filled before it is shown, so the list matches the profiles at each opening.
    userDialog->fillList();
    userDialog->window->show();
}

void MainMenu::openMoreGames() { moreGamesWindow->open(); }

void MainMenu::confirmExitOk() {
    if (ProfileSystem* profiles = ProfileSystem::instancePtr()) {
        // Both the options and the profile list are saved before the quit is requested.
        profiles->saveProfileOptions(profiles->currentIndex());
        profiles->saveProfileList();
    }
    // Only a flag is set; nothing is torn down while the button's action is still running.
    if (GameApplication* app = GameApplication::instancePtr()) app->quitRequested = true;
}

void MainMenu::confirmExitCancel() {
    if (confirmExitDialog) confirmExitDialog->hide();
}

void MainMenu::confirmRestartCancel() {
    if (confirmRestartDialog) confirmRestartDialog->hide();
}

// The restart comes before the dialog opens, because show takes its boxes from the current profile
// and OK writes the choice back to it. Setting startsGame makes that OK switch to "Game" instead
// of just storing the choice.
void MainMenu::confirmRestartOk() {
    if (confirmRestartDialog) confirmRestartDialog->hide();
    if (ProfileSystem* profiles = ProfileSystem::instancePtr()) profiles->restartGame();
    difficultyWindow->startsGame = true;
    difficultyWindow->show();
}

}  // namespace HOG
