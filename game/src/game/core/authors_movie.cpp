// The credits state.
#include "game/core/authors_movie.h"

#include <pugixml.hpp>

#include "animationeditor/scene_loader.h"
#include "animationeditor/scene_node.h"
#include "files/xml_data_reader.h"
#include "game/core/app_state_manager.h"
#include "game/core/menu_music.h"
#include "input/input_manager_win_mac.h"
#include "platform/sdl/keyboard.h"
#include "script/lex_binder.h"
#include "sound_system/sound_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

constexpr char kAction[] = "changeState";

// A null state matches no name; previous() is null until the first real switch.
bool isState(IAppState* state, const char* name) { return state && std::string(state->getName()) == name; }

}  // namespace

// The manager's clearStates deletes states without unloading them, so the scene, window and
// binding are released here. After an ordinary switch this second unload finds nothing left to do.
AuthorsMovie::~AuthorsMovie() { unload(); }

// A missing document, section or field leaves the scene name as it was; while it is empty, load()
// brings up the window without a scene.
void AuthorsMovie::readSettings() {
    QX::XmlDataReader reader;
    if (!reader.open("authors_movie_config_xml", "default")) return;
    const pugi::xml_node section = reader.cursor.child("AuthorsMovieConfig");
    if (!section) return;
    reader.cursor = section;
    std::string name;
    // Cuts from the end: a name of 130 characters loses its last 3.
    if (reader.readString("animSceneFileName", &name)) mAnimSceneFileName = name.substr(0, kMaxSceneFileName);
}

void AuthorsMovie::load() {
    // Only a loaded scene sets this flag. After a failed scene load() can run again, and the null
    // checks below keep it from making a second window or binding.
    if (mCreditsLoaded) return;
    readSettings();
    if (!mBinder) {
        if (QX::LexBindedFunctionManager* registry = QX::LexBindedFunctionManager::instancePtr()) {
            auto* binder = new QX::LexBinder<AuthorsMovie>(this, &AuthorsMovie::changeState);
            // Kept only when the registry accepted it, so unload() does not remove an action held
            // by another object.
            if (registry->registerFunction(kAction, binder)) mBinder = binder;
        }
    }
    if (!mWindow) {
        if (QX::UIManager* ui = QX::UIManager::instancePtr())
            mWindow = ui->load("authors_ui", "authors_wnd", nullptr, "default");
    }
    AE::ISceneNode* root = nullptr;
    pugi::xml_document scratch;
    if (!mAnimSceneFileName.empty() && AE::loadSceneInto(mAnimSceneFileName.c_str(), root, scratch) && root) {
        mScene = root;
        mScene->play();
        mCreditsLoaded = true;
    }
}

void AuthorsMovie::unload() {
    // The window and the binding go whether or not a scene came: a state without one would otherwise
    // leave a window behind on every entry.
    if (mWindow) {
        // The UI manager may already be gone at shutdown; then only the pointer is dropped.
        if (QX::UIManager* ui = QX::UIManager::instancePtr()) ui->removeWidget(mWindow);
        mWindow = nullptr;
    }
    if (mBinder) {
        if (QX::LexBindedFunctionManager* registry = QX::LexBindedFunctionManager::instancePtr())
            registry->unregisterFunction(kAction, mBinder);
        mBinder = nullptr;
    }
    delete mScene;
    mScene = nullptr;
    mCreditsLoaded = false;
}

void AuthorsMovie::onActivate() {
    if (mWindow) {
        // Hidden first so that show() starts from a hidden window, also when onActivate runs again
        // on a state that is already loaded.
        mWindow->hideForcibly();
        mWindow->show();
    }
    const AppStateManager* states = AppStateManager::instancePtr();
    // Only an arrival from the game changes the sound; coming from the main menu, this method
    // leaves it alone.
    if (!states || !isState(states->previous(), "Game")) return;
    QX::SoundManager* sounds = QX::SoundManager::instancePtr();
    if (!sounds) return;
    sounds->startFadeAll(0.0f, 1.0f, 3.0f);
    mMusicHandle = playMenuMusic(*sounds);
}

void AuthorsMovie::onDeactivate() {
    if (mWindow) mWindow->hide();
    const AppStateManager* states = AppStateManager::instancePtr();
    // setState records the target before calling this, so next() already names the state being
    // entered.
    if (!states || !isState(states->next(), "Game")) return;
    if (QX::SoundManager* sounds = QX::SoundManager::instancePtr()) {
        sounds->stopGroup(1);
        sounds->finishFades();
    }
}

void AuthorsMovie::update(float dt) {
    if (mCreditsLoaded && mScene) mScene->update(dt);
    // Escape leaves even without a scene, or the player would be stuck on an empty screen.
    const QX::InputManager* input = QX::InputManager::instancePtr();
    const QX::KeyboardDevice* keys = input ? input->keyboard() : nullptr;
    if (keys && keys->wasReleased(QX::Platform::VK::Escape)) {
        // Takes the same path as the bound action.
        changeState();
        return;  // the switch unloaded this state
    }
}

void AuthorsMovie::render() {
    // The scene goes first, so the window lies on top of it.
    if (mScene) AE::renderSceneTree(mScene);
    if (mWindow) mWindow->renderTree(true);
    if (QX::UIManager* ui = QX::UIManager::instancePtr()) ui->resetRenderedFlags();
}

// The switch happens inside this call: on return the credits are normally deactivated and
// unloaded, with the scene deleted, so a caller must not go on using them. The flag is not reset
// here and keeps its value for the next visit unless someone sets it.
void AuthorsMovie::changeState() {
    if (AppStateManager* states = AppStateManager::instancePtr())
        states->setState(returnToMainMenu ? "MainMenu" : "Game");
}

}  // namespace HOG
