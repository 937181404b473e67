// The view streamer's passes on the calling thread over neighbour graphs made in code: the settings,
// which views are wanted and loaded after each move, the queue's entries and limits, and the items.
#include "game/core/game_state/views/view_streamer.h"

#include <gtest/gtest.h>

#include <memory>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "files/xml_cached_files_manager.h"
#include "game/core/game_state/inventory/inventory_item.h"
#include "game/core/game_state/views/view.h"
#include "game/core/game_state/views/view_desc.h"
#include "sprite/fast_sprite.h"
#include "sprite/sprite_manager.h"
#include "support/memory_file_reader.h"
#include "support/scene_world.h"
#include "support/test_support.h"

namespace HOG {
namespace {

// Views named by number, their neighbour lists set by the test, and a stack the streamer reads.
class StreamerGraph {
public:
    // The index, the id and the number in the name all agree: graph[3] is the view "v3" with id 3.
    // list holds plain pointers in that order while mViews owns the views, so moving the
    // unique_ptr leaves the pointers good.
    explicit StreamerGraph(int count) {
        for (int i = 0; i < count; ++i) {
            auto view = std::make_unique<View>();
            ViewDesc desc;
            desc.name = "v" + std::to_string(i);
            desc.id = i;
            view->initFromDesc(desc);
            list.push_back(view.get());
            mViews.push_back(std::move(view));
        }
    }

    View& operator[](int i) { return *list.at(static_cast<size_t>(i)); }

    // Links one way only and appends, so the order of the calls is the order in which the streamer
    // finds the neighbours. at() throws when the neighbour list is full instead of writing past
    // its end.
    void link(int from, int to) {
        View& view = (*this)[from];
        view.neighbours.at(view.neighbourCount++) = &(*this)[to];
    }
    void linkBoth(int a, int b) {
        link(a, b);
        link(b, a);
    }
    // A chain v0 - v1 - ... - v(n-1), linked both ways.
    void chain() {
        // Written as i + 1 < size so that an empty graph makes no links. Inner views get the lower
        // neighbour first: v1 lists v0, then v2.
        for (int i = 0; i + 1 < static_cast<int>(list.size()); ++i) linkBoth(i, i + 1);
    }

    // The callbacks capture this, so the graph must outlive the streamer and stay where it is; the
    // tests declare the graph first. The stack is copied out on each call, so a test can change it
    // between two steps of a pass.
    ViewStreamer::Links links() {
        ViewStreamer::Links l;
        l.viewList = [this] { return &list; };
        l.viewStack = [this](std::vector<View*>& out) { out = stack; };
        l.stackLock = [this] { return &stackLock; };
        l.items = [this] { return &items; };
        l.load = [this](View& view) {
            journal.push_back("load " + view.nameString());
            view.loadContent();
        };
        l.unload = [this](View& view) {
            journal.push_back("unload " + view.nameString());
            view.unloadContent();
        };
        return l;
    }

    // A set leaves out the order of loading; tests that care about order compare the journal
    // instead.
    std::set<std::string> loaded() const {
        std::set<std::string> names;
        for (View* view : list) {
            if (view->isLoaded()) names.insert(view->nameString());
        }
        return names;
    }
    std::set<std::string> wanted() const {
        std::set<std::string> names;
        for (View* view : list) {
            if (view->wanted) names.insert(view->nameString());
        }
        return names;
    }

    std::vector<View*> list;
    std::vector<View*> stack;
    QX::RecursiveMutex stackLock;
    std::vector<InventoryItem*> items;
    std::vector<std::string> journal;

private:
    std::vector<std::unique_ptr<View>> mViews;
};

std::set<std::string> names(std::initializer_list<int> ids) {
    std::set<std::string> out;
    for (int id : ids) out.insert("v" + std::to_string(id));
    return out;
}

// Passes until nothing wanted is left unloaded; false when that takes more passes than views.
bool settle(ViewStreamer& streamer, const StreamerGraph& graph) {
    // A pass loads at most one view, so the bound grows with the graph: 8 views allow 10 passes.
    // The count is read after the pass, so at least one pass runs and its unloads happen even when
    // nothing needs loading.
    for (size_t pass = 0; pass <= graph.list.size() + 1; ++pass) {
        streamer.runPass();
        if (streamer.stillToLoad() == 0) return true;
    }
    return false;
}

class ViewStreamerTest : public ::testing::Test {
protected:
    std::unique_ptr<QXTest::MemoryFileSystem> files = std::make_unique<QXTest::MemoryFileSystem>();
};

// ---- settings ----

struct SettingsCase {
    const char* label;
    const char* document;  // null: no document
    uint32_t count;
    uint32_t depth;
};

TEST_F(ViewStreamerTest, SettingsComeFromTheDocumentWithTheirDefaults) {
    // A missing record and a missing value have different depth defaults: without a record the
    // depth is 3, but a record that leaves it out gives 16. Large values are cut to 256 views and
    // depth 16, while 0 is kept as it is.
    const SettingsCase cases[] = {
        {"no document", nullptr, 16, 3},
        {"no record", "<root/>", 16, 3},
        {"both", "<root><config><maxLoadedViewCount v=\"5\"/><maxStreamingDepth v=\"2\"/></config></root>", 5, 2},
        {"count alone", "<root><config><maxLoadedViewCount v=\"7\"/></config></root>", 7, 16},
        {"depth alone", "<root><config><maxStreamingDepth v=\"4\"/></config></root>", 16, 4},
        {"empty record", "<root><config/></root>", 16, 16},
        {"huge values",
         "<root><config><maxLoadedViewCount v=\"4000000000\"/><maxStreamingDepth v=\"99\"/></config></root>", 256, 16},
        {"in range", "<root><config><maxLoadedViewCount v=\"256\"/><maxStreamingDepth v=\"16\"/></config></root>", 256,
         16},
        {"zero", "<root><config><maxLoadedViewCount v=\"0\"/><maxStreamingDepth v=\"0\"/></config></root>", 0, 0},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The old file system is destroyed before the next one is made. Assignment alone would
        // construct the new one while the old still existed.
        files.reset();
        files = std::make_unique<QXTest::MemoryFileSystem>();
        if (c.document) files->addFile(ViewStreamer::kConfigName, c.document);
        // The settings are read in the constructor, so the document has to be in place before this
        // line.
        ViewStreamer streamer;
        EXPECT_EQ(streamer.maxLoadedViewCount(), c.count);
        EXPECT_EQ(streamer.maxStreamingDepth(), c.depth);
    }
}

TEST_F(ViewStreamerTest, ACachedDocumentIsReadBeforeTheFile) {
    // The file says 3 and 3 and the cache 9 and 1, so either value alone tells which source was
    // read.
    files->addFile(ViewStreamer::kConfigName,
                   "<root><config><maxLoadedViewCount v=\"3\"/><maxStreamingDepth v=\"3\"/></config></root>");
    QX::XmlCachedFilesManager cache;
    auto document = std::make_unique<pugi::xml_document>();
    ASSERT_TRUE(document->load_string(
        "<root><config><maxLoadedViewCount v=\"9\"/><maxStreamingDepth v=\"1\"/></config></root>"));
    cache.addDocument(ViewStreamer::kConfigName, ViewStreamer::kPackage, std::move(document));
    ViewStreamer streamer;
    EXPECT_EQ(streamer.maxLoadedViewCount(), 9u);
    EXPECT_EQ(streamer.maxStreamingDepth(), 1u);
}

TEST_F(ViewStreamerTest, ConstructedPausedWithoutAThread) {
    ViewStreamer streamer;
    // Being paused holds back only the streamer's own thread: the other tests here call runPass
    // directly without ever resuming.
    EXPECT_TRUE(streamer.isPaused());
    EXPECT_FALSE(streamer.isStarted());
    EXPECT_EQ(streamer.passCount(), 0u);
}

// ---- the wanted set and the loads, move by move ----

struct Move {
    std::vector<int> stack;  // bottom first
    std::set<std::string> loaded;
};

TEST_F(ViewStreamerTest, AChainKeepsTheViewsWithinTheDepthLoadedAfterEachMove) {
    StreamerGraph graph(8);
    graph.chain();
    ViewStreamer streamer(graph.links());
    // No settings document exists, so depth 3 and count 16 apply, and 8 views never reach the
    // count. From v4 the range is 4 - 3 = 1 to 4 + 3 = 7; from v1 it is cut at the chain's start,
    // giving v0 to v4.
    const Move moves[] = {
        {{0}, names({0, 1, 2, 3})},
        {{1}, names({0, 1, 2, 3, 4})},
        {{4}, names({1, 2, 3, 4, 5, 6, 7})},
        {{7}, names({4, 5, 6, 7})},
        {{}, {}},
        {{3}, names({0, 1, 2, 3, 4, 5, 6})},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.stack.empty() ? std::string("empty") : graph[move.stack.back()].nameString());
        // Graph and streamer carry over from row to row, so each row also checks that views left
        // behind by the previous move are unloaded. The rows can't be reordered without thought.
        graph.stack.clear();
        for (int id : move.stack) graph.stack.push_back(&graph[id]);
        ASSERT_TRUE(settle(streamer, graph));
        EXPECT_EQ(graph.loaded(), move.loaded);
        EXPECT_EQ(graph.wanted(), move.loaded);
    }
}

TEST_F(ViewStreamerTest, ThePassWalksTheDepthTheSettingsGive) {
    // From the end of a chain a depth of d reaches d + 1 views. Ten views leave the chain longer
    // than the deepest case, so its far end never hides an error.
    const std::pair<uint32_t, std::set<std::string>> cases[] = {
        {1, names({0, 1})},
        {2, names({0, 1, 2})},
        {3, names({0, 1, 2, 3})},
        {4, names({0, 1, 2, 3, 4})},
    };
    for (const auto& [depth, expected] : cases) {
        SCOPED_TRACE(depth);
        StreamerGraph graph(10);
        graph.chain();
        ViewStreamer streamer(graph.links());
        streamer.setMaxStreamingDepth(depth);
        graph.stack = {&graph[0]};
        ASSERT_TRUE(settle(streamer, graph));
        EXPECT_EQ(graph.loaded(), expected);
    }
}

TEST_F(ViewStreamerTest, OneLoadAPassTopFirstAndCloseUpsBeforeOtherNeighbours) {
    StreamerGraph graph(4);
    graph.link(0, 1);
    graph.link(0, 2);
    graph.link(0, 3);
    // v2 is linked second, but as a close-up it must load before v1. v1 and v3 then keep the order
    // of their links.
    graph[2].type = View::kTypeCloseUp;
    ViewStreamer streamer(graph.links());
    streamer.setMaxStreamingDepth(1);
    graph.stack = {&graph[0]};
    streamer.runPass();
    EXPECT_EQ(graph.journal, (std::vector<std::string>{"load v0"}));
    // Four views are wanted, the top and three neighbours, and one pass has loaded one of them.
    EXPECT_EQ(streamer.stillToLoad(), 3u);
    ASSERT_TRUE(settle(streamer, graph));
    EXPECT_EQ(graph.journal, (std::vector<std::string>{"load v0", "load v2", "load v1", "load v3"}));
}

TEST_F(ViewStreamerTest, AFarJumpUnloadsTheOldNeighbourhoodAndLoadsTheNewTopFirst) {
    StreamerGraph graph(12);
    graph.chain();
    ViewStreamer streamer(graph.links());
    graph.stack = {&graph[0]};
    ASSERT_TRUE(settle(streamer, graph));
    // Clears the loads of the first settling, so the journal below holds only what the jump
    // caused.
    graph.journal.clear();

    // The new top is listed after its neighbours, and a neighbour is queued before it.
    graph.stack = {&graph[10]};
    // The limit of one load a pass does not apply to unloads: all four old views go in this pass,
    // before the new top is loaded.
    streamer.runPass();
    EXPECT_EQ(graph.journal,
              (std::vector<std::string>{"unload v0", "unload v1", "unload v2", "unload v3", "load v10"}));
    ASSERT_TRUE(settle(streamer, graph));
    EXPECT_EQ(graph.loaded(), names({7, 8, 9, 10, 11}));
}

TEST_F(ViewStreamerTest, TheTopViewIsQueuedAheadOfItsNeighbours) {
    StreamerGraph graph(3);
    graph.chain();
    ViewStreamer streamer(graph.links());
    graph.stack = {&graph[1]};
    // The two halves of a pass are called separately, and the queue can still be read after
    // processing. v1 is second in the view list, so finding it at the front can't come from list
    // order.
    streamer.buildLoadingQueue();
    streamer.processQueue();
    ASSERT_FALSE(streamer.queue().empty());
    EXPECT_EQ(streamer.queue().front().view, &graph[1]);
    EXPECT_EQ(streamer.queue().front().priority, 0u);
}

TEST_F(ViewStreamerTest, ANetworkLargerThanTheCountStopsAtItsLastRequest) {
    // A star of 16 (a centre and 15 points), each point with two views of its own.
    StreamerGraph graph(1 + 15 + 30);
    for (int p = 1; p <= 15; ++p) {
        graph.linkBoth(0, p);
        graph.linkBoth(p, 16 + (p - 1) * 2);
        graph.linkBoth(p, 17 + (p - 1) * 2);
    }
    ViewStreamer streamer(graph.links());
    graph.stack = {&graph[0]};
    streamer.buildLoadingQueue();
    // Depth 3 would reach all 46 views, so it is the count of 16 that ends the walk: the centre
    // and its 15 points use it up.
    EXPECT_EQ(streamer.wantedCount(), 16u);
    EXPECT_EQ(graph.wanted().size(), 16u);
    for (int v = 16; v < 46; ++v) EXPECT_FALSE(graph[v].wanted) << v;
    ASSERT_TRUE(settle(streamer, graph));
    EXPECT_EQ(graph.loaded().size(), 16u);
}

TEST_F(ViewStreamerTest, ASharedNeighbourHasOneEntryWithItsNearestPriority) {
    StreamerGraph graph(3);
    graph.linkBoth(0, 1);
    graph.link(0, 2);
    graph.link(1, 2);
    ViewStreamer streamer(graph.links());
    graph.stack = {&graph[0]};
    streamer.buildLoadingQueue();
    // v2 can be reached from v0 directly, at distance 1, and through v1, at distance 2. It must
    // appear once and keep the smaller number, and v1's link back to v0 must not add an entry
    // either.
    ASSERT_EQ(streamer.queue().size(), 3u);
    for (const ViewStreamer::Entry& entry : streamer.queue()) {
        const uint32_t expected = entry.view == &graph[0] ? 0u : 1u;
        EXPECT_EQ(entry.priority, expected) << entry.view->nameString();
    }
}

TEST_F(ViewStreamerTest, AnEmptyStackWantsOnlyTheViewsThatKeepTheirResources) {
    StreamerGraph graph(5);
    graph.chain();
    // v4 is within depth 3 of v1, so it gets loaded as a neighbour; once the stack is empty only
    // this flag keeps it wanted.
    graph[4].doNotUnloadResources = true;
    ViewStreamer streamer(graph.links());
    graph.stack = {&graph[1]};
    ASSERT_TRUE(settle(streamer, graph));
    EXPECT_EQ(graph.loaded(), names({0, 1, 2, 3, 4}));
    graph.stack.clear();
    ASSERT_TRUE(settle(streamer, graph));
    EXPECT_EQ(graph.loaded(), names({4}));
}

TEST_F(ViewStreamerTest, WhileAViewThatKeepsItsResourcesIsOnTopEarlierViewsStay) {
    StreamerGraph graph(8);
    graph.chain();
    graph[7].doNotUnloadResources = true;
    ViewStreamer streamer(graph.links());
    graph.stack = {&graph[0]};
    ASSERT_TRUE(settle(streamer, graph));
    graph.stack = {&graph[7]};
    ASSERT_TRUE(settle(streamer, graph));
    // By depth alone v7 would keep v4 to v7, as in the chain test. v0 to v3 stay because the view
    // on top has the flag.
    EXPECT_EQ(graph.loaded(), names({0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(ViewStreamerTest, EveryStackedViewStaysLoadedWhateverTheCount) {
    // A close-up over a location it is not a neighbour of, and a count that allows no request.
    StreamerGraph graph(6);
    graph.chain();
    graph[5].type = View::kTypeCloseUp;
    const uint32_t counts[] = {0, 1, 16};
    for (uint32_t count : counts) {
        SCOPED_TRACE(count);
        ViewStreamer streamer(graph.links());
        streamer.setMaxLoadedViewCount(count);
        // v5 is five links from v0, beyond the depth of 3, so v0 stays loaded because it is on the
        // stack and not as a neighbour of the top.
        graph.stack = {&graph[0], &graph[5]};
        ASSERT_TRUE(settle(streamer, graph));
        EXPECT_TRUE(graph[0].isLoaded());
        EXPECT_TRUE(graph[5].isLoaded());
        // The graph is shared by all the counts, so everything is unloaded here. Otherwise the
        // next count would find both views already loaded and prove nothing.
        graph.stack.clear();
        ASSERT_TRUE(settle(streamer, graph));
    }
}

TEST_F(ViewStreamerTest, AViewPushedDuringThePassIsNotUnloaded) {
    StreamerGraph graph(8);
    graph.chain();
    ViewStreamer::Links links = graph.links();
    ViewStreamer streamer(links);
    graph.stack = {&graph[0]};
    ASSERT_TRUE(settle(streamer, graph));
    graph.stack = {&graph[7]};
    // With v7 on top, v0 to v3 are marked as unwanted at this point.
    streamer.buildLoadingQueue();
    // The player walks back before the unloads run.
    graph.stack = {&graph[0]};
    // processQueue has to look at the stack again before unloading. That spares v0, while v1 is
    // not on the stack and goes, although it is next to the view now on top.
    streamer.processQueue();
    EXPECT_TRUE(graph[0].isLoaded());
    EXPECT_FALSE(graph[1].isLoaded());
}

TEST_F(ViewStreamerTest, TheQueueDropsRequestsPastItsLimitWithAnError) {
    QXTest::LogCapture log;
    StreamerGraph graph(260);
    ViewStreamer streamer(graph.links());
    // All requests have the same priority, so which ones are dropped depends on arrival alone: the
    // first 255 fit and the last 5 do not.
    for (int i = 0; i < 260; ++i) streamer.putViewToLoadingQueue(&graph[i], 5);
    EXPECT_EQ(streamer.queue().size(), 255u);
    EXPECT_TRUE(log.contains("ERROR: HOG::ViewStreamer::putViewToLoadingQueue Loading queue overflow"));
    // A full queue takes no update either, and what it holds is still handled.
    streamer.putViewToLoadingQueue(&graph[0], 1);
    // v0 came in first with priority 5. Had the request with priority 1 been taken, v0 would be at
    // the front with 1, whether the queue is sorted or in order of arrival.
    EXPECT_EQ(streamer.queue().front().priority, 5u);
}

TEST_F(ViewStreamerTest, WantedViewsLeftOutOfTheQueueDoNotKeepTheThreadBusy) {
    QXTest::LogCapture log;
    StreamerGraph graph(260);
    // The flag makes all 260 views wanted without a stack, five more than the queue can hold.
    for (View* view : graph.list) view->doNotUnloadResources = true;
    ViewStreamer streamer(graph.links());
    // stillToLoad must reach zero even though five wanted views remain unloaded; if it counted
    // them, it would never drop to zero and settle would fail.
    ASSERT_TRUE(settle(streamer, graph));
    EXPECT_EQ(graph.loaded().size(), 255u);
}

TEST_F(ViewStreamerTest, TheHeldItemsHaveTheirSpritesLoaded) {
    QXTest::SceneWorld world;
    QX::SpriteManager<QX::FastSprite> fastSprites;
    world.addImage("key_png", 4, 4);
    world.files().addFile("items_lua", "key = { Image0 = 'key_png' }\n");
    StreamerGraph graph(1);
    InventoryItem held;
    InventoryItem::setText(held.name, "key");
    InventoryItem::setText(held.spriteFile, "items_lua");
    InventoryItem::setText(held.spriteTable, "key");
    held.held = true;
    // A copy that says its sprite is loaded although the item is not held, so the pass has to
    // clear the flag and not merely leave the item alone.
    InventoryItem dropped = held;
    InventoryItem::setText(dropped.name, "coin");
    dropped.held = false;
    dropped.spriteLoaded = true;
    graph.items = {&held, &dropped};
    ViewStreamer streamer(graph.links());
    // The stack is empty, so the items are served even when there is no view to load.
    streamer.runPass();
    EXPECT_TRUE(held.spriteLoaded);
    ASSERT_NE(held.currentSprite(), nullptr);
    EXPECT_TRUE(fastSprites.contains(held.currentSprite()));
    EXPECT_FALSE(dropped.spriteLoaded);
    held.held = false;
    streamer.runPass();
    EXPECT_FALSE(held.spriteLoaded);
    EXPECT_EQ(held.currentSprite(), nullptr);
    // Given back on the main thread: deleted at once.
    EXPECT_EQ(fastSprites.count(), 0u);
}

TEST_F(ViewStreamerTest, WithoutLinksAPassDoesNothing) {
    ViewStreamer streamer;
    // A streamer made without links has no view list or stack to ask, so the pass must end before
    // using either.
    streamer.runPass();
    EXPECT_EQ(streamer.stillToLoad(), 0u);
    EXPECT_TRUE(streamer.queue().empty());
}

}  // namespace
}  // namespace HOG
