// The view's input over a hand-built view: which trigger a click picks (nearest centre, ties to the
// earlier, strict and turned boxes, dead, disabled and debug ones left out, press and release on the
// same trigger), the cursor, applied objects and items, and the carried object's flight home.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animationeditor/scene_node.h"
#include "game/core/game_state/triggers/area_trigger.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "game/core/game_state/triggers/transition_trigger.h"
#include "game/core/game_state/triggers/trigger_object.h"
#include "sprite/animation.h"
#include "view_test_world.h"

namespace HOG::Testing {
namespace {

// Hand-made input snapshots go into a view, and the outcome is read back from return codes, the
// cursor and the test game's call log. One fixture fills the view with area boxes and a
// transition; the other loads a scene and starts with a node already taken in hand. Triggers are
// added before loadContent, and the log is emptied after it, so that loading leaves no trace in
// the results. Reading the log also empties it, so a count covers what happened since the last
// read. A processInput result of 1 goes with a taken click, 2 with a press that lets go of what is
// held, 0 with neither.
constexpr float kViewX = 10.0f;
constexpr float kViewY = 20.0f;

// Position is the centre and size the full extent: box(100, 100, 100, 100) spans 50 to 150 on both
// axes. The angle is in degrees. Cursor type 0 equals the cursor expected over nothing, so a box
// that must be told apart by its cursor needs another value.
AreaTriggerDesc box(float cx, float cy, float w, float h, float angle = 0.0f) {
    AreaTriggerDesc desc;
    desc.centerX = cx;
    desc.centerY = cy;
    desc.sizeX = w;
    desc.sizeY = h;
    desc.angle = angle;
    desc.enabled = 1;
    desc.cursorType = 0;
    return desc;
}

// A click released where it went down, in view coordinates.
InputSnapshot clickAt(float x, float y) {
    InputSnapshot input;
    // Snapshots carry coordinates that still include the view's position, so it is added here:
    // clickAt(110, 100) yields x 120 and y 120.
    input.x = static_cast<int32_t>(kViewX + x);
    input.y = static_cast<int32_t>(kViewY + y);
    // Press and release share one point, so the rule that both must lie on the picked trigger
    // holds unless a test moves downX and downY afterwards.
    input.downX = input.x;
    input.downY = input.y;
    input.leftReleased = true;
    return input;
}

class ViewInputTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        ViewDesc desc;
        desc.name = "Desk";
        desc.id = kViewId;
        desc.positionX = kViewX;
        desc.positionY = kViewY;
        desc.sizeX = 1000;
        desc.sizeY = 800;
        // The position has to be in the view before the first click, as clickAt counts on the 10
        // and 20 being subtracted again.
        view.initFromDesc(desc);
    }

    // The triggers of the click table; each area trigger records its click script.
    void buildClickFixture() {
        const struct {
            int32_t id;
            AreaTriggerDesc desc;
        } areas[] = {
            {1, box(100, 100, 100, 100)},                                   // overlaps 2 on x 90..150
            {2, box(140, 100, 100, 100)}, {3, box(300, 100, 100, 100)},     // the same box as 4
            {4, box(300, 100, 100, 100)}, {5, box(500, 100, 100, 20, 45)},  // a bar turned by 45 degrees
        };
        for (const auto& area : areas) {
            AreaTriggerDesc desc = area.desc;
            // Cursor and id are the same number, so one expected value in the click table checks
            // both the script that ran and the cursor shown.
            desc.cursorType = area.id;
            add<AreaTrigger>(desc, area.id, 0);
            define(ScriptNames::kAreaOnClick, area.id);
        }
        AreaTriggerDesc dead = box(100, 300, 100, 100);
        dead.dead = 1;
        add<AreaTrigger>(dead, 6, 0);
        AreaTriggerDesc disabled = box(250, 300, 100, 100);
        disabled.enabled = 0;
        add<AreaTrigger>(disabled, 7, 0);
        AreaTriggerDesc debug = box(400, 300, 100, 100);
        debug.debug = 1;
        add<AreaTrigger>(debug, 8, 0);
        // These three get a click script like the others, so that a wrong pick would show up in
        // the log instead of passing as no click. Their cursor type stays 0.
        for (int32_t id : {6, 7, 8}) define(ScriptNames::kAreaOnClick, id);
        AreaTriggerDesc door = box(600, 300, 100, 100);
        door.targetLocation = "Far";
        door.cursorType = 9;
        add<TransitionTrigger>(door, 9, 2);
        view.loadContent();
        ASSERT_TRUE(view.isLoaded());
        // Drops whatever loading recorded; the first clicked() of a test then sees its own click
        // alone.
        game.calls.clear();
    }

    // The trigger whose click ran (its id), 0 for none; the transition counts by its queued open.
    int32_t clicked() {
        // A transition does not open its target during the click but queues a task. The tasks must
        // run before the log is read, or a click on the transition would count as 0.
        game.tasks().update();
        int32_t found = 0;
        for (const std::string& call : takeCalls()) {
            // The first matching call decides and later ones are passed over. Ids 1 to 8 are
            // looked up by their click script; the transition, id 9, has none and is known by its
            // faded open.
            for (int32_t id = 1; id <= 8 && found == 0; ++id) {
                if (call == script(ScriptNames::kAreaOnClick, id)) found = id;
            }
            if (found == 0 && call == "openViewWithFade Far") found = 9;
        }
        return found;
    }
};

TEST_F(ViewInputTest, AClickPicksTheNearestEnabledLiveTriggerUnderThePointer) {
    buildClickFixture();
    // Distances behind the rows: x 110 is 10 from trigger 1 and 30 from 2, x 125 is 25 and 15, x
    // 120 is 20 from both. For the turned bar, (535, 135) lies about 49.5 along its axis, just
    // within the half length of 50. (545, 100) lies about 31.8 across it, beyond the half width of
    // 10, though the unturned box would hold it.
    const struct {
        const char* what;
        float x, y;
        bool debugSwitch;
        int32_t expected;
    } cases[] = {
        {"nearer to 1", 110, 100, false, 1},
        {"nearer to 2", 125, 100, false, 2},
        {"equal distances go to the earlier", 120, 100, false, 1},
        {"the same box twice goes to the earlier", 300, 100, false, 3},
        {"inside the turned bar", 535, 135, false, 5},
        {"inside the unturned box only", 545, 100, false, 0},
        {"the left edge misses", 50, 100, false, 0},
        {"the top edge misses", 100, 50, false, 0},
        {"just inside the left edge", 51, 100, false, 1},
        {"a dead trigger", 100, 300, false, 0},
        {"a disabled trigger", 250, 300, false, 0},
        {"a debug trigger with the switch off", 400, 300, false, 0},
        {"a debug trigger with the switch on", 400, 300, true, 8},
        {"a transition", 600, 300, false, 9},
        {"nothing there", 800, 600, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game.debugTriggers = c.debugSwitch;
        const int32_t result = view.processInput(clickAt(c.x, c.y));
        EXPECT_EQ(result, c.expected ? 1 : 0);
        EXPECT_EQ(view.lastInputResult, result);
        // This also empties the log, so that the next row starts clean.
        EXPECT_EQ(clicked(), c.expected);
        // The cursor is the picked trigger's, the default over nothing.
        EXPECT_EQ(game.cursor, c.expected == 8 ? 0 : c.expected);
    }
}

TEST_F(ViewInputTest, ThePressAndTheReleaseMustBothLieOnThePickedTrigger) {
    buildClickFixture();
    // Trigger 1 spans x 50 to 150 and trigger 2 spans 90 to 190, so 180 is on 2 alone and 60 on 1
    // alone. Both points hit something, yet no single trigger holds both.
    InputSnapshot input = clickAt(180, 100);          // only on 2
    input.downX = static_cast<int32_t>(kViewX + 60);  // only on 1
    input.downY = static_cast<int32_t>(kViewY + 100);
    EXPECT_EQ(view.processInput(input), 0);
    EXPECT_EQ(clicked(), 0);

    // Moving over a trigger without a button sets its cursor and does nothing else.
    InputSnapshot hover;
    hover.x = static_cast<int32_t>(kViewX + 300);
    hover.y = static_cast<int32_t>(kViewY + 100);
    EXPECT_EQ(view.processInput(hover), 0);
    EXPECT_EQ(clicked(), 0);
    EXPECT_EQ(game.cursor, 3);
}

TEST_F(ViewInputTest, APressOnNothingDropsTheObjectAndTheItemAndReturnsTwo) {
    buildClickFixture();
    InventoryItem& key = game.defineItem(1, "key", true);
    // An item and an object are both held here, so one press has to release the two of them.
    game.item = &key;
    game.takenId = 4;
    InputSnapshot press;
    press.x = static_cast<int32_t>(kViewX + 800);
    press.y = static_cast<int32_t>(kViewY + 600);
    // This is a press, not a release: letting go happens as soon as the button goes down over
    // nothing.
    press.leftPressed = true;
    EXPECT_EQ(view.processInput(press), 2);
    EXPECT_EQ(view.lastInputResult, 2);
    const std::vector<std::string> calls = takeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "dropTakedObject 0"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "setSelectedInventoryItem null"), calls.end());
    EXPECT_EQ(game.item, nullptr);
}

TEST_F(ViewInputTest, OnlyTheTargetTriggersTakeClicksWhileTheFilterIsOn) {
    buildClickFixture();
    game.targetsActive = true;
    game.targets = {view.findTrigger(2)};
    // Trigger 1 is nearer to x 110, but it is no target. The filter works before the nearest is
    // chosen, so 2, which also holds the point, gets the click.
    EXPECT_EQ(view.processInput(clickAt(110, 100)), 1);
    EXPECT_EQ(clicked(), 2);
    EXPECT_EQ(view.processInput(clickAt(300, 100)), 0);
    EXPECT_EQ(clicked(), 0);
    // A filter holding only null lets nothing through.
    game.targets = {nullptr};
    EXPECT_EQ(view.processInput(clickAt(140, 100)), 0);
    EXPECT_EQ(clicked(), 0);
}

// Counts how often the view asks it and returns a settable answer. With the default 1 it takes the
// click, and the view's own triggers are not run.
class CountingExtension : public TestViewExtension {
public:
    int32_t onMouse(const InputSnapshot&) override {
        ++asked;
        return answer;
    }
    int asked = 0;
    int32_t answer = 1;
};

TEST_F(ViewInputTest, TheExtensionIsAskedFirstButNotWhileTheGameIsLocked) {
    buildClickFixture();
    CountingExtension extension;
    // Not suspendable, so nothing but the game lock can keep the view from asking it in the first
    // two steps.
    extension.suspendable = false;
    view.extension = &extension;
    EXPECT_EQ(view.processInput(clickAt(110, 100)), 1);
    EXPECT_EQ(extension.asked, 1);
    EXPECT_EQ(clicked(), 0);  // taken by the extension

    game.locked = true;
    // The result is 1 as before, but for another reason: the count stays at 1 and trigger 1 runs
    // its own script.
    EXPECT_EQ(view.processInput(clickAt(110, 100)), 1);
    EXPECT_EQ(extension.asked, 1);
    EXPECT_EQ(clicked(), 1);
    game.locked = false;

    // A suspended extension is passed by.
    extension.suspendable = true;
    // Both flags are set for this case, the permission to be suspended and the request for it.
    extension.suspendRequest = true;
    EXPECT_EQ(view.processInput(clickAt(110, 100)), 1);
    EXPECT_EQ(extension.asked, 1);
    EXPECT_EQ(clicked(), 1);
    // The extension is a local of this test and dies before the fixture's view, which must not
    // keep a pointer to it.
    view.extension = nullptr;
}

TEST_F(ViewInputTest, AnAppliedObjectIsOfferedFromTheNearestDownAndRefusedWithTheGeneralMessage) {
    buildClickFixture();
    game.takenId = 42;
    // The third argument is the script's answer: "0" refuses, "1" accepts, and "2" refuses with a
    // message already shown.
    define(ScriptNames::kAreaOnObjectApplied, 1, "0");
    define(ScriptNames::kAreaOnObjectApplied, 2, "0");
    EXPECT_EQ(view.processInput(clickAt(125, 100)), 1);
    std::vector<std::string> calls = takeCalls();
    // The best (2) first, then the hits from the last to the first: 2 again and 1.
    std::vector<std::string> offers;
    for (const std::string& call : calls)
        if (call.find("onObjectApplied") != std::string::npos) offers.push_back(call);
    EXPECT_EQ(offers, (std::vector<std::string>{script(ScriptNames::kAreaOnObjectApplied, 2, "42"),
                                                script(ScriptNames::kAreaOnObjectApplied, 2, "42"),
                                                script(ScriptNames::kAreaOnObjectApplied, 1, "42")}));
    // Each area trigger that refuses shows the refusal itself; the view adds the general one.
    const auto messages = [](const std::vector<std::string>& list) {
        return std::count(list.begin(), list.end(), "showMessage BAD_OBJECT_APPLIED_0 3.0");
    };
    // Three offers are refused, trigger 2 twice and trigger 1 once, which gives three messages;
    // the view's general one makes four.
    EXPECT_EQ(messages(calls), 4);

    // A trigger that answers 2 has shown its own message: the view adds none.
    define(ScriptNames::kAreaOnObjectApplied, 1, "2");
    view.processInput(clickAt(125, 100));
    // One fewer than the four above, since the general message is left out.
    EXPECT_EQ(messages(takeCalls()), 3);

    // An accepting trigger ends the offers.
    define(ScriptNames::kAreaOnObjectApplied, 2, "1");
    view.processInput(clickAt(125, 100));
    calls = takeCalls();
    EXPECT_EQ(messages(calls), 0);
    // Trigger 2 would be offered the object twice if it refused. Accepting at the first offer
    // skips the second one and trigger 1 as well.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), script(ScriptNames::kAreaOnObjectApplied, 2, "42")), 1);
    // Sets the carried object again, so the transition case does not depend on what the accepted
    // offer did to it.
    game.takenId = 42;

    // A carried object released on a transition does nothing.
    EXPECT_EQ(view.processInput(clickAt(600, 300)), 1);
    EXPECT_EQ(clicked(), 0);
}

TEST_F(ViewInputTest, AHeldItemOpensATransitionsTargetAndPartsOfIncompleteGroupsAreRefused) {
    buildClickFixture();
    InventoryItem& key = game.defineItem(1, "key", true);
    game.item = &key;
    EXPECT_EQ(view.processInput(clickAt(600, 300)), 1);
    std::vector<std::string> calls = takeCalls();
    // With an item in hand the target opens by the plain call, not the faded one, and it is in the
    // log without running the tasks. The item stays held.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "openView Far"), calls.end());
    EXPECT_EQ(game.item, &key);

    IBaseAreaTrigger* first = view.findTrigger(1);
    define(ScriptNames::kAreaOnInventoryItemApplied, 1, "1");
    // Applied directly, without a click, so the checks below concern the item rules and not the
    // pick.
    EXPECT_EQ(view.applyItemToTrigger(&key, first), 1);

    InventoryItem& group = game.defineItem(2, "lamp", false);
    group.isGroup = true;
    group.maxItemsInGroupNum = 2;
    group.partsHeld = 1;
    InventoryItem& part = game.defineItem(3, "lamp_glass", true);
    // The part finds its group by name: this text must equal the "lamp" given to the group item
    // above.
    InventoryItem::setText(part.partOfGroup, "lamp");
    EXPECT_EQ(view.applyItemToTrigger(&part, first), 0);
    // With 1 of 2 parts held the part was refused; at 2 of 2 the group is complete, and the same
    // call reaches the trigger's accepting script.
    group.partsHeld = 2;
    EXPECT_EQ(view.applyItemToTrigger(&part, first), 1);
    takeCalls();
    // A group item with a zero counter is refused without asking the trigger.
    group.partsHeld = 0;
    EXPECT_EQ(view.applyItemToTrigger(&group, first), 0);
    EXPECT_TRUE(takeCalls().empty());
}

// ---- the carried object ----

class CarryTest : public ViewTest {
protected:
    // A failed ASSERT in SetUp makes gtest skip the test body, so the tests may use node and
    // object without checking them.
    void SetUp() override {
        ViewTest::SetUp();
        describeFull();
        AreaTriggerDesc desc = box(100, 100, 50, 50);
        desc.sceneObjectTriggerSceneNode = "cup";
        object = &add<TriggerObject>(desc, 3, 1);
        define(ScriptNames::kObjectOnDropped, 3);
        view.loadContent();
        ASSERT_TRUE(view.isLoaded());
        // The node is looked up after loadContent because it belongs to the loaded scene.
        node = AE::findSceneNode(view.sceneRoot(), std::string("cup"));
        ASSERT_NE(node, nullptr);
        // Position (40, 60) and depth 7 are set before the take, since they are the home that the
        // landing checks expect. Taking the object changes its depth to 0.
        node->setPosition({40.0f, 60.0f});
        node->setPosZ(7.0f);
        view.takeObject(object);
        ASSERT_EQ(view.carriedNode, node);
        game.calls.clear();
    }

    int droppedScripts() {
        int count = 0;
        for (const std::string& call : takeCalls()) count += call == script(ScriptNames::kObjectOnDropped, 3);
        return count;
    }

    TriggerObject* object = nullptr;
    AE::ISceneNode* node = nullptr;
};

TEST_F(CarryTest, TheTakenObjectHangsBelowThePointerAtDepthZero) {
    EXPECT_FLOAT_EQ(node->getPosZ(), 0.0f);
    InputSnapshot move;
    move.x = 500;
    move.y = 400;
    view.processInput(move);
    const QX::Vector2f global = node->getGlobalPosition();
    // The pointer at (500, 400) puts the node 24 to the right and 32 down, less half the node's
    // height.
    EXPECT_FLOAT_EQ(global.x, 524.0f);
    EXPECT_FLOAT_EQ(global.y, 432.0f - 0.5f * node->getSize().y);
}

TEST_F(CarryTest, TheFlightSpeedFollowsTheDistanceAndBlocksInputUntilItLands) {
    // The expected speed is 2 - (d / 1000)², but not below 1.2. At 894 this gives 1.200764, still
    // just above the floor; at 1000 it would give 1 and at 3000 a negative speed, so both are held
    // at 1.2.
    const struct {
        float d;
        float speed;
    } cases[] = {{0.0f, 2.0f}, {894.0f, 2.0f - 0.894f * 0.894f}, {1000.0f, 1.2f}, {3000.0f, 1.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        // The take in SetUp has left the depth at 0. Without this line the first pass would not
        // take the object from the depth of 7 that the landing must restore.
        node->setPosZ(7.0f);
        view.takeObject(object);
        node->setPosition({40.0f + c.d, 60.0f});
        view.dropObject(object, false);
        ASSERT_TRUE(view.isObjectReturning());
        // The tolerance of 0.0001 is smaller than the 0.000764 between the 894 case and the floor,
        // so the two stay distinguishable.
        EXPECT_NEAR(view.returnAnimation->speedCoef, c.speed, 1e-4f);
        EXPECT_EQ(view.returningTrigger, object);
        // No input while it flies.
        EXPECT_EQ(view.processInput(clickAt(100, 100)), 0);
        // A flight lasts kReturnDuration divided by its speed. Half of that must leave it in the
        // air; the other half, with 0.01 more against rounding, must land it.
        view.update(View::kReturnDuration / c.speed * 0.5f);
        EXPECT_TRUE(view.isObjectReturning());
        view.update(View::kReturnDuration / c.speed * 0.5f + 0.01f);
        EXPECT_FALSE(view.isObjectReturning());
        // Landed home at its depth, the dropped script ran once, nothing stays recorded.
        EXPECT_FLOAT_EQ(node->getPosition().x, 40.0f);
        EXPECT_FLOAT_EQ(node->getPosition().y, 60.0f);
        EXPECT_FLOAT_EQ(node->getPosZ(), 7.0f);
        EXPECT_EQ(view.carriedNode, nullptr);
        EXPECT_EQ(view.returningTrigger, nullptr);
        EXPECT_EQ(droppedScripts(), 1);
    }
}

TEST_F(CarryTest, TheFlightPassesItsKeysOnTheSideItStartedFrom) {
    for (const float s : {1.0f, -1.0f}) {
        SCOPED_TRACE(s);
        view.takeObject(object);
        // For s = 1 the node starts at x 240 and the keys are (260, 90), (60, 60) and (50, 70):
        // out past the start, over home, then a small bounce. For s = -1 the start is -160 and the
        // x values mirror about 40 to -180, 20 and 30, while y stays the same.
        const float d = 200.0f;
        node->setPosition({40.0f + s * d, 60.0f});
        view.dropObject(object, false);
        QX::Animation& animation = *view.returnAnimation;
        const QX::Vector2f k1 = animation.getParameterKey<QX::Vector2f>("p", 1);
        const QX::Vector2f k2 = animation.getParameterKey<QX::Vector2f>("p", 2);
        const QX::Vector2f k3 = animation.getParameterKey<QX::Vector2f>("p", 3);
        EXPECT_FLOAT_EQ(k1.x, 40.0f + s * d + s * 0.1f * d);
        EXPECT_FLOAT_EQ(k1.y, 60.0f + 0.15f * d);
        EXPECT_FLOAT_EQ(k2.x, 40.0f + s * 0.1f * d);
        EXPECT_FLOAT_EQ(k2.y, 60.0f);
        EXPECT_FLOAT_EQ(k3.x, 40.0f + s * 0.05f * d);
        EXPECT_FLOAT_EQ(k3.y, 60.0f + 0.05f * d);
        // It starts where it was dropped.
        EXPECT_FLOAT_EQ(node->getPosition().x, 40.0f + s * d);
        // The flight has to end here, because the next pass expects the object to be taken from
        // home again. The dropped script's call is then thrown away.
        view.update(2.0f);
        takeCalls();
    }
}

TEST_F(CarryTest, AUsedUpObjectIsHiddenNeverFliesAndRunsNoDroppedScriptLater) {
    // The object is used up while it is still in hand, as SetUp has already taken it.
    object->dead = 1;
    view.dropObject(object, false);
    EXPECT_FALSE(view.isObjectReturning());
    EXPECT_FALSE(node->isEnabled());
    EXPECT_EQ(view.carriedNode, nullptr);
    EXPECT_EQ(view.returningTrigger, nullptr);
    EXPECT_FLOAT_EQ(node->getPosZ(), 7.0f);
    // The view changes: nothing of the used-up object runs.
    view.dropObject(nullptr, true);
    EXPECT_EQ(droppedScripts(), 0);
}

TEST_F(CarryTest, AnImmediateDropPutsTheObjectHomeAndStopsAFlight) {
    node->setPosition({400.0f, 300.0f});
    view.dropObject(object, false);
    ASSERT_TRUE(view.isObjectReturning());
    // Leaves the object partway home, so that the two drops below meet a flight in progress.
    view.update(0.1f);
    // A right click with nothing taken does not restart or forget the flight.
    view.dropObject(nullptr, false);
    EXPECT_EQ(view.returningTrigger, object);
    // No object is named, yet the flying one is put home: the view finds it through its own record
    // of the flight.
    view.dropObject(nullptr, true);
    EXPECT_FALSE(view.isObjectReturning());
    EXPECT_FLOAT_EQ(node->getPosition().x, 40.0f);
    EXPECT_FLOAT_EQ(node->getPosZ(), 7.0f);
    EXPECT_EQ(view.carriedNode, nullptr);
    EXPECT_EQ(view.returningTrigger, nullptr);
    EXPECT_EQ(droppedScripts(), 1);
    // Input works again at once.
    EXPECT_EQ(view.processInput(InputSnapshot{}), 0);
    view.update(2.0f);
    // The count above emptied the log, so 0 means the stopped flight did not land a second time.
    EXPECT_EQ(droppedScripts(), 0);
}

}  // namespace
}  // namespace HOG::Testing
