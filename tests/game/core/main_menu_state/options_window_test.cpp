// The options window on OpenAL's loopback device, over a table of our own: the volume thresholds and
// the test sounds' spacing, the display settings applied only on Hide, the shade, the credits' return
// flag, a window that fails to load, and load cycles that leave the sounds and the actions as they were.
#include "game/core/main_menu_state/options_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "game/core/app_state_manager.h"
#include "game/core/authors_movie.h"
#include "game/core/game_state/saves/profile_system.h"
#include "game/core/main_menu_state/difficult_selection_window.h"
#include "game/support/stand_in_app_state.h"
#include "memory/engine_allocators.h"
#include "script/lex_binder.h"
#include "sound_system/sound_buffer_oal.h"
#include "sound_system/sound_oal.h"
#include "support/scoped_env.h"
#include "support/sound_world.h"
#include "support/sprite_fixtures.h"
#include "ui/ui_check_box.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_widget.h"

namespace {

// The ids of the children are those the window looks up for its bars, boxes and shade. There are
// no buttons here, because the tests call the bound actions by name.
const char kOptions[] = R"(options = { id = "options", class = "UIWidget", states = { { id = "onIdle", propertyChanges = { { target = "options", property = "transparency", value = 1 } } } }, childs = {
    { id = "blackQuad", class = "UIWidget" },
    { id = "musicProgressBar", class = "UIProgressBar" },
    { id = "soundProgressBar", class = "UIProgressBar" },
    { id = "ambientProgressBar", class = "UIProgressBar" },
    { id = "fullscreenCheckbox", class = "UICheckBox" },
    { id = "systemCursorCheckbox", class = "UICheckBox" } } }
)";
const char kDifficulty[] = R"(selectdif_window = { id = "selectdif_window", class = "UIWidget", childs = {
    { id = "blackQuad", class = "UIWidget" }, { id = "easyCheckbox", class = "UICheckBox" },
    { id = "hardCheckbox", class = "UICheckBox" } } }
)";

struct OptionsWorld {
    // With false the options table is left out while the rest stays, so loading fails for that one
    // reason.
    explicit OptionsWorld(bool withWindow = true) {
        sound.addFile(HOG::OptionsWindow::kSoundTest, QXTest::oggTone(44100 / 4));
        sound.addFile(HOG::OptionsWindow::kAmbientTest, QXTest::oggTone(44100 / 4));
        if (withWindow) sound.addFile("options_lua", kOptions);
        sound.addFile("options_diff_ui", kDifficulty);
        // Both states have to exist before an action runs: the tests start in MainMenu, and the
        // credits action switches to AuthorsMovie.
        states.addState(std::make_unique<HOG::StandInAppState>("MainMenu"));
        states.addState(std::make_unique<HOG::StandInAppState>("AuthorsMovie"));
        states.setState("MainMenu");
        profiles.createProfile(u"Ada");
        // The prefix has to be set before load(), as the action names are built from it:
        // "MMOptions" gives MMOptionsHide, MMOptionsAuthors and MMOptionsDiff.
        window.prefix = "MMOptions";
        window.setConfig("options_lua", "options");
    }
    // Needs a current profile, as the pointer is followed without a check. A test that sets the
    // index to -1 must not call it.
    HOG::ProfileOptions& options() { return profiles.getCurrentProfile()->options; }
    // Instances of the named sound playing now.
    int playing(const std::string& name) {
        int n = 0;
        // Walks the handle slots from 1, as handle 0 is not asked about. Empty slots and sounds
        // without a buffer are passed over, and a sound that has ended no longer counts.
        for (unsigned int handle = 1; handle < unsigned(QX::SoundManager::kHandleSlots); ++handle) {
            const QX::Sound* s = sound.sounds().sound(handle);
            if (s && s->buffer && s->buffer->name == name && sound.sounds().isPlaying(handle)) ++n;
        }
        return n;
    }
    // An id without a buffer gives 0, so a released buffer reads as one that nobody holds.
    int references(unsigned int id) {
        const QX::SoundBuffer* buffer = sound.sounds().soundBuffer(id);
        return buffer ? buffer->refCount : 0;
    }

    // The folder and the variable that points to it come first, so the profile system below writes
    // its files there and not in the user's own data. On the way out the variable is restored
    // before the folder goes, and the options window, declared last, is destroyed while the
    // systems it uses are still alive.
    QXTest::TempDir dataDir;
    QXTest::ScopedEnv dataHome{"XDG_DATA_HOME", dataDir.path().c_str()};
    QXTest::SoundWorld sound;
    QX::EngineAllocators allocators;
    QXTest::RecordingFrame frame;
    QX::LexBindedFunctionManager actions;
    QX::UIManager ui;
    HOG::ProfileSystem profiles;
    HOG::AppStateManager states;
    HOG::OptionsWindow window;
};

TEST(OptionsWindowTest, VolumeThresholdsAndTestSounds) {
    // The values index the three arrays in the loop below, so their order must stay music, sound,
    // ambient.
    enum Bar { Music, Sound, Ambient };
    struct Case {
        const char* label;
        Bar bar;
        float delta;
        float waited;  // seconds shown before the move
        bool applied;
        int soundTests, ambientTests;
    };
    // Moves of 0.005 and 0.0099 stay under the threshold of 0.01, and a move of 0.02 passes it in
    // either direction. A stored volume and a test sound are separate matters: after 0.5 seconds
    // the volume is still taken, but the sound has to wait. Each case has a world of its own, so
    // the wait runs from the start and not from an earlier test sound.
    const Case cases[] = {
        {"0.005 is no change", Sound, 0.005f, 2.0f, false, 0, 0},
        {"0.01 is still none", Sound, -0.0099f, 2.0f, false, 0, 0},
        {"0.02 applies and plays the sound test", Sound, -0.02f, 1.5f, true, 1, 0},
        {"within a second of the last test it plays none", Sound, -0.02f, 0.5f, true, 0, 0},
        {"the ambient slider plays the ambient test", Ambient, -0.02f, 1.5f, true, 0, 1},
        {"the music slider plays nothing", Music, 0.3f, 1.5f, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OptionsWorld w;
        w.window.load();
        ASSERT_TRUE(w.window.loaded);
        w.window.open(true);
        // A copy, since the update below changes the profile's options in place.
        const HOG::ProfileOptions before = w.options();
        // Lets the time pass with the bars untouched, so only the spacing of the test sounds moves
        // on.
        w.window.update(c.waited);
        QX::UIProgressBar* bars[] = {w.window.musicBar, w.window.soundBar, w.window.ambientBar};
        float stored[] = {before.musicVolume, before.soundVolume, before.ambientVolume};
        bars[c.bar]->setProgressNow(stored[c.bar] + c.delta);
        // The window finds the move here, by comparing the bar with the stored volume. Setting the
        // bar alone stores nothing.
        w.window.update(0.016f);
        w.sound.sounds().update();
        const float now[] = {w.options().musicVolume, w.options().soundVolume, w.options().ambientVolume};
        for (int b = 0; b < 3; ++b) {
            // Only the moved bar may change its volume, and only past the threshold. The other two
            // must keep theirs exactly.
            const float expected = b == c.bar && c.applied ? stored[b] + c.delta : stored[b];
            EXPECT_FLOAT_EQ(now[b], expected) << "bar " << b;
        }
        EXPECT_EQ(w.playing(HOG::OptionsWindow::kSoundTest), c.soundTests);
        EXPECT_EQ(w.playing(HOG::OptionsWindow::kAmbientTest), c.ambientTests);
        if (c.applied && c.bar == Sound) {
            // The lowest tenth of the slider is silent and the rest is stretched over the full
            // range: 0.1 and below give 0, 0.55 gives 0.5 and 1 gives 1.
            EXPECT_FLOAT_EQ(w.sound.sounds().getGroupVolume(0), std::max(now[1] - 0.1f, 0.0f) / 0.9f);
        }
    }
}

TEST(OptionsWindowTest, DraggingPlaysTheTestAboutOnceASecond) {
    OptionsWorld w;
    w.window.load();
    w.window.open(true);
    int tests = 0;
    // Three seconds of a slider swinging to and fro every frame at 60 frames a second.
    for (int frame = 0; frame < 180; ++frame) {
        // The bar swings between 0.2 and 0.8 and moves by up to about 0.06 a frame, far over the
        // threshold, so the spacing is what holds the sounds back.
        w.window.ambientBar->setProgressNow(0.5f + 0.3f * std::sin(float(frame) * 0.2f));
        const float before = w.window.testSoundTimer;
        w.window.update(1.0f / 60.0f);
        // The timer grows with each update and goes back when a test sound starts, so a smaller
        // value marks one sound.
        if (w.window.testSoundTimer < before) ++tests;
    }
    // 180 frames of 1/60 second make three seconds, room for at most three sounds. Rounding in the
    // sum may push the last one past the end, so two are accepted.
    EXPECT_GE(tests, 2);
    EXPECT_LE(tests, 3);
}

TEST(OptionsWindowTest, TheDisplaySettingsApplyOnlyOnHideAndAreSaved) {
    OptionsWorld w;
    // Set before the window opens, as the box takes its tick from this flag.
    QX::fullscreenRequested = true;
    w.window.load();
    w.window.open(true);
    EXPECT_TRUE(w.window.fullscreenCheckbox->ticked);
    EXPECT_FALSE(w.window.systemCursorCheckbox->ticked);
    w.window.fullscreenCheckbox->ticked = 0;
    w.window.systemCursorCheckbox->ticked = 1;
    // An update with changed boxes must leave both the flag and the profile alone; the next two
    // lines hold it to that.
    w.window.update(0.1f);
    EXPECT_TRUE(QX::fullscreenRequested);
    EXPECT_EQ(w.options().fullscreen, 1);
    // Checked before the call below, which follows the pointer.
    ASSERT_NE(w.actions.findFunction("MMOptionsHide"), nullptr);
    w.actions.findFunction("MMOptionsHide")->invoke();
    EXPECT_FALSE(QX::fullscreenRequested);
    EXPECT_EQ(w.options().fullscreen, 0);
    EXPECT_EQ(w.options().useSystemCursor, 1);
    EXPECT_FALSE(w.window.isShown());
    // Read back from the file, not from memory, to show that Hide saved the options as well.
    const auto saved = w.profiles.readProfileOptions(w.profiles.currentIndex());
    ASSERT_TRUE(saved.has_value());
    const HOG::ProfileOptions read = HOG::ProfileOptions::fromBytes(saved->data(), saved->size());
    EXPECT_EQ(read.fullscreen, 0);
    EXPECT_EQ(read.useSystemCursor, 1);
    // Alt+Enter since shows in the box at the next opening.
    QX::fullscreenRequested = true;
    // The profile still says 0 for fullscreen, so a ticked box can only come from the flag.
    w.window.open(true);
    EXPECT_TRUE(w.window.fullscreenCheckbox->ticked);
    // The flag outlives the test, so it is put back for the next one.
    QX::fullscreenRequested = false;
}

TEST(OptionsWindowTest, WithoutAProfileNothingIsTakenButHideStillAppliesTheBoxes) {
    OptionsWorld w;
    w.profiles.setCurrentIndex(-1);
    w.window.load();
    w.window.open(true);
    EXPECT_EQ(w.window.profile, nullptr);
    w.window.soundBar->setProgressNow(0.1f);
    // The bar has moved and two seconds have passed, enough for both the threshold and the
    // spacing. Only the missing profile keeps the sound from playing.
    w.window.update(2.0f);
    EXPECT_EQ(w.playing(HOG::OptionsWindow::kSoundTest), 0);
    QX::fullscreenRequested = true;
    w.window.fullscreenCheckbox->ticked = 0;
    // There are no options to store the boxes in, yet the flag must still follow the box.
    w.window.onHide();
    EXPECT_FALSE(QX::fullscreenRequested);
}

TEST(OptionsWindowTest, TheShadeAndTheCreditsFollowWhereTheWindowWasOpened) {
    for (const bool mainMenu : {true, false}) {
        SCOPED_TRACE(mainMenu ? "main menu" : "game");
        OptionsWorld w;
        HOG::AuthorsMovie credits;
        int closedFirst = 0;
        // Stands in for whatever has to close before the credits start. The count below asks for
        // exactly one call.
        w.window.beforeCredits = [&closedFirst] { ++closedFirst; };
        w.window.load();
        w.window.open(mainMenu);
        w.window.update(0.016f);
        EXPECT_EQ(w.window.blackQuad->visible != 0, mainMenu);
        // Starts at the opposite of the expected value, so the action has to write it in both
        // passes of the loop.
        credits.returnToMainMenu = !mainMenu;
        w.actions.findFunction("MMOptionsAuthors")->invoke();
        EXPECT_EQ(credits.returnToMainMenu, mainMenu);
        EXPECT_EQ(closedFirst, 1);
        EXPECT_EQ(w.states.current()->getName(), std::string("AuthorsMovie"));
    }
}

TEST(OptionsWindowTest, TheDifficultyWindowOnlyStoresTheChoice) {
    OptionsWorld w;
    w.window.load();
    ASSERT_NE(w.window.difficultyWindow, nullptr);
    HOG::DifficultSelectionWindow& d = *w.window.difficultyWindow;
    // The inner window has a prefix of its own, which keeps its actions OPDiffOK and OPDiffHide
    // apart from those of the options window.
    EXPECT_EQ(d.name, "OPDiff");
    EXPECT_FALSE(d.startsGame);
    w.window.open(true);
    w.actions.findFunction("MMOptionsDiff")->invoke();
    EXPECT_TRUE(d.visible);
    // Sets the choice directly, in place of a tick in one of the boxes.
    d.choice = 1;
    w.actions.findFunction("OPDiffOK")->invoke();
    EXPECT_EQ(w.options().difficulty, 1);
    EXPECT_FALSE(d.visible);
    // With startsGame off, OK stores the choice and closes the window but leaves the state as it
    // was.
    EXPECT_EQ(w.states.current()->getName(), std::string("MainMenu"));
}

TEST(OptionsWindowTest, TenLoadCyclesLeaveTheSoundsAndTheActionsAsTheyWere) {
    OptionsWorld w;
    w.window.load();
    const unsigned int soundId = w.window.soundTestId, ambientId = w.window.ambientTestId;
    ASSERT_NE(soundId, 0u);
    ASSERT_NE(ambientId, 0u);
    // The counts with the window loaded once are the measure for the end of the test.
    const int soundRefs = w.references(soundId), ambientRefs = w.references(ambientId);
    w.window.unload();
    for (int i = 0; i < 10; ++i) {
        w.window.load();
        w.window.unload();
    }
    // The difficulty window's actions are in the list too, as unloading the options window has to
    // take the inner window with it.
    for (const char* action : {"MMOptionsHide", "MMOptionsAuthors", "MMOptionsDiff", "OPDiffOK", "OPDiffHide"})
        EXPECT_EQ(w.actions.findFunction(action), nullptr) << action;
    w.window.load();
    // Eleven unloads lie behind this load. One reference lost in each cycle would put the count
    // eleven too high.
    EXPECT_EQ(w.references(w.window.soundTestId), soundRefs);
    EXPECT_EQ(w.references(w.window.ambientTestId), ambientRefs);
    EXPECT_NE(w.actions.findFunction("OPDiffOK"), nullptr);
}

TEST(OptionsWindowTest, AWindowThatFailsToLoadLogsAndLeavesNoAction) {
    OptionsWorld w(false);
    w.window.load();
    EXPECT_FALSE(w.window.loaded);
    EXPECT_TRUE(w.sound.log().contains("ERROR: Can't load the options window options_lua:options"));
    for (const char* action : {"MMOptionsHide", "MMOptionsAuthors", "MMOptionsDiff"})
        EXPECT_EQ(w.actions.findFunction(action), nullptr) << action;
    // Nothing is expected of these four calls but that they return: without a window there are no
    // bars, boxes or shade to reach for.
    w.window.open(true);
    w.window.update(1.0f);
    w.window.render();
    w.window.onHide();
}

}  // namespace
