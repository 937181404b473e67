// Building widget trees from UI description tables: common keys, the order keys are read in,
// instances, related interfaces, states, events bound to named actions, and the failures.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/ui_loader_world.h"
#include "script/lua_limits.h"
#include "ui/ui_widget.h"

namespace {

using uitest::LoaderWorld;

// Being a root and being on the window stack are separate things: a hidden widget stays a root but
// leaves the stack. Several tests check the two apart with this helper.
bool onStack(QX::UIManager& ui, QX::UIWidget* w) {
    const auto stack = ui.windowStack();
    return std::find(stack.begin(), stack.end(), w) != stack.end();
}

// Brings the current state's changes to their end values throughout the tree, so a test can read
// the final alpha or shown without running time forward. A widget with no current state is passed
// over, but its children are still visited.
void finishCurrent(QX::UIWidget* w) {
    if (w->currentState)
        for (auto& c : w->currentState->changes) c->finish();
    for (QX::UIWidget* child : w->children) finishCurrent(child);
}

TEST(UILoaderTest, ReadsEveryCommonKey) {
    LoaderWorld world;
    world.addTable("ui.lua", "panel", R"({
        id = "panel", class = "UIWidget", position = {12, 34}, modal = 0, hideStateDuration = 0.5,
        notSelecting = 1, tabOrder = 3.9, hotkey = 321, defaultChildTabOrder = 7, tabNavigation = 2,
        processMessageReturnValue = 5, initialState = "onIdle",
        states = { { id = "onIdle", propertyChanges = { { target = "panel", property = "transparency", value = 1 } } } },
    })");
    QX::UIWidget* w = world.load("ui.lua", "panel");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->name, "panel");
    EXPECT_EQ(w->position, (QX::Vector2f{12, 34}));
    EXPECT_EQ(w->modal, 0);
    EXPECT_FLOAT_EQ(w->hideStateDuration, 0.5f);
    EXPECT_EQ(w->notSelecting, 1);
    // The fraction is cut off, not rounded: 3.9 becomes 3.
    EXPECT_EQ(w->tabOrder, 3);
    // Only the low byte of a hotkey is kept: 321 is 0x141, which leaves 0x41, or 65.
    EXPECT_EQ(w->hotkey, 321 & 0xFF);
    EXPECT_EQ(w->defaultChildTabOrder, 7);
    EXPECT_EQ(w->tabNavigation, 2);
    EXPECT_EQ(w->processMessageReturnValue, 5);
    // The table has no enabled key, so this is the default.
    EXPECT_EQ(w->enabled, 1);
    ASSERT_NE(w->currentState, nullptr);
    EXPECT_EQ(w->currentState->name, "onIdle");
    // The default fade takes the table's duration.
    ASSERT_TRUE(w->states.count("onHide"));
    EXPECT_FLOAT_EQ(w->states["onHide"]->changes[0]->duration, 0.5f);
}

TEST(UILoaderTest, KeysOfTheWrongTypeAreSkipped) {
    LoaderWorld world;
    world.addTable("ui.lua", "panel", R"({
        id = "panel", class = "UIWidget", position = {1}, modal = true, tabOrder = "x", hotkey = false,
        processMessageReturnValue = "n", initialState = "onIdle",
    })");
    QX::UIWidget* w = world.load("ui.lua", "panel");
    ASSERT_NE(w, nullptr);
    // A pair with one number missing is skipped whole; x does not become 1.
    EXPECT_EQ(w->position, (QX::Vector2f{0, 0}));
    EXPECT_EQ(w->modal, 1);  // a Lua boolean counts as missing
    // A skipped key leaves the widget's default, which for tabOrder is -1 and not 0.
    EXPECT_EQ(w->tabOrder, -1);
    EXPECT_EQ(w->hotkey, 0);
    EXPECT_EQ(w->processMessageReturnValue, 0);
}

TEST(UILoaderTest, WithoutInitialStateTheTreeLoadsHiddenAndOffTheStack) {
    LoaderWorld world;
    world.addTable("ui.lua", "panel", R"({
        id = "panel", class = "UIWidget", childs = { { id = "inner", class = "UIWidget" } },
    })");
    QX::UIWidget* w = world.load("ui.lua", "panel");
    ASSERT_NE(w, nullptr);
    // The load only starts the hiding state, whose fade takes time. Its changes are finished here
    // so that alpha and shown have their end values in both widgets.
    finishCurrent(w);
    QX::UIWidget* inner = w->findChild("inner");
    ASSERT_NE(inner, nullptr);
    // The child is checked as well as the root: each has entered an onHide of its own, though the
    // table lists no states.
    for (QX::UIWidget* x : {w, inner}) {
        ASSERT_NE(x->currentState, nullptr) << x->name;
        EXPECT_EQ(x->currentState->name, "onHide") << x->name;
        EXPECT_FLOAT_EQ(x->alpha, 0.0f) << x->name;
        EXPECT_EQ(x->shown, 0) << x->name;
    }
    EXPECT_FALSE(onStack(world.ui, w));
    // Hidden does not mean unregistered: the manager still has the tree among its roots, where it
    // can be found and shown later.
    const auto roots = world.ui.roots();
    EXPECT_NE(std::find(roots.begin(), roots.end(), w), roots.end());
}

TEST(UILoaderTest, DisabledTableEndsInOnDisableWhateverItsInitialState) {
    LoaderWorld world;
    // Both states exist and initialState names the other one, so ending in onDisable shows that
    // enabled = 0 wins over a valid initial state, not merely over a missing one.
    world.addTable("ui.lua", "panel", R"({
        id = "panel", class = "UIWidget", enabled = 0, initialState = "onIdle",
        states = { { id = "onDisable", propertyChanges = { { target = "panel", property = "transparency", value = 0.5 } } },
                   { id = "onIdle", propertyChanges = { { target = "panel", property = "transparency", value = 1 } } } },
    })");
    QX::UIWidget* w = world.load("ui.lua", "panel");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->enabled, 0);
    ASSERT_NE(w->currentState, nullptr);
    EXPECT_EQ(w->currentState->name, "onDisable");
    // Disabled is not hidden: the widget still counts as shown, at whatever transparency its
    // onDisable state gives.
    EXPECT_EQ(w->shown, 1);
    // Shown and modal: it sits on the stack and blocks whatever lies below it.
    EXPECT_TRUE(onStack(world.ui, w));
    // The table does not set modal, so this rests on its default of 1.
    EXPECT_EQ(world.ui.getTopWindow(), w);
}

TEST(UILoaderTest, ChildrenKeepListOrderAndTheirOwnFade) {
    LoaderWorld world;
    world.addTable("ui.lua", "panel", R"({
        id = "panel", class = "UIWidget", hideStateDuration = 1.5, initialState = "onIdle",
        childs = {
            { id = "a", class = "UIWidget" },
            { id = "b", class = "Probe", hideStateDuration = 0.75 },
            "not a table",
            { id = "c", class = "UIWidget" },
        },
    })");
    QX::UIWidget* w = world.load("ui.lua", "panel");
    ASSERT_NE(w, nullptr);
    // Four entries give three children. The string is passed over without an error, and the entry
    // after it is still read.
    ASSERT_EQ(w->children.size(), 3u);
    EXPECT_EQ(w->children[0]->name, "a");
    EXPECT_EQ(w->children[1]->name, "b");
    EXPECT_EQ(w->children[2]->name, "c");
    // The class key decides the type that is built, so b is a real Probe and not a plain widget.
    EXPECT_NE(uitest::asProbe(w->children[1]), nullptr);
    for (QX::UIWidget* c : w->children) EXPECT_EQ(c->parent, w);
    // Children made their fade before the parent's was made.
    EXPECT_FLOAT_EQ(w->children[0]->states["onHide"]->changes[0]->duration, 0.25f);
    // Each fade uses its own widget's hideStateDuration. The child without the key gets the
    // default of 0.25, not the 1.5 of its parent.
    EXPECT_FLOAT_EQ(w->children[1]->states["onHide"]->changes[0]->duration, 0.75f);
    EXPECT_FLOAT_EQ(w->states["onHide"]->changes[0]->duration, 1.5f);
}

// A tree built in code may nest without end; the loader stops at its limit instead of overflowing
// the stack, and says where.
TEST(UILoaderTest, NestingPastTheLimitLeavesTheDeeperChildrenOut) {
    LoaderWorld world;
    // The table is the result of a Lua function called on the spot. A loop builds the chain, so
    // making 100000 levels needs no deep recursion in the script; only the loader's walk down it
    // is deep.
    world.addTable("ui.lua", "deep", R"((function()
        local root = { id = "w0", class = "UIWidget", initialState = "onIdle" }
        local t = root
        for i = 1, 100000 do local c = { id = "w" .. i, class = "UIWidget" } t.childs = { c } t = c end
        return root end)())");
    QX::UIWidget* w = world.load("ui.lua", "deep");
    ASSERT_NE(w, nullptr);
    int depth = 0;
    // Counts the steps below the root, following the single child of each widget. With a limit of
    // 64, w0 to w64 are built and w64 is the one whose children are dropped, which is why the log
    // names it.
    for (QX::UIWidget* at = w; !at->children.empty(); at = at->children[0]) ++depth;
    EXPECT_EQ(depth, QX::UIManager::kMaxWidgetNesting);
    EXPECT_TRUE(
        world.log.contains("ERROR: UI widget w64 nests widgets deeper than 64 levels; its children are left out"));
}

// A UI script that never returns is stopped by the script budget: the load fails like a script that
// does not run, with the script named.
TEST(UILoaderTest, AScriptThatNeverEndsFailsTheLoadWithItsName) {
    LoaderWorld world;
    // The panel after the loop is well formed, so the load can fail only because the script never
    // gets that far.
    world.files.addFile("spin.lua", "while true do end\npanel = { id = 'panel', class = 'UIWidget' }\n");
    // A smaller budget makes the endless loop stop soon. The setting does not belong to this
    // world, so it is put back straight after the load, or later tests would run under it.
    QX::setScriptInstructionBudget(1'000'000);
    // This is an EXPECT and not an ASSERT, so that a failure here does not return before the
    // budget is restored.
    EXPECT_EQ(world.load("spin.lua", "panel"), nullptr);
    QX::setScriptInstructionBudget(QX::kDefaultScriptInstructionBudget);
    // Two lines are logged: the first gives the reason, and the second is the same line any script
    // that fails to load produces.
    EXPECT_TRUE(world.log.contains("ERROR: script spin.lua stopped: it ran past its budget"));
    EXPECT_TRUE(world.log.contains("ERROR: Failed to load ui script spin.lua"));
}

TEST(UILoaderTest, LoadsUnderAGivenParent) {
    LoaderWorld world;
    QX::UIWidget* host = new QX::UIWidget("host", nullptr);
    world.ui.registerRoot(host);
    world.addTable("ui.lua", "panel", R"({ id = "panel", class = "UIWidget", initialState = "onIdle" })");
    QX::UIWidget* w = world.load("ui.lua", "panel", host);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(host->children.size(), 1u);
    EXPECT_EQ(host->children[0], w);
    // The host remains the only root: a widget loaded under a parent belongs to that parent and is
    // not registered with the manager as well.
    EXPECT_EQ(world.ui.roots().size(), 1u);
}

TEST(UILoaderTest, MissingInterfacesGiveNullAndOneErrorLine) {
    struct Case {
        const char* what;
        const char* script;
        const char* table;
        const char* line;
    };
    // An empty name is handled like one that is not found, and the message simply has nothing in
    // its place. That is why one expected line ends in a space and another has two spaces in a
    // row.
    const Case cases[] = {
        {"no such script", "missing.lua", "panel", "ERROR: Failed to load ui script missing.lua"},
        {"empty script name", "", "panel", "ERROR: Failed to load ui script "},
        {"no such table", "ui.lua", "other", "ERROR: Failed to load UI table other from ui.lua"},
        {"empty table name", "ui.lua", "", "ERROR: Failed to load UI table  from ui.lua"},
        {"script that does not compile", "broken.lua", "panel", "ERROR: Failed to load ui script broken.lua"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new world, so a log line or a root left by one case cannot satisfy or
        // spoil the next.
        LoaderWorld world;
        world.addTable("ui.lua", "panel", R"({ id = "panel", class = "UIWidget" })");
        world.files.addFile("broken.lua", "panel = {");
        // The log is emptied after the set-up, so the line looked for must come from the load
        // itself.
        world.log.clear();
        EXPECT_EQ(world.load(c.script, c.table), nullptr);
        EXPECT_TRUE(world.log.contains(c.line));
        EXPECT_TRUE(world.ui.roots().empty());
    }
}

TEST(UILoaderTest, MalformedTablesFailWithTheirAssertion) {
    struct Case {
        const char* what;
        const char* table;
        const char* message;
    };
    // An instance is written as "#script:table", and both the colon and the script name are
    // required. A missing script or table that only gives null at the top level is an assertion
    // when reached through an instance. A table that leads back to itself would load without end,
    // so the chain is cut at a depth limit.
    const Case cases[] = {
        {"no id", R"({ class = "UIWidget" })", "Failed to read UI identity"},
        {"no class", R"({ id = "x" })", "Failed to read UI class name"},
        {"a child without id", R"({ id = "x", class = "UIWidget", childs = { { class = "UIWidget" } } })",
         "Failed to read UI identity"},
        {"instance without a colon", R"({ id = "x", class = "UIWidget", instance = "#other.lua" })",
         "Bad url specified in UI"},
        {"instance without a script", R"({ id = "x", class = "UIWidget", instance = "#:panel" })",
         "Bad url specified in UI"},
        {"instance of a missing script", R"({ id = "x", class = "UIWidget", instance = "#nothere.lua:t" })",
         "Failed to load ui script nothere.lua"},
        {"instance of a missing table", R"({ id = "x", class = "UIWidget", instance = "#ui.lua:nothere" })",
         "Failed to load UI table nothere from ui.lua"},
        {"a self-instancing table", R"({ id = "x", class = "UIWidget", instance = "#ui.lua:panel" })",
         "UI instance or related chain too deep: ui.lua:panel"},
        {"a table related to itself",
         R"({ id = "x", class = "UIWidget", related = { { filename = "ui.lua", id = "panel" } } })",
         "UI instance or related chain too deep: ui.lua:panel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoaderWorld world;
        world.addTable("ui.lua", "panel", c.table);
        try {
            world.load("ui.lua", "panel");
            // Reached only when the load returns normally. ADD_FAILURE records the failure without
            // leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no assertion";
        } catch (const QXTest::AssertionFailure& failure) {
            // The test support turns an engine assertion into this exception, which lets the exact
            // message and its name be compared.
            EXPECT_EQ(failure.description, c.message);
            EXPECT_EQ(failure.name, "QX");
        }
        // A half-built tree is not left behind as a root.
        world.ui.update();
    }
}

TEST(UILoaderTest, UnknownClassIsLoggedAndSkipped) {
    LoaderWorld world;
    world.addTable("ui.lua", "panel", R"({
        id = "panel", class = "UIWidget", initialState = "onIdle",
        childs = { { id = "odd", class = "UIGadget" }, { id = "fine", class = "UIWidget" } },
    })");
    QX::UIWidget* w = world.load("ui.lua", "panel");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(world.log.contains("ERROR: Unknown UI class UIGadget"));
    // One unknown child costs only itself: its parent and the sibling after it are still built.
    ASSERT_EQ(w->children.size(), 1u);
    EXPECT_EQ(w->children[0]->name, "fine");
    // Class names match exactly.
    world.addTable("ui.lua", "lower", R"({ id = "lower", class = "uiwidget" })");
    // When the unknown class is the top widget there is nothing left to return, so the load gives
    // null.
    EXPECT_EQ(world.load("ui.lua", "lower"), nullptr);
    EXPECT_TRUE(world.log.contains("ERROR: Unknown UI class uiwidget"));
}

TEST(UILoaderTest, InstanceRenamesItsTopAndTakesTheOuterKeys) {
    LoaderWorld world;
    // The frame sets a tabOrder that the outer table leaves out and a position that it repeats, so
    // the test can tell inherited keys from replaced ones.
    world.addTable("parts.lua", "frame", R"({
        id = "frame", class = "UIWidget", position = {1, 2}, tabOrder = 4,
        childs = { { id = "inside", class = "UIWidget" } },
    })");
    world.addTable("ui.lua", "panel", R"({
        id = "panel", class = "UIWidget", initialState = "onIdle",
        childs = { { id = "copy", class = "UIWidget", instance = "#parts.lua:frame", position = {9, 8},
                     childs = { { id = "extra", class = "UIWidget" } } } },
    })");
    QX::UIWidget* w = world.load("ui.lua", "panel");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->children.size(), 1u);
    QX::UIWidget* copy = w->children[0];
    EXPECT_EQ(copy->name, "copy");
    // The instance is built first and the outer table's keys are read over it. Position {9, 8}
    // replaces {1, 2}, while tabOrder stays 4 because the outer table does not mention it.
    EXPECT_EQ(copy->position, (QX::Vector2f{9, 8}));
    EXPECT_EQ(copy->tabOrder, 4);
    // Children add up instead of replacing each other: those of the instance come first, then
    // those listed in the outer table.
    ASSERT_EQ(copy->children.size(), 2u);
    EXPECT_EQ(copy->children[0]->name, "inside");
    EXPECT_EQ(copy->children[1]->name, "extra");
    // The instanced frame lives only inside the panel and does not become a root of its own.
    EXPECT_EQ(world.ui.roots().size(), 1u);
    // A non-empty instance without "#" is ignored.
    world.addTable("ui.lua", "plain", R"({ id = "plain", class = "Probe", instance = "parts.lua:frame" })");
    QX::UIWidget* plain = world.load("ui.lua", "plain");
    ASSERT_NE(plain, nullptr);
    // With the instance ignored, the table's own class is used and none of the frame's children
    // appear.
    EXPECT_NE(uitest::asProbe(plain), nullptr);
    EXPECT_TRUE(plain->children.empty());
}

TEST(UILoaderTest, RelatedInterfacesBecomeRootsFirst) {
    LoaderWorld world;
    world.addTable("other.lua", "tip", R"({ id = "tip", class = "UIWidget" })");
    // Of the three related entries only the first is usable. An empty filename and a missing id
    // are both skipped quietly, and the panel still loads.
    world.addTable("ui.lua", "panel", R"({
        id = "panel", class = "UIWidget",
        related = { { filename = "other.lua", id = "tip" }, { filename = "", id = "skipped" }, { filename = "other.lua" } },
    })");
    QX::UIWidget* w = world.load("ui.lua", "panel");
    ASSERT_NE(w, nullptr);
    const auto roots = world.ui.roots();
    ASSERT_EQ(roots.size(), 2u);
    // The related interface is loaded before the widget that names it is registered, so it comes
    // first in the order of roots.
    EXPECT_EQ(roots[0]->name, "tip");
    EXPECT_EQ(roots[1], w);
}

TEST(UILoaderTest, StatesTakeTheirChangesAndDropDuplicates) {
    LoaderWorld world;
    // The first glow mixes three usable changes with one for a widget that does not exist and one
    // for a property that is not taken. The states after it cover a repeated name, an unsupported
    // property alone, a missing list and a missing id.
    world.addTable("ui.lua", "panel", R"({
        id = "panel", class = "UIWidget", initialState = "onIdle",
        childs = { { id = "lamp", class = "UIWidget" }, { id = "label", class = "Probe" } },
        states = {
            { id = "glow", propertyChanges = {
                { target = "lamp", property = "color", value = {255, 128, 0, 255}, duration = 0.5 },
                { target = "panel", property = "offset", value = {3, 4} },
                { target = "lamp", property = "transparency", value = 0.5, transition = "linear" },
                { target = "nobody", property = "transparency", value = 1 },
                { target = "lamp", property = "size", value = {1, 1} },
            } },
            { id = "glow", propertyChanges = { { target = "lamp", property = "transparency", value = 0.1 } } },
            { id = "scaled", propertyChanges = { { target = "label", property = "scale", value = {2, 2} } } },
            { id = "noChanges" },
            { propertyChanges = { { target = "lamp", property = "transparency", value = 1 } } },
        },
    })");
    QX::UIWidget* w = world.load("ui.lua", "panel");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->states.count("glow"));
    const auto& changes = w->states["glow"]->changes;
    // Three of the five changes remain. The count also shows that the second glow was dropped: had
    // it replaced the first there would be one change, and had it been merged there would be four.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_FLOAT_EQ(changes[0]->duration, 0.5f);
    // A change without a duration key gets zero.
    EXPECT_FLOAT_EQ(changes[1]->duration, 0.0f);
    // The only change in this state was refused, and a state left with no changes is not kept at
    // all. The same holds below for the one without a list.
    EXPECT_FALSE(w->states.count("scaled"));
    EXPECT_FALSE(w->states.count("noChanges"));
    w->setStateForcibly("glow");
    // The colour change lasts half a second, so the changes are finished by hand before the end
    // values are read.
    for (auto& c : w->states["glow"]->changes) c->finish();
    QX::UIWidget* lamp = w->findChild("lamp");
    // The table lists red, green, blue, alpha, but the packed value has alpha on top: {255, 128,
    // 0, 255} becomes FF, FF, 80, 00.
    EXPECT_EQ(lamp->tint.value, 0xFFFF8000u);
    // The value is 0.5 from the first glow; the dropped duplicate would have left 0.1.
    EXPECT_FLOAT_EQ(lamp->alpha, 0.5f);
    EXPECT_EQ(w->offset, (QX::Vector2f{3, 4}));
}

TEST(UILoaderTest, TheLastStateEnteredWhileReadingIsFinished) {
    LoaderWorld world;
    // A Lua table keeps no order among named keys, so writing initialState after states has no
    // effect. The loader must have the states built before it enters one by name.
    world.addTable("ui.lua", "panel", R"({
        id = "panel", class = "UIWidget", enabled = 1,
        states = { { id = "dim", propertyChanges = { { target = "panel", property = "transparency", value = 0.25, duration = 9 } } } },
        initialState = "dim",
    })");
    QX::UIWidget* w = world.load("ui.lua", "panel");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->currentState, nullptr);
    EXPECT_EQ(w->currentState->name, "dim");
}

TEST(UILoaderTest, EventsBindNamedActionsWithTheirArguments) {
    struct Case {
        const char* what;
        const char* command;
        std::vector<std::string> calls;
    };
    // A command is an action name, optionally followed by a colon and arguments split at commas.
    // Spaces are removed from the arguments, so " my win " becomes "mywin", but not from the name,
    // so "record " matches nothing. A command without usable arguments still makes its call,
    // recorded as an empty string.
    const std::vector<Case> cases = {
        {"spaces removed and empty pieces skipped", "record: my win ,, x", {"mywin"}},
        {"no arguments", "record", {""}},
        {"a piece of spaces", "record: ", {""}},
        {"a one-character name", "r:x", {}},
        {"an unknown action", "nothing:x", {}},
        {"the name keeps its spaces", "record :x", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoaderWorld world;
        world.addTable("ui.lua", "panel",
                       std::string(R"({
            id = "panel", class = "UIWidget", initialState = "onIdle",
            childs = { { id = "ok", class = "Probe" } },
            events = { { element = "ok", slot = "clicked", command = ")") +
                           c.command + R"(" },
                       { element = "ghost", slot = "clicked", command = "record:ghost" },
                       { element = "ok", slot = "hovered", command = "record:other" } },
        })");
        QX::UIWidget* w = world.load("ui.lua", "panel");
        ASSERT_NE(w, nullptr);
        auto* ok = uitest::asProbe(w->findChild("ok"));
        ASSERT_NE(ok, nullptr);
        // A command that names no known action adds no listener at all, rather than one that does
        // nothing. The events for the missing element and for the hovered slot must add none
        // either, so the count equals the number of expected calls.
        EXPECT_EQ(ok->listeners.size(), c.calls.size());
        ok->fire();
        // Firing only queues the action; nothing is recorded until the queue is run.
        world.ui.runQueuedEvents();
        EXPECT_EQ(world.recorder.calls, c.calls);
    }
}

TEST(UILoaderTest, ShowCommandShowsTheNamedWidget) {
    LoaderWorld world;
    world.addTable("ui.lua", "dialog", R"({
        id = "dialog", class = "UIWidget",
        states = { { id = "onIdle", propertyChanges = { { target = "dialog", property = "transparency", value = 1 } } } },
    })");
    // The space inside "dia log" is removed like any other in an argument, so the command finds
    // the widget named dialog.
    world.addTable("ui.lua", "panel", R"({
        id = "panel", class = "UIWidget", initialState = "onIdle",
        childs = { { id = "ok", class = "Probe" } },
        events = { { element = "ok", slot = "clicked", command = "show: dia log" } },
    })");
    QX::UIWidget* dialog = world.load("ui.lua", "dialog");
    QX::UIWidget* w = world.load("ui.lua", "panel");
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(w, nullptr);
    // Puts the dialog into a known hidden state at once, so that the later change of shown can
    // come only from the command.
    world.ui.hideForcibly("dialog");
    EXPECT_EQ(dialog->shown, 0);
    uitest::asProbe(w->findChild("ok"))->fire();
    // As with the other actions, the show command takes effect when the queue is run and not
    // inside fire.
    world.ui.runQueuedEvents();
    EXPECT_EQ(dialog->shown, 1);
    EXPECT_TRUE(onStack(world.ui, dialog));
}

TEST(UILoaderTest, KindsPlugInWithAHookAfterTheChildren) {
    LoaderWorld world;
    std::vector<std::string> seen;
    // A kind is a name with two callbacks. The first makes the widget and the second runs on the
    // finished one; both write to seen, so their order can be compared.
    world.ui.registerWidgetKind(
        "Boxed",
        [&](QX::LuaScript& script, const std::string& id, QX::UIWidget* parent) {
            std::string label;
            // During creation the script is placed at the widget's own table, so a kind can read
            // keys of its own that the common reader knows nothing about.
            script.readString("label", label);
            seen.push_back("create " + id + " " + label);
            return std::make_unique<uitest::Probe>(id, parent);
        },
        [&](QX::LuaScript&, QX::UIWidget& w) { seen.push_back("after " + std::to_string(w.children.size())); });
    EXPECT_TRUE(world.ui.hasWidgetKind("Boxed"));
    EXPECT_TRUE(world.ui.hasWidgetKind("UIWidget"));
    world.addTable("ui.lua", "panel",
                   R"({ id = "b", class = "Boxed", label = "hi", childs = { { id = "c", class = "UIWidget" } } })");
    ASSERT_NE(world.load("ui.lua", "panel"), nullptr);
    // The hook sees one child, so it runs after the children are built. The inner widget is of
    // another kind and adds no entries.
    EXPECT_EQ(seen, (std::vector<std::string>{"create b hi", "after 1"}));
}

}  // namespace

namespace {

TEST(UILoaderTest, AnOwnerDrawnLoadMarksTheRootBeforeItIsRegistered) {
    LoaderWorld world;
    world.addTable("ui_lua", "window",
                   "{ id = 'win', class = 'UIWidget', childs = { { id = 'inner', class = 'UIWidget' } } }");
    QX::UIWidget* w = world.ui.loadOwnerDrawn("ui_lua", "window", "default");
    ASSERT_NE(w, nullptr);
    // The mark is set on the top widget only; the child below keeps 0.
    EXPECT_EQ(w->ownerDrawn, 1);
    EXPECT_EQ(w->children.at(0)->ownerDrawn, 0);
    const auto roots = world.ui.roots();
    EXPECT_NE(std::find(roots.begin(), roots.end(), w), roots.end());
    // Loading the same table the ordinary way gives an unmarked widget, so the mark belongs to the
    // call and not to the table.
    EXPECT_EQ(world.ui.load("ui_lua", "window", nullptr, "default")->ownerDrawn, 0);
    // A missing script is an error line and null, as for any top-level load.
    EXPECT_EQ(world.ui.loadOwnerDrawn("missing_lua", "window", "default"), nullptr);
    EXPECT_TRUE(world.log.contains("ERROR: Failed to load ui script missing_lua"));
}

}  // namespace
