// The view factory over a synthetic view list in memory and over the demo's own list: views,
// triggers, extensions and neighbours in load order, the defaults of missing keys, skipped entries,
// repeated loads, the pool limits, the log lines, and scripted clicks on the demo's locations.
#include "game/core/game_state/views/view_factory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/game_state/services/input_snapshot.h"
#include "game/core/game_state/triggers/animation_trigger.h"
#include "game/core/game_state/triggers/hos_item_trigger.h"
#include "game/core/game_state/triggers/item_trigger.h"
#include "game/core/game_state/triggers/transition_trigger.h"
#include "game/core/game_state/triggers/trigger_object.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_extension.h"
#include "game/core/variant_data.h"
#include "game/support/views_test_world.h"
#include "support/test_support.h"

namespace HOG::Testing {
namespace {

// Builds one key of the list format: value("id", "1") gives <id v="1"/>. Nothing is escaped, so
// the text must not contain quotes, ampersands or angle brackets.
std::string value(const std::string& key, const std::string& v) { return "<" + key + " v=\"" + v + "\"/>"; }
// A pair keeps its numbers in the attributes v0 and v1 of a single element, so vec("size", 40, 30)
// gives <size v0="40" v1="30"/>.
std::string vec(const std::string& key, float a, float b) {
    std::ostringstream out;
    out << "<" << key << " v0=\"" << a << "\" v1=\"" << b << "\"/>";
    return out.str();
}
// Entries become numbered children counted from v0, so a list of two reads
// <key><v0>..</v0><v1>..</v1></key>. Each entry is itself a string of keys, which lets lists nest.
std::string list(const std::string& key, const std::vector<std::string>& entries) {
    std::string out = "<" + key + ">";
    for (size_t i = 0; i < entries.size(); ++i)
        out += "<v" + std::to_string(i) + ">" + entries[i] + "</v" + std::to_string(i) + ">";
    return out + "</" + key + ">";
}
std::string document(const std::string& body) { return "<?xml version=\"1.0\"?>\n<root>" + body + "</root>"; }

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened yields an empty
// string rather than an error, so a wrong path shows up later as missing views.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ViewFactoryTest : public ::testing::Test {
protected:
    // The scripts have to be open before a test passes game.lua to loadViews.
    void SetUp() override { game.openScripts(); }

    // The synthetic list: every kind in one view, a type-6 entry, a wrongly cased extension name, a
    // view without triggers and without extension, and entries without "enabled" or "useByHints".
    void addSyntheticList() {
        std::vector<std::string> triggers;
        // Type, id and centre all derive from the loop counter: type 3 gets id 13 and centre (300,
        // 50). Type 6 is included because it is not a valid kind and has to be skipped.
        for (int type = 0; type <= 6; ++type) {
            std::string entry = value("type", std::to_string(type)) + value("triggerID", std::to_string(10 + type)) +
                                vec("center", 100.0f * type, 50) + vec("size", 40, 30);
            // Kinds 0 to 2 say nothing of "enabled"; the others are enabled.
            if (type > 2) entry += value("enabled", "1");
            triggers.push_back(entry);
        }
        // Up to this point an entry's index equals its type, so index 2 is the transition and
        // index 1 the trigger object. These keys must be added before the list is built from the
        // strings.
        triggers[2] += value("targetLocation", "Cellar") + value("singleUse", "1");
        triggers[1] += value("sceneObjectTriggerSceneNode", "cup");
        // An animation trigger that asks for the hints explicitly.
        triggers.push_back(value("type", "4") + value("triggerID", "20") + value("useByHints", "1") +
                           value("enabled", "1"));
        // Only Hall has triggers. Cellar's type of 1 makes it a close-up, and Attic gives nothing
        // but name and id, so everything else about it comes from defaults.
        const std::vector<std::string> views = {
            value("name", "Hall") + value("id", "1") + vec("position", 0, 0) + vec("size", 1680, 1050) +
                value("extensionName", "TestViewExtension") + list("areaTriggers", triggers),
            value("name", "Cellar") + value("id", "2") + value("extensionName", "hosviewextension") +
                value("type", "1") + value("CloseViewOnOutsideAreaClick", "1"),
            value("name", "Attic") + value("id", "3"),
        };
        // Adding the file under the same name again is how a test swaps the list before another
        // load.
        game.files.addFile("views_xml", document(list("views", views)));
    }

    // Only Hall's neighbours vary by test. The fixed entries cover a view that is not in the list,
    // Nowhere, and a one-way link from Attic to Cellar.
    void addNeighbours(const std::vector<std::string>& hallNeighbours) {
        std::vector<std::string> entries;
        for (const std::string& name : hallNeighbours) entries.push_back(value("name", name));
        game.files.addFile(
            "view_neighbors_xml",
            document(list("views", {value("name", "Hall") + list("neighbors", entries),
                                    value("name", "Nowhere") + list("neighbors", {value("name", "Hall")}),
                                    value("name", "Attic") + list("neighbors", {value("name", "Cellar")})})));
    }

    // The factory is declared last, so it is destroyed first, while the game services and the log
    // capture still exist.
    ViewsServices game;
    QXTest::LogCapture log;
    ViewFactory factory;
};

TEST_F(ViewFactoryTest, LoadsEveryViewTriggerAndExtensionInListOrder) {
    addSyntheticList();
    addNeighbours({"Cellar", "Attic"});
    factory.loadViews(&game.lua);

    // The references below index three views, so a wrong count ends the test at once.
    ASSERT_EQ(factory.views().size(), 3u);
    View& hall = *factory.views()[0];
    View& cellar = *factory.views()[1];
    View& attic = *factory.views()[2];
    EXPECT_EQ(hall.nameString(), "Hall");
    EXPECT_EQ(cellar.nameString(), "Cellar");
    EXPECT_TRUE(cellar.isCloseUp());
    EXPECT_TRUE(cellar.closeOnOutsideClick);
    EXPECT_FALSE(hall.closeOnOutsideClick);
    EXPECT_FLOAT_EQ(hall.size.x, 1680.0f);

    // Type 6 is skipped; the rest load in order, each in the next pool block.
    ASSERT_EQ(hall.triggers.size(), 7u);
    ASSERT_EQ(factory.triggers().size(), 7u);
    // A missing "enabled" leaves a trigger disabled. A missing "useByHints" means true, except for
    // type 4, the animation trigger, where it means false: id 14 shows that default and id 20 the
    // explicit setting.
    const struct {
        int32_t id;
        int32_t type;
        bool enabled;
        bool useByHints;
    } expected[] = {{10, 0, false, true}, {11, 1, false, true}, {12, 2, false, true}, {13, 3, true, true},
                    {14, 4, true, false}, {15, 5, true, true},  {20, 4, true, true}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const IBaseAreaTrigger* trigger = hall.triggers[i];
        // The view and the factory list the same objects, not copies. With a single view that has
        // triggers, both lists also share their indices.
        EXPECT_EQ(trigger, factory.triggers()[i]);
        EXPECT_EQ(trigger->triggerId, expected[i].id);
        EXPECT_EQ(trigger->getType(), expected[i].type);
        EXPECT_EQ(trigger->isEnabled(), expected[i].enabled);
        EXPECT_EQ(trigger->useByHints, expected[i].useByHints);
        EXPECT_EQ(trigger->viewId, 1);
        // The skipped type 6 takes no pool block, so id 20, the eighth entry written, sits in
        // block 6 directly after id 15.
        EXPECT_EQ(factory.triggerPool().indexOf(trigger), static_cast<int32_t>(i));
    }
    EXPECT_FLOAT_EQ(hall.triggers[3]->center.x, 300.0f);
    // The static casts from here on rest on the types compared in the loop above.
    const auto* door = static_cast<const TransitionTrigger*>(hall.triggers[2]);
    EXPECT_EQ(IBaseAreaTrigger::textOf(door->targetLocation), "Cellar");
    EXPECT_TRUE(door->singleUse);
    // Without the key, the related trigger is -1; the item trigger below has the same default.
    EXPECT_EQ(door->relativeTrigger, -1);
    const auto* object = static_cast<const TriggerObject*>(hall.triggers[1]);
    EXPECT_EQ(IBaseAreaTrigger::textOf(object->sceneNode), "cup");
    const auto* item = static_cast<const ItemTrigger*>(hall.triggers[3]);
    EXPECT_EQ(item->relativeTrigger, -1);
    EXPECT_TRUE(item->enableAnimationNodes);
    const auto* animation = static_cast<const AnimationTrigger*>(hall.triggers[4]);
    EXPECT_TRUE(animation->enableAnimationNodes);
    EXPECT_EQ(static_cast<const HOSItemTrigger*>(hall.triggers[5])->partOfGroup, -1);
    EXPECT_TRUE(cellar.triggers.empty());
    EXPECT_TRUE(attic.triggers.empty());

    // Only the exactly named class is made; the wrongly cased one leaves the view without.
    ASSERT_EQ(factory.extensions().size(), 1u);
    EXPECT_EQ(hall.extension, factory.extensions()[0]);
    EXPECT_EQ(hall.extension->owner, &hall);
    EXPECT_FALSE(hall.extension->skipRequested);
    EXPECT_EQ(cellar.extension, nullptr);
    EXPECT_EQ(attic.extension, nullptr);

    // View k owns the state bytes 12k to 12k + 11.
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(factory.views()[k]->state.data), factory.stateArea() + 12 * k);
    // Three views at 12 bytes each.
    EXPECT_EQ(factory.stateAreaUsed(), 36u);

    // Neighbours: those of missing views and entries naming missing views are dropped.
    ASSERT_EQ(hall.neighbourCount, 2u);
    EXPECT_EQ(hall.neighbours[0], &cellar);
    EXPECT_EQ(hall.neighbours[1], &attic);
    EXPECT_EQ(attic.neighbourCount, 1u);
    // Links are not mirrored: Attic names Cellar, yet Cellar has no neighbour, since it has no
    // entry of its own.
    EXPECT_EQ(cellar.neighbourCount, 0u);

    EXPECT_EQ(factory.findViewByName("Cellar"), &cellar);
    // Name lookup respects case, and an unknown name or id gives null instead of failing.
    EXPECT_EQ(factory.findViewByName("cellar"), nullptr);
    EXPECT_EQ(factory.findViewById(3), &attic);
    EXPECT_EQ(factory.findViewById(9), nullptr);
}

TEST_F(ViewFactoryTest, LogsTheExtensionNamesTheBadTypeAndTheTimesInOrder) {
    addSyntheticList();
    addNeighbours({"Cellar"});
    factory.loadViews(&game.lua);
    // The name of an extension is logged whether or not a class matches, so the wrongly cased one
    // appears as well. The bad trigger's line falls between the two names because Hall's triggers
    // load before Cellar is reached.
    std::vector<std::string> wanted = {
        "EXTENSION NAME TestViewExtension", "ERROR: Bad trigger ID specified: location: 1, id 16, type 6 ",
        "EXTENSION NAME hosviewextension", "Views loaded in ", "View neighbors information loaded in: "};
    // Walks the log once with an index into the wanted texts. Other lines may lie in between, but
    // the order must hold. If a text is missing the index stops there, and the final message can
    // name it.
    size_t next = 0;
    for (const std::string& line : log.lines()) {
        if (next < wanted.size() && line.find(wanted[next]) != std::string::npos) ++next;
    }
    EXPECT_EQ(next, wanted.size()) << "missing: " << (next < wanted.size() ? wanted[next] : "");
}

TEST_F(ViewFactoryTest, ASixteenthNeighbourIsLoggedAndDropped) {
    addSyntheticList();
    std::vector<std::string> names;
    // Only two other views exist, so their names alternate to reach 16. Repeated neighbours each
    // take a place of their own.
    for (int i = 0; i < 16; ++i) names.push_back(i % 2 ? "Attic" : "Cellar");
    // Missing views neither count nor log.
    names.insert(names.begin() + 3, "Nowhere");
    addNeighbours(names);
    factory.loadViews(&game.lua);
    View& hall = *factory.findViewByName("Hall");
    // Of the 17 names written, Nowhere is ignored and the last of the 16 valid ones finds no room,
    // which leaves 15.
    EXPECT_EQ(hall.neighbourCount, 15u);
    // The array can be read at index 15, but that place stays null; the limit is 15 neighbours.
    EXPECT_EQ(hall.neighbours[15], nullptr);
    EXPECT_TRUE(log.contains("ERROR: View neighbor count is too much!"));
}

TEST_F(ViewFactoryTest, ASecondLoadGivesTheSamePoolPositionsListsAndStateBytes) {
    addSyntheticList();
    addNeighbours({"Cellar"});
    factory.loadViews(&game.lua);
    // Block numbers are compared because they state the position within the pool, and names
    // because they show the order of the views.
    std::vector<int32_t> blocks;
    std::vector<std::string> names;
    for (const IBaseAreaTrigger* trigger : factory.triggers()) blocks.push_back(factory.triggerPool().indexOf(trigger));
    for (const View* view : factory.views()) names.push_back(view->nameString());
    *factory.views()[1]->state.getValue(2) = 77;  // zeroed again by the next load
    // The expected area is copied after the write above and then cleared by hand for the 36 bytes
    // that three views use. The bytes beyond them must come through the second load unchanged.
    std::vector<uint8_t> zeroState(factory.stateArea(), factory.stateArea() + ViewFactory::kStateAreaSize);
    std::fill(zeroState.begin(), zeroState.begin() + 36, 0);

    // Loaded again without a release in between, so loadViews itself has to clear out the previous
    // views, triggers and extensions.
    factory.loadViews(&game.lua);
    std::vector<int32_t> blocksAgain;
    std::vector<std::string> namesAgain;
    for (const IBaseAreaTrigger* trigger : factory.triggers())
        blocksAgain.push_back(factory.triggerPool().indexOf(trigger));
    for (const View* view : factory.views()) namesAgain.push_back(view->nameString());
    EXPECT_EQ(blocksAgain, blocks);
    EXPECT_EQ(namesAgain, names);
    EXPECT_EQ(std::vector<uint8_t>(factory.stateArea(), factory.stateArea() + ViewFactory::kStateAreaSize), zeroState);
    // Still one: the second load replaces the extension instead of adding to the list.
    EXPECT_EQ(factory.extensions().size(), 1u);
}

TEST_F(ViewFactoryTest, ReleasingTellsTheGameThatNoExtensionIsCurrent) {
    addSyntheticList();
    factory.loadViews(&game.lua);
    // Drops what loading sent, so the messages checked below come from the release alone.
    game.listener.received.clear();
    factory.releaseAll();
    // Guards the back() calls that follow, which need at least one message.
    ASSERT_FALSE(game.listener.received.empty());
    EXPECT_EQ(game.listener.received.back().type, GameMessageType::ViewExtensionChanged);
    EXPECT_EQ(game.listener.received.back().extension, nullptr);
    EXPECT_TRUE(factory.views().empty());
    EXPECT_TRUE(factory.triggers().empty());
    EXPECT_TRUE(factory.extensions().empty());
    // Each block is back in the pool, so nothing of the load still holds one.
    EXPECT_EQ(factory.triggerPool().freeCount(), TriggerPool::kBlockCount);
}

TEST_F(ViewFactoryTest, RemakingGivesEachExtensionAFreshObjectWithItsOwner) {
    addSyntheticList();
    factory.loadViews(&game.lua);
    // Remaking replaces extensions but keeps the views, so this reference stays valid across the
    // call.
    View& hall = *factory.views()[0];
    // All three fields are set to the opposite of a new extension's defaults, so finding the
    // defaults again below proves a new object. The address would prove little, since a pool may
    // hand out the same block twice.
    hall.extension->finished = true;
    hall.extension->suspendable = true;
    hall.extension->suspendRequest = false;
    game.listener.received.clear();
    factory.remakeExtensions();
    ASSERT_EQ(factory.extensions().size(), 1u);
    // Read from the view again, because the earlier object is gone after the remake.
    IViewExtension* fresh = hall.extension;
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh, factory.extensions()[0]);
    EXPECT_EQ(fresh->owner, &hall);
    EXPECT_FALSE(fresh->finished);
    EXPECT_FALSE(fresh->suspendable);
    EXPECT_TRUE(fresh->suspendRequest);
    EXPECT_EQ(factory.views()[1]->extension, nullptr);
    ASSERT_FALSE(game.listener.received.empty());
    // The first message matters here: listeners are told that no extension is current before any
    // other message of the remake reaches them.
    EXPECT_EQ(game.listener.received.front().type, GameMessageType::ViewExtensionChanged);
    EXPECT_EQ(game.listener.received.front().extension, nullptr);
    // Remade again, the list stays one long.
    factory.remakeExtensions();
    EXPECT_EQ(factory.extensions().size(), 1u);
}

TEST_F(ViewFactoryTest, WithoutTheViewListNeitherTheScriptNorTheNeighboursLoad) {
    // If this script ran, the function would exist and return 1. The 0 expected below is what the
    // call gives when the function was never defined.
    game.files.addFile("views_lua", "scriptRan = 1\nfunction scriptRanValue(x) return scriptRan end\n");
    addNeighbours({"Cellar"});
    factory.loadViews(&game.lua);
    EXPECT_TRUE(factory.views().empty());
    EXPECT_TRUE(log.contains("Failed to load views.xml"));
    // The two timing lines stand for the steps that follow a successful list load, so their
    // absence shows that loading stopped early.
    EXPECT_FALSE(log.contains("Views loaded in"));
    EXPECT_FALSE(log.contains("View neighbors information loaded in"));
    EXPECT_EQ(game.lua.callIntFunctionWithNumber("scriptRanValue", 0), 0);

    // A document without "views" is the same.
    game.files.addFile("views_xml", document(value("name", "x")));
    // Here the file is present and well formed but lacks the list, and the factory must again end
    // up with no views.
    factory.loadViews(&game.lua);
    EXPECT_TRUE(factory.views().empty());
}

TEST_F(ViewFactoryTest, EachPoolLimitIsAFailedAssertionWithItsSite) {
    // Each case asks for one more than its pool holds: 256 views, 2048 triggers and 64 extensions.
    // The line column is compared with the line the failed assertion reports, together with its
    // file name.
    const struct {
        const char* what;
        int views;
        int triggersPerView;
        bool extensions;
        const char* text;
        int line;
    } cases[] = {
        {"views", 257, 0, false, "Failed to allocate memory block on pool for View", 141},
        {"triggers", 1, 2049, false, "Failed to allocate memory block on pool for ViewObject", 150},
        {"extensions", 65, 0, true, "Failed to allocate memory block on pool for ViewExtension", 159},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The part shared by all triggers is built once; the id is added for each in the loop.
        std::string trigger = value("type", "0") + value("enabled", "1");
        std::string views;
        for (int v = 0; v < c.views; ++v) {
            std::string triggers;
            for (int t = 0; t < c.triggersPerView; ++t)
                triggers += "<v" + std::to_string(t) + ">" + trigger + value("triggerID", std::to_string(t)) + "</v" +
                            std::to_string(t) + ">";
            // Names and ids count up with the loop, so each view is distinct. The extension and
            // trigger keys are left out when a case does not need them, which keeps it from
            // running into another pool's limit first.
            views += "<v" + std::to_string(v) + ">" + value("name", "V" + std::to_string(v)) +
                     value("id", std::to_string(v)) +
                     (c.extensions ? value("extensionName", "TestViewExtension") : std::string()) +
                     (triggers.empty() ? std::string() : "<areaTriggers>" + triggers + "</areaTriggers>") + "</v" +
                     std::to_string(v) + ">";
        }
        game.files.addFile("views_xml", document("<views>" + views + "</views>"));
        try {
            factory.loadViews(&game.lua);
            // Reached only if loadViews returns, meaning that the entry over the limit was
            // accepted.
            ADD_FAILURE() << "no assertion";
        } catch (const QXTest::AssertionFailure& failure) {
            EXPECT_EQ(failure.name, "QX");
            EXPECT_EQ(failure.description, c.text);
            EXPECT_EQ(failure.file, "view_factory");
            EXPECT_EQ(failure.line, c.line);
        }
        // The failed load leaves a full pool behind, and the factory is shared by the cases.
        // Releasing here gives the next one empty pools to start from.
        factory.releaseAll();
    }
}

// ---- the demo's view list ----

class DemoViewListTest : public ViewFactoryTest {
protected:
    // Takes the place of the base SetUp, which is not called: the script state is initialised
    // directly and the demo's own views.lua is supplied. All files have to be in place before
    // loadViews runs.
    void SetUp() override {
        const std::string folder = std::string(QX_TEST_SOURCE_DIR) + "/content/media/game/";
        game.files.addFile("views_xml", slurp(folder + "views.xml"));
        game.files.addFile("view_neighbors_xml", slurp(folder + "view_neighbors.xml"));
        game.lua.init();
        game.files.addFile("views_lua", slurp(folder + "views.lua"));
        factory.loadViews(&game.lua);
        // The test world keeps its own list of views, so the loaded ones are passed on to it.
        // These are plain pointers, and the factory remains the owner.
        for (View* view : factory.views()) game.views.push_back(view);
    }

    // Reads back what the demo's script noted for its last action, coded as view id times 100 plus
    // trigger id.
    int32_t lastAction() { return game.lua.callIntFunctionWithNumber("demoLastAction", 0); }

    // A click released where it went down on the loaded view.
    int32_t click(View& view, int32_t x, int32_t y) {
        InputSnapshot input;
        // Setting the current and the pressed position to the same point makes the release count
        // as a click, not as the end of a drag from elsewhere.
        input.x = input.downX = x;
        input.y = input.downY = y;
        input.leftReleased = true;
        return view.processInput(input);
    }
};

TEST_F(DemoViewListTest, EveryViewTriggerAndNeighbourIsAsWritten) {
    // Rows follow the order of views.xml, and triggers the order in which they are written, which
    // need not be by id: mg_east_wing lists 1, 5, 6, 7, 2, 3, 4. Adding, removing or moving a view
    // or trigger in the demo's list means changing this table too.
    const struct {
        const char* name;
        int32_t id;
        bool closeUp;
        std::vector<std::pair<int32_t, int32_t>> triggers;  // (id, type)
        std::vector<const char*> neighbours;
    } views[] = {
        {"location01",
         1,
         false,
         {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 2}, {6, 2}, {7, 4}, {8, 0}, {9, 0}, {10, 0}, {11, 2}},
         {"location02", "closeup01", "garden"}},
        {"location02", 2, false, {{1, 2}, {2, 1}, {3, 3}, {4, 5}, {5, 2}}, {"location01", "study"}},
        {"closeup01", 3, true, {{1, 0}, {2, 3}}, {"location01"}},
        {"garden", 4, false, {{1, 2}, {2, 0}, {3, 2}}, {"location01"}},
        // The study: its door back and ten hidden objects.
        {"study",
         5,
         false,
         {{1, 2}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}, {10, 5}, {11, 5}},
         {"location02"}},
        {"mg_hall",
         10,
         false,
         {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}},
         {"garden", "mg_bqueue", "mg_groups", "mg_color", "mg_pairs", "mg_west_wing", "mg_east_wing"}},
        {"mg_bqueue", 11, false, {{1, 2}}, {"mg_hall"}},
        {"mg_groups", 12, false, {{1, 2}}, {"mg_hall"}},
        {"mg_color", 13, false, {{1, 2}}, {"mg_hall"}},
        {"mg_pairs", 14, false, {{1, 2}}, {"mg_hall"}},
        {"mg_east_wing",
         20,
         false,
         {{1, 2}, {5, 2}, {6, 2}, {7, 2}, {2, 2}, {3, 2}, {4, 2}},
         {"mg_hall", "mg_sliders", "mg_key", "mg_cyclic_pairs", "mg_chains", "mg_circle", "mg_combination"}},
        {"mg_west_wing",
         30,
         false,
         {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}, {10, 2}, {11, 2}},
         {"mg_hall", "mg_jigsaw", "mg_jigsaw_swap", "mg_symbols", "mg_right_place", "mg_discs", "mg_paths",
          "mg_path_keys", "mg_slider", "mg_swap", "mg_gears"}},
        {"mg_sliders", 24, false, {{1, 2}}, {"mg_east_wing"}},
        {"mg_key", 25, false, {{1, 2}}, {"mg_east_wing"}},
        {"mg_cyclic_pairs", 26, false, {{1, 2}}, {"mg_east_wing"}},
        {"mg_chains", 21, false, {{1, 2}}, {"mg_east_wing"}},
        {"mg_circle", 22, false, {{1, 2}}, {"mg_east_wing"}},
        {"mg_combination", 23, false, {{1, 2}}, {"mg_east_wing"}},
        {"mg_jigsaw", 31, false, {{1, 2}}, {"mg_west_wing"}},
        {"mg_jigsaw_swap", 32, false, {{1, 2}}, {"mg_west_wing"}},
        {"mg_symbols", 33, false, {{1, 2}}, {"mg_west_wing"}},
        {"mg_right_place", 34, false, {{1, 2}}, {"mg_west_wing"}},
        {"mg_discs", 35, false, {{1, 2}}, {"mg_west_wing"}},
        {"mg_paths", 36, false, {{1, 2}}, {"mg_west_wing"}},
        {"mg_path_keys", 37, false, {{1, 2}}, {"mg_west_wing"}},
        {"mg_slider", 38, false, {{1, 2}}, {"mg_west_wing"}},
        {"mg_swap", 39, false, {{1, 2}}, {"mg_west_wing"}},
        {"mg_gears", 40, false, {{1, 2}}, {"mg_west_wing"}},
        // The amulets' case: a close-up without hot spots, closed by a click beside it.
        {"amulets", 60, true, {}, {}},
    };
    // Ends the test on a mismatch, since the loop uses one index for both the table and the views.
    ASSERT_EQ(factory.views().size(), std::size(views)) << "a view the table does not know, or one it misses";
    for (size_t k = 0; k < std::size(views); ++k) {
        SCOPED_TRACE(views[k].name);
        View& view = *factory.views()[k];
        EXPECT_EQ(view.nameString(), views[k].name);
        EXPECT_EQ(view.id, views[k].id);
        EXPECT_EQ(view.isCloseUp(), views[k].closeUp);
        EXPECT_STRNE(view.backgroundFile, "");
        // The inner loop reads the table by the view's trigger count, so differing sizes must stop
        // here. The neighbour count below is guarded for the same reason.
        ASSERT_EQ(view.triggers.size(), views[k].triggers.size());
        for (size_t i = 0; i < view.triggers.size(); ++i) {
            EXPECT_EQ(view.triggers[i]->triggerId, views[k].triggers[i].first);
            EXPECT_EQ(view.triggers[i]->getType(), views[k].triggers[i].second);
            EXPECT_EQ(view.triggers[i]->viewId, view.id);
        }
        ASSERT_EQ(view.neighbourCount, views[k].neighbours.size());
        for (size_t i = 0; i < view.neighbourCount; ++i)
            EXPECT_EQ(view.neighbours[i]->nameString(), views[k].neighbours[i]);
    }
    // Every transition leads to a view of the list.
    for (const IBaseAreaTrigger* trigger : factory.triggers()) {
        // Type 2 is the transition trigger, the only kind for which the cast below holds.
        if (trigger->getType() != 2) continue;
        const auto* door = static_cast<const TransitionTrigger*>(trigger);
        EXPECT_NE(factory.findViewByName(std::string(IBaseAreaTrigger::textOf(door->targetLocation))), nullptr);
    }
    View& location01 = *factory.views()[0];
    // The indices are one below the ids in this view: index 7 is trigger 8, disabled, index 8 is
    // trigger 9, dead, and index 9 is trigger 10, the debug one. The click test relies on these
    // three states.
    EXPECT_FALSE(location01.triggers[7]->isEnabled());
    EXPECT_TRUE(location01.triggers[8]->isDead());
    EXPECT_EQ(location01.triggers[9]->debug, 1);
    EXPECT_FLOAT_EQ(location01.triggers[6]->angle, 45.0f);
    EXPECT_TRUE(static_cast<const AnimationTrigger*>(location01.triggers[6])->multipleUse);
}

TEST_F(DemoViewListTest, ScriptedClicksOnTheFirstLocationPickTheExpectedTriggers) {
    View& location01 = *factory.findViewByName("location01");
    location01.loadContent();
    // The clicks below are meant for a loaded view, so a failed load ends the test before them.
    ASSERT_TRUE(location01.isLoaded());
    // Triggers 1 and 2 overlap, and the nearer centre wins: x 330 goes to 1 and x 350 to 2. At 340
    // the distances are equal and trigger 1, the earlier in the list, is picked.
    const struct {
        const char* what;
        int32_t x, y;
        int32_t action;  // view * 100 + trigger; 0 for none
    } cases[] = {
        {"trigger 1 alone", 220, 300, 101},
        {"the overlap, nearer to 1", 330, 300, 101},
        {"the overlap, nearer to 2", 350, 300, 102},
        {"the overlap at equal distances", 340, 300, 101},
        {"trigger 2 alone", 460, 300, 102},
        {"the close pair, nearer to 3", 720, 700, 103},
        {"the close pair, nearer to 4", 740, 700, 104},
        {"the disabled trigger", 100, 950, 0},
        {"the dead trigger", 250, 950, 0},
        {"the debug trigger, switch off", 400, 950, 0},
        {"nothing", 1000, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The count is taken around each click because the last action alone is not enough: the
        // first two cases both expect 101, and a click that hits nothing leaves the previous value
        // standing.
        const int32_t before = game.lua.callIntFunctionWithNumber("demoActionCount", 0);
        click(location01, c.x, c.y);
        const int32_t after = game.lua.callIntFunctionWithNumber("demoActionCount", 0);
        if (c.action == 0) {
            EXPECT_EQ(after, before);
        } else {
            // Exactly one more, so where two triggers overlap only the chosen one may act.
            EXPECT_EQ(after, before + 1);
            EXPECT_EQ(lastAction(), c.action);
        }
    }
    // The doors queue their views.
    game.calls.clear();
    EXPECT_EQ(click(location01, 1525, 510), 1);
    // The door only queues its task; the view is opened when the queue is updated, so without this
    // call the recorded list would lack the entry.
    game.tasks().update();
    EXPECT_NE(std::find(game.calls.begin(), game.calls.end(), "openViewWithFade location02"), game.calls.end());
    EXPECT_EQ(click(location01, 915, 785), 1);
    game.tasks().update();
    EXPECT_NE(std::find(game.calls.begin(), game.calls.end(), "openViewWithFade closeup01"), game.calls.end());
    // The turned animation trigger runs its script.
    click(location01, 1200, 300);
    // View 1, trigger 7: 1 * 100 + 7.
    EXPECT_EQ(lastAction(), 107);
}

TEST_F(DemoViewListTest, TheCloseUpsTriggersLieInsideItsRectangle) {
    View& closeUp = *factory.findViewByName("closeup01");
    closeUp.loadContent();
    // The click below needs loaded content, as for the first location.
    ASSERT_TRUE(closeUp.isLoaded());
    // Trigger 1 at the close-up's middle, offset by its position.
    click(closeUp, 440 + 400, 225 + 250);
    // View 3, trigger 1. The click at (840, 475) on the screen becomes (400, 250) inside the
    // close-up once its position (440, 225) is taken off.
    EXPECT_EQ(lastAction(), 301);
    for (const IBaseAreaTrigger* trigger : closeUp.triggers) {
        // Centres are relative to the view, so the edges, half a size to either side, are compared
        // with 0 and the view's size and not with its position on the screen.
        EXPECT_GE(trigger->center.x - trigger->size.x / 2, 0.0f);
        EXPECT_LE(trigger->center.x + trigger->size.x / 2, closeUp.size.x);
        EXPECT_GE(trigger->center.y - trigger->size.y / 2, 0.0f);
        EXPECT_LE(trigger->center.y + trigger->size.y / 2, closeUp.size.y);
    }
}

}  // namespace
}  // namespace HOG::Testing
