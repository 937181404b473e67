// The main menu state over small UI tables of our own: its settings, its actions and their owners,
// Play by the profile's state, the first profile-name window, the restart and exit confirmations, the
// more-games switch-off, re-entries, and Play running from the UI manager's queue.
#include "game/core/main_menu_state/main_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "animationeditor/scene_node.h"
#include "game/core/main_menu_state/difficult_selection_window.h"
#include "game/core/main_menu_state/enter_profile_name_window.h"
#include "game/core/main_menu_state/more_games_window.h"
#include "game/core/main_menu_state/options_window.h"
#include "game/core/main_menu_state/user_dialog.h"
#include "main_menu_world.h"
#include "ui/ui_button.h"
#include "ui/ui_check_box.h"
#include "ui/ui_label.h"
#include "ui/ui_text_edit.h"

namespace {

using menutest::MenuWorld;

TEST(MainMenuTest, ReadsItsSettingsAndBindsItsActions) {
    // The world stands in LogoGameState until setState enters the menu. The entry loads everything
    // at once, so the checks need no frame in between.
    MenuWorld w;
    w.states.setState("MainMenu");
    HOG::MainMenu& m = *w.menu;
    EXPECT_EQ(m.uiFile, "menu.lua");
    EXPECT_EQ(m.uiTable, "menu");
    EXPECT_EQ(m.moreGamesButton, "more");
    EXPECT_EQ(m.moreGamesNode, "sign");
    // The misspelt keys still reach the windows.
    EXPECT_EQ(m.optionsWindow->uiFile, "dialogs.lua");
    EXPECT_EQ(m.optionsWindow->uiTable, "options");
    EXPECT_EQ(m.profileNameWindow->uiTable, "name");
    // The two name windows share dialogs.lua and differ only in table and OK action, so a mix-up
    // of the two sets of keys shows up here.
    EXPECT_EQ(m.profileNameWindow->okAction, "name_ok");
    EXPECT_EQ(m.firstProfileNameWindow->uiTable, "first_name");
    EXPECT_EQ(m.firstProfileNameWindow->okAction, "first_name_ok");
    // holdsAction is true only for a binding the menu itself made; a name bound by another owner
    // gives false. These nine belong to the menu, its two confirmation dialogs included.
    for (const char* action : {"mm_play", "mm_options", "mm_exit", "mm_profile", "mm_more",
                               "confirmExitDialog_btnOkClicked", "confirmExitDialog_btnCancelClicked",
                               "confirmRestartDialog_btnOkClicked", "confirmRestartDialog_btnCancelClicked"})
        EXPECT_TRUE(m.holdsAction(action)) << action;
    // These names belong to the menu's windows, so the registry is asked whether they exist at
    // all, not whether the menu holds them.
    for (const char* action : {"MMDiffOK", "MMDiffHide", "MMOptionsHide", "MMOptionsAuthors", "name_ok",
                               "first_name_ok", "closeClick", "infoMessageBox_btnOkClicked", "userDialog_btnOkClicked"})
        EXPECT_NE(w.kinds.actions.findFunction(action), nullptr) << action;
    ASSERT_NE(m.root, nullptr);
    // The label is the very widget inside the loaded tree, not a copy, so the pointer is good only
    // as long as root is.
    EXPECT_EQ(m.profileNameLabel, m.root->findChild("profileName"));
    ASSERT_NE(m.menuScene, nullptr);
    EXPECT_NE(m.confirmExitDialog, nullptr);
    EXPECT_NE(m.confirmRestartDialog, nullptr);
    EXPECT_FALSE(m.confirmExitDialog->shown);
    EXPECT_FALSE(m.confirmRestartDialog->shown);
}

TEST(MainMenuTest, ALongPlayActionIsBoundUnderItsFirst127Characters) {
    // Of the 200 characters the first 127 are kept and 73 dropped. Both the stored setting and the
    // registry must use the cut name, or the lookup by playAction would miss.
    const std::string longName(200, 'p');
    MenuWorld w(menutest::menuConfig(longName));
    w.states.setState("MainMenu");
    EXPECT_EQ(w.menu->playAction, longName.substr(0, 127));
    EXPECT_NE(w.kinds.actions.findFunction(longName.substr(0, 127)), nullptr);
    EXPECT_EQ(w.kinds.actions.findFunction(longName), nullptr);
    EXPECT_TRUE(w.kinds.log.contains("is longer than 127 characters and is cut there"));
}

TEST(MainMenuTest, AMissingSettingsDocumentOrSectionLogsAndBindsNoButton) {
    // The empty text makes the world add no settings file; the second document parses but has no
    // MainMenuConfig section. Both must end in the same logged error.
    for (const std::string& config : {std::string(), std::string("<?xml version=\"1.0\"?><root><Other/></root>")}) {
        SCOPED_TRACE(config);
        MenuWorld w(config);
        w.states.setState("MainMenu");
        EXPECT_TRUE(w.kinds.log.contains("ERROR: Can't load main menu config file! main_menu_config_xml"));
        EXPECT_EQ(w.menu->root, nullptr);
        EXPECT_EQ(w.menu->profileNameLabel, nullptr);
        EXPECT_TRUE(w.menu->playAction.empty());
        // The confirmations come all the same, and a frame runs without the window.
        EXPECT_TRUE(w.menu->holdsAction("confirmExitDialog_btnOkClicked"));
        w.menu->update(0.5f);
        w.menu->render();
        // Leaving must also cope with a null root and an empty play action, since neither was ever
        // set up.
        w.states.setState("Game");
        EXPECT_EQ(w.current(), "Game");
    }
}

TEST(MainMenuTest, PlayFollowsTheProfile) {
    enum class Expect { Restart, Difficulty, Game, Nothing };
    struct Case {
        const char* label;
        // completed goes into options.gameCompleted and newGame into the profile itself; Play
        // looks at both. The value 7 is neither 0 nor 1 and must open nothing.
        uint8_t completed;
        int32_t newGame;
        Expect expect;
    };
    const Case cases[] = {
        {"a completed game asks to restart", 1, 0, Expect::Restart},
        {"a new game opens the difficulty", 0, 1, Expect::Difficulty},
        {"a game under way goes on", 0, 0, Expect::Game},
        {"any other value does nothing", 0, 7, Expect::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a world of its own, so a dialog left open or a state left by one case
        // can't pass for the result of the next.
        MenuWorld w;
        w.addPlayers();
        w.states.setState("MainMenu");
        // The profile is changed after the entry, which works because Play reads it when the
        // action runs and not when the menu loads.
        w.profile().options.gameCompleted = c.completed;
        w.profile().newGame = c.newGame;
        ASSERT_TRUE(w.run("mm_play"));
        EXPECT_EQ(w.current(), c.expect == Expect::Game ? "Game" : "MainMenu");
        // Going into the game takes the menu's root down, so the dialogs are looked at only in the
        // cases that stay in the menu.
        if (c.expect == Expect::Game) continue;
        // Both windows are checked in each remaining case: a completed game must not open the
        // difficulty as well, and 7 must leave both closed.
        EXPECT_EQ(w.menu->confirmRestartDialog->shown != 0, c.expect == Expect::Restart);
        EXPECT_EQ(w.menu->difficultyWindow->visible, c.expect == Expect::Difficulty);
    }
}

TEST(MainMenuTest, TheRestartDialogsOkStartsANewGameThroughTheDifficultyAndCancelOnlyHides) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        MenuWorld w;
        w.addPlayers();
        w.states.setState("MainMenu");
        w.profile().options.gameCompleted = 1;
        w.profile().newGame = 0;
        // A small file written at the current profile's save path stands for the old game. Its
        // stream is a temporary that closes at the end of its statement, so the file is complete
        // before Play runs.
        const std::string save = w.profiles.getSaveGamePath(w.profiles.currentIndex());
        { std::ofstream(save) << "old"; }
        ASSERT_TRUE(w.run("mm_play"));
        ASSERT_TRUE(w.menu->confirmRestartDialog->shown);
        ASSERT_TRUE(w.run(ok ? "confirmRestartDialog_btnOkClicked" : "confirmRestartDialog_btnCancelClicked"));
        EXPECT_FALSE(w.menu->confirmRestartDialog->shown);
        // OK turns the finished profile into a new one: newGame goes from 0 to 1, gameCompleted
        // from 1 to 0, the save file is deleted and the difficulty opens. Cancel must leave all
        // four as they were.
        EXPECT_EQ(w.menu->difficultyWindow->visible, ok);
        EXPECT_EQ(w.profile().newGame, ok ? 1 : 0);
        EXPECT_EQ(w.profile().options.gameCompleted, ok ? 0 : 1);
        EXPECT_EQ(std::filesystem::exists(save), !ok);
        EXPECT_EQ(w.current(), "MainMenu");
        if (!ok) continue;
        // Its OK stores the choice and starts the game.
        w.keys.release(210, 110);
        // The release at (210, 110) lies in the hard box, which starts at (200, 100) and is 50 x
        // 40, so this update sets the choice to 1. It must run before MMDiffOK, which stores the
        // choice.
        w.menu->update(0.0f);
        ASSERT_TRUE(w.run("MMDiffOK"));
        EXPECT_EQ(w.profile().options.difficulty, 1);
        EXPECT_EQ(w.current(), "Game");
    }
}

TEST(MainMenuTest, TheDifficultyWindowShowsTheProfileAndHideKeepsIt) {
    MenuWorld w;
    w.addPlayers();
    w.states.setState("MainMenu");
    HOG::DifficultSelectionWindow& d = *w.menu->difficultyWindow;
    w.profile().options.difficulty = 1;
    // show() takes the choice and both ticks from the current profile, so the difficulty has to be
    // set before the call.
    d.show();
    EXPECT_EQ(d.choice, 1);
    EXPECT_FALSE(d.easyCheckbox->ticked);
    EXPECT_TRUE(d.hardCheckbox->ticked);
    // A click on the easy box unticks the hard one; Hide changes nothing in the profile.
    w.keys.release(120, 120);
    w.menu->update(0.0f);
    // The point (120, 120) is inside the easy box. Only the window's own choice moves to 0; the
    // profile keeps 1 until OK.
    EXPECT_EQ(d.choice, 0);
    EXPECT_TRUE(d.easyCheckbox->ticked);
    EXPECT_FALSE(d.hardCheckbox->ticked);
    ASSERT_TRUE(w.run("MMDiffHide"));
    EXPECT_FALSE(d.visible);
    EXPECT_EQ(w.profile().options.difficulty, 1);
    d.show();
    // The choice dropped by Hide is gone, because show() read the profile's 1 again. No update may
    // run before the OK below: the release over easy is still in the mouse state and would pick 0
    // once more.
    EXPECT_EQ(d.choice, 1);
    // OK without a click keeps 1; without a starting game OK only stores and hides.
    d.startsGame = false;
    ASSERT_TRUE(w.run("MMDiffOK"));
    EXPECT_EQ(w.profile().options.difficulty, 1);
    EXPECT_FALSE(d.visible);
    EXPECT_EQ(w.current(), "MainMenu");
}

TEST(MainMenuTest, TheDifficultyFollowsAReleaseOverItsBoxes) {
    struct Case {
        const char* label;
        const char* places;
        bool released;  // else the button is held or up
        int x, y;
        // The choice expected after one update. Each case starts from 1, so a 0 can come only from
        // the click on easy, while a miss leaves 1.
        int choice;
    };
    // The box edges count as inside: easy starts at (100, 100) and is 50 x 40, so (150, 140) still
    // hits it and x = 151 does not. With the boxes side by side, x = 170 lies in the gap between
    // 150 and 200 and changes nothing.
    const Case cases[] = {
        {"easy's top-left corner", MenuWorld::kSideBySide, true, 100, 100, 0},
        {"easy's bottom-right corner", MenuWorld::kSideBySide, true, 150, 140, 0},
        {"just past easy", MenuWorld::kSideBySide, true, 151, 120, 1},
        {"hard", MenuWorld::kSideBySide, true, 220, 120, 1},
        {"between the boxes", MenuWorld::kSideBySide, true, 170, 120, 1},
        {"no release over easy", MenuWorld::kSideBySide, false, 120, 120, 1},
        {"the overlap goes to hard", MenuWorld::kOverlapping, true, 190, 120, 1},
        {"easy outside the overlap", MenuWorld::kOverlapping, true, 120, 120, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MenuWorld w;
        // The table must be in place before the menu is entered, because the entry builds the
        // difficulty window from it.
        w.addDifficultyTable("selectdiff_ui", c.places);
        w.addPlayers();
        w.states.setState("MainMenu");
        HOG::DifficultSelectionWindow& d = *w.menu->difficultyWindow;
        w.profile().options.difficulty = 1;
        d.show();
        if (c.released)
            w.keys.release(c.x, c.y);
        else
            w.keys.still();
        w.menu->update(0.0f);
        EXPECT_EQ(d.choice, c.choice);
        // The boxes behave as a pair: whatever the choice, exactly one of them is ticked.
        EXPECT_EQ(d.easyCheckbox->ticked, c.choice == 0 ? 1 : 0);
        EXPECT_EQ(d.hardCheckbox->ticked, c.choice == 1 ? 1 : 0);
        // A second release on the checked box keeps it checked.
        w.menu->update(0.0f);
        // The mouse fields are unchanged since the first update, so the second one sees the same
        // release again. A box that simply toggled would come off here.
        EXPECT_EQ(d.choice, c.choice);
    }
}

TEST(MainMenuTest, WithoutAProfileTheDifficultyNeitherShowsNorStores) {
    MenuWorld w;
    w.addPlayers();
    w.states.setState("MainMenu");
    HOG::DifficultSelectionWindow& d = *w.menu->difficultyWindow;
    // Index -1 selects no profile. From here on the test must not call w.profile(), which
    // dereferences the current one.
    w.profiles.setCurrentIndex(-1);
    d.show();
    EXPECT_FALSE(d.visible);
    // The action is bound although the window never opened, so its handler has to check for a
    // profile itself and neither store a difficulty nor start the game.
    ASSERT_TRUE(w.run("MMDiffOK"));
    EXPECT_EQ(w.current(), "MainMenu");
}

TEST(MainMenuTest, ADifficultyWindowWithoutATableLeavesNoActionBehind) {
    MenuWorld w;
    HOG::DifficultSelectionWindow d;
    // The window builds its action names from its own name, giving XXDiffOK and XXDiffHide. A name
    // of its own keeps them apart from the menu's MMDiff actions.
    d.name = "XXDiff";
    d.setConfig("absent_ui", "selectdif_window");
    d.load();
    EXPECT_FALSE(d.loaded);
    // load() binds the actions even when the table is not found.
    EXPECT_NE(w.kinds.actions.findFunction("XXDiffOK"), nullptr);
    // unload() therefore can't skip its work because loaded is false: the registry would keep
    // bindings to a window that is about to be destroyed.
    d.unload();
    EXPECT_EQ(w.kinds.actions.findFunction("XXDiffOK"), nullptr);
    EXPECT_EQ(w.kinds.actions.findFunction("XXDiffHide"), nullptr);
}

TEST(MainMenuTest, OnlyTheDefaultProfileOpensTheFirstProfileNameWindow) {
    for (const bool players : {false, true}) {
        SCOPED_TRACE(players ? "players" : "default only");
        MenuWorld w;
        // The players have to exist before the entry, which is when the menu decides whether to
        // open the first name window.
        if (players) w.addPlayers();
        w.states.setState("MainMenu");
        EXPECT_EQ(w.menu->firstProfileNameWindow->visible, !players);
        EXPECT_FALSE(w.menu->profileNameWindow->visible);
    }
}

TEST(MainMenuTest, TheFirstNameCreatesAPlayerAndTheLabelFollowsInTheSameFrame) {
    MenuWorld w;
    w.states.setState("MainMenu");
    HOG::EnterProfileNameWindow& first = *w.menu->firstProfileNameWindow;
    ASSERT_TRUE(first.visible);
    // An empty name keeps the window open.
    ASSERT_TRUE(w.run("first_name_ok"));
    EXPECT_TRUE(first.visible);
    // The text is written straight into the edit's caption, which is where the OK action reads the
    // name from.
    first.textEdit->caption->setText(QX::WString(u"Ada"));
    ASSERT_TRUE(w.run("first_name_ok"));
    EXPECT_FALSE(first.visible);
    // The label is refreshed by update(), not by the OK action, so one update is needed before it
    // is read. Zero seconds are enough, as the refresh doesn't wait for time to pass.
    w.menu->update(0.0f);
    EXPECT_EQ(w.menu->profileNameLabel->text(), u"Ada");
    // A switch of profile shows in the label of the very next update.
    w.profiles.createProfile(u"Bo");
    w.menu->update(0.0f);
    EXPECT_EQ(w.menu->profileNameLabel->text(), u"Bo");
    // createProfile made Bo the current profile, and Ada is the one just before, so one index down
    // selects Ada again.
    w.profiles.setCurrentIndex(w.profiles.currentIndex() - 1);
    w.menu->update(0.0f);
    EXPECT_EQ(w.menu->profileNameLabel->text(), u"Ada");
}

// Both name windows send "closeClick" from their Cancel, bound once: it closes the one shown, the
// first-start window included, and the default profile stays.
TEST(MainMenuTest, CancelClosesTheNameWindowThatIsShown) {
    MenuWorld w;
    w.states.setState("MainMenu");
    HOG::EnterProfileNameWindow& first = *w.menu->firstProfileNameWindow;
    ASSERT_TRUE(first.visible);
    // The action carries no sign of which window sent it; the handler has to find the window that
    // is shown. Here that is the first one, while the other was never open.
    ASSERT_TRUE(w.run("closeClick"));
    EXPECT_FALSE(first.visible);
    EXPECT_FALSE(w.menu->profileNameWindow->visible);
    EXPECT_EQ(w.profiles.profileCount(), 1);
    EXPECT_FALSE(w.profiles.profile(0)->userCreated);
}

TEST(MainMenuTest, ExitAsksFirstAndItsOkSavesTheProfilesAndAsksToQuit) {
    MenuWorld w;
    w.addPlayers();
    w.states.setState("MainMenu");
    ASSERT_TRUE(w.run("mm_exit"));
    EXPECT_TRUE(w.menu->confirmExitDialog->shown);
    ASSERT_TRUE(w.run("confirmExitDialog_btnCancelClicked"));
    EXPECT_FALSE(w.menu->confirmExitDialog->shown);
    // The players are on disk since they were made; the OK writes what changed since.
    const std::string options = w.profiles.getProfileFilePath(w.profiles.currentIndex(), "opt");
    const std::string list = HOG::ProfileSystem::userFolder() + "profilelist.dat";
    EXPECT_TRUE(std::filesystem::exists(options));
    EXPECT_TRUE(std::filesystem::exists(list));
    // Both files were already written when the players were made. Without removing them, the
    // checks after the OK would pass even if it saved nothing.
    std::filesystem::remove(options);
    std::filesystem::remove(list);
    ASSERT_TRUE(w.run("mm_exit"));
    ASSERT_TRUE(w.run("confirmExitDialog_btnOkClicked"));
    EXPECT_TRUE(std::filesystem::exists(options));
    EXPECT_TRUE(std::filesystem::exists(list));
    // rfind with position 0 can match only at the start, so 0 means the path begins with the
    // temporary folder and the test wrote nothing into the real user data.
    EXPECT_EQ(options.rfind(w.dataDir.path(), 0), 0u) << options;
}

TEST(MainMenuTest, WithoutMoreGamesContentTheButtonAndTheNodeAreOff) {
    MenuWorld w;
    // The scene has to be added before the entry, which loads it. Its object carries the name that
    // the UIMoreGamesNode setting gives, \"sign\".
    w.kinds.fonts.files.addFile(
        "main_menu_xml", "<?xml version=\"1.0\"?><Scene><Object name=\"sign\"><Parameters X=\"1\"/></Object></Scene>");
    w.states.setState("MainMenu");
    // The rest of the test holds only without promo content, so it stops here if some is found.
    ASSERT_FALSE(w.menu->moreGamesWindow->promoReady);
    EXPECT_FALSE(w.menu->root->findChild("more")->enabled);
    // Only the button named by the setting is switched off; its neighbour in the same tree stays
    // enabled.
    EXPECT_TRUE(w.menu->root->findChild("play")->enabled);
    AE::ISceneNode* sign = AE::findSceneNode(w.menu->menuScene, std::string("sign"));
    ASSERT_NE(sign, nullptr);
    EXPECT_FALSE(sign->isEnabled());
    // And the action does nothing.
    ASSERT_TRUE(w.run("mm_more"));
}

TEST(MainMenuTest, TenReentriesKeepTheRootsAndBindTheActionsOnce) {
    MenuWorld w;
    w.addPlayers();
    w.states.setState("MainMenu");
    // A removed tree stays until the UI manager's update frees it, so each count is taken after an
    // update. Otherwise roots still waiting to be freed would be counted too.
    w.kinds.ui.update();
    const size_t roots = w.rootCount();
    for (int i = 0; i < 10; ++i) {
        w.states.setState("Game");
        w.kinds.ui.update();
        // Leaving unbinds play, options and exit, and keeps the others.
        EXPECT_EQ(w.kinds.actions.findFunction("mm_play"), nullptr);
        EXPECT_EQ(w.kinds.actions.findFunction("mm_exit"), nullptr);
        // The profile action outlives the leaving, so the next entry meets its own earlier binding
        // and must neither lose it nor take it for another owner's.
        EXPECT_TRUE(w.menu->holdsAction("mm_profile"));
        w.states.setState("MainMenu");
        w.kinds.ui.update();
        // A root forgotten on leaving would show at once: the first re-entry would count one more
        // than before, the tenth ten more.
        EXPECT_EQ(w.rootCount(), roots) << "entry " << i;
    }
    for (const char* action : {"mm_play", "mm_options", "mm_exit", "mm_profile", "confirmExitDialog_btnOkClicked"})
        EXPECT_TRUE(w.menu->holdsAction(action)) << action;
    // The re-entered dialogs still work.
    ASSERT_TRUE(w.run("mm_exit"));
    EXPECT_TRUE(w.menu->confirmExitDialog->shown);
}

TEST(MainMenuTest, AnotherOwnersBindingIsNeverTakenAway) {
    MenuWorld w;
    struct Other {
        void act() { ++calls; }
        int calls = 0;
    } other;
    // The name is taken before the menu is entered, so the menu's own attempt to bind mm_play must
    // give way.
    w.kinds.actions.registerFunction("mm_play", new QX::LexBinder<Other>(&other, &Other::act));
    w.states.setState("MainMenu");
    EXPECT_FALSE(w.menu->holdsAction("mm_play"));
    // Leaving unbinds the menu's play, options and exit actions. It has to check who owns each
    // one, since unbinding by name alone would remove this binding too.
    w.states.setState("Game");
    ASSERT_TRUE(w.run("mm_play"));
    EXPECT_EQ(other.calls, 1);
}

TEST(MainMenuTest, PlayFromTheButtonsQueueMayRemoveTheButtonsTree) {
    MenuWorld w;
    w.addPlayers();
    // With newGame at 0 Play goes straight into the game, which is what removes the tree while the
    // button's events are still running.
    w.profile().newGame = 0;
    // The button runs Play, which leaves the menu and removes the tree, then another action.
    w.kinds.addTable(
        "menu.lua", "menu",
        R"({ id = "menu", class = "UIWidget", states = { { id = "onIdle", propertyChanges = { { target = "menu", property = "transparency", value = 1 } } } }, modal = 0, childs = {
        { id = "profileName", class = "UILabel" }, { id = "play", class = "UIButton" } },
        events = { { element = "play", slot = "clicked", command = "mm_play" },
                   { element = "play", slot = "clicked", command = "mm_profile" } } })");
    w.states.setState("MainMenu");
    auto* play = dynamic_cast<QX::UIButton*>(w.menu->root->findChild("play"));
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(play->listeners().size(), 2u);
    // The queue is given the address of the button's own listener list, not a copy. Play removes
    // the tree after the first of the two listeners, so the button has to stay allocated until the
    // second has run.
    w.kinds.ui.queueEvent(play, const_cast<std::vector<QX::IFunction*>*>(&play->listeners()));
    w.kinds.ui.runQueuedEvents();
    EXPECT_EQ(w.current(), "Game");
    EXPECT_EQ(w.menu->root, nullptr);
    w.kinds.ui.update();  // the removed tree is freed here
}

TEST(MainMenuTest, OptionsOpenAndTheCreditsComeBackToTheMenu) {
    MenuWorld w;
    w.addPlayers();
    w.states.setState("MainMenu");
    HOG::OptionsWindow& options = *w.menu->optionsWindow;
    ASSERT_TRUE(options.loaded);
    // The entry loads the options window but leaves it hidden until its action runs.
    EXPECT_FALSE(options.isShown());
    ASSERT_TRUE(w.run("mm_options"));
    EXPECT_TRUE(options.isShown());
    EXPECT_TRUE(options.fromMainMenu);
    ASSERT_TRUE(w.run("MMOptionsHide"));
    EXPECT_FALSE(options.isShown());
    // The menu's Credits button sends the options window's action, which is there while the menu is.
    ASSERT_TRUE(w.run("MMOptionsAuthors"));
    EXPECT_EQ(w.current(), "AuthorsMovie");
    w.states.setState("MainMenu");
    // Coming back has to leave the action bound: run() returns false for a name that isn't in the
    // registry.
    EXPECT_TRUE(w.run("MMOptionsAuthors"));
}

TEST(MainMenuTest, AMenuButtonMayRunADialogsAction) {
    MenuWorld w;
    w.addPlayers();
    w.kinds.addTable(
        "menu.lua", "menu",
        R"({ id = "menu", class = "UIWidget", modal = 0, childs = { { id = "credits", class = "UIButton" } },
        events = { { element = "credits", slot = "clicked", command = "MMOptionsAuthors" } } })");
    w.states.setState("MainMenu");
    auto* credits = dynamic_cast<QX::UIButton*>(w.menu->root->findChild("credits"));
    ASSERT_NE(credits, nullptr);
    // The single listener shows that the menu's button was connected to an action that belongs to
    // the options window rather than to the menu.
    ASSERT_EQ(credits->listeners().size(), 1u);
    w.kinds.ui.queueEvent(credits, const_cast<std::vector<QX::IFunction*>*>(&credits->listeners()));
    w.kinds.ui.runQueuedEvents();
    EXPECT_EQ(w.current(), "AuthorsMovie");
    w.kinds.ui.update();
}

TEST(MainMenuTest, EscapeClosesTheDialogOnTop) {
    MenuWorld w;
    w.addPlayers();
    w.states.setState("MainMenu");
    HOG::MainMenu& m = *w.menu;
    ASSERT_TRUE(w.run("mm_options"));
    ASSERT_TRUE(w.run("MMOptionsDiff"));
    // The options window has a difficulty window of its own, separate from the menu's, so two
    // dialogs now lie on top of each other.
    HOG::DifficultSelectionWindow& inner = *m.optionsWindow->difficultyWindow;
    ASSERT_TRUE(inner.visible);
    // One press of Escape is one update with the key let go. The keys are calmed right after, or
    // the next update would see the same release and close another dialog.
    const auto escape = [&w] {
        w.keys.releaseKey(QX::Platform::VK::Escape);
        w.menu->update(0.0f);
        w.keys.calmKeys();
    };
    escape();
    EXPECT_FALSE(inner.visible);
    EXPECT_TRUE(m.optionsWindow->isShown());
    escape();
    EXPECT_FALSE(m.optionsWindow->isShown());
    ASSERT_TRUE(w.run("mm_profile"));
    // The delete question now lies over the user dialog; the first Escape may close only the
    // question.
    ASSERT_TRUE(w.run("userDialog_btnDeleteClicked"));
    escape();
    EXPECT_FALSE(m.userDialog->confirmDeleteDialog->shown);
    EXPECT_TRUE(m.userDialog->isShown());
    escape();
    EXPECT_FALSE(m.userDialog->isShown());
    ASSERT_TRUE(w.run("mm_exit"));
    escape();
    EXPECT_FALSE(m.confirmExitDialog->shown);
    // Ada and Bo are both still there: Escape dismissed the delete question without deleting
    // anyone.
    EXPECT_EQ(w.profiles.profileCount(), 2);
}

TEST(MainMenuTest, EscapeLeavesTheFirstProfileWindowOpen) {
    MenuWorld w;
    w.states.setState("MainMenu");
    ASSERT_TRUE(w.menu->firstProfileNameWindow->visible);
    // With only the default profile the window asks for the first name. Escape, unlike its Cancel,
    // must not close it.
    w.keys.releaseKey(QX::Platform::VK::Escape);
    w.menu->update(0.0f);
    EXPECT_TRUE(w.menu->firstProfileNameWindow->visible);
}

TEST(MainMenuTest, TheDestructorTakesEveryBindingOfTheMenuAndItsDialogs) {
    auto world = std::make_unique<MenuWorld>();
    world->states.setState("MainMenu");
    // The menu is left before it is destroyed. Leaving keeps mm_profile bound, so its absence
    // below is the work of the destruction.
    world->states.setState("LogoGameState");
    // This destroys the menu while the registry lives on, so the registry can still be asked.
    // world->menu dangles from here on and must not be used.
    world->states.clearStates();
    for (const char* action : {"mm_profile", "mm_more", "confirmExitDialog_btnOkClicked", "MMDiffOK", "name_ok",
                               "closeClick", "infoMessageBox_btnOkClicked", "userDialog_btnOkClicked"})
        EXPECT_EQ(world->kinds.actions.findFunction(action), nullptr) << action;
}

}  // namespace
