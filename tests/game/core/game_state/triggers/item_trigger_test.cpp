// The item, animation and hidden-object item triggers: waiting, applied items and objects, the done
// action's order, the wrong items, the poses re-established on activation and the relative-list parser.
#include "game/core/game_state/triggers/item_trigger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "game/core/game_state/triggers/animation_trigger.h"
#include "game/core/game_state/triggers/area_trigger.h"
#include "game/core/game_state/triggers/hos_item_trigger.h"
#include "game/core/game_state/triggers/trigger_object.h"
#include "trigger_test_fixture.h"

namespace HOG::Testing {
namespace {

using Strings = std::vector<std::string>;
namespace Names = ScriptNames;

// Checks the item, animation and hidden-object triggers by the calls they make on a fake game. A
// typical test fills an AreaTriggerDesc, has add build the trigger in the pool and put it in view
// 1, drives it by a click, an applied item or object, or an activation, and compares what
// takeCalls returns with an expected list. Entries starting with "queue" come from clicks, while
// those starting with "run" come from activation. takeCalls also empties the record, so a
// comparison covers just what happened since the last one. Scripts show up as calls after define
// has created them, so define has to come before the action.
class ItemTriggerTest : public TriggerTest {
protected:
    void SetUp() override {
        TriggerTest::SetUp();
        for (int32_t id = 1; id <= 5; ++id) game.defineItem(id, "item" + std::to_string(id));
    }
    static AreaTriggerDesc waitingFor(const std::string& item) {
        AreaTriggerDesc desc;
        desc.enabled = 1;
        desc.itemTriggerApplicableItemName = item;
        return desc;
    }
};

// The relative trigger defaults to -1 because 0 is a usable trigger id, as a later test shows by
// adding a trigger with id 0. For objects and wrong items it is 0 that stands for none.
TEST_F(ItemTriggerTest, ANewItemTriggerHasItsDefaults) {
    ItemTrigger trigger;
    EXPECT_EQ(trigger.relativeTrigger, -1);
    EXPECT_TRUE(trigger.enableAnimationNodes);
    EXPECT_EQ(trigger.applicableObjectId, 0);
    EXPECT_EQ(trigger.wrongItemId[0], 0);
    EXPECT_EQ(trigger.delay, 0.0f);
    EXPECT_EQ(trigger.getType(), 3);
}

TEST_F(ItemTriggerTest, AClickWhileWaitingShowsItsMessageAndChangesNothing) {
    AreaTriggerDesc desc = waitingFor("item1");
    desc.itemTriggerMessage = "NEED_KEY";
    auto& trigger = add<ItemTrigger>(desc, 2, 3);
    // With the script defined, a done action that started by mistake would leave its call in the
    // record. The exact one-entry list below therefore proves that the click went no further than
    // the message.
    define(Names::kBeforeActionDone, 2);
    trigger.onClick();
    EXPECT_EQ(takeCalls(), (Strings{"showMessage NEED_KEY 3.0"}));
    EXPECT_TRUE(trigger.isEnabled());
    EXPECT_FALSE(trigger.isDead());

    // The message is held in a character buffer, so filling it with zeros makes it empty. A
    // waiting trigger with no message must stay silent rather than show an empty one.
    trigger.message.fill('\0');
    trigger.onClick();
    EXPECT_TRUE(takeCalls().empty());

    // Waiting for an object by its id blocks the click in the same way as waiting for an item by
    // name. No object 4 is in the view, and the message is still shown.
    AreaTriggerDesc object;
    object.enabled = 1;
    object.itemTriggerApplicableObjectId = 4;
    object.itemTriggerMessage = "NEED_OBJECT";
    auto& forObject = add<ItemTrigger>(object, 3, 3);
    forObject.onClick();
    EXPECT_EQ(takeCalls(), (Strings{"showMessage NEED_OBJECT 3.0"}));
}

TEST_F(ItemTriggerTest, AClickWaitingForNothingRunsTheDoneActionInOrder) {
    AreaTriggerDesc relativeDesc;
    // The relative trigger starts dead, so finding it alive and enabled at the end shows that the
    // done action both revived and enabled it.
    relativeDesc.dead = 1;
    auto& relative = add<AreaTrigger>(relativeDesc, 6, 0);
    AreaTriggerDesc plainDesc;
    plainDesc.enabled = 1;
    // This trigger has id 0, the same value as an unset applicable object id. If the done action
    // took that 0 for a real object, it would use up this trigger, which the last checks rule out.
    auto& zero = add<TriggerObject>(plainDesc, 0, 1);
    AreaTriggerDesc desc;
    desc.enabled = 1;
    desc.itemTriggerItemName = "gem";
    desc.itemTriggerAnimation = "lid";
    desc.itemTriggerItemSceneNode = "gem_node";
    desc.itemTriggerDelay = 1.5f;
    desc.itemTriggerRelativeTrigger = 6;
    auto& trigger = add<ItemTrigger>(desc, 2, 3);
    define(Names::kBeforeActionDone, 2);
    define(Names::kOnActionDone, 2);

    QXTest::LogCapture log;
    trigger.onClick();
    // The whole list is compared because the order matters: the before script comes ahead of any
    // node change, the animation is enabled and rewound before it plays, and the lock time is
    // added before the item is given. The on-done script runs after the relative trigger's turn,
    // and message 24 closes the sequence. The 1 after a node call's name is the view id.
    EXPECT_EQ(takeCalls(), (Strings{script(Names::kBeforeActionDone, 2), "queue setNodeEnable 1 lid 1",
                                    "queue rewindNodeAnimationToBegin 1 lid", "queue setNodePlay 1 lid 1",
                                    "queue setNodeEnable 1 gem_node 0", "addLockTime 1.500000", "queue addItem gem",
                                    "queueEventSound 5", "sendTriggerMessage", "message 18",
                                    script(Names::kOnActionDone, 2), "message 24"}));
    EXPECT_TRUE(log.contains("ItemTrigger::processOnDoneAction() lid"));
    EXPECT_FALSE(trigger.isEnabled());
    EXPECT_TRUE(trigger.isDead());
    EXPECT_TRUE(relative.isEnabled());
    EXPECT_FALSE(relative.isDead());
    // Without an applicable object, the taken object and trigger 0 are left alone.
    EXPECT_TRUE(zero.isEnabled());
    EXPECT_FALSE(zero.isDead());
    // The last message received names the clicked trigger as its sender, not the relative one that
    // was changed on the way.
    EXPECT_EQ(game.listener.received.back().trigger, &trigger);
}

TEST_F(ItemTriggerTest, WithoutEnableFlagTheAnimationNodeIsNotEnabled) {
    AreaTriggerDesc desc;
    desc.itemTriggerAnimation = "lid";
    desc.itemTriggerEnableAnimationNodes = false;
    auto& trigger = add<ItemTrigger>(desc, 2, 3);
    trigger.onClick();
    const Strings calls = takeCalls();
    // Counting single entries keeps this test independent of the rest of the sequence. The flag
    // drops the enabling call alone, and the animation is still played.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "queue setNodeEnable 1 lid 1"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "queue setNodePlay 1 lid 1"), 1);
}

// The return value tells the caller what happened: 0 means the item does not concern this trigger,
// 2 means a listed wrong item whose message was shown, and 1 means the awaited item was accepted
// and the done action ran.
TEST_F(ItemTriggerTest, TheAwaitedItemIsTakenAndOthersRefused) {
    AreaTriggerDesc desc = waitingFor("item3");
    // A wrong item and its message are paired by their index. Slot 1 names a defined item and slot
    // 0 one that does not exist, so the test also shows that a slot that can't be used does not
    // stop the search from reaching the next one.
    desc.itemTriggerWrongItemApplied[1] = "item2";
    desc.itemTriggerWrongItemAppliedMessage[1] = "WRONG_ONE";
    desc.itemTriggerWrongItemApplied[0] = "no such item";
    desc.itemTriggerWrongItemAppliedMessage[0] = "WRONG_ZERO";
    auto& trigger = add<ItemTrigger>(desc, 2, 3);
    // The names are turned into ids when the trigger is made: "item2" becomes 2, and the unknown
    // name becomes 0, which marks the slot as empty.
    EXPECT_EQ(trigger.wrongItemId[1], 2);
    EXPECT_EQ(trigger.wrongItemId[0], 0);

    EXPECT_EQ(trigger.onInventoryItemApplied(nullptr), 0);
    // The item is defined but neither awaited nor listed as wrong, so it is passed over without a
    // message, exactly like a null or unknown name.
    EXPECT_EQ(trigger.onInventoryItemApplied("item1"), 0);
    EXPECT_EQ(trigger.onInventoryItemApplied("unknown"), 0);
    EXPECT_TRUE(takeCalls().empty());

    EXPECT_EQ(trigger.onInventoryItemApplied("item2"), 2);
    EXPECT_EQ(takeCalls(), (Strings{"showMessage WRONG_ONE 3.0"}));
    EXPECT_FALSE(trigger.isDead());

    EXPECT_EQ(trigger.onInventoryItemApplied("item3"), 1);
    const Strings calls = takeCalls();
    // The done action records more calls than this one, so the test looks for the removal of the
    // item instead of comparing the full list.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "removeInventoryItem item3"), calls.end());
    EXPECT_TRUE(trigger.isDead());
}

TEST_F(ItemTriggerTest, AnEmptyWrongItemSlotNeverMatchesAnItemWithIdZero) {
    // An item with id 0 equals the id stored in an empty wrong-item slot. Comparing ids alone
    // would match slot 0 and show its message, so an empty slot has to be skipped before the
    // comparison.
    game.defineItem(0, "zero");
    AreaTriggerDesc desc = waitingFor("item3");
    desc.itemTriggerWrongItemAppliedMessage[0] = "WRONG_ZERO";  // no wrong item named
    auto& trigger = add<ItemTrigger>(desc, 2, 3);
    EXPECT_EQ(trigger.onInventoryItemApplied("zero"), 0);
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(ItemTriggerTest, AnObjectIsAcceptedOnlyByItsPositiveId) {
    AreaTriggerDesc objectDesc;
    objectDesc.enabled = 1;
    auto& object = add<TriggerObject>(objectDesc, 4, 1);
    auto& none = add<ItemTrigger>(AreaTriggerDesc{}, 2, 3);
    // The trigger awaits no object, so its applicable id is 0 and equals the id applied here. It
    // must still refuse, since 0 means none and not an object to be matched.
    EXPECT_EQ(none.onObjectApplied(0), 0);
    EXPECT_EQ(none.onObjectApplied(4), 0);

    AreaTriggerDesc desc;
    desc.itemTriggerApplicableObjectId = 4;
    auto& trigger = add<ItemTrigger>(desc, 3, 3);
    EXPECT_EQ(trigger.onObjectApplied(5), 0);
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(trigger.onObjectApplied(4), 1);
    const Strings calls = takeCalls();
    const auto drop = std::find(calls.begin(), calls.end(), "dropTakedObject 0");
    // This has to be an ASSERT, because the next line reads the entry after the found one and must
    // not be reached when the search failed.
    ASSERT_NE(drop, calls.end());
    // The object leaves the player's hand first and is disabled in the view directly afterwards.
    // Its own trigger ends up dead, so an object can be applied once.
    EXPECT_EQ(*(drop + 1), "disableActiveViewTrigger 4");
    EXPECT_TRUE(object.isDead());
    EXPECT_TRUE(trigger.isDead());
}

// Having a group in the inventory is not enough, as its parts must also reach maxItemsInGroupNum:
// with a maximum of 2, one part gives false and two give true. A trigger that awaits nothing can
// be used at once, while an awaited name that is not defined can't be satisfied.
TEST_F(ItemTriggerTest, CanInteractNeedsTheItemHeldAndAGroupComplete) {
    InventoryItem& single = game.defineItem(10, "single");
    InventoryItem& group = game.defineItem(11, "group");
    group.isGroup = true;
    group.maxItemsInGroupNum = 2;
    const struct {
        const char* what;
        std::string item;
        bool held;
        uint32_t parts;
        bool expected;
    } cases[] = {
        {"nothing awaited", "", false, 0, true}, {"not defined", "ghost", false, 0, false},
        {"not held", "single", false, 0, false}, {"held", "single", true, 0, true},
        {"group half", "group", true, 1, false}, {"group whole", "group", true, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both items get the same state in each case, and the awaited name decides which of them
        // counts. Setting all the fields each time keeps one case from leaking into the next.
        single.held = c.held;
        group.held = c.held;
        group.partsHeld = c.parts;
        ItemTrigger trigger;
        IBaseAreaTrigger::setText(trigger.applicableItemName, c.item);
        EXPECT_EQ(trigger.canInteract(), c.expected);
    }
}

// Activation restores the pose that fits the trigger's state instead of replaying the done action.
// An unused trigger has its animation stopped at the beginning, while a used one has its item node
// hidden and its animation enabled and stopped at the end. No script, sound, lock time or message
// belongs to it.
TEST_F(ItemTriggerTest, ActivationReestablishesTheNodesAtOnce) {
    AreaTriggerDesc desc;
    desc.itemTriggerAnimation = "lid";
    desc.itemTriggerItemSceneNode = "gem_node";
    auto& trigger = add<ItemTrigger>(desc, 2, 3);
    trigger.invokeOnActivate();
    EXPECT_EQ(takeCalls(),
              (Strings{"run setNodePlay 1 lid 0 (suppressed)", "run rewindNodeAnimationToBegin 1 lid (suppressed)"}));
    // The flag is set directly, without a click, so the record holds the calls of the activation
    // and none from the done action.
    trigger.dead = 1;
    trigger.invokeOnActivate();
    EXPECT_EQ(takeCalls(),
              (Strings{"run setNodeEnable 1 gem_node 0 (suppressed)", "run setNodePlay 1 lid 0 (suppressed)",
                       "run setNodeEnable 1 lid 1 (suppressed)", "run rewindNodeAnimationToEnd 1 lid (suppressed)"}));
    // The depth must return to zero after both activations. If it stayed raised, later node calls
    // would still count as part of a re-apply.
    EXPECT_EQ(game.animationJournal.reapplyDepth(), 0);
}

class AnimationTriggerTest : public TriggerTest {};

TEST_F(AnimationTriggerTest, AMultipleUseTriggerStaysUsableAndAddsItsDelayEachTime) {
    AreaTriggerDesc desc;
    desc.enabled = 1;
    desc.animTriggerAnimation = "wheel";
    desc.animTriggerMultipleUse = true;
    desc.animTriggerDelay = 0.5f;
    auto& trigger = add<AnimationTrigger>(desc, 2, 4);
    define(Names::kBeforeAnimationPlayed, 2);
    define(Names::kOnAnimationPlayed, 2);
    // The second click must give exactly the same calls as the first, which shows that the trigger
    // keeps no trace of having been used.
    for (int click = 0; click < 2; ++click) {
        trigger.onClick();
        EXPECT_EQ(takeCalls(), (Strings{script(Names::kBeforeAnimationPlayed, 2), "queue setNodeEnable 1 wheel 1",
                                        "queue rewindNodeAnimationToBegin 1 wheel", "queue setNodePlay 1 wheel 1",
                                        "addLockTime 0.500000", script(Names::kOnAnimationPlayed, 2), "message 23"}));
        EXPECT_TRUE(trigger.isEnabled());
        EXPECT_FALSE(trigger.isDead());
    }
    // Lock time adds up instead of being replaced: two clicks of 0.5 give 1.0.
    EXPECT_FLOAT_EQ(game.lockTime(), 1.0f);
}

// Playing in reverse starts with a rewind to the end, since from the beginning there would be
// nothing to play back. With node enabling off, the list has no enabling call for "gate". The
// unset delay still adds a lock time of zero, and the sendTriggerMessage and message 18 pair
// appears twice, where the reusable trigger above has none.
TEST_F(AnimationTriggerTest, ASingleUseReverseTriggerEndsUsedUpAndFreesItsRelative) {
    AreaTriggerDesc relativeDesc;
    relativeDesc.dead = 1;
    auto& relative = add<AreaTrigger>(relativeDesc, 7, 0);
    AreaTriggerDesc desc;
    desc.enabled = 1;
    desc.animTriggerAnimation = "gate";
    desc.animTriggerPlayReverse = true;
    desc.animTriggerEnableAnimationNodes = false;
    desc.animTriggerItemSceneNode = "bar";
    desc.animTriggerRelativeTrigger = 7;
    auto& trigger = add<AnimationTrigger>(desc, 2, 4);
    trigger.onClick();
    const Strings calls = takeCalls();
    const Strings expected{"queue rewindNodeAnimationToEnd 1 gate",
                           "queue setNodePlayReversed 1 gate 1",
                           "queue setNodeEnable 1 bar 0",
                           "addLockTime 0.000000",
                           "sendTriggerMessage",
                           "message 18",
                           "sendTriggerMessage",
                           "message 18",
                           "message 23"};
    // The scripts are missing here: reported, and the rest goes on.
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(trigger.isEnabled());
    EXPECT_TRUE(trigger.isDead());
    EXPECT_TRUE(relative.isEnabled());
    EXPECT_FALSE(relative.isDead());
}

// The resting pose depends on both flags. Unused, a forward animation rests at its beginning and a
// reversed one at its end; once used, the two swap. Only a used trigger enables its animation node
// and hides its item node.
TEST_F(AnimationTriggerTest, ActivationPutsTheAnimationAtItsRestingPose) {
    const struct {
        bool reverse;
        bool dead;
        Strings expected;
    } cases[] = {
        {false, false, {"run setNodePlay 1 a 0 (suppressed)", "run rewindNodeAnimationToBegin 1 a (suppressed)"}},
        {true, false, {"run setNodePlay 1 a 0 (suppressed)", "run rewindNodeAnimationToEnd 1 a (suppressed)"}},
        {false,
         true,
         {"run setNodePlay 1 a 0 (suppressed)", "run setNodeEnable 1 a 1 (suppressed)",
          "run rewindNodeAnimationToEnd 1 a (suppressed)", "run setNodeEnable 1 hide 0 (suppressed)"}},
        {true,
         true,
         {"run setNodePlay 1 a 0 (suppressed)", "run setNodeEnable 1 a 1 (suppressed)",
          "run rewindNodeAnimationToBegin 1 a (suppressed)", "run setNodeEnable 1 hide 0 (suppressed)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.reverse ? "reverse" : "forward") + (c.dead ? " used" : " unused"));
        AnimationTrigger trigger;
        // The trigger is built outside the pool, so the view id has to be set by hand. It is the 1
        // in the expected calls.
        trigger.viewId = kViewId;
        IBaseAreaTrigger::setText(trigger.animation, "a");
        IBaseAreaTrigger::setText(trigger.itemSceneNode, "hide");
        trigger.playReverse = c.reverse;
        trigger.dead = c.dead ? 1 : 0;
        trigger.invokeOnActivate();
        // A view can be entered again, so a second activation must repeat the same calls and not
        // build on the first one. The expected list is doubled to match.
        trigger.invokeOnActivate();
        Strings twice = c.expected;
        twice.insert(twice.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(takeCalls(), twice);
    }
}

class HOSItemTriggerTest : public TriggerTest {};

// A hidden-object item reacts only while activatedInHOS is set, and that flag is off after
// creation even when the description enables the trigger. The first click therefore leaves no call
// although its script is defined, and the second uses the item up.
TEST_F(HOSItemTriggerTest, AnInactiveItemIgnoresClicksAndAnActiveOneIsFound) {
    AreaTriggerDesc desc;
    desc.enabled = 1;
    desc.hosItemTriggerItemSceneNode = "spoon";
    auto& item = add<HOSItemTrigger>(desc, 2, 5);
    EXPECT_FALSE(item.activatedInHOS);
    EXPECT_EQ(item.partOfGroup, -1);
    define(Names::kOnActionDone, 2);
    item.onClick();
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_FALSE(item.canInteract());

    item.activatedInHOS = true;
    EXPECT_TRUE(item.canInteract());
    item.onClick();
    EXPECT_EQ(takeCalls(), (Strings{script(Names::kOnActionDone, 2), "message 21", "queueEventSound 1"}));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_TRUE(item.isDead());
    EXPECT_EQ(game.listener.received.back().trigger, &item);

    // The flag alone is not enough: this item has no scene node name, so it can't be interacted
    // with and its click does nothing.
    HOSItemTrigger unnamed;
    unnamed.activatedInHOS = true;
    EXPECT_FALSE(unnamed.canInteract());
    unnamed.onClick();
    EXPECT_TRUE(takeCalls().empty());
}

// The parser takes each run of digits as one number and everything else as a separator, so "x12"
// gives 12 and the minus in "-2" is dropped. A number too large for 32 bits is held at INT32_MAX
// and reading goes on with the next one. At most 16 entries are kept.
TEST_F(HOSItemTriggerTest, TheRelativeListKeepsRunsOfDigits) {
    const struct {
        std::string text;
        std::vector<int32_t> expected;
        bool warned;
    } cases[] = {
        {"3, 5;x12", {3, 5, 12}, false},
        {"-2", {2}, false},
        {"", {}, false},
        {"abc", {}, false},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         true},
        {"99999999999,4", {INT32_MAX, 4}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QXTest::LogCapture log;
        HOSItemTrigger item;
        item.relativeTriggerCount = 3;  // emptied first
        item.parseRelativeTriggers(c.text);
        // The sizes must agree before the loop indexes the array by the expected count, so a
        // mismatch ends the test here.
        ASSERT_EQ(item.relativeTriggerCount, c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(item.relativeTriggers[i], c.expected[i]);
        // The 4 in the warning is the 20 numbers given less the 16 kept. Comparing with the flag
        // also makes sure that the other lists cause no such warning.
        EXPECT_EQ(log.contains("WARNING: HOSItemTrigger: 4 relative triggers beyond the first 16"), c.warned);
    }
}

// Two different failures are told apart in the log: view 1 exists but has no scene, and view 99
// does not exist at all. Both activations must return normally.
TEST_F(HOSItemTriggerTest, ActivationWithoutASceneLogsTheMissingScene) {
    AreaTriggerDesc desc;
    desc.hosItemTriggerItemSceneNode = "spoon";
    desc.hosItemTriggerPartOfGroup = 3;
    desc.hosItemTriggerRelativeTriggersStr = "8";
    auto& item = add<HOSItemTrigger>(desc, 2, 5);
    EXPECT_EQ(item.partOfGroup, 3);
    EXPECT_EQ(item.relativeTriggerCount, 1u);
    EXPECT_EQ(item.text, nullptr);  // no text manager here
    QXTest::LogCapture log;
    item.invokeOnActivate();
    EXPECT_TRUE(log.contains("LuaIntegration::getSceneNode(..), Failed to get scene"));
    item.viewId = 99;
    item.invokeOnActivate();
    EXPECT_TRUE(log.contains("LuaIntegration::getSceneNode(..), Failed to locate view: 99"));
    // A node that was not found must leave no entry in the journal, or a later re-apply would
    // carry it along.
    EXPECT_EQ(game.animationJournal.count(), 0u);
}

}  // namespace
}  // namespace HOG::Testing
