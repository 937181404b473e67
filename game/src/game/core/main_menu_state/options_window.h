// The options dialog: the music, sound and ambient volumes, full screen, the system cursor, the
// difficulty and the credits. The main menu and the in-game menu each own one, under the action
// prefixes "MMOptions" and "IGOptions".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/core/main_menu_state/menu_dialog.h"

namespace QX {
class UICheckBox;
class UIProgressBar;
}  // namespace QX

namespace HOG {

class DifficultSelectionWindow;

class OptionsWindow : public MenuDialog {
public:
    // A volume counts as moved past this difference from the profile's.
    static constexpr float kVolumeThreshold = 0.01f;
    // Seconds between two test sounds while a slider moves.
    static constexpr float kTestSoundSpacing = 1.0f;
    static constexpr const char* kSoundTest = "2_pliers_sound";
    static constexpr const char* kAmbientTest = "6_stone_sound";

    OptionsWindow();
    ~OptionsWindow() override;

    // Names held at most 127 characters long.
    void setConfig(const std::string& file, const std::string& table);
    // Registers prefix + "Hide", "Authors" and "Diff", builds the window hidden with its difficulty
    // window, and takes the two test sounds; nothing when loaded. Without a window it logs, removes
    // the actions again and stays unloaded.
    void load();
    // Gives back everything load took; nothing when not loaded.
    void unload();
    // Sets the controls from the current profile.
    void syncFromSettings();
    // While shown: moved sliders go to the profile and the sound groups at once, with a test sound at
    // most once a second.
    void update(float dt);
    void render();
    // What the owner does to open the window.
    void open(bool mainMenu);

    // The actions.
    void onHide();
    void onAuthors();
    void onDiff();

    QX::UIProgressBar* musicBar = nullptr;
    QX::UIProgressBar* soundBar = nullptr;
    QX::UIProgressBar* ambientBar = nullptr;
    QX::UICheckBox* fullscreenCheckbox = nullptr;
    QX::UICheckBox* systemCursorCheckbox = nullptr;
    QX::UIWidget* blackQuad = nullptr;
    std::unique_ptr<DifficultSelectionWindow> difficultyWindow;
    Profile* profile = nullptr;
    std::string prefix;
    std::string uiFile;
    std::string uiTable;
    unsigned int soundTestId = 0;
    unsigned int ambientTestId = 0;
    float testSoundTimer = 0.0f;
    uint8_t loaded = 0;
    uint8_t fromMainMenu = 0;
    // Run before the switch to the credits: the in-game menu closes itself there, so that it does not
    // float over the game the credits return to.
    std::function<void()> beforeCredits;

private:
    void findWidgets();
    void takeTestSounds();
    void releaseTestSounds();
};

}  // namespace HOG
