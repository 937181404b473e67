// The trigger base and the area, object and transition triggers against the recording scripts and
// the fake game: the calls made, in order, the messages sent and the trigger states after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/game_state/triggers/area_trigger.h"
#include "game/core/game_state/services/game_task_manager.h"
#include "game/core/game_state/triggers/transition_trigger.h"
#include "game/core/game_state/triggers/trigger_object.h"
#include "trigger_test_fixture.h"

namespace HOG::Testing {
namespace {

using Strings = std::vector<std::string>;
namespace Names = ScriptNames;

// The tests share a few helpers. add() builds a trigger from a record, an id and a type number,
// define() gives a trigger's script a result, and fail() makes that script raise an error.
// takeCalls() returns what was recorded and empties the record, so each check sees only the calls
// since the last one.
class AreaTriggerTest : public TriggerTest {};

TEST_F(AreaTriggerTest, BaseFieldsComeFromTheRecordAndNamesAreCutTo63) {
    AreaTriggerDesc desc;
    desc.centerX = 10;
    desc.centerY = 20;
    desc.sizeX = 30;
    desc.sizeY = 40;
    desc.angle = 15;
    desc.enabled = 1;
    desc.dead = 0;
    desc.state[0] = 7;
    desc.state[2] = -3;
    desc.cursorType = 4;
    desc.backlightParticleFX = std::string(100, 'f');
    desc.debug = 1;
    desc.useByHints = false;
    auto& trigger = add<AreaTrigger>(desc, 9, 0);
    EXPECT_EQ(trigger.viewId, kViewId);
    EXPECT_EQ(trigger.triggerId, 9);
    EXPECT_EQ(trigger.center.x, 10);
    EXPECT_EQ(trigger.size.y, 40);
    EXPECT_EQ(trigger.angle, 15);
    EXPECT_TRUE(trigger.isEnabled());
    EXPECT_FALSE(trigger.isDead());
    EXPECT_EQ(trigger.state[0], 7);
    EXPECT_EQ(trigger.state[2], -3);
    EXPECT_EQ(trigger.cursorType, 4);
    // The 100 characters of the record are cut to 63 without an error.
    EXPECT_EQ(IBaseAreaTrigger::textOf(trigger.backlightParticleFX), std::string(63, 'f'));
    EXPECT_EQ(trigger.debug, 1);
    EXPECT_FALSE(trigger.useByHints);
    EXPECT_EQ(trigger.getType(), 0);
    EXPECT_STREQ(trigger.getApplicableItemName(), "");

    QX::Vector2f out{-1, -1};
    view.position = {100, 200};
    trigger.getScreenCenter(out);
    // The view's position is added to the trigger's centre: 100 + 10 and 200 + 20. Size and angle
    // play no part in it.
    EXPECT_EQ(out.x, 110);
    EXPECT_EQ(out.y, 220);
    trigger.viewId = 42;  // no such view: out is left alone
    out = {-1, -1};
    trigger.getScreenCenter(out);
    EXPECT_EQ(out.x, -1);
}

TEST_F(AreaTriggerTest, ScriptNamesOfLongIdsAreWhole) {
    AreaTrigger trigger;
    // The smallest 32-bit value has the longest text, 11 characters with its sign, and both ids
    // use it, so the name must fit at its greatest length. It is written as a subtraction because
    // 2147483648 does not fit an int before the minus is applied.
    trigger.viewId = -2147483647 - 1;
    trigger.triggerId = -2147483647 - 1;
    EXPECT_EQ(trigger.scriptName(Names::kAreaApplicableItemName),
              "__Generated_L-2147483648AT-2147483648_getApplicableItemNameScript");
}

TEST_F(AreaTriggerTest, PlainOperationsCallTheirScriptsWithoutArguments) {
    auto& trigger = add<AreaTrigger>({}, 2, 0);
    for (const char* format : {"__Generated_L%iAT%i_onInit", Names::kAreaOnLocationShowed, Names::kAreaOnClick,
                               "__Generated_L%iAT%i_onMouseOver", "__Generated_L%iAT%i_onMouseLeave"})
        define(format, 2);
    trigger.onInit();
    trigger.invokeOnActivate();
    trigger.onClick();
    trigger.onMouseOver();
    trigger.onMouseLeave();
    // process() runs the click script, which is why that script closes the expected list a second
    // time.
    trigger.process();
    EXPECT_EQ(takeCalls(), (Strings{script("__Generated_L%iAT%i_onInit", 2), script(Names::kAreaOnLocationShowed, 2),
                                    script(Names::kAreaOnClick, 2), script("__Generated_L%iAT%i_onMouseOver", 2),
                                    script("__Generated_L%iAT%i_onMouseLeave", 2), script(Names::kAreaOnClick, 2)}));
}

TEST_F(AreaTriggerTest, AnAppliedObjectIsTakenOnOneAndRefusedOtherwise) {
    // Only a result of 1 takes the object: it is dropped from the hand and its trigger, 7, is
    // disabled. The rest bring the refusal message, though a number is still returned as it is, so
    // 2 gives 2. Text counts as 0.
    const struct {
        const char* result;
        int32_t expected;
        Strings after;
    } cases[] = {
        {"1", 1, {"dropTakedObject 0", "disableActiveViewTrigger 7"}},
        {"0", 0, {"showMessage BAD_OBJECT_APPLIED_0 3.0"}},
        {"2", 2, {"showMessage BAD_OBJECT_APPLIED_0 3.0"}},
        {"'text'", 0, {"showMessage BAD_OBJECT_APPLIED_0 3.0"}},
    };
    auto& trigger = add<AreaTrigger>({}, 2, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        define(Names::kAreaOnObjectApplied, 2, c.result);
        // Empties the record left by the case before, so the expected list can begin with the
        // script call.
        takeCalls();
        EXPECT_EQ(trigger.onObjectApplied(7), c.expected);
        Strings expected{script(Names::kAreaOnObjectApplied, 2, "7")};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(takeCalls(), expected);
    }
}

TEST_F(AreaTriggerTest, AFailingObjectScriptCountsAsZero) {
    auto& trigger = add<AreaTrigger>({}, 2, 0);
    // A script that raises an error ends like a plain refusal: the result is 0 and the message is
    // shown, while the error itself goes to the log.
    fail(Names::kAreaOnObjectApplied, 2);
    QXTest::LogCapture log;
    EXPECT_EQ(trigger.onObjectApplied(1), 0);
    EXPECT_EQ(takeCalls(), (Strings{"showMessage BAD_OBJECT_APPLIED_0 3.0"}));
    EXPECT_TRUE(log.contains("failing"));
}

TEST_F(AreaTriggerTest, AnAppliedItemIsTakenOnOneRefusedOnZeroAndSilentOtherwise) {
    // Items differ from objects in what happens above 1: only 0 brings the refusal message, and 2
    // or 5 go back to the caller with no further call. A result of 1 clears the selected item.
    const struct {
        const char* result;
        int32_t expected;
        Strings after;
    } cases[] = {
        {"0", 0, {"showMessage BAD_OBJECT_APPLIED_0 3.0"}},
        {"1", 1, {"setSelectedInventoryItem null"}},
        {"2", 2, {}},
        {"5", 5, {}},
    };
    auto& trigger = add<AreaTrigger>({}, 3, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        define(Names::kAreaOnInventoryItemApplied, 3, c.result);
        takeCalls();
        EXPECT_EQ(trigger.onInventoryItemApplied("key"), c.expected);
        Strings expected{script(Names::kAreaOnInventoryItemApplied, 3, "key")};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(takeCalls(), expected);
    }
    // No name is an empty text to the script, never a crash.
    define(Names::kAreaOnInventoryItemApplied, 3, "2");
    takeCalls();
    EXPECT_EQ(trigger.onInventoryItemApplied(nullptr), 2);
    // The trailing space is the separator before an argument that is itself empty, which shows
    // that the script did receive one.
    EXPECT_EQ(takeCalls(), (Strings{script(Names::kAreaOnInventoryItemApplied, 3) + " "}));
}

TEST_F(AreaTriggerTest, TheApplicableItemNameIsEmptyForZeroNothingAndAFailure) {
    auto& trigger = add<AreaTrigger>({}, 4, 0);
    // The text '0' stands for no name, like nil or an error. Other values are turned into text, so
    // the number 12 becomes "12", and a name of 100 characters is cut to 63.
    const struct {
        const char* what;
        std::string result;  // Lua value; empty: the function fails
        std::string expected;
    } cases[] = {
        {"a name", "'axe'", "axe"},
        {"zero text", "'0'", ""},
        {"nothing", "nil", ""},
        {"failure", "", ""},
        {"long name", "string.rep('n', 100)", std::string(63, 'n')},
        {"number", "12", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QXTest::LogCapture log;
        if (c.result.empty()) {
            fail(Names::kAreaApplicableItemName, 4);
        } else {
            define(Names::kAreaApplicableItemName, 4, c.result);
        }
        EXPECT_EQ(std::string(trigger.getApplicableItemName()), c.expected);
        if (c.result.empty()) {
            EXPECT_TRUE(log.contains("failing"));
        }
    }
}

TEST_F(AreaTriggerTest, CanInteractAsksItsScript) {
    auto& trigger = add<AreaTrigger>({}, 5, 0);
    // A number other than 0 allows the interaction, negative ones included. nil and text count as
    // 0 and refuse it.
    const struct {
        const char* result;
        bool expected;
    } cases[] = {{"0", false}, {"1", true}, {"-4", true}, {"nil", false}, {"'x'", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        define(Names::kAreaCanInteract, 5, c.result);
        EXPECT_EQ(trigger.canInteract(), c.expected);
    }
    QXTest::LogCapture log;
    // Removes the script function itself, so that there is nothing to call; the answer is then no.
    game.runLua(std::string(triggerScript(Names::kAreaCanInteract, kViewId, 5)) + " = nil");
    EXPECT_FALSE(trigger.canInteract());
}

TEST_F(AreaTriggerTest, WithoutAGameNothingIsCalled) {
    auto& trigger = add<AreaTrigger>({}, 6, 0);
    // The services are shared by the triggers through a static call, so the game has to be put
    // back before the test ends. The checks between are of the kind that goes on after a failure,
    // so the restoring line is reached even then.
    IBaseAreaTrigger::installServices(nullptr);
    trigger.onClick();
    EXPECT_EQ(trigger.onObjectApplied(1), 0);
    EXPECT_EQ(trigger.onInventoryItemApplied("a"), 0);
    EXPECT_FALSE(trigger.canInteract());
    EXPECT_STREQ(trigger.getApplicableItemName(), "");
    IBaseAreaTrigger::installServices(&game);
    // Checked with the game back in place: none of the calls above left a trace in it.
    EXPECT_TRUE(takeCalls().empty());
}

class TriggerObjectTest : public TriggerTest {};

TEST_F(TriggerObjectTest, TakingAndDroppingCallTheATScripts) {
    AreaTriggerDesc desc;
    desc.sceneObjectTriggerSceneNode = "cup";
    auto& object = add<TriggerObject>(desc, 3, 1);
    EXPECT_EQ(object.getType(), 1);
    EXPECT_EQ(IBaseAreaTrigger::textOf(object.sceneNode), "cup");
    define(Names::kObjectOnTaken, 3);
    define(Names::kObjectOnDropped, 3);
    object.onClick();
    // The drop handler is static and gets the object as an argument, unlike the click, which goes
    // through the trigger itself.
    TriggerObject::onObjectDropped(object);
    // The game is told of the taking before the script runs, so the script already finds the
    // object in hand.
    EXPECT_EQ(takeCalls(),
              (Strings{"takeTriggerObject 3", script(Names::kObjectOnTaken, 3), script(Names::kObjectOnDropped, 3)}));
    EXPECT_EQ(game.takenObjectId(), 3);
    // An object refuses whatever is applied to it and can be interacted with, and no scripts are
    // defined for these answers.
    EXPECT_EQ(object.onObjectApplied(3), 0);
    EXPECT_EQ(object.onInventoryItemApplied("a"), 0);
    EXPECT_TRUE(object.canInteract());
}

// Initialising, mouse movement and activation use names with TO, whereas taking and dropping use
// the AT form. The two must not be mixed up when scripts are named.
TEST_F(TriggerObjectTest, TheOtherScriptsUseTO) {
    auto& object = add<TriggerObject>({}, 3, 1);
    for (const char* format : {"__Generated_L%iTO%i_onInit", "__Generated_L%iTO%i_onMouseOver",
                               "__Generated_L%iTO%i_onMouseLeave", Names::kObjectOnLocationShowed})
        define(format, 3);
    object.onInit();
    object.onMouseOver();
    object.onMouseLeave();
    object.invokeOnActivate();  // no scene node named: only the script
    EXPECT_EQ(takeCalls(),
              (Strings{script("__Generated_L%iTO%i_onInit", 3), script("__Generated_L%iTO%i_onMouseOver", 3),
                       script("__Generated_L%iTO%i_onMouseLeave", 3), script(Names::kObjectOnLocationShowed, 3)}));
}

TEST_F(TriggerObjectTest, ActivationWithoutALoadedSceneLogsAndRecordsNothing) {
    AreaTriggerDesc desc;
    // Naming a node is what makes the activation look for the scene; with no name it is skipped.
    desc.sceneObjectTriggerSceneNode = "cup";
    auto& object = add<TriggerObject>(desc, 3, 1);
    define(Names::kObjectOnLocationShowed, 3);
    QXTest::LogCapture log;
    object.invokeOnActivate();
    EXPECT_TRUE(log.contains("LuaIntegration::getSceneNode(..), Failed to get scene"));
    EXPECT_EQ(game.animationJournal.count(), 0u);
    // The depth has to be back at 0 even though the look-up failed. If it stayed raised, later
    // changes would still be treated as reapplied ones.
    EXPECT_EQ(game.animationJournal.reapplyDepth(), 0);
}

class TransitionTriggerTest : public TriggerTest {};

// The rest of what a full click needs is given here, so the empty target alone stops it. The check
// comes before the first step: even the script that precedes the action is not run, and the single
// use is not spent.
TEST_F(TransitionTriggerTest, AnEmptyTargetDoesNothing) {
    AreaTriggerDesc desc;
    desc.singleUse = true;
    desc.transitionTriggerItemSceneNode = "door";
    desc.enabled = 1;
    auto& transition = add<TransitionTrigger>(desc, 2, 2);
    define(Names::kBeforeActionDone, 2);
    transition.onClick();
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(game.tasks().immediateCount() + game.tasks().deferredCount(), 0u);
    EXPECT_FALSE(transition.isDead());
}

TEST_F(TransitionTriggerTest, AClickRunsItsStepsInOrder) {
    AreaTriggerDesc relativeDesc;
    // Starts out disabled and dead, so that the click has to change both states.
    relativeDesc.enabled = 0;
    relativeDesc.dead = 1;
    auto& relative = add<AreaTrigger>(relativeDesc, 5, 0);
    AreaTriggerDesc desc;
    desc.enabled = 1;
    desc.targetLocation = "Cellar";
    desc.singleUse = true;
    desc.transitionTriggerItemSceneNode = "door";
    // Matches the id of the trigger added above, which lies in the same view.
    desc.transitionTriggerRelativeTrigger = 5;
    auto& transition = add<TransitionTrigger>(desc, 2, 2);
    define(Names::kBeforeActionDone, 2);

    transition.onClick();
    // The script comes first. Then the relative trigger is enabled and revived, with one message
    // 18 for each change, the door node's hiding is queued, and event sound 2 is queued. Message
    // 22 for the transition itself comes last. The view is not opened yet, as that waits in a
    // task.
    EXPECT_EQ(takeCalls(),
              (Strings{script(Names::kBeforeActionDone, 2), "sendTriggerMessage", "message 18", "sendTriggerMessage",
                       "message 18", "queue setNodeEnable 1 door 0", "queueEventSound 2", "message 22"}));
    EXPECT_TRUE(transition.isDead());
    EXPECT_TRUE(relative.isEnabled());
    EXPECT_FALSE(relative.isDead());
    ASSERT_EQ(game.listener.received.size(), 3u);
    EXPECT_EQ(game.listener.received[0].trigger, &relative);
    EXPECT_EQ(game.listener.received[2].trigger, &transition);
    EXPECT_EQ(game.listener.received[2].sender, nullptr);

    // The open task holds its own copy of the name.
    EXPECT_EQ(game.tasks().immediateCount(), 1u);
    // Changing the trigger's text after the click must not redirect the waiting task, which still
    // opens Cellar.
    IBaseAreaTrigger::setText(transition.targetLocation, "Changed");
    game.tasks().flush();
    EXPECT_EQ(takeCalls(), (Strings{"openViewWithFade Cellar"}));
}

TEST_F(TransitionTriggerTest, AWhileLockedClickOpensThroughTheDeferredQueue) {
    AreaTriggerDesc desc;
    desc.targetLocation = "Hall";
    auto& transition = add<TransitionTrigger>(desc, 2, 2);
    define(Names::kBeforeActionDone, 2);
    // The lock decides the queue: the unlocked click in the test before used the immediate one.
    game.locked = true;
    transition.onClick();
    EXPECT_EQ(game.tasks().deferredCount(), 1u);
    EXPECT_EQ(game.tasks().immediateCount(), 0u);
}

TEST_F(TransitionTriggerTest, SingleUseWithoutARelativeTriggerDiesLogsAndStillOpens) {
    AreaTriggerDesc desc;
    desc.enabled = 1;
    desc.targetLocation = "Hall";
    desc.singleUse = true;
    auto& transition = add<TransitionTrigger>(desc, 2, 2);
    // A record that names no relative trigger gives -1, which matches no trigger. The look-up
    // fails and is logged, but the steps after it still run.
    EXPECT_EQ(transition.relativeTrigger, -1);
    define(Names::kBeforeActionDone, 2);
    QXTest::LogCapture log;
    transition.onClick();
    EXPECT_TRUE(transition.isDead());
    EXPECT_TRUE(log.contains("LuaIntegration::getTriggerState(..), Failed to locate trigger: -1"));
    // The opening happens only when the tasks are flushed, so it is the last call recorded.
    game.tasks().flush();
    const Strings calls = takeCalls();
    EXPECT_EQ(calls.back(), "openViewWithFade Hall");
}

TEST_F(TransitionTriggerTest, ADeadTransitionHidesItsItemNodeOnEveryActivation) {
    AreaTriggerDesc desc;
    desc.targetLocation = "Hall";
    desc.transitionTriggerItemSceneNode = "door";
    desc.dead = 1;
    auto& transition = add<TransitionTrigger>(desc, 2, 2);
    transition.invokeOnActivate();
    transition.invokeOnActivate();
    // Here the change is run at once, whereas a click queues it. It is repeated at each activation
    // because the node has to be hidden again whenever the view is shown, and it is marked as
    // suppressed both times.
    EXPECT_EQ(takeCalls(),
              (Strings{"run setNodeEnable 1 door 0 (suppressed)", "run setNodeEnable 1 door 0 (suppressed)"}));
    EXPECT_EQ(game.animationJournal.reapplyDepth(), 0);
    // The node is still named, so it is the dead state alone that causes the hiding.
    transition.dead = 0;
    transition.invokeOnActivate();
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(TransitionTriggerTest, FieldsComeFromTheRecordCutTo63) {
    AreaTriggerDesc desc;
    desc.targetLocation = std::string(80, 't');
    desc.transitionTriggerItemSceneNode = std::string(70, 'i');
    desc.singleUse = true;
    // No trigger 12 exists here: the number is only stored, and it is looked up when a click needs
    // it.
    desc.transitionTriggerRelativeTrigger = 12;
    auto& transition = add<TransitionTrigger>(desc, 2, 2);
    EXPECT_EQ(IBaseAreaTrigger::textOf(transition.targetLocation), std::string(63, 't'));
    EXPECT_EQ(IBaseAreaTrigger::textOf(transition.itemSceneNode), std::string(63, 'i'));
    EXPECT_TRUE(transition.singleUse);
    EXPECT_EQ(transition.relativeTrigger, 12);
    EXPECT_EQ(transition.getType(), 2);
    EXPECT_EQ(transition.onObjectApplied(1), 0);
}

}  // namespace
}  // namespace HOG::Testing
