// The script API called from Lua on two views (one loaded with a scene, one not): registration,
// argument pops, immediate and task routing, lookups and their log lines, and the task bodies'
// node changes with their journal records.
#include "game/core/game_state/script_api/script_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "animationeditor/scene_node.h"
#include "game/core/game_state/triggers/area_trigger.h"
#include "game/core/game_state/services/game_task_manager.h"
#include "game/support/script_api_world.h"
#include "game/core/game_state/views/view_test_world.h"

namespace HOG::Testing {
namespace {

using Strings = std::vector<std::string>;

// The three texts must match the log word for word, since the tests search for them both ways:
// present when an argument of that kind does not fit, absent when it does.
constexpr const char* kBool = "[***LUA ERROR***]: Failed to pop bool value from stack.";
constexpr const char* kString = "[***LUA ERROR***]: Failed to pop string value from stack.";
constexpr const char* kNumber = "[***LUA ERROR***]: Failed to pop number value from stack.";

// Scripts reach the loaded view as 1 or 'Hall' and the unloaded one as 2 or 'Far', so a test picks
// the loaded or unloaded path by its arguments alone. Requests that become tasks change nothing
// until the test calls update() or flush() on the queue.
class ScriptApiTest : public ViewTest {
protected:
    static constexpr int32_t kFarId = 2;

    // The scene must be described before loadContent(), because the node tests look up "cup" and
    // "spoon" in the loaded tree. The fatal check stops a test early instead of letting it walk a
    // scene that is not there.
    void SetUp() override {
        ViewTest::SetUp();
        describeFull();
        view.loadContent();
        ASSERT_TRUE(view.isLoaded());
        // The view values live in fixture members, so a test can compare hallState and farState
        // directly after a script has written through the view.
        view.state.data = &hallState;
        ViewDesc far;
        far.name = "Far";
        far.id = kFarId;
        farView.initFromDesc(far);
        farView.state.data = &farState;
        // farView is registered but loadContent() is never called on it. Lookups by id or name
        // find it, while requests for its scene nodes find no scene.
        game.views.push_back(&farView);
        ASSERT_TRUE(ScriptApi::registerFunctions(game.lua.script()));
        // Cleared last, so the exact comparisons of game.calls in the tests see only what their
        // own scripts caused.
        game.calls.clear();
    }

    void run(const std::string& text) { game.runLua(text); }
    // The odd starting value is one that no test expects, so a global that could not be read also
    // fails the caller's comparison instead of passing as 0.
    double number(const std::string& global) {
        double value = -12345;
        EXPECT_TRUE(game.lua.script()->readNumber(global, value)) << global;
        return value;
    }
    // Lua does the conversion, so nil and false both come back as false, and a function that
    // returned nothing usable still gives a number to read. It overwrites the global __t on each
    // use.
    bool truth(const std::string& global) {
        run("__t = " + global + " and 1 or 0");
        return number("__t") == 1;
    }
    // The result of the search is dereferenced directly, so the name must belong to a node of the
    // loaded scene.
    AE::ISceneNode& node(const char* name) { return *AE::findSceneNode(view.sceneRoot(), name); }
    // Adds both queues, so a test can ask whether a task was made without caring whether a lock
    // sent it to the deferred side.
    uint32_t queued() { return game.tasks().immediateCount() + game.tasks().deferredCount(); }
    // A record reads as view id, action, node and flag: "1 2 spoon 0" is view 1, action 2 (set
    // play), node spoon, false.
    Strings records() { return liveRecords(game.animationJournal); }
    AreaTrigger& addArea(int32_t triggerId) { return add<AreaTrigger>(AreaTriggerDesc{}, triggerId, 0); }

    // The install has to be declared before the services reference, which is bound to a member of
    // it. Both exist before SetUp() runs and registers the functions.
    ScriptApiInstall api{game};
    FakeScriptServices& services = api.services;
    View farView;
    VariantData hallState;
    VariantData farState;
};

TEST_F(ScriptApiTest, RegistersSeventyOneFunctionsIntoSevenTablesAndLeavesTheStackAlone) {
    const std::vector<ScriptApi::TableSize> sizes = ScriptApi::tableSizes();
    Strings got;
    size_t total = 0;
    for (const ScriptApi::TableSize& size : sizes) {
        got.push_back(std::string(size.table) + " " + std::to_string(size.count));
        total += size.count;
    }
    // The comparison is on an ordered list, so the order of the tables counts as well as their
    // sizes. The sizes add up as 24 + 7 + 3 + 23 + 8 + 5 + 1 = 71, the total checked next.
    EXPECT_EQ(got, (Strings{"gGame 24", "gInventory 7", "gUIMessageManager 3", "gView 23", "gScene 8", "gSound 5",
                            "gProfile 1"}));
    EXPECT_EQ(total, 71u);
    const Strings names = ScriptApi::functionNames();
    ASSERT_EQ(names.size(), 71u);
    for (const std::string& name : names) {
        // The type test runs inside Lua, which proves that the qualified name, such as
        // gGame.openView, resolves there and not merely in the C++ list.
        run("__f = type(" + name + ") == 'function' and 1 or 0");
        EXPECT_EQ(number("__f"), 1) << name;
    }
    EXPECT_EQ(game.lua.script()->stackSize(), 0);

    // An existing table is reused: its other fields stay.
    run("gGame = { kept = 5 }");
    // Registers a second time over a gGame that a script has replaced. The functions must be put
    // back into that table without dropping the field "kept".
    ASSERT_TRUE(ScriptApi::registerFunctions(game.lua.script()));
    EXPECT_EQ(game.lua.script()->stackSize(), 0);
    run("__k = gGame.kept  __f = type(gGame.doFuck) == 'function' and 1 or 0");
    EXPECT_EQ(number("__k"), 5);
    EXPECT_EQ(number("__f"), 1);
    EXPECT_FALSE(ScriptApi::registerFunctions(nullptr));
}

// Feeds one value to three functions, one for each kind of argument. A misfit still calls the
// function, with false or 0: the '12' row comes after the true row and expects debugTriggers to be
// false again.
TEST_F(ScriptApiTest, EachKindTakesWhatFitsAndOtherwiseLogsAndUsesItsEmptyValue) {
    services.held = {"12", "x"};
    struct Case {
        const char* value;
        bool flag;         // setDebugTriggersEnabled(value)
        const char* text;  // isItemPresent(value): the text it read, "" for none
        double seconds;    // lock(value): the lock time added
    };
    // Lua's own conversions decide the text and number columns: '12' is a text and also the number
    // 12, and 3.7 is also a text. The flag accepts only a real boolean. NaN and the infinities
    // count as texts but not as lock times, so they add nothing and log the number line.
    for (const Case& c : {
             Case{"nil", false, "", 0},
             Case{"true", true, "", 0},
             Case{"'12'", false, "12", 12},
             Case{"'x'", false, "x", 0},
             Case{"3.7", false, "3.7", 3.7},
             Case{"-1", false, "-1", -1},
             Case{"0/0", false, "nan", 0},
             Case{"1/0", false, "inf", 0},
             Case{"-1/0", false, "-inf", 0},
         }) {
        SCOPED_TRACE(c.value);
        // lock() adds to the time, so each row has to start from zero for its seconds to be
        // compared directly.
        game.time = 0;
        QXTest::LogCapture log;
        run(std::string("gGame.setDebugTriggersEnabled(") + c.value + ")");
        EXPECT_EQ(services.debugTriggers, c.flag);
        EXPECT_EQ(log.contains(kBool), !c.flag);
        log.clear();

        // A number is a text too, in Lua's spelling of it.
        run(std::string("__text = type(") + c.value + ") == 'number' and tostring(" + c.value + ") or '" + c.text +
            "'");
        // The item held is spelled by Lua's tostring, because the text for NaN or infinity can
        // differ between platforms. For number rows the text column therefore serves only to say
        // that a text is expected.
        std::string spelled;
        game.lua.script()->readString("__text", spelled);
        services.held = {spelled};
        // select('#') counts the returned values. A binding that reported too many results would
        // hand leftover arguments back to the script.
        run(std::string("__n = select('#', gInventory.isItemPresent(") + c.value +
            "))  __p = gInventory.isItemPresent(" + c.value + ")");
        EXPECT_EQ(number("__n"), 1);  // one result, nothing of the stack below it
        const bool isText = *c.text != '\0';
        EXPECT_EQ(truth("__p"), isText);
        EXPECT_EQ(log.contains(kString), !isText);
        log.clear();

        run(std::string("gGame.lock(") + c.value + ")");
        EXPECT_FLOAT_EQ(game.time, static_cast<float>(c.seconds));
        // A zero in the seconds column doubles as "not read as a number". A new row with a real
        // lock time of 0 would need a separate flag, since it logs nothing.
        const bool read = c.seconds != 0;
        EXPECT_EQ(log.contains(kNumber), !read);
        // A NaN would survive every later addition to the lock time, so it must never get in.
        EXPECT_FALSE(std::isnan(game.time));
        EXPECT_EQ(game.lua.script()->stackSize(), 0);
    }
}

// Casting a double to an integer type that cannot hold its value is undefined in C++, so the
// conversions must bound the value first. Each row gives one input with its result as an id, a
// signed integer and a float.
TEST_F(ScriptApiTest, NumbersConvertWithoutUndefinedCasts) {
    struct Case {
        double value;
        uint32_t id;
        int32_t integer;
        float real;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Fractions are cut toward zero, then ids wrap: -3.7 becomes -3, and 4294967296 - 3 =
    // 4294967293. For 4294967296 + 5 the id keeps the low 32 bits, 5, while the signed integer
    // stops at INT32_MAX. Huge values give the ids 4294967295 and 0, as clamping to 64 bits and
    // keeping the low half would. Floats stop at their largest finite value, but NaN and infinity
    // become 0.
    for (const Case& c : {
             Case{3.7, 3, 3, 3.7f},
             Case{-3.7, 4294967293u, -3, -3.7f},
             Case{-1, 4294967295u, -1, -1.0f},
             Case{4294967296.0 + 5, 5, INT32_MAX, 4294967301.0f},
             Case{1e300, 4294967295u, INT32_MAX, std::numeric_limits<float>::max()},
             Case{-1e300, 0, INT32_MIN, -std::numeric_limits<float>::max()},
             Case{nan, 0, 0, 0.0f},
             Case{inf, 4294967295u, INT32_MAX, 0.0f},
         }) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ScriptApi::toId(c.value), c.id);
        EXPECT_EQ(ScriptApi::toInteger(c.value), c.integer);
        EXPECT_FLOAT_EQ(ScriptApi::toFloat(c.value), c.real);
    }
}

// Arguments are popped from the top of the stack, so the last one is read first and surplus ones
// at the front are ignored. A value that does not fit is not removed: in (1, 'x') the 'x' blocks
// both pops and the 1 beneath it is never reached.
TEST_F(ScriptApiTest, TheLastArgumentsAreTakenAndAMisfitStaysOnTop) {
    AreaTrigger& five = add<AreaTrigger>(AreaTriggerDesc{}, 5, 0);
    // Enabled, so that a successful lookup answers true and cannot be confused with the false that
    // a failed one gives.
    five.enabled = 1;
    run("gGame.openView('first', 'second')");
    game.tasks().flush();
    EXPECT_EQ(game.calls, (Strings{"openViewWithFade second"}));

    // 5 is the trigger id; the view id is then missing and reads 0.
    QXTest::LogCapture log;
    run("__e = gView.isTriggerEnabled(5)");
    EXPECT_FALSE(truth("__e"));
    EXPECT_TRUE(log.contains(kNumber));
    EXPECT_TRUE(log.contains("LuaIntegration::getTriggerState(..), Failed to locate view: 0"));
    log.clear();
    run("__e = gView.isTriggerEnabled(1, 5)");
    EXPECT_TRUE(truth("__e"));
    EXPECT_TRUE(log.lines().empty());

    // A text where the trigger id belongs stays on top: both ids read 0 after two number lines.
    run("__e = gView.isTriggerEnabled(1, 'x')");
    EXPECT_FALSE(truth("__e"));
    EXPECT_TRUE(log.contains("Failed to locate view: 0"));
}

// Every function, with sound arguments: whether it acts now or makes a task.
TEST_F(ScriptApiTest, EachFunctionActsNowOrBecomesATaskAsItsTableSays) {
    // Trigger 3 and the item "key" must exist, because some functions look up their target before
    // they decide to queue. forceTriggerProcessingS, for one, makes no task for an unknown
    // trigger.
    addArea(3);
    services.held = {"key"};
    game.defineItem(7, "key");
    struct Row {
        const char* call;
        bool task;
    };
    // The flag says whether the call must leave exactly one task in the queue. A newly registered
    // function needs a row here, and the counts of 71 in this test and in the registration test
    // must follow.
    const Row rows[] = {
        {"gGame.openView('Far')", true},
        {"gGame.closeActiveView()", true},
        {"gGame.lock(0)", false},
        {"gGame.getViewVisitsCountS('Hall')", false},
        {"gGame.getViewVisitsCount(1)", false},
        {"gGame.setViewState(1, 0, 4)", false},
        {"gGame.setViewStateS('Hall', 0, 4)", false},
        {"gGame.getViewState(1, 0)", false},
        {"gGame.getViewStateS('Hall', 0)", false},
        {"gGame.setViewExtensionSuspended(1, true)", false},
        {"gGame.setViewExtensionSuspendedS('Hall', true)", false},
        {"gGame.isViewExtensionSuspended(1)", false},
        {"gGame.isViewExtensionSuspendedS('Hall')", false},
        {"gGame.playMovie('movie_xml')", true},
        {"gGame.playCutScene(1, 'cut_xml')", true},
        {"gGame.endGame()", true},
        {"gGame.pushNotebookRecord('s', 'r')", true},
        {"gGame.showNotebookRecord('s', 'r')", true},
        {"gGame.pushNotebookRecordImmediately('s', 'r')", true},
        {"gGame.openAmulets()", true},
        {"gGame.setAmuletScenePlay('a', true)", true},
        {"gGame.setDebugTriggersEnabled(true)", false},
        {"gGame.setAutosaveEnabled(false)", false},
        {"gGame.doFuck()", false},
        {"gInventory.isItemPresent('key')", false},
        {"gInventory.addItem('key')", true},
        {"gInventory.addItemForcibly('key')", true},
        {"gInventory.removeItem('key')", false},
        {"gInventory.addItemNonModal('key', 1, 2)", true},
        {"gInventory.updateInventoryItemsUI()", true},
        {"gInventory.setInventoryPanelLocking(true)", false},
        {"gUIMessageManager.showMessage('k', 2)", true},
        {"gUIMessageManager.showNonLocalizedMessage('t', 2)", true},
        {"gUIMessageManager.hideAllMessages()", false},
        {"gView.getTriggerState(1, 3, 0)", false},
        {"gView.setTriggerState(1, 3, 0, 1)", false},
        {"gView.setTriggerEnabled(1, 3, true)", false},
        {"gView.isTriggerEnabled(1, 3)", false},
        {"gView.setTriggerDead(1, 3, true)", false},
        {"gView.isTriggerDead(1, 3)", false},
        {"gView.getTriggerUseByHintsFlag(1, 3)", false},
        {"gView.setTriggerUseByHintsFlag(1, 3, true)", false},
        {"gView.getTriggerStateS('Hall', 3, 0)", false},
        {"gView.setTriggerStateS('Hall', 3, 0, 1)", false},
        {"gView.setTriggerEnabledS('Hall', 3, true)", false},
        {"gView.isTriggerEnabledS('Hall', 3)", false},
        {"gView.setTriggerDeadS('Hall', 3, true)", false},
        {"gView.isTriggerDeadS('Hall', 3)", false},
        {"gView.getTriggerUseByHintsFlagS('Hall', 3)", false},
        {"gView.setTriggerUseByHintsFlagS('Hall', 3, true)", false},
        {"gView.getTriggerCursorType(1, 3)", false},
        {"gView.setTriggerCursorType(1, 3, 2)", false},
        {"gView.getTriggerCursorTypeS('Hall', 3)", false},
        {"gView.setTriggerCursorTypeS('Hall', 3, 2)", false},
        {"gView.forceTriggerProcessing(1, 3)", true},
        {"gView.forceTriggerProcessingS('Hall', 3)", true},
        {"gView.lockViewChanging(true)", true},
        {"gScene.setNodePlay(1, 'cup', true)", true},
        {"gScene.setNodeEnable(1, 'cup', false)", true},
        {"gScene.rewindNodeAnimationToBegin(1, 'cup')", true},
        {"gScene.rewindNodeAnimationToEnd(1, 'cup')", true},
        {"gScene.setNodePlayS('Hall', 'cup', true)", true},
        {"gScene.setNodeEnableS('Hall', 'cup', false)", true},
        {"gScene.rewindNodeAnimationToBeginS('Hall', 'cup')", true},
        {"gScene.rewindNodeAnimationToEndS('Hall', 'cup')", true},
        {"gSound.startVolumeFilterSingleGroup(1, 1, 2, 3)", true},
        {"gSound.startVolumeFilterAllGroups(1, 2, 3)", true},
        {"gSound.playSound('ding_ogg')", true},
        {"gSound.stopAllSounds()", true},
        {"gSound.stopSoundsInGroup(1)", true},
        {"gProfile.enableAmuletsBtn(true)", true},
    };
    ASSERT_EQ(std::size(rows), 71u);
    Strings covered;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        // The previous row's task is dropped without being run, so no row's request takes effect
        // in a later one and the count below belongs to this call alone.
        game.tasks().clear();
        QXTest::LogCapture log;
        run(row.call);
        EXPECT_EQ(queued(), row.task ? 1u : 0u);
        // "LUA ERROR" is shared by the three argument lines, so this checks only that the
        // arguments fitted. Failed lookups may still log, as isViewExtensionSuspended does here
        // for a view without an extension.
        EXPECT_FALSE(log.contains("LUA ERROR")) << log.lines().size();
        const std::string call = row.call;
        covered.push_back(call.substr(0, call.find('(')));
    }
    Strings names = ScriptApi::functionNames();
    std::sort(names.begin(), names.end());
    std::sort(covered.begin(), covered.end());
    // Both lists are sorted and compared whole, so a missing function, a duplicate row or a
    // misspelled name fails even when the count is still 71.
    EXPECT_EQ(covered, names);
    game.tasks().clear();
}

// The lock is taken first in the same script, so the node request after it goes to the deferred
// queue. The trigger call makes no task and is therefore not held back.
TEST_F(ScriptApiTest, ALockDefersTasksWhileImmediateFunctionsStillAct) {
    AreaTrigger& trigger = addArea(3);
    trigger.enabled = 1;
    run("gGame.lock(2)  gScene.setNodePlay(1, 'spoon', false)  gView.setTriggerEnabled(1, 3, false)");
    EXPECT_EQ(trigger.enabled, 0);  // at once
    EXPECT_EQ(game.tasks().deferredCount(), 1u);
    EXPECT_EQ(game.tasks().immediateCount(), 0u);
    // A pass during the lock leaves the deferred task waiting. The journal stays empty too,
    // because the record is written by the task body and not by the request.
    game.tasks().update();
    EXPECT_TRUE(node("spoon").isPlaying());
    EXPECT_TRUE(records().empty());

    game.time = 0;  // counted down
    game.tasks().update();
    EXPECT_FALSE(node("spoon").isPlaying());
    EXPECT_EQ(records(), (Strings{"1 2 spoon 0"}));
}

// Writes by id are read back by name and the other way round, which shows that both forms reach
// the same trigger.
TEST_F(ScriptApiTest, TriggerFieldsReadAndWriteByIdAndByName) {
    AreaTrigger& trigger = addArea(3);
    trigger.state[2] = 9;
    // State indexes out of range still land on a slot: 7 and -1 both read state[2], as index 2
    // does. Trigger 4 does not exist, so its state reads as -1.
    run("__a = gView.getTriggerState(1, 3, 7)  __b = gView.getTriggerState(1, 3, -1)"
        "  __c = gView.getTriggerStateS('Hall', 3, 2)  __m = gView.getTriggerState(1, 4, 0)");
    EXPECT_EQ(number("__a"), 9);
    EXPECT_EQ(number("__b"), 9);
    EXPECT_EQ(number("__c"), 9);
    EXPECT_EQ(number("__m"), -1);
    run("gView.setTriggerState(1, 3, 0, 4)  gView.setTriggerStateS('Hall', 3, 1, 5)"
        "  gView.setTriggerCursorType(1, 3, 6)  gView.setTriggerUseByHintsFlagS('Hall', 3, true)"
        "  __cur = gView.getTriggerCursorTypeS('Hall', 3)  __h = gView.getTriggerUseByHintsFlag(1, 3)"
        "  __nc = gView.getTriggerCursorType(9, 3)");
    EXPECT_EQ(trigger.state[0], 4);
    EXPECT_EQ(trigger.state[1], 5);
    EXPECT_EQ(trigger.cursorType, 6);
    EXPECT_TRUE(trigger.useByHints);
    EXPECT_EQ(number("__cur"), 6);
    EXPECT_TRUE(truth("__h"));
    // An unknown view yields -1 for the cursor type, the same answer as a missing trigger gives
    // for its state.
    EXPECT_EQ(number("__nc"), -1);

    QXTest::LogCapture log;
    run("gView.setTriggerDeadS('Nowhere', 3, true)  gView.setTriggerDead(1, 8, true)");
    // Both lines name getTriggerState although the script called setters, so the expected texts
    // must keep that prefix. A lookup by name logs the name where one by id logs the number.
    EXPECT_TRUE(log.contains("LuaIntegration::getTriggerState(..), Failed to locate view: Nowhere"));
    EXPECT_TRUE(log.contains("LuaIntegration::getTriggerState(..), Failed to locate trigger: 8"));
}

// Death changes the trigger silently, while a change of the enabled flag sends one
// TriggerStateChanged message that carries the trigger. The two flags are independent: disabling a
// dead trigger leaves it dead.
TEST_F(ScriptApiTest, TriggerMessageGoesWithEnablingAndDoFuckButNotWithDeath) {
    AreaTrigger& area = addArea(3);
    area.enabled = 1;
    run("gView.setTriggerDead(1, 3, true)");
    EXPECT_EQ(area.dead, 1);
    EXPECT_EQ(game.listener.received.size(), 0u);
    run("gView.setTriggerEnabledS('Hall', 3, false)  __d = gView.isTriggerDead(1, 3)");
    EXPECT_EQ(area.enabled, 0);
    EXPECT_TRUE(truth("__d"));
    ASSERT_EQ(game.listener.received.size(), 1u);
    EXPECT_EQ(game.listener.received[0].type, GameMessageType::TriggerStateChanged);
    EXPECT_EQ(game.listener.received[0].trigger, &area);

    // doFuck: all done but transitions and the two kept ids.
    game.listener.received.clear();
    // Puts the trigger back to alive and enabled, so that doFuck has both fields to change.
    area.dead = 0;
    area.enabled = 1;
    // The type is set in the description before the trigger is built. It differs from the area
    // trigger in that type, which is what must exempt it.
    IBaseAreaTrigger* transition = makeTrigger(
        pool,
        [] {
            AreaTriggerDesc d;
            d.type = static_cast<int32_t>(TriggerType::Transition);
            return d;
        }(),
        kViewId, 4);
    ASSERT_NE(transition, nullptr);
    transition->enabled = 1;
    view.addTrigger(transition);
    View kept;
    kept.id = 107;
    IBaseAreaTrigger* keptTrigger = makeTrigger(pool, AreaTriggerDesc{}, 107, 1);
    keptTrigger->enabled = 1;
    kept.addTrigger(keptTrigger);
    game.views.push_back(&kept);
    run("gGame.doFuck()");
    EXPECT_EQ(area.enabled, 0);
    EXPECT_EQ(area.dead, 1);
    EXPECT_EQ(transition->enabled, 1);
    EXPECT_EQ(keptTrigger->enabled, 1);
    // A single message, from the area trigger, shows that the transition and the trigger in view
    // 107 were skipped entirely and not just left enabled.
    ASSERT_EQ(game.listener.received.size(), 1u);
    EXPECT_EQ(game.listener.received[0].trigger, &area);
    // The view is a local object, so its pointer has to leave the game's list before the test
    // returns.
    game.views.pop_back();
}

// Index 9 is written to values[2] and read back through index 2, so out-of-range indexes land on a
// slot here as well. The write to 'Far' shows that view values do not need a loaded scene.
TEST_F(ScriptApiTest, ViewValuesVisitsAndExtensions) {
    view.visits = 3;
    run("gGame.setViewState(1, 9, 11)  gGame.setViewStateS('Far', 0, 12)"
        "  __a = gGame.getViewState(1, 2)  __b = gGame.getViewStateS('Far', 0)  __v = gGame.getViewVisitsCountS('Hall')"
        "  __w = gGame.getViewVisitsCount(1)");
    EXPECT_EQ(hallState.values[2], 11);
    EXPECT_EQ(farState.values[0], 12);
    EXPECT_EQ(number("__a"), 11);
    EXPECT_EQ(number("__b"), 12);
    EXPECT_EQ(number("__v"), 3);
    EXPECT_EQ(number("__w"), 3);

    QXTest::LogCapture log;
    // With no extension attached the answer is false and a line is logged. The unknown view 55
    // counts 0 visits, and the script carries on after each failure.
    run("__s = gGame.isViewExtensionSuspended(1)  __m = gGame.getViewVisitsCount(55)  gGame.getViewStateS('No', 0)");
    EXPECT_FALSE(truth("__s"));
    EXPECT_TRUE(
        log.contains("LuaIntegration::isViewExtensionSuspended(..), Failed to locate view extension for view: 1"));
    EXPECT_TRUE(log.contains("LuaIntegration::getViewVisitsCount(..), Failed to locate view: 55"));
    EXPECT_TRUE(log.contains("LuaIntegration::getViewStateS(..), Failed to locate view: No"));
    EXPECT_EQ(number("__m"), 0);

    JournalExtension extension(game.calls);
    extension.suspendable = true;
    view.extension = &extension;
    run("gGame.setViewExtensionSuspendedS('Hall', false)  __s = gGame.isViewExtensionSuspendedS('Hall')");
    EXPECT_FALSE(truth("__s"));
    run("gGame.setViewExtensionSuspended(1, true)  __s = gGame.isViewExtensionSuspended(1)");
    EXPECT_TRUE(truth("__s"));
    // The extension is a local object, so the view must let go of it before it is destroyed.
    view.extension = nullptr;
}

// The requests run in the order in which the script made them, and the journal keeps that order.
// Actions are numbered 1 for enable, 2 for play, 3 for reversed play, 4 for rewind to begin and 5
// for rewind to end.
TEST_F(ScriptApiTest, SceneNodeBodiesChangeTheNodeAndRecordEachAction) {
    node("cup").setEnabled(true);
    run("gScene.setNodeEnable(1, 'cup', false)  gScene.setNodePlayS('Hall', 'spoon', false)"
        "  gScene.rewindNodeAnimationToEnd(1, 'cup')  gScene.rewindNodeAnimationToBeginS('Hall', 'spoon')");
    EXPECT_TRUE(node("cup").isEnabled());  // nothing before the task pass
    game.tasks().update();
    EXPECT_FALSE(node("cup").isEnabled());
    EXPECT_FALSE(node("spoon").isPlaying());
    // Stopped first, so that isPlaying() can only become true through the next command. Reversed
    // play has no function in the Lua tables, so the command is queued on the bodies directly.
    node("cup").stop();
    api.bodies.queue({NodeCommand::Kind::SetNodePlayReversed, kViewId, "cup", true});
    game.tasks().update();
    EXPECT_TRUE(node("cup").isPlaying());
    EXPECT_EQ(records(), (Strings{"1 1 cup 0", "1 2 spoon 0", "1 5 cup 0", "1 4 spoon 0", "1 3 cup 1"}));

    // The same view, action and node keep one record, the later one.
    run("gScene.setNodeEnable(1, 'cup', true)");
    game.tasks().update();
    EXPECT_TRUE(node("cup").isEnabled());
    // The earlier "1 1 cup 0" is gone and its replacement stands at the end. A replay thus follows
    // the order of the latest requests, not the place of the first one.
    EXPECT_EQ(records(), (Strings{"1 2 spoon 0", "1 5 cup 0", "1 4 spoon 0", "1 3 cup 1", "1 1 cup 1"}));
}

TEST_F(ScriptApiTest, NodeRequestsForAViewNotLoadedAreRecordedForItsActivation) {
    QXTest::LogCapture log;
    run("gScene.setNodePlay(2, 'door', true)  gScene.setNodeEnable(1, 'nothing', false)"
        "  gScene.setNodeEnable(77, 'door', false)  gScene.setNodeEnableS('Nowhere', 'door', false)");
    // Requests by id are queued without a lookup, even for view 77. The form by name has to find
    // the view first, so 'Nowhere' ends there.
    EXPECT_EQ(queued(), 3u);  // the unknown name makes no task, silently
    EXPECT_FALSE(log.contains("Nowhere"));
    game.tasks().update();
    EXPECT_TRUE(log.contains("LuaIntegration::getSceneNode(..), Failed to get scene"));
    EXPECT_TRUE(log.contains("LuaIntegration::getSceneNode(..), Failed to find node [nothing] in view [1] scene"));
    EXPECT_TRUE(log.contains("LuaIntegration::getSceneNode(..), Failed to locate view: 77"));
    // Only the known but unloaded view leaves a record. A missing node in a loaded scene and an
    // unknown view are logged and leave nothing to replay.
    EXPECT_EQ(records(), (Strings{"2 2 door 1"}));
}

TEST_F(ScriptApiTest, RewindToBeginUpdatesAtOnceAndToEndDoesNot) {
    // A moved node's world matrix follows only after an update.
    AE::ISceneNode& cup = node("cup");
    // Brings the world matrix up to date first, so that "before" is a true starting point for the
    // comparisons.
    cup.update(0.0f);
    const QX::Vector2f before = cup.getWorldTranslation();
    cup.setPosition({before.x + 40.0f, before.y});
    // The bodies are called directly, with no task pass between them, so a change in the world
    // position can only come from the body itself.
    LuaIntegration::rewindNodeAnimationToEnd(kViewId, "cup");
    EXPECT_FLOAT_EQ(cup.getWorldTranslation().x, before.x);
    LuaIntegration::rewindNodeAnimationToBegin(kViewId, "cup");
    EXPECT_FLOAT_EQ(cup.getWorldTranslation().x, before.x + 40.0f);
    EXPECT_EQ(records(), (Strings{"1 5 cup 0", "1 4 cup 0"}));
}

// The last field of an "addItem" entry tells the two requests apart: 1 for addItem and 0 for
// addItemForcibly. removeItem answers 0 when it removed the item and 1 when there was nothing to
// remove.
TEST_F(ScriptApiTest, InventoryRequests) {
    InventoryItem& key = game.defineItem(7, "key");
    run("__a = gInventory.addItem('nothing')  __b = gInventory.addItemForcibly('key')");
    EXPECT_EQ(number("__a"), 0);  // the failure shows only when the task runs
    EXPECT_EQ(number("__b"), 0);
    game.tasks().update();
    EXPECT_EQ(game.calls, (Strings{"addItem nothing 1", "addItem key 0"}));
    run("__p = gInventory.isItemPresent('key')  __r = gInventory.removeItem('key')  __s = "
        "gInventory.removeItem('key')");
    EXPECT_TRUE(truth("__p"));
    EXPECT_EQ(number("__r"), 0);
    EXPECT_EQ(number("__s"), 1);

    // Non-modal: message 6 from the point only when the add succeeded.
    game.calls.clear();
    game.listener.received.clear();
    run("gInventory.addItemNonModal('key', 10.5, 20)  gInventory.addItemNonModal('key', 1, 2)"
        "  gInventory.addItemNonModal('ghost', 1, 2)");
    game.tasks().update();
    // The key was removed above, so the first add succeeds and sends its message. The second finds
    // it already held and sends none. 'ghost' is not a defined item, so not even an add is
    // attempted.
    EXPECT_EQ(game.calls, (Strings{"addItem key 0", "message 6", "addItem key 0"}));
    ASSERT_EQ(game.listener.received.size(), 1u);
    EXPECT_EQ(game.listener.received[0].item, &key);
    EXPECT_FLOAT_EQ(game.listener.received[0].x, 10.5f);
    EXPECT_FLOAT_EQ(game.listener.received[0].y, 20.0f);

    run("gInventory.setInventoryPanelLocking(true)");
    EXPECT_TRUE(services.panelLocked);
}

// Nothing may reach a feature before the pass, and afterwards the calls must appear in script
// order. endGame leaves no journal entry and shows only in services.completed.
TEST_F(ScriptApiTest, FeatureRequestsReachTheirFeaturesAtTheTaskPass) {
    run("gGame.playMovie('movie_xml')  gGame.playCutScene(4, 'cut_xml')  gGame.pushNotebookRecord('s', 'r')"
        "  gGame.showNotebookRecord('s', 'q')  gGame.pushNotebookRecordImmediately('s', 'p')  gGame.openAmulets()"
        "  gGame.setAmuletScenePlay('moon', true)  gProfile.enableAmuletsBtn(false)"
        "  gUIMessageManager.showMessage('hello', 2.5)  gUIMessageManager.showNonLocalizedMessage('raw', 1)"
        "  gSound.startVolumeFilterSingleGroup(2, 1, 2, 3)  gSound.startVolumeFilterSingleGroup(3, 1, 2, 3)"
        "  gSound.startVolumeFilterSingleGroup(-1, 1, 2, 3)  gSound.startVolumeFilterAllGroups(4, 5, 6)"
        "  gSound.playSound('ding_ogg')  gSound.stopAllSounds()  gSound.stopSoundsInGroup(1)"
        "  gInventory.updateInventoryItemsUI()  gGame.endGame()");
    EXPECT_TRUE(game.calls.empty());
    EXPECT_FALSE(services.completed);
    game.tasks().update();
    EXPECT_TRUE(services.completed);
    // The single-group filter passes group 2 but drops 3 and -1 without an entry. The call for all
    // groups becomes one entry each for groups 0, 1 and 2.
    EXPECT_EQ(game.calls, (Strings{"playMovie movie_xml", "playCutScene 4 cut_xml", "pushNotebookRecord s r",
                                   "showNotebookRecord s q", "pushNotebookRecordImmediately s p", "openAmulets",
                                   "setAmuletScenePlay moon 1", "enableAmulets 0", "showMessage hello 2.5",
                                   "showNonLocalizedMessage raw 1", "volumeFilter 2 1 2 3", "volumeFilter 0 4 5 6",
                                   "volumeFilter 1 4 5 6", "volumeFilter 2 4 5 6", "playSound ding_ogg",
                                   "stopAllSounds", "stopSoundsInGroup 1", "updateInventoryItemsUI"}));
    run("gUIMessageManager.hideAllMessages()  gGame.setAutosaveEnabled(false)");
    EXPECT_EQ(services.hides, 1);
    EXPECT_FALSE(services.saving);
}

TEST_F(ScriptApiTest, ViewChangesAndTheViewChangeLock) {
    // The name is put together at run time, so no constant in the script keeps the string alive
    // once the call has returned.
    run("gGame.openView(string.rep('x', 3) .. '_view')  gGame.closeActiveView()");
    run("collectgarbage('collect')");  // the task owns its copy of the name
    game.tasks().update();
    EXPECT_EQ(game.calls, (Strings{"openViewWithFade xxx_view", "closeActiveView"}));

    // One raise and two lowers go 1, 0, 0: the surplus lower is ignored. The raise that follows
    // gives 1 and not 0, so no debt was carried over.
    run("gView.lockViewChanging(true)  gView.lockViewChanging(false)  gView.lockViewChanging(false)");
    game.tasks().update();
    EXPECT_EQ(game.viewChangeLock(), 0);
    run("gView.lockViewChanging(true)");
    game.tasks().update();
    EXPECT_EQ(game.viewChangeLock(), 1);
}

TEST_F(ScriptApiTest, ForcedProcessingFindsTheTriggerByNameAtOnce) {
    addArea(3);
    QXTest::LogCapture log;
    // The form by name looks up both the view and the trigger during the call, so neither failure
    // leaves a task behind.
    run("gView.forceTriggerProcessingS('Nowhere', 3)  gView.forceTriggerProcessingS('Hall', 8)");
    EXPECT_EQ(queued(), 0u);
    EXPECT_TRUE(log.contains("LuaIntegration::getTriggerState(..), Failed to locate trigger: 8"));
    define(ScriptNames::kAreaOnClick, 3);
    run("gView.forceTriggerProcessingS('Hall', 3)  gView.forceTriggerProcessing(1, 9)");
    game.tasks().update();
    // The click script of trigger 3 runs exactly once, and the miss on trigger 9 in the same
    // script does not disturb it.
    EXPECT_EQ(std::count(game.calls.begin(), game.calls.end(), script(ScriptNames::kAreaOnClick, 3)), 1);
    EXPECT_TRUE(log.contains("LuaIntegration::getTriggerState(..), Failed to locate trigger: 9"));
}

TEST_F(ScriptApiTest, AFailingFeatureIsLoggedAndTheScriptGoesOn) {
    services.throwOnItems = true;
    QXTest::LogCapture log;
    // The exception from the inventory has to be caught inside the binding, which logs the
    // function's name and the message. The assignment after the call proves that the same script
    // kept running.
    run("__p = gInventory.isItemPresent('key')  __after = 1");
    EXPECT_EQ(number("__after"), 1);
    EXPECT_TRUE(log.contains("gInventory.isItemPresent failed: inventory broke"));
}

TEST_F(ScriptApiTest, ARequestThatNeedsATextAndHasNoneMakesNoTask) {
    // Because arguments are taken from the end, the text can be missing behind good values. In
    // addItemNonModal(1, 2) the 2 and the 1 serve as the point, and nothing is left for the name.
    // In pushNotebookRecord('s') the only text is used up as the last argument.
    for (const char* call : {
             "gGame.openView()",
             "gGame.playMovie(nil)",
             "gGame.playCutScene(1, nil)",
             "gGame.pushNotebookRecord('s')",
             "gGame.setAmuletScenePlay(true)",
             "gInventory.addItemNonModal(1, 2)",
             "gUIMessageManager.showMessage(nil, 2)",
             "gScene.setNodePlay(1, nil, true)",
             "gScene.rewindNodeAnimationToEnd(1, nil)",
             "gSound.playSound({})",
         }) {
        SCOPED_TRACE(call);
        game.tasks().clear();
        QXTest::LogCapture log;
        run(call);
        EXPECT_EQ(queued(), 0u);
        EXPECT_TRUE(log.contains(kString));
    }
    // The results without a name differ: addItem gives 0, as it does for any request, while
    // removeItem gives 1, its answer for nothing removed.
    run("__r = gInventory.addItem()  __m = gInventory.removeItem()");
    EXPECT_EQ(number("__r"), 0);
    EXPECT_EQ(number("__m"), 1);
    EXPECT_EQ(queued(), 0u);
}

TEST_F(ScriptApiTest, WithoutServicesEveryFunctionGivesItsEmptyResult) {
    ScriptApi::install(nullptr);
    // The same three arguments go to every function whether they fit or not. With no services
    // installed, none of the calls may queue a task or crash.
    for (const std::string& name : ScriptApi::functionNames()) run(name + "(1, 'a', true)");
    EXPECT_EQ(queued(), 0u);
    // Undoes the null install, so the fixture ends with the services it was set up with.
    ScriptApi::install(&services);
}

}  // namespace
}  // namespace HOG::Testing
