// The options dialog.
#include "game/core/main_menu_state/options_window.h"

#include <cmath>

#include "app/main_window.h"
#include "base/log_system.h"
#include "game/core/app_state_manager.h"
#include "game/core/authors_movie.h"
#include "game/core/game_state/saves/profile_system.h"
#include "game/core/main_menu_state/difficult_selection_window.h"
#include "sound_system/sound_buffer_oal.h"
#include "sound_system/sound_manager.h"
#include "ui/ui_check_box.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_widget.h"

namespace HOG {

namespace {

constexpr int kSoundGroup = 0;
constexpr int kAmbientGroup = 2;

// The loaded sound's id with one more reference, loading it first when absent.
unsigned int takeSound(const char* name, int group) {
    QX::SoundManager* sounds = QX::SoundManager::instancePtr();
    // An id of 0 stands for no sound; update and releaseTestSounds test for it before using an id.
    if (!sounds) return 0;
    if (const unsigned int id = sounds->getSoundId(name)) return id;
    QX::SoundDesc desc;
    desc.name = name;
    desc.group = group;
    desc.volume = 1.0f;
    desc.priority = 0;
    return sounds->loadSound(desc);
}

// With 0.50 stored, a bar at 0.505 has not moved and one at 0.52 has. The stored value stays put
// below the threshold, so a slow drag adds up: 0.505 and then 0.512 counts as a move.
bool moved(float bar, float stored) { return std::fabs(bar - stored) > OptionsWindow::kVolumeThreshold; }

}  // namespace

// Defined here rather than in the header, where DifficultSelectionWindow is only declared: the
// unique_ptr member needs the complete type to destroy it.
OptionsWindow::OptionsWindow() = default;

OptionsWindow::~OptionsWindow() { unload(); }

void OptionsWindow::setConfig(const std::string& file, const std::string& table) {
    uiFile = fixedName(file);
    uiTable = fixedName(table);
}

// The prefix and the names from setConfig must be in place before this call, since both the action
// names and the window come from them: "MMOptions" gives "MMOptionsHide". The flag is set near the
// end, so a failed attempt can be repeated.
void OptionsWindow::load() {
    if (loaded) return;
    bindAction(prefix + "Hide", this, &OptionsWindow::onHide);
    bindAction(prefix + "Authors", this, &OptionsWindow::onAuthors);
    bindAction(prefix + "Diff", this, &OptionsWindow::onDiff);
    if (!loadWindow(uiFile, uiTable)) {
        QX::log("ERROR: Can't load the options window %s:%s", uiFile.c_str(), uiTable.c_str());
        // unload returns early while loaded is 0, so the actions have to be taken back here.
        unbindActions();
        return;
    }
    window->hideForcibly();

    difficultyWindow = std::make_unique<DifficultSelectionWindow>();
    difficultyWindow->startsGame = false;
    if (prefix == "MMOptions") {
        difficultyWindow->setConfig("options_diff_ui", "selectdif_window");
        difficultyWindow->name = "OPDiff";
    } else if (prefix == "IGOptions") {
        difficultyWindow->setConfig("ingame_diff_ui", "selectdif_window");
        difficultyWindow->name = "IGDiff";
    }
    // Only a named difficulty window is loaded; the two prefixes above each set a name along with
    // the configuration.
    if (!difficultyWindow->name.empty()) difficultyWindow->load();

    // The controls must be found before syncFromSettings can write the profile's values into them.
    findWidgets();
    syncFromSettings();
    takeTestSounds();
    loaded = 1;
    testSoundTimer = 0.0f;
}

// A control that is absent, or of another type than expected, ends up null, and the code using it
// checks for that. These pointers refer into the window's tree, so unload clears them together
// with it.
void OptionsWindow::findWidgets() {
    musicBar = dynamic_cast<QX::UIProgressBar*>(window->findChild("musicProgressBar"));
    soundBar = dynamic_cast<QX::UIProgressBar*>(window->findChild("soundProgressBar"));
    ambientBar = dynamic_cast<QX::UIProgressBar*>(window->findChild("ambientProgressBar"));
    fullscreenCheckbox = dynamic_cast<QX::UICheckBox*>(window->findChild("fullscreenCheckbox"));
    systemCursorCheckbox = dynamic_cast<QX::UICheckBox*>(window->findChild("systemCursorCheckbox"));
    blackQuad = window->findChild("blackQuad");
}

void OptionsWindow::takeTestSounds() {
    // Giving back the earlier ids first keeps the count at one reference for each sound when this
    // runs again.
    releaseTestSounds();
    soundTestId = takeSound(kSoundTest, kSoundGroup);
    ambientTestId = takeSound(kAmbientTest, kAmbientGroup);
}

void OptionsWindow::releaseTestSounds() {
    QX::SoundManager* sounds = QX::SoundManager::instancePtr();
    if (sounds && soundTestId) sounds->releaseSound(soundTestId);
    if (sounds && ambientTestId) sounds->releaseSound(ambientTestId);
    soundTestId = ambientTestId = 0;
}

void OptionsWindow::unload() {
    if (!loaded) return;
    if (difficultyWindow) difficultyWindow->unload();
    difficultyWindow.reset();
    removeWindow();
    unbindActions();
    // Each load takes one reference on each test sound: the main menu loads this window on every visit.
    releaseTestSounds();
    musicBar = soundBar = ambientBar = nullptr;
    fullscreenCheckbox = systemCursorCheckbox = nullptr;
    blackQuad = nullptr;
    profile = nullptr;
    loaded = 0;
}

void OptionsWindow::syncFromSettings() {
    // Looked up anew on each call, because the current profile can change between two openings.
    // Without one the controls keep their state and update leaves the volumes alone.
    profile = currentMenuProfile();
    if (!profile) return;
    ProfileOptions& options = profile->options;
    if (musicBar) musicBar->setProgressNow(options.musicVolume);
    if (soundBar) soundBar->setProgressNow(options.soundVolume);
    if (ambientBar) ambientBar->setProgressNow(options.ambientVolume);
    // A switch made with Alt+Enter shows in the box.
    options.fullscreen = QX::fullscreenRequested ? 1 : 0;
    if (fullscreenCheckbox) fullscreenCheckbox->ticked = options.fullscreen;
    if (systemCursorCheckbox) systemCursorCheckbox->ticked = options.useSystemCursor ? 1 : 0;
}

void OptionsWindow::open(bool mainMenu) {
    // Stored even when nothing is loaded. update uses it to show or hide blackQuad, and onAuthors
    // to choose where the credits return.
    fromMainMenu = mainMenu ? 1 : 0;
    if (!loaded) return;
    syncFromSettings();
    hideWindow(true);
    showWindow();
}

void OptionsWindow::update(float dt) {
    if (!loaded || !isShown()) return;
    // The time runs whether or not a slider moves, so the first move after more than a second of
    // quiet is heard at once. At exactly 1.0 the comparison below still waits.
    testSoundTimer += dt;
    if (profile) {
        ProfileOptions& options = profile->options;
        // A missing bar falls back to the stored value, so its difference is 0 and it does not
        // count as moved.
        const float music = musicBar ? musicBar->value : options.musicVolume;
        const float sound = soundBar ? soundBar->value : options.soundVolume;
        const float ambient = ambientBar ? ambientBar->value : options.ambientVolume;
        const bool musicMoved = moved(music, options.musicVolume);
        const bool soundMoved = moved(sound, options.soundVolume);
        const bool ambientMoved = moved(ambient, options.ambientVolume);
        if (musicMoved || soundMoved || ambientMoved) {
            // The spacing holds back only the test sounds; the volumes below are applied on each
            // detected move. A music move restarts the timer too, though it plays no test sound.
            if (testSoundTimer > kTestSoundSpacing) {
                if (QX::SoundManager* sounds = QX::SoundManager::instancePtr()) {
                    if (soundMoved && soundTestId) sounds->playSound(soundTestId);
                    if (ambientMoved && ambientTestId) sounds->playSound(ambientTestId);
                }
                testSoundTimer = 0.0f;
            }
            // All three are stored once one has moved, which makes them the base for the next
            // comparison. This changes the profile in memory; onHide saves it.
            options.musicVolume = music;
            options.soundVolume = sound;
            options.ambientVolume = ambient;
            if (ProfileSystem* profiles = ProfileSystem::instancePtr()) profiles->applyVolumes(profile);
        }
    }
    if (difficultyWindow && difficultyWindow->visible) difficultyWindow->update();
    if (blackQuad) blackQuad->setVisible(fromMainMenu != 0);
}

void OptionsWindow::render() {
    if (!loaded) return;
    // load sets the flag only once a window exists, so the pointer is used here without a test of
    // its own. The difficulty window is drawn afterwards and so lies on top.
    window->renderTree(true);
    if (!difficultyWindow || !difficultyWindow->window) return;
    // Set before the tree is drawn. This dialog keeps startsGame false, so its difficulty window
    // appears without the quad.
    if (difficultyWindow->blackQuad) difficultyWindow->blackQuad->setVisible(difficultyWindow->startsGame);
    if (difficultyWindow->visible) difficultyWindow->window->renderTree(true);
}

void OptionsWindow::onHide() {
    // A missing check box reads as unticked, and that value is also what goes into the profile.
    // The display settings are applied even when there is no profile to save.
    const bool fullscreen = fullscreenCheckbox && fullscreenCheckbox->ticked;
    const bool systemCursor = systemCursorCheckbox && systemCursorCheckbox->ticked;
    ProfileSystem* profiles = ProfileSystem::instancePtr();
    if (profile && profiles) {
        profile->options.fullscreen = fullscreen ? 1 : 0;
        profile->options.useSystemCursor = systemCursor ? 1 : 0;
        // Saves the volumes that update has put into the profile along with the two check boxes.
        profiles->saveProfileOptions(profiles->currentIndex());
    }
    applyDisplaySettings(fullscreen, systemCursor);
    if (loaded) hideWindow(false);
}

void OptionsWindow::onDiff() {
    if (!difficultyWindow || !difficultyWindow->loaded) return;
    difficultyWindow->startsGame = false;
    difficultyWindow->show();
}

void OptionsWindow::onAuthors() {
    hideWindow(true);
    // The test is needed because calling an empty std::function throws. The hook runs before the
    // state changes, while the owner can still close itself.
    if (beforeCredits) beforeCredits();
    // The credits come back to the menu that opened them.
    if (AuthorsMovie* credits = AuthorsMovie::instancePtr()) credits->returnToMainMenu = fromMainMenu != 0;
    if (AppStateManager* states = AppStateManager::instancePtr()) states->setState("AuthorsMovie");
}

}  // namespace HOG
