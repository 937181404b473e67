// The hub's view stack over fake views: opening, pushing and closing, the faded open through the
// task queue, carried objects, the resets of a loaded and of a new game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/timer_manager.h"
#include "game/core/game_state/services/feature_call_journal.h"
#include "game/core/game_state/hub/game_test_world.h"
#include "game/core/game_state/in_game_ui/in_game_ui.h"
#include "game/core/game_state/inventory/inventory.h"
#include "game/core/game_state/inventory/inventory_item.h"
#include "game/core/game_state/inventory/panel/objects_list_panel_behaviour.h"
#include "game/core/game_state/inventory/panel/panel_documents.h"
#include "game/core/game_state/views/test_view_extension.h"
#include "game/core/game_state/triggers/transition_trigger.h"
#include "game/core/game_state/triggers/trigger_pool.h"
#include "game/core/game_state/tutorial/tutorial.h"
#include "game/core/game_state/tutorial/tutorial_part.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_access.h"
#include "game/core/game_state/views/view_desc.h"
#include "game/core/game_state/views/view_factory.h"
#include "script/lua_script_2.h"
#include "sound_system/sound_manager.h"
#include "ui/ui_manager.h"

namespace HOG::Testing {
namespace {

using Types = std::vector<uint32_t>;

// The tests compare these numbers with the types the world recorded, in sending order, so an
// expected list checks the sequence as well as which messages were sent.
constexpr uint32_t kHeldItemReleased = 4;
constexpr uint32_t kObjectTaken = 16;
constexpr uint32_t kObjectDropped = 17;
constexpr uint32_t kTriggerChanged = 18;
constexpr uint32_t kActivated = 19;
constexpr uint32_t kDeactivated = 20;
constexpr uint32_t kStackChanged = 27;

// The shared setup keeps three records to check against: the journal of calls made on the fake
// views and the fades, the types of the messages sent, and the log. Views are told apart by
// handle, since the game's stack holds View pointers while the tests own FakeView objects.
class GameViewStackTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so their addresses can go into the view
    // list before the game is made. M1 and M2 have the same default access as L1 and L2; their
    // extension is what makes the game treat them as minigames. The two fade lengths differ so
    // that a lock time of 0.5 can come from the fade-out alone.
    GameViewStackTest() {
        w.fadeOut.duration = 0.5f;
        w.fadeIn.duration = 1.0f;
        w.viewList = {&l1, &l2, &c1, &c2, &m1, &m2};
        m1.extension = &minigame1;
        m2.extension = &minigame2;
        w.makeGame();
    }

    Game& game() { return *w.game; }
    std::vector<View*> stack() const { return w.game->viewStack(); }
    // Starts the journal and the message record afresh.
    void forget() {
        // Both records are emptied together, so later counts and lists cover just the step under
        // test. The log is left as it is.
        w.journal.clear();
        w.messages.types.clear();
    }

    GameTestWorld w;
    FakeView l1{"L1", 1};
    FakeView l2{"L2", 2};
    FakeView c1{"C1", 11, GameViewAccess::kCloseUp};
    FakeView c2{"C2", 12, GameViewAccess::kCloseUp};
    FakeView m1{"M1", 21};
    FakeView m2{"M2", 22};
    TestViewExtension minigame1;
    TestViewExtension minigame2;
};

TEST_F(GameViewStackTest, CloseUpsStackOverALocationAndCloseBackDownToIt) {
    game().openView("L1");
    // With nothing open before, there is no view to deactivate, so the first open sends two
    // messages and the next ones three.
    EXPECT_EQ(w.messages.types, (Types{kActivated, kStackChanged}));
    forget();
    game().openView("C1");
    EXPECT_EQ(w.messages.types, (Types{kDeactivated, kActivated, kStackChanged}));
    game().openView("C2");
    EXPECT_EQ(stack(), (std::vector<View*>{handleOf(l1), handleOf(c1), handleOf(c2)}));
    // A close-up over its location starts no fade-in and leaves the location's scene running.
    EXPECT_EQ(w.count("fadeIn start"), 0u);
    EXPECT_EQ(w.count("stopScene L1"), 0u);

    forget();
    game().closeActiveView();
    // A close-up lets go of what the cursor held first.
    EXPECT_EQ(w.messages.types, (Types{kHeldItemReleased, kDeactivated, kActivated, kStackChanged}));
    EXPECT_EQ(game().getActiveView(), handleOf(c1));
    // The last two parts are the carried object, "none" here, and the flag given to the drop.
    // Closing a view passes 0, while opening a location over another one passes 1.
    EXPECT_EQ(w.count("dropObject C2 none 0"), 1u);
    forget();
    game().closeActiveView();
    EXPECT_EQ(w.messages.types, (Types{kHeldItemReleased, kDeactivated, kActivated, kStackChanged}));
    EXPECT_EQ(stack(), (std::vector<View*>{handleOf(l1)}));
    // The location was activated again on return: once opened, once back from the close-up.
    EXPECT_EQ(w.count("activate L1"), 1u);
    // C1's deactivation counted here is from its own close. The earlier one, when C2 covered it,
    // was wiped by the forget() calls.
    EXPECT_EQ(w.count("deactivate C1"), 1u);
}

TEST_F(GameViewStackTest, EachActivationCountsAVisit) {
    game().openView("L1");
    game().openView("C1");
    game().closeActiveView();
    game().openView("C1");
    game().closeActiveView();
    // The journal is not cleared in this test, so the counts run from the start: L1 is opened once
    // and returned to twice, which makes 3, and C1 is opened twice.
    EXPECT_EQ(w.count("activate L1"), 3u);
    EXPECT_EQ(w.count("activate C1"), 2u);
}

TEST_F(GameViewStackTest, ASingleViewIsNeverClosed) {
    game().openView("L1");
    forget();
    // The refusal comes before any side effect: even the release of the held item, which a
    // successful close sends first, is missing.
    game().closeActiveView();
    EXPECT_TRUE(w.messages.types.empty());
    EXPECT_EQ(stack(), (std::vector<View*>{handleOf(l1)}));
    EXPECT_EQ(w.count("deactivate L1"), 0u);
}

// Each of the three locks is set alone, so a close that ignored one of them would fail in that
// case and not be hidden by the other two.
TEST_F(GameViewStackTest, NothingClosesWhileTheGameOrViewChangingIsLocked) {
    struct Case {
        const char* what;
        float lockTime;
        bool lockFlag;
        int32_t viewChangeLock;
    };
    for (const Case& c : {Case{"lock time", 0.25f, false, 0}, Case{"lock flag", 0.0f, true, 0},
                          Case{"view change lock", 0.0f, false, 1}}) {
        SCOPED_TRACE(c.what);
        // The reset drops the locks and views left by the previous case. Without it the lock time
        // of the first case would still be up in the second, which would then prove nothing about
        // the flag.
        game().resetState();
        game().openView("L1");
        game().openView("C1");
        game().addLockTime(c.lockTime);
        game().setLockFlag(c.lockFlag);
        // The locks go up after both views are open, because a raised view change lock would
        // refuse the opens as well.
        for (int32_t i = 0; i < c.viewChangeLock; ++i) game().raiseViewChangeLock();
        forget();
        game().closeActiveView();
        EXPECT_TRUE(w.messages.types.empty());
        EXPECT_EQ(stack(), (std::vector<View*>{handleOf(l1), handleOf(c1)}));
        EXPECT_TRUE(w.journal.empty());
    }
}

TEST_F(GameViewStackTest, OpeningAnUnknownOrTheTopViewChangesNothing) {
    game().openView("L1");
    forget();
    game().openView("L1");
    game().openView("nowhere");
    EXPECT_TRUE(w.messages.types.empty());
    EXPECT_EQ(stack(), (std::vector<View*>{handleOf(l1)}));
    // The unknown name leaves the stack alone and shows up as this log line.
    EXPECT_TRUE(w.log.contains("[***GAME ERROR***]: Failed to open view: nowhere"));
}

TEST_F(GameViewStackTest, ALocationOverALocationStopsTheSceneBelowAndFadesIn) {
    game().openView("L1");
    forget();
    game().openView("L2");
    // The whole journal is compared because the order matters: the old location is deactivated and
    // drops its object before the new one is activated, and its scene is stopped last, after the
    // fade-in has started.
    EXPECT_EQ(w.journal,
              (Journal{"deactivate L1", "dropObject L1 none 1", "activate L2", "fadeIn start", "stopScene L1"}));
    EXPECT_TRUE(w.log.contains("Game::openView, CURRENT VIEW L2"));
}

TEST_F(GameViewStackTest, TheSixthViewDropsTheBottomOneWithoutDeactivatingItAgain) {
    FakeView l3{"L3", 3}, l4{"L4", 4}, l5{"L5", 5}, l6{"L6", 6};
    w.viewList = {&l1, &l2, &l3, &l4, &l5, &l6};
    for (const char* name : {"L1", "L2", "L3", "L4", "L5"}) game().openView(name);
    EXPECT_EQ(stack().size(), 5u);
    forget();
    game().openView("L6");
    EXPECT_EQ(stack(), (std::vector<View*>{handleOf(l2), handleOf(l3), handleOf(l4), handleOf(l5), handleOf(l6)}));
    // The stack holds five views at most, so L6 pushes L1 out at the bottom. L1 was already
    // deactivated when L2 covered it, before forget(), and must not be deactivated a second time;
    // L5, the old top, gets the one deactivation.
    EXPECT_EQ(w.count("deactivate L1"), 0u);
    EXPECT_EQ(w.count("deactivate L5"), 1u);
}

TEST_F(GameViewStackTest, AFadedOpenBetweenLocationsWaitsForTheFadeOut) {
    game().openView("L1");
    // Emptying the queue after the plain open makes the task counts below those of the faded open
    // alone.
    game().tasks().clear();
    forget();
    game().openViewWithFade("L2");
    EXPECT_FLOAT_EQ(game().lockTime(), 0.5f);
    // The faded open is split into two tasks: the immediate one starts the fade-out on the next
    // update, and the deferred one opens the view once the fade-out's half second is over.
    EXPECT_EQ(game().tasks().immediateCount(), 1u);
    EXPECT_EQ(game().tasks().deferredCount(), 1u);

    // After 0.25 s the picture is fading but L1 is still on top. The second 0.25 s brings the
    // total to 0.5 and the open runs, which starts the fade-in.
    game().update(0.25f);
    EXPECT_EQ(w.count("fadeOut start"), 1u);
    EXPECT_EQ(game().getActiveView(), handleOf(l1));
    game().update(0.25f);
    EXPECT_EQ(game().getActiveView(), handleOf(l2));
    EXPECT_EQ(w.count("fadeIn start"), 1u);
}

TEST_F(GameViewStackTest, TheFadeOutOnlyRunsBetweenPlainLocationsAndMinigamesSkipTheFadeIn) {
    struct Case {
        const char* from;
        const char* to;
        bool fadeOut;
        bool fadeIn;
    };
    // A fade-out needs a plain location at both ends, as in L1 to L2. The fade-in is wider: it is
    // left out for a close-up opened over its location and between two minigames, but it does run
    // when a minigame or close-up gives way to a location.
    for (const Case& c :
         {Case{"L1", "L2", true, true}, Case{"L1", "C1", false, false}, Case{"L1", "M1", false, true},
          Case{"M1", "L2", false, true}, Case{"M1", "M2", false, false}, Case{"C1", "L2", false, true}}) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        game().resetState();
        game().openView(c.from);
        game().tasks().clear();
        forget();
        game().openViewWithFade(c.to);
        // The lock lasts as long as the fade-out, so an open without one locks nothing.
        EXPECT_FLOAT_EQ(game().lockTime(), c.fadeOut ? 0.5f : 0.0f);
        game().update(0.5f);
        EXPECT_EQ(game().getActiveView(), w.game->viewStack().back());
        EXPECT_EQ(w.views.name(*game().getActiveView()), c.to);
        EXPECT_EQ(w.count("fadeOut start"), c.fadeOut ? 1u : 0u);
        EXPECT_EQ(w.count("fadeIn start"), c.fadeIn ? 1u : 0u);
    }
}

// The sounds of the scene and the effects fade with the picture and come back over the fade-in; the
// music's group is left alone.
TEST_F(GameViewStackTest, TheFadeOutTakesTheSoundGroupsZeroAndTwoDownAndBackUp) {
    // The backend is a static setting that outlives the test, so it is put back at the end. The
    // inner block destroys the sound manager and the timers before that switch.
    QX::SoundDevice::setBackend(QX::SoundDevice::Backend::Loopback);
    {
        QX::TimerManager timers;
        QX::SoundManager sounds;
        for (int group : {0, 1, 2}) sounds.setGroupVolume(group, 0.8f);
        game().openView("L1");
        game().tasks().clear();
        game().openViewWithFade("L2");
        // A step of zero seconds is enough to run the immediate task. The game is not updated
        // again after this, so the sound manager carries the way down and the way up on its own.
        game().update(0.0f);  // the fade-out task runs
        ASSERT_EQ(w.count("fadeOut start"), 1u);

        // The manager steps its fades by at most a tenth of a second a frame.
        const auto frames = [&](int count) {
            for (int i = 0; i < count; ++i) sounds.update();
        };
        timers.setFrameTime(0.1f);
        frames(2);
        // Two frames of 0.1 s are 0.2 of the 0.5 s fade-out, so 0.8 * (1 - 0.4) = 0.48. Three more
        // frames complete the half second and reach zero.
        EXPECT_NEAR(sounds.getGroupVolume(0), 0.48f, 1e-4f);
        EXPECT_NEAR(sounds.getGroupVolume(1), 0.8f, 1e-5f);
        EXPECT_NEAR(sounds.getGroupVolume(2), 0.48f, 1e-4f);
        frames(3);
        EXPECT_NEAR(sounds.getGroupVolume(0), 0.0f, 1e-4f);
        // Back up over the fade-in's second.
        frames(5);
        // Five frames are half of the one second fade-in, so the volume is half of 0.8.
        EXPECT_NEAR(sounds.getGroupVolume(2), 0.4f, 1e-4f);
        // Five frames would complete the second exactly. The sixth steps past the end, so rounding
        // in the added frame times cannot leave the volume just short of 0.8.
        frames(6);
        for (int group : {0, 1, 2}) EXPECT_NEAR(sounds.getGroupVolume(group), 0.8f, 1e-5f) << group;
    }
    QX::SoundDevice::setBackend(QX::SoundDevice::Backend::Default);
}

TEST_F(GameViewStackTest, AFadedOpenFromNothingFadesOut) {
    // An empty stack counts like a plain location here: the fade-out runs and locks for its full
    // length although there is no view to leave.
    game().openViewWithFade("L1");
    EXPECT_FLOAT_EQ(game().lockTime(), 0.5f);
    game().update(0.5f);
    EXPECT_EQ(game().getActiveView(), handleOf(l1));
}

TEST_F(GameViewStackTest, TwoFadedOpensLockTwiceAndOpenOnce) {
    game().openView("L1");
    game().tasks().clear();
    game().openViewWithFade("L2");
    game().openViewWithFade("L2");
    // Lock times add up, 0.5 + 0.5, and both fade-outs start. Opening a view that is already on
    // top changes nothing, so L2 is still activated and stacked once.
    EXPECT_FLOAT_EQ(game().lockTime(), 1.0f);
    forget();
    game().update(1.0f);
    EXPECT_EQ(w.count("fadeOut start"), 2u);
    EXPECT_EQ(w.count("activate L2"), 1u);
    EXPECT_EQ(stack(), (std::vector<View*>{handleOf(l1), handleOf(l2)}));
}

TEST_F(GameViewStackTest, TheOpenTaskKeepsItsOwnName) {
    game().openView("L1");
    game().tasks().clear();
    {
        std::string name = "L2";
        game().openViewWithFade(name);
        name.assign("a longer text that reuses nothing of the first");
    }
    game().update(0.5f);
    EXPECT_EQ(game().getActiveView(), handleOf(l2));
}

TEST_F(GameViewStackTest, WithTheViewChangeLockNothingOpensOrQueues) {
    game().openView("L1");
    game().tasks().clear();
    // Raised after L1 is open, since the lock refuses plain opens too. A refused faded open must
    // also add no lock time, or the game would stay locked with no task to wait for.
    game().raiseViewChangeLock();
    forget();
    game().openViewWithFade("L2");
    game().openView("L2");
    EXPECT_EQ(game().tasks().immediateCount(), 0u);
    EXPECT_EQ(game().tasks().deferredCount(), 0u);
    EXPECT_FLOAT_EQ(game().lockTime(), 0.0f);
    EXPECT_TRUE(w.messages.types.empty());
    EXPECT_EQ(stack(), (std::vector<View*>{handleOf(l1)}));
}

// The in-game menu holds the view change lock: a door clicked meanwhile leads nowhere.
TEST_F(GameViewStackTest, ATransitionClickedWhileViewChangingIsLockedQueuesNothingFurther) {
    game().openView("L1");
    game().tasks().clear();
    TriggerPool pool;
    AreaTriggerDesc desc;
    desc.type = static_cast<int32_t>(TriggerType::Transition);
    desc.viewId = 1;
    desc.triggerId = 3;
    desc.enabled = 1;
    desc.targetLocation = "L2";
    IBaseAreaTrigger* door = pool.create(desc.type);
    ASSERT_NE(door, nullptr);
    door->init(desc);
    // The services are shared by all area triggers, not held by this door, so they are cleared at
    // the end of the test. Otherwise triggers in later tests could reach a game that no longer
    // exists.
    IBaseAreaTrigger::installServices(&game());

    game().raiseViewChangeLock();
    door->onClick();
    // The queue is run directly instead of through the game's update, so that whatever the click
    // queued gets its turn and the lock time can be read without a time step in between.
    game().tasks().update();
    EXPECT_EQ(game().tasks().immediateCount() + game().tasks().deferredCount(), 0u);
    EXPECT_FLOAT_EQ(game().lockTime(), 0.0f);
    EXPECT_EQ(w.count("fadeOut start"), 0u);
    EXPECT_EQ(stack(), (std::vector<View*>{handleOf(l1)}));

    // Once the menu is closed the same click fades over to the next location.
    game().lowerViewChangeLock();
    // The same door works once the lock is down, which shows that the lock stopped the first click
    // and not a badly described trigger.
    door->onClick();
    game().tasks().update();
    EXPECT_FLOAT_EQ(game().lockTime(), 0.5f);
    EXPECT_EQ(game().tasks().deferredCount(), 1u);
    IBaseAreaTrigger::installServices(nullptr);
}

TEST_F(GameViewStackTest, TheViewChangeLockNeverGoesBelowZero) {
    // A lower without a matching raise must stay at 0. If it went to -1, the next raise would just
    // bring it back to 0 and lock nothing.
    game().lowerViewChangeLock();
    EXPECT_EQ(game().viewChangeLock(), 0);
    game().raiseViewChangeLock();
    game().lowerViewChangeLock();
    game().lowerViewChangeLock();
    EXPECT_EQ(game().viewChangeLock(), 0);
    game().openView("L1");
    EXPECT_EQ(game().getActiveView(), handleOf(l1));
}

TEST_F(GameViewStackTest, TakingAndDroppingAnObjectOfTheTopView) {
    // Each entry is a trigger id and its enabled flag. The game looks for the id among the top
    // view's triggers when an object is taken.
    l1.triggers = {{5, true}};
    game().openView("L1");
    forget();
    game().takeTriggerObject(5);
    EXPECT_EQ(game().takenObjectId(), 5);
    EXPECT_EQ(w.messages.types, (Types{kObjectTaken}));
    EXPECT_EQ(w.journal, (Journal{"takeObject L1 5"}));
    EXPECT_TRUE(w.log.contains("Game::takeTriggerObject, 5"));

    forget();
    game().dropTakedObject(false);
    EXPECT_EQ(w.messages.types, (Types{kObjectDropped}));
    EXPECT_EQ(w.journal, (Journal{"dropObject L1 5 0"}));
    // An id of -1 means nothing is carried.
    EXPECT_EQ(game().takenObjectId(), -1);

    // Nothing carried: the view's drop still runs, without a trigger.
    forget();
    game().dropTakedObject(true);
    EXPECT_TRUE(w.messages.types.empty());
    EXPECT_EQ(w.journal, (Journal{"dropObject L1 none 1"}));
}

TEST_F(GameViewStackTest, TakingAnObjectTheTopViewLacksOnlyKeepsTheId) {
    game().openView("L1");
    forget();
    game().takeTriggerObject(9);
    // The id is stored even though the view has no such trigger; the message and the call on the
    // view are what depend on finding it.
    EXPECT_EQ(game().takenObjectId(), 9);
    EXPECT_TRUE(w.messages.types.empty());
    EXPECT_TRUE(w.journal.empty());
}

TEST_F(GameViewStackTest, DroppingWithoutATopViewOnlyResetsTheId) {
    game().takeTriggerObject(3);
    forget();
    // With an empty stack there is no view to pass the drop to, so the id goes back to -1 without
    // a message, and the log line is the remaining trace.
    game().dropTakedObject(true);
    EXPECT_EQ(game().takenObjectId(), -1);
    EXPECT_TRUE(w.messages.types.empty());
    EXPECT_TRUE(w.journal.empty());
    EXPECT_TRUE(w.log.contains("Game::dropTakedObject"));
}

TEST_F(GameViewStackTest, SelectingAnItemSendsNothingAndReleasingItSendsFour) {
    InventoryItem item;
    game().setSelectedInventoryItem(&item);
    EXPECT_EQ(game().selectedItem(), &item);
    EXPECT_TRUE(w.messages.types.empty());
    game().setSelectedInventoryItem(nullptr);
    EXPECT_EQ(game().selectedItem(), nullptr);
    EXPECT_EQ(w.messages.types, (Types{kHeldItemReleased}));
}

TEST_F(GameViewStackTest, DisablingATriggerOfTheTopView) {
    l1.triggers = {{4, true}, {7, true}};
    game().openView("L1");
    forget();
    game().disableActiveViewTrigger(7);
    game().disableActiveViewTrigger(8);
    EXPECT_TRUE(l1.triggers[0].enabled);
    EXPECT_FALSE(l1.triggers[1].enabled);
    // Two calls give one message: 7 is found and switched off, 8 matches no trigger and is passed
    // over silently.
    EXPECT_EQ(w.messages.types, (Types{kTriggerChanged}));
}

TEST_F(GameViewStackTest, ClosingAllViewsDeactivatesFromTheTopDown) {
    game().openView("L1");
    game().openView("C1");
    game().openView("C2");
    forget();
    game().closeAllViews();
    EXPECT_TRUE(stack().empty());
    EXPECT_EQ(game().getActiveView(), nullptr);
    // The covered views are deactivated here again, although each already was when the next one
    // opened over it. No view is activated on the way down and no stack change is sent, unlike
    // closing them one at a time.
    EXPECT_EQ(w.journal, (Journal{"deactivate C2", "deactivate C1", "deactivate L1"}));
    EXPECT_EQ(w.messages.types, (Types{kDeactivated, kDeactivated, kDeactivated}));
}

TEST_F(GameViewStackTest, ResettingOnAnEmptyStackClearsTheLocksAndTheCarriedThings) {
    InventoryItem item;
    game().setSelectedInventoryItem(&item);
    game().takeTriggerObject(2);
    game().raiseViewChangeLock();
    game().addLockTime(3.0f);
    game().setLockFlag(true);
    game().openViewWithFade("L1");  // refused: the view change lock is up
    // The refused open above queues nothing, so this call gives the reset a waiting task to throw
    // away.
    game().tasks().queueCall(&game(), &Game::closeAllViews);
    forget();

    game().resetState();
    EXPECT_EQ(game().viewChangeLock(), 0);
    EXPECT_FLOAT_EQ(game().lockTime(), 0.0f);
    EXPECT_FALSE(game().lockFlag());
    EXPECT_FALSE(game().isLocked());
    EXPECT_EQ(game().tasks().immediateCount() + game().tasks().deferredCount(), 0u);
    EXPECT_EQ(game().takenObjectId(), -1);
    EXPECT_EQ(game().selectedItem(), nullptr);
    EXPECT_EQ(w.messages.types, (Types{kHeldItemReleased}));
    // No view is open, so the drop done by the reset reaches none; it shows in the log instead.
    EXPECT_TRUE(w.journal.empty());
    EXPECT_TRUE(w.log.contains("Game::dropTakedObject"));
}

TEST_F(GameViewStackTest, ResettingClosesEveryViewFirst) {
    game().openView("L1");
    game().openView("C1");
    forget();
    game().resetState();
    EXPECT_TRUE(stack().empty());
    EXPECT_EQ(w.journal, (Journal{"deactivate C1", "deactivate L1"}));
    // The release is sent although no item was selected, and it comes after the views are closed.
    EXPECT_EQ(w.messages.types, (Types{kDeactivated, kDeactivated, kHeldItemReleased}));
}

TEST_F(GameViewStackTest, FindsATutorialByItsExactName) {
    EXPECT_EQ(game().findTutorial(Game::kTutorialName), game().tutorials().front().get());
    EXPECT_EQ(game().findTutorial("TUTORIAL0_XML"), nullptr);
    EXPECT_EQ(game().findTutorial(""), nullptr);
}

// A new game built with a script API and a view list whose script each leave a global behind.
class GameNewGameTest : public ::testing::Test {
protected:
    // The documents have to be in place before a game is made from them. The views document is
    // empty on purpose, so after a new game any view still in the stack would be a leftover.
    GameNewGameTest() {
        w.world.files().addFile("views_xml", "<?xml version=\"1.0\"?><root><views></views></root>");
        w.world.files().addFile("views_lua", "function views_marker() return 2 end\n");
        addPanelDocuments(w.world.files());
    }
    // The game goes before the view list it was built with.
    ~GameNewGameTest() override { w.game.reset(); }

    Game& makeGame() {
        GameSeams seams = w.seams();
        // The counter tells how often a script state was set up: once when the game is built and
        // once more for each new game. The chunk leaves a global that shows the API reached the
        // current state.
        seams.registerScriptApi = [this](GameLuaState& state) {
            ++apiRegistrations;
            ASSERT_TRUE(state.script()->runChunk("function api_marker() return 1 end", "=api"));
        };
        seams.viewFactory = &factory;
        w.game = std::make_unique<Game>(std::move(seams));
        // The listener can be added only once the game and its bus exist, so messages sent during
        // construction are not recorded.
        w.game->messageBus()->addListener(&w.messages);
        return *w.game;
    }

    GameTestWorld w;
    // The inventory panel's window, so the game reaches a real items list.
    QX::UIManager ui;
    ViewFactory factory;
    int apiRegistrations = 0;
};

TEST_F(GameNewGameTest, LeavesOnlyTheFreshScriptsWithNoViewsItemsOrRecords) {
    Game& game = makeGame();
    FakeView l1("L1", 1);
    w.viewList = {&l1};
    game.openView("L1");
    // This global lives in the old script state and must be gone after the new game. The journal
    // record, the stale item and the hidden panel below are leftovers planted for the same
    // purpose.
    ASSERT_TRUE(game.scriptState().script()->runChunk("function old_marker() return 3 end", "=old"));
    game.journal().add(AnimationStateRecord(1, AnimationStateRecord::kEnable, "node", 1));
    ASSERT_EQ(apiRegistrations, 1);
    InventoryPanelUI& panel = game.inGameUI().inventoryPanel();
    auto* list = dynamic_cast<ObjectsListPanelBehaviour*>(panel.findBehaviour(ObjectsListPanelBehaviour::kName));
    ASSERT_NE(list, nullptr);
    InventoryItem stale;
    InventoryItem::setText(stale.name, "stale");
    list->putItem(0, &stale, nullptr, true);
    panel.setShown(false);

    game.startNewGame();
    EXPECT_TRUE(game.viewStack().empty());
    EXPECT_EQ(w.count("deactivate L1"), 1u);
    EXPECT_EQ(apiRegistrations, 2);
    // Calling a function the script lacks gives 0, so 0 instead of 3 means the old state was
    // replaced. The 1 and 2 below show that the API and the views script were both run in the new
    // one.
    EXPECT_EQ(game.scriptState().callIntFunction("old_marker"), 0);
    EXPECT_EQ(game.scriptState().callIntFunction("api_marker"), 1);
    EXPECT_EQ(game.scriptState().callIntFunction("views_marker"), 2);
    EXPECT_EQ(game.journal().count(), 0u);
    EXPECT_TRUE(game.inventory().items().empty());
    // The items list was emptied and listed again: nothing stale is left, and the panel slid in.
    EXPECT_FALSE(list->slot(0).used);
    EXPECT_EQ(list->slot(0).item, nullptr);
    EXPECT_EQ(list->waitingCount(), 0);
    EXPECT_TRUE(panel.isShown());
}

// The definitions are freed and read again, and the views with their triggers may be: nothing
// carried may point into them afterwards.
TEST_F(GameNewGameTest, LetsGoOfTheHeldItemAndTheTakenObject) {
    Game& game = makeGame();
    InventoryItem item;
    game.setSelectedInventoryItem(&item);
    // No view is open, so just the id is kept; that is enough to check that the new game forgets
    // it.
    game.takeTriggerObject(4);
    game.startNewGame();
    EXPECT_EQ(game.selectedItem(), nullptr);
    EXPECT_EQ(game.takenObjectId(), -1);
}

TEST_F(GameNewGameTest, TutorialsStartAtTheirFirstPartAndAreEnabledOnlyWhenEasy) {
    struct Case {
        bool profile;
        int32_t difficulty;
        bool enabled;
    };
    // Difficulty 0 enables the tutorials with or without a profile, while 1 and 2 switch them off.
    for (const Case& c : {Case{false, 0, true}, Case{true, 0, true}, Case{true, 1, false}, Case{true, 2, false}}) {
        SCOPED_TRACE(testing::Message() << "profile " << c.profile << ", difficulty " << c.difficulty);
        // The old game goes before the stored options change, so each case builds its game and
        // tutorial from its own settings.
        w.game.reset();
        w.persistence.hasProfile = c.profile;
        w.persistence.options.difficulty = c.difficulty;
        Game& game = makeGame();
        Tutorial& tutorial = *game.tutorials().front();
        tutorial.addPart(std::make_unique<TutorialPart>());
        tutorial.addPart(std::make_unique<TutorialPart>());
        tutorial.advance();
        tutorial.advance();
        // Starting from the opposite value makes sure the result is set by the new game and not
        // simply left over. The two advances above do the same for the part indices.
        tutorial.enabled = !c.enabled;

        game.startNewGame();
        EXPECT_EQ(tutorial.currentPartIndex(), 0);
        EXPECT_EQ(tutorial.nextIndex, 1);
        EXPECT_EQ(tutorial.enabled, c.enabled);
    }
}

TEST_F(GameNewGameTest, TutorialsWithoutPartsHaveNoneCurrent) {
    Game& game = makeGame();
    game.startNewGame();
    const Tutorial& tutorial = *game.tutorials().front();
    ASSERT_EQ(tutorial.partCount(), 0u);
    // Without parts the start has nothing to point at, so the current part must be null rather
    // than a stale or invented one.
    EXPECT_EQ(tutorial.currentPart, nullptr);
}

TEST(GameViewStackActionTest, TheCloseActionIsTheGamesOwnAndGoesWithIt) {
    GameTestWorld w;
    FakeView l1("L1", 1);
    FakeView c1("C1", 11, GameViewAccess::kCloseUp);
    w.viewList = {&l1, &c1};
    Game& game = w.makeGame();
    game.openView("L1");
    game.openView("C1");
    // The game registers this action itself while it is built. Invoking it does the same as
    // closing the active view, here from C1 back to L1.
    QX::ILexBinder* binder = w.actions.findFunction(Game::kCloseActiveViewAction);
    ASSERT_NE(binder, nullptr);
    binder->invoke();
    EXPECT_EQ(game.getActiveView(), handleOf(l1));
    w.game.reset();
    // The action is looked up afresh, because the binder found earlier may not outlive the game.
    EXPECT_EQ(w.actions.findFunction(Game::kCloseActiveViewAction), nullptr);
}

TEST(GameViewStackActionTest, AnActionRegisteredBeforeTheGameOutlivesIt) {
    GameTestWorld w;
    int calls = 0;
    struct Counter {
        int* calls;
        void count() { ++*calls; }
    } counter{&calls};
    // The name is taken before the game is made, so the game must neither replace this binder nor
    // remove it when it goes. The one counted call at the end proves both.
    ASSERT_TRUE(w.actions.registerFunction(Game::kCloseActiveViewAction,
                                           new QX::LexBinder<Counter>(&counter, &Counter::count)));
    w.makeGame();
    w.game.reset();
    QX::ILexBinder* binder = w.actions.findFunction(Game::kCloseActiveViewAction);
    ASSERT_NE(binder, nullptr);
    binder->invoke();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace HOG::Testing

namespace HOG::Testing {
namespace {

// The hub driving real views through the forwarding seam.
class GameRealViewsTest : public ::testing::Test {
protected:
    // The views are described before the game is built, because the lookup below finds them by
    // name. The seams are changed first and then moved into the game, which from then on reaches
    // the real views through the access object.
    GameRealViewsTest() {
        describe(l1, "L1", 1, GameViewAccess::kLocation);
        describe(l2, "L2", 2, GameViewAccess::kLocation);
        describe(c1, "C1", 11, View::kTypeCloseUp);
        describe(c2, "C2", 12, View::kTypeCloseUp);
        GameSeams seams = w.seams();
        seams.views = &access;
        seams.findViewByName = [this](const std::string& name) -> View* {
            for (View* view : {&l1, &l2, &c1, &c2})
                if (view->nameString() == name) return view;
            return nullptr;
        };
        w.game = std::make_unique<Game>(std::move(seams));
        w.game->messageBus()->addListener(&w.messages);
    }

    static void describe(View& view, const char* name, int32_t id, int32_t type) {
        ViewDesc desc;
        desc.name = name;
        desc.id = id;
        desc.type = type;
        view.initFromDesc(desc);
    }

    GameTestWorld w;
    ViewAccess access;
    View l1, l2, c1, c2;
};

TEST_F(GameRealViewsTest, TwoCloseUpsAndBackCountTheVisits) {
    Game& game = *w.game;
    game.openView("L1");
    game.openView("C1");
    game.openView("C2");
    EXPECT_EQ(game.viewStack(), (std::vector<View*>{&l1, &c1, &c2}));
    w.messages.types.clear();
    game.closeActiveView();
    game.closeActiveView();
    // Each close sends its own four messages, the release first, even though nothing is held.
    EXPECT_EQ(w.messages.types, (Types{kHeldItemReleased, kDeactivated, kActivated, kStackChanged, kHeldItemReleased,
                                       kDeactivated, kActivated, kStackChanged}));
    EXPECT_EQ(game.getActiveView(), &l1);
    // Returning to a view counts as a visit: L1 and C1 are each opened once and returned to once,
    // while C2 is only opened.
    EXPECT_EQ(l1.visits, 2);
    EXPECT_EQ(c1.visits, 2);
    EXPECT_EQ(c2.visits, 1);
    // The location runs its activation again once it is next updated.
    EXPECT_TRUE(l1.activationPending);
    // C1 was activated again when C2 closed, but its own close cancelled the activation still
    // waiting, so a closed view does not run it later.
    EXPECT_FALSE(c1.activationPending);
    EXPECT_FALSE(c2.activationPending);
}

TEST_F(GameRealViewsTest, ALocationOverALocationAndAResetLeaveNothingPending) {
    Game& game = *w.game;
    game.openView("L1");
    game.openView("L2");
    // The game is not updated in this test, so a pending activation can be cleared only by
    // deactivation: for L1 when L2 opens over it, for L2 when the reset closes it.
    EXPECT_FALSE(l1.activationPending);
    EXPECT_TRUE(l2.activationPending);
    game.resetState();
    EXPECT_TRUE(game.viewStack().empty());
    EXPECT_FALSE(l2.activationPending);
    EXPECT_FALSE(l2.active);
}

}  // namespace
}  // namespace HOG::Testing
