// The hint search over view graphs built in code: a table of graphs and the target, type, depth
// and entrance each gives, then the sort key, the trigger limit and the log block.
#include "game/core/game_state/hints/hint_search.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/core/game_state/hidden_objects/hos_view_extension.h"
#include "hint_world.h"
#include "support/test_support.h"

namespace HOG::Testing {
namespace {

// Builds small worlds of views, exits and triggers, runs the hint search over them, and checks
// which trigger it picks and how the player is led there. Table rows each carry a function that
// builds a graph; one test gives each row a new world, searches, and compares the result field by
// field. The corridor graph serves many rows and some later tests. Those later tests check what a
// row cannot show: depths left on the views, the hidden-object list, log text, sort keys and the
// trigger limit. A view must be on the game's stack before a search can find anything.
struct Expected {
    HintType type = HT_HINT_NOT_AVAIL;
    std::string view;      // empty: no view
    int32_t trigger = -1;  // the target's id
    // The defaults describe a search that found nothing, so a row that ends in {} expects no type,
    // no view, no ids and kNoDepth.
    uint32_t depth = HintResult::kNoDepth;
    int32_t entrance = -1;  // the entrance trigger's id, -1 for none
    std::string entranceView;
};

// The row holds a build function instead of a finished world, so one row's triggers and view
// depths can never leak into the next.
struct GraphCase {
    const char* name;
    std::function<void(HintWorld&)> build;
    Expected expected;
};

// hall ↔ study ↔ cellar, a garden beyond the cellar; the hall is on screen.
void corridor(HintWorld& w) {
    // These references stay in use while more views are added, so HintWorld must not move a view
    // it has already handed out. Exits name their destination as text, and study and cellar lead
    // back as well as on, so the walk meets cycles and has to end by itself.
    View& hall = w.view("hall");
    View& study = w.view("study");
    View& cellar = w.view("cellar");
    w.view("garden");
    w.exit(hall, 1, "study");
    w.exit(study, 2, "hall");
    w.exit(study, 3, "cellar");
    w.exit(cellar, 4, "study");
    w.exit(cellar, 5, "garden");
    // The pushed view is the start, at depth 0. Rows add their triggers after this call, which
    // works because the graph is read when findHint runs, not when the view is pushed.
    w.push("hall");
}

const std::vector<GraphCase>& graphCases() {
    static const std::vector<GraphCase> cases = {
        {"a usable item trigger on screen",
         [](HintWorld& w) {
             corridor(w);
             w.add<ItemTrigger>(w.find("hall"), 7);
             w.add<ItemTrigger>(w.find("study"), 8);
         },
         {HT_DO_ACTION, "hall", 7, 0, -1, ""}},
        {"on screen beats anything behind an exit, whatever its kind",
         [](HintWorld& w) {
             // Depth is compared before the sort key. By key alone the study would win: its item
             // has 10000 - 2 * 1001 - 8 = 7990 against the area's 10000 - 2 * 601 - 7 = 8791.
             corridor(w);
             w.add<AreaTrigger>(w.find("hall"), 7);
             w.add<HOSItemTrigger>(w.find("study"), 8);
         },
         {HT_DO_ACTION, "hall", 7, 0, -1, ""}},
        {"of two in one view the smaller key wins",
         [](HintWorld& w) {
             // The area's key is 10000 - 2 * 601 - 9 = 8789 and the item's is 10000 - 2 * 901 - 2
             // = 8196, so the item wins although it was added later and has the lower id.
             corridor(w);
             w.add<AreaTrigger>(w.find("hall"), 9);
             w.add<ItemTrigger>(w.find("hall"), 2);  // weight 901 over the area's 601
         },
         {HT_DO_ACTION, "hall", 2, 0, -1, ""}},
        {"within a kind the higher id first",
         [](HintWorld& w) {
             // The id is subtracted from the key: 10000 - 1402 - 3 = 8595 for id 3 and 8568 for id
             // 30, so the higher id gives the smaller key.
             corridor(w);
             w.add<AnimationTrigger>(w.find("hall"), 3);
             w.add<AnimationTrigger>(w.find("hall"), 30);
         },
         {HT_DO_ACTION, "hall", 30, 0, -1, ""}},
        {"a target two exits away points at the first exit",
         [](HintWorld& w) {
             // The hall is at depth 0, the study at 1 and the cellar at 2. The result names the
             // target in the cellar, but the entrance is the exit to click now, on the view the
             // player is looking at.
             corridor(w);
             w.add<AnimationTrigger>(w.find("cellar"), 11);
         },
         {HT_CHANGE_LOCATION, "cellar", 11, 2, 1, "study"}},
        {"a view with nothing to use is walked through",
         [](HintWorld& w) {
             corridor(w);
             w.add<ItemTrigger>(w.find("garden"), 12);
         },
         {HT_CHANGE_LOCATION, "garden", 12, 3, 1, "study"}},
        {"an open minigame behind an exit of the start view",
         [](HintWorld& w) {
             // For an open minigame the target is the exit that leads into it. That exit is in the
             // hall, so the depth is 0, the same trigger is target and entrance, and there is no
             // entrance view.
             corridor(w);
             w.extension(w.find("study"), IViewExtension::kTypeMinigame);
         },
         {HT_CHANGE_LOCATION, "hall", 1, 0, 1, ""}},
        {"an open minigame deeper down",
         [](HintWorld& w) {
             // The exit into the garden is cellar's exit 5, so the depth is the cellar's 2 and not
             // the garden's 3. The entrance remains the hall's exit 1.
             corridor(w);
             w.extension(w.find("garden"), IViewExtension::kTypeMinigame);
         },
         {HT_CHANGE_LOCATION, "cellar", 5, 2, 1, "study"}},
        {"a suspended minigame is no target",
         [](HintWorld& w) {
             corridor(w);
             TestExtension& game = w.extension(w.find("study"), IViewExtension::kTypeMinigame);
             game.suspendable = true;
             game.suspendRequest = true;
         },
         {}},
        {"a finished hidden-object scene is no target",
         [](HintWorld& w) {
             corridor(w);
             TestExtension& scene = w.extension(w.find("study"), IViewExtension::kTypeHiddenObjectScene);
             scene.finished = true;  // finish leaves it suspendable with the request standing
             scene.suspendable = true;
             scene.suspendRequest = true;
         },
         {}},
        {"an open exit the player cannot use now is no target",
         [](HintWorld& w) {
             // The exit cannot be the target because it refuses interaction, and the puzzle view
             // holds no trigger that could be found by walking on into it.
             View& hall = w.view("hall");
             w.view("puzzle");
             w.exit(hall, 1, "puzzle").interact = false;
             w.extension(w.find("puzzle"), IViewExtension::kTypeMinigame);
             w.push("hall");
         },
         {}},
        {"the way back into an open puzzle from deeper down",
         [](HintWorld& w) {
             // The hall's exit 1 no longer counts as the way into the puzzle, but it is still
             // followed. The walk goes through the study to the cellar, whose exit 4 leads back
             // into the puzzle and can be used, so that exit is the target at depth 2.
             corridor(w);
             w.extension(w.find("study"), IViewExtension::kTypeMinigame);
             dynamic_cast<TestTrigger<TransitionTrigger>&>(*w.find("hall").triggers[0]).interact = false;
         },
         {HT_CHANGE_LOCATION, "cellar", 4, 2, 1, "study"}},
        {"the shorter of two paths wins",
         [](HintWorld& w) {
             View& hall = w.view("hall");
             View& longWay = w.view("long1");
             View& longer = w.view("long2");
             View& shortWay = w.view("short");
             View& goal = w.view("goal");
             w.exit(hall, 1, "long1");  // sorts first: the long way is walked first
             w.exit(longWay, 2, "long2");
             w.exit(longer, 3, "goal");
             // The long way reaches the goal at depth 3. This exit then reaches it at depth 2, so
             // the search must accept a view it has already visited when the new depth is smaller,
             // and must replace the entrance as well.
             w.exit(hall, 0, "short");
             w.exit(shortWay, 4, "goal");
             w.add<ItemTrigger>(goal, 9);
             w.push("hall");
         },
         {HT_CHANGE_LOCATION, "goal", 9, 2, 0, "short"}},
        {"a cycle ends with nothing found", [](HintWorld& w) { corridor(w); }, {}},
        {"beneath an open close-up",
         [](HintWorld& w) {
             // Closing the close-up counts as one step: the drawer is at depth 0 and the room
             // beneath at 1. No exit is taken, so the entrance trigger stays empty while the
             // entrance view is the room.
             View& room = w.view("room");
             w.view("drawer", View::kTypeCloseUp);
             w.add<AreaTrigger>(room, 4);
             w.push("room");
             w.push("drawer");
         },
         {HT_CLOSE_CLOSEUP, "room", 4, 1, -1, "room"}},
        {"behind an exit of the view beneath a close-up",
         [](HintWorld& w) {
             // The depths add up across both kinds of step: drawer 0, room 1, attic 2. The type
             // still asks for the close-up to be closed, since that has to happen before exit 1
             // can be clicked.
             View& room = w.view("room");
             w.view("drawer", View::kTypeCloseUp);
             View& attic = w.view("attic");
             w.exit(room, 1, "attic");
             w.add<ItemTrigger>(attic, 6);
             w.push("room");
             w.push("drawer");
         },
         {HT_CLOSE_CLOSEUP, "attic", 6, 2, 1, "room"}},
        {"a close-up at the bottom of the stack has nothing beneath",
         [](HintWorld& w) {
             w.view("drawer", View::kTypeCloseUp);
             w.push("drawer");
         },
         {}},
        {"debug, dead, disabled and hint-less triggers are never targets",
         [](HintWorld& w) {
             View& hall = w.view("hall");
             // Each trigger fails one condition and has its own id, so if one were picked by
             // mistake the id in the failure text would tell which condition was ignored.
             w.add<ItemTrigger>(hall, 1).debug = 1;
             w.add<ItemTrigger>(hall, 2).dead = 1;
             w.add<ItemTrigger>(hall, 3).enabled = 0;
             w.add<ItemTrigger>(hall, 4).useByHints = false;
             w.add<ItemTrigger>(hall, 5).interact = false;
             w.add<TriggerObject>(hall, 6);  // takeable objects are never targets
             w.push("hall");
         },
         {}},
        {"such exits are not followed",
         [](HintWorld& w) {
             View& hall = w.view("hall");
             View& a = w.view("a");
             View& b = w.view("b");
             View& c = w.view("c");
             View& d = w.view("d");
             w.exit(hall, 1, "a").debug = 1;
             w.exit(hall, 2, "b").dead = 1;
             w.exit(hall, 3, "c").enabled = 0;
             w.exit(hall, 4, "d").useByHints = false;
             // Each destination gets a usable item, so following even one of the four exits would
             // produce a target with id 9 instead of an empty result.
             for (View* v : {&a, &b, &c, &d}) w.add<ItemTrigger>(*v, 9);
             w.push("hall");
         },
         {}},
        {"an exit that cannot be used now is still followed",
         [](HintWorld& w) {
             View& hall = w.view("hall");
             View& a = w.view("a");
             // A refused interaction keeps an exit from being a target but does not close the path
             // behind it, unlike the debug, dead, enabled and useByHints flags of the row above.
             w.exit(hall, 1, "a").interact = false;
             w.add<ItemTrigger>(a, 9);
             w.push("hall");
         },
         {HT_CHANGE_LOCATION, "a", 9, 1, 1, "a"}},
        {"an exit to an unknown view leads nowhere",
         [](HintWorld& w) {
             View& hall = w.view("hall");
             w.exit(hall, 1, "nowhere");
             w.push("hall");
         },
         {}},
        {"a hidden-object item on a view without a scene",
         [](HintWorld& w) {
             View& hall = w.view("hall");
             auto& item = w.add<HOSItemTrigger>(hall, 3);
             // The item has a scene node name, yet without a hidden-object scene on the view there
             // is no list it could be on, so it is not a target.
             IBaseAreaTrigger::setText(item.itemSceneNode, "cup");
             w.add<AreaTrigger>(hall, 1).interact = false;
             w.push("hall");
         },
         {}},
    };
    return cases;
}

// Puts the whole result into one line for failure messages. Missing pointers print as "-", -1 or
// an empty text, so it can also be called on a result that found nothing.
std::string describe(const HintResult& r) {
    return "type " + std::to_string(r.type) + " view " + (r.view ? r.view->nameString() : "-") + " trigger " +
           std::to_string(r.targetTrigger ? r.targetTrigger->triggerId : -1) + " depth " + std::to_string(r.depth) +
           " entrance " + std::to_string(r.entranceTrigger ? r.entranceTrigger->triggerId : -1) + " entrance view " +
           (r.entranceView ? r.entranceView->nameString() : "");
}

TEST(HintSearchTest, EachGraphGivesItsTarget) {
    for (const GraphCase& c : graphCases()) {
        SCOPED_TRACE(c.name);
        HintWorld world;
        c.build(world);
        HintSearch search(world.game);
        HintResult result;
        result.depth = 0;  // stale values from an earlier press are cleared first
        search.findHint(result);
        const Expected want = c.expected;
        const std::string got = describe(result);
        EXPECT_EQ(result.type, want.type) << got;
        EXPECT_EQ(result.view ? result.view->nameString() : "", want.view) << got;
        EXPECT_EQ(result.targetTrigger ? result.targetTrigger->triggerId : -1, want.trigger) << got;
        EXPECT_EQ(result.depth, want.depth) << got;
        EXPECT_EQ(result.entranceTrigger ? result.entranceTrigger->triggerId : -1, want.entrance) << got;
        EXPECT_EQ(result.entranceView ? result.entranceView->nameString() : "", want.entranceView) << got;
        // The start view is set even when nothing is found. Each row has to push at least one
        // view, because back() on an empty stack is undefined.
        EXPECT_EQ(result.startView, world.game.stack.back());
    }
}

TEST(HintSearchTest, EveryViewEndsAtItsLeastDepthFromTheStart) {
    HintWorld world;
    corridor(world);
    // With no target in the graph the walk visits what it can reach. The study's exit back to the
    // hall would offer depth 2, but the hall must keep its 0, and the unreachable island must end
    // at kNoDepth.
    world.view("island");  // no way there
    HintSearch search(world.game);
    HintResult result;
    search.findHint(result);
    EXPECT_EQ(world.find("hall").hintDepth, 0u);
    EXPECT_EQ(world.find("study").hintDepth, 1u);
    EXPECT_EQ(world.find("cellar").hintDepth, 2u);
    EXPECT_EQ(world.find("garden").hintDepth, 3u);
    EXPECT_EQ(world.find("island").hintDepth, HintResult::kNoDepth);
}

TEST(HintSearchTest, AnItemOnTheHiddenObjectListIsATargetAndOneOffItIsNot) {
    HintWorld world;
    View& hall = world.view("hall");
    auto& listed = world.add<HOSItemTrigger>(hall, 3);
    IBaseAreaTrigger::setText(listed.itemSceneNode, "cup");
    HOSViewExtension scene;
    scene.owner = &hall;
    scene.activeGroupLimit = 1;
    // By key this item would win: 10000 - 2 * 1001 - 40 = 7958 against 7995 for id 3. The result
    // is the listed item because being off the list rules a trigger out before keys are compared.
    auto& unlisted = world.add<HOSItemTrigger>(hall, 40);  // beyond the limit: not on the list
    IBaseAreaTrigger::setText(unlisted.itemSceneNode, "pen");
    hall.extension = &scene;
    // The active list is filled by refresh, so the items and the group limit have to be in place
    // before it. The two assertions confirm the list before the search relies on it.
    scene.refresh();
    ASSERT_EQ(scene.activeCount(), 1u);
    ASSERT_EQ(scene.activeItems()[0], &listed);
    world.push("hall");
    HintSearch search(world.game);
    HintResult result;
    search.findHint(result);
    EXPECT_EQ(result.type, HT_DO_ACTION);
    EXPECT_EQ(result.targetTrigger, &listed);
    // The scene is declared after the world and is destroyed before it, so the view must let go of
    // the pointer here.
    hall.extension = nullptr;
}

TEST(HintSearchTest, AnEmptyStackSearchesNothingAndLogsNothing) {
    HintWorld world;
    world.view("hall");
    QXTest::LogCapture log;
    HintSearch search(world.game);
    HintResult result;
    // A leftover type from an earlier search must be cleared even though an empty stack gives the
    // search nothing to walk.
    result.type = HT_DO_ACTION;
    search.findHint(result);
    EXPECT_EQ(result.type, HT_HINT_NOT_AVAIL);
    EXPECT_EQ(result.startView, nullptr);
    EXPECT_EQ(result.depth, HintResult::kNoDepth);
    EXPECT_FALSE(log.contains("HINT"));
}

TEST(HintSearchTest, TheResultIsLoggedAsABlock) {
    HintWorld world;
    corridor(world);
    world.add<ItemTrigger>(world.find("cellar"), 7);
    QXTest::LogCapture log;
    HintSearch search(world.game);
    HintResult result;
    search.findHint(result);
    for (const char* line : {"############ BEGIN HINT INFO", "entrance view: ", " study", "entrance trigger: ",
                             "deep 2 view ", "view name cellar, trigger id 7 ", "HINT TYPE: HT_CHANGE_LOCATION",
                             "Hint finding time: ", " msecs", "############ END HINT INFO"})
        EXPECT_TRUE(log.contains(line)) << line;

    HintWorld empty;
    empty.view("hall");
    empty.push("hall");
    QXTest::LogCapture none;
    HintSearch nothing(empty.game);
    // The result still holds the cellar target of the first search. The short message, without a
    // type line, shows that the old values do not reach the log.
    nothing.findHint(result);
    EXPECT_TRUE(none.contains("HINT is not available"));
    EXPECT_FALSE(none.contains("HINT TYPE"));
}

// The expected keys follow 10000 - factor * weight - id, where the factor is 2 for a live trigger
// and 1 for a dead or disabled one. For exits the weight also depends on the destination: 53 for a
// close-up, 52 for a view of type 2, 51 for an unknown view.
TEST(HintSearchTest, SortKeysFollowLiveFlagKindWeightAndId) {
    HintWorld world;
    View& hall = world.view("hall");
    world.view("drawer", View::kTypeCloseUp);
    View& other = world.view("other", 2);
    (void)other;
    HintSearch search(world.game);
    struct KeyCase {
        const char* what;
        IBaseAreaTrigger* trigger;
        int32_t key;
    };
    auto& hos = world.add<HOSItemTrigger>(hall, 0);
    auto& item = world.add<ItemTrigger>(hall, 300);
    auto& object = world.add<TriggerObject>(hall, 1);
    auto& animation = world.add<AnimationTrigger>(hall, 2);
    auto& area = world.add<AreaTrigger>(hall, 3);
    // Being dead halves the weight's share: the key is 10000 - 601 - 3 = 9396, where a live area
    // with this id would get 8795 and sort earlier.
    area.dead = 1;
    auto& toCloseUp = world.exit(hall, 4, "drawer");
    auto& toOther = world.exit(hall, 5, "other");
    auto& toNowhere = world.exit(hall, 6, "nowhere");
    toNowhere.enabled = 0;
    const std::vector<KeyCase> cases = {
        {"hidden-object item", &hos, 10000 - 2 * 1001 - 0},
        {"item", &item, 10000 - 2 * 901 - 300},
        {"takeable object", &object, 10000 - 2 * 801 - 1},
        {"animation", &animation, 10000 - 2 * 701 - 2},
        {"dead area", &area, 10000 - 1 * 601 - 3},
        {"exit to a close-up", &toCloseUp, 10000 - 2 * 53 - 4},
        {"exit to a view of type 2", &toOther, 10000 - 2 * 52 - 5},
        {"disabled exit to an unknown view", &toNowhere, 10000 - 1 * 51 - 6},
    };
    for (const KeyCase& c : cases) EXPECT_EQ(search.hintSortKey(c.trigger), c.key) << c.what;
    // The id term moves a trigger across kinds.
    EXPECT_LT(search.hintSortKey(&item), search.hintSortKey(&hos));
}

// The exit to the study is the last trigger that counts, so reaching item 7 depends on whether
// that exit falls inside the limit: it does with 64 triggers and does not with 65.
TEST(HintSearchTest, OnlyTheFirst64TriggersOfAViewAreSearchedWithOneWarning) {
    for (const int count : {64, 65}) {
        SCOPED_TRACE(count);
        HintWorld world;
        View& hall = world.view("hall");
        View& study = world.view("study");
        world.exit(study, 1, "hall");  // brings the walk back into the hall
        // These items fill places without being targets. For a count of 64 there are 63 of them,
        // ids 100 to 162, and the exit takes the last place.
        for (int i = 0; i < count - 1; ++i) world.add<ItemTrigger>(hall, 100 + i).interact = false;
        world.exit(hall, 99, "study");              // the 64th trigger, or the 65th
        // If this trigger were counted, the smaller case would hold 65 triggers and warn, and its
        // expected warning count of 0 would fail.
        world.add<ItemTrigger>(hall, 5).debug = 1;  // debug triggers take no place
        world.add<ItemTrigger>(study, 7);
        world.push("hall");
        QXTest::LogCapture log;
        HintSearch search(world.game);
        HintResult result;
        search.findHint(result);
        if (count == 64) {
            EXPECT_EQ(result.targetTrigger ? result.targetTrigger->triggerId : -1, 7);
            EXPECT_EQ(search.overflowWarnings(), 0u);
        } else {
            EXPECT_EQ(result.type, HT_HINT_NOT_AVAIL);
            EXPECT_EQ(search.overflowWarnings(), 1u);
            EXPECT_TRUE(log.contains("WARNING: view hall has more than 64 triggers"));
        }
    }
}

}  // namespace
}  // namespace HOG::Testing
