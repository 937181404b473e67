// The hidden-object scene: which items are active after each find (group limit, groups pulled in,
// the 32 cap), its settings, the miss penalty on a clock the test moves, the finish once per
// activation and the found item's disappearance.
#include "game/core/game_state/hidden_objects/hos_view_extension.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/core/game_state/hidden_objects/hos_item_disapperence_effect_manager.h"
#include "game/core/game_state/hub/view_extension_classes.h"
#include "game/core/game_state/triggers/hos_item_trigger.h"
#include "game/core/game_state/views/view_desc.h"
#include "game/core/game_state/views/view_factory.h"
#include "game/core/game_state/views/view_test_world.h"
#include "particles/particle_fx.h"
#include "support/fake_clock.h"

namespace HOG::Testing {
namespace {

namespace Names = HOG::ScriptNames;
using Strings = std::vector<std::string>;
using Ids = std::vector<int32_t>;

// Drives a hidden-object scene through a test view, mostly by three entry points: reset()
// activates items and announces them, an item's onClick() is a find, and update() handles misses,
// the penalty, the running effects and the finish. The fixture installs the view and its files
// first, then makeScene() builds a scene and hooks it to the view. Results are read from the
// scene's own state and from the recorded calls, which takeCalls() hands over, so tests call it
// just before the step they examine. Settings and limits are changed after makeScene() and before
// the step that uses them.
constexpr const char* kItemScene =
    "<?xml version=\"1.0\"?>\n<Scene>"
    "<Object type=\"Sprite\" name=\"spoon\" filename=\"spoon_png\" tablename=\"default\"/>"
    "<Object name=\"plain\"/></Scene>";

// The fixture's scene is built on demand by makeScene(), not in SetUp(), so that a test can place
// its clock, profile and items first and can build a fresh scene for each case.
class HOSViewExtensionTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        game.viewIds[&view] = kViewId;
        world.addImage("spoon_png", 40, 20);
        world.files().addFile("view_scene_xml", kItemScene);
        world.files().addFile("blackout_screen_fx", glowEffect());
    }
    // The view holds only a bare pointer to a scene that the fixture owns. The content is unloaded
    // while the extension is still attached, and the pointer is cleared before the base class
    // tears down.
    void TearDown() override {
        // The scene's sprites go back while the sprite manager lives.
        view.unloadContent();
        view.extension = nullptr;
        ViewTest::TearDown();
    }

    // A scene made after the host is in place, so that it listens to the bus.
    HOSViewExtension& makeScene() {
        scene = std::make_unique<HOSViewExtension>();
        scene->owner = &view;
        view.extension = scene.get();
        return *scene;
    }

    // Adds an item to the view and defines both of its script callbacks, so that activating or
    // finding it shows up in the recorded calls. A group of -1 means ungrouped. The default node
    // is the one sprite in the test scene.
    HOSItemTrigger& item(int32_t triggerId, int32_t group = -1, const char* node = "spoon") {
        AreaTriggerDesc desc;
        desc.enabled = 1;
        desc.hosItemTriggerItemSceneNode = node;
        desc.hosItemTriggerPartOfGroup = group;
        define(Names::kOnActivatedInHiddenObjectScene, triggerId);
        define(Names::kOnActionDone, triggerId);
        return add<HOSItemTrigger>(desc, triggerId, static_cast<int32_t>(TriggerType::HOSItem));
    }

    // Reads only the first activeCount() entries of the active list and keeps their order, so
    // comparisons with it check the sorting as well as the membership.
    Ids listed() const {
        Ids ids;
        for (uint32_t i = 0; i < scene->activeCount(); ++i) ids.push_back(scene->activeItems()[i]->triggerId);
        return ids;
    }

    std::unique_ptr<HOSViewExtension> scene;
};

// The limit counts groups, not items, and an ungrouped item takes a place of its own. With groups
// 0, 0, 1, 2 and a limit of 2, triggers 1, 2 and 3 are active. Finding 3 empties group 1 and lets
// 4 in, but finding 1 lets nothing in, because trigger 2 still holds group 0; only finding 2 as
// well brings in 4.
TEST_F(HOSViewExtensionTest, ActivatesUpToTheGroupLimitInTriggerOrderAndTheNextAfterEachFind) {
    struct Case {
        const char* what;
        uint32_t limit;
        std::vector<int32_t> groups;  // trigger i + 1 has groups[i]; 99 stands for a dead ungrouped item
        Ids first;
        std::vector<std::pair<int32_t, Ids>> finds;  // found trigger, then the list
    };
    const std::vector<Case> cases = {
        {"ungrouped, limit 8", 8, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         {1, 2, 3, 4, 5, 6, 7, 8}, {{3, {1, 2, 4, 5, 6, 7, 8, 9}}, {1, {2, 4, 5, 6, 7, 8, 9, 10}}}},
        {"A0 B0 C1 D2, limit 2: C found", 2, {0, 0, 1, 2}, {1, 2, 3}, {{3, {1, 2, 4}}}},
        {"A0 B0 C1 D2, limit 2: A then B found", 2, {0, 0, 1, 2}, {1, 2, 3}, {{1, {2, 3}}, {2, {3, 4}}}},
        {"a group pulls in its items beyond the limit", 1, {3, -1, 3, 3}, {1, 3, 4}, {{1, {3, 4}}, {3, {4}}}},
        {"sorted by group, ungrouped first", 8, {2, -1, 0}, {2, 3, 1}, {}},
        {"a dead item is activated but not listed", 1, {99, -1}, {2}, {{2, {}}}},
        {"no limit: the list stops at 32", 100, std::vector<int32_t>(40, -1), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Trigger ids start at 1 again in each case, so the items of the case before must leave
        // the view first.
        view.triggers.clear();
        std::vector<HOSItemTrigger*> items;
        for (size_t i = 0; i < c.groups.size(); ++i) {
            // The marker 99 becomes an ordinary ungrouped item here and is killed on the next
            // line, before reset() looks at it. That case has a limit of 1 and still lists trigger
            // 2, so the dead item takes no place.
            HOSItemTrigger& made = item(static_cast<int32_t>(i + 1), c.groups[i] == 99 ? -1 : c.groups[i]);
            if (c.groups[i] == 99) made.dead = 1;
            items.push_back(&made);
        }
        // The limit has to be in place before reset(), which does the first activation.
        makeScene().activeGroupLimit = c.limit;
        scene->reset();
        // The cap is checked on the items as well as on the count: the 32nd, at index 31, is
        // activated and the 33rd is not, although the limit of 100 would admit it.
        if (c.groups.size() == 40) {
            EXPECT_EQ(scene->activeCount(), 32u);
            EXPECT_TRUE(items[31]->activatedInHOS);
            EXPECT_FALSE(items[32]->activatedInHOS);
            continue;
        }
        EXPECT_EQ(listed(), c.first);
        if (c.groups[0] == 99) {
            EXPECT_TRUE(items[0]->activatedInHOS);
        }
        for (const auto& [found, expected] : c.finds) {
            // The list is compared straight after the click, with no update() between, so the find
            // itself must bring in the replacements.
            items[static_cast<size_t>(found - 1)]->onClick();
            EXPECT_EQ(listed(), expected) << "after finding " << found;
        }
    }
}

// Pins the order of the calls: both script calls of item 2, then both of item 3, then message 18,
// and message 15 last. Item 2 leads because ungrouped items sort before group 4.
TEST_F(HOSViewExtensionTest, ARefreshAnnouncesTheActivatedItemsSetsTheRelatedTriggersAndSends15) {
    HOSItemTrigger& spoon = item(2);
    HOSItemTrigger& fork = item(3, 4);
    fork.parseRelativeTriggers("5");
    AreaTriggerDesc plain;
    // The drawer starts disabled, so that finding it enabled after reset() shows that activating
    // the fork switched on its relative trigger 5.
    plain.enabled = 0;
    IBaseAreaTrigger& drawer = add<IBaseAreaTrigger>(plain, 5, static_cast<int32_t>(TriggerType::Area));
    makeScene();
    takeCalls();

    scene->reset();
    const std::string activated2 = triggerScript(Names::kOnActivatedInHiddenObjectScene, kViewId, 2);
    const std::string activated3 = triggerScript(Names::kOnActivatedInHiddenObjectScene, kViewId, 3);
    EXPECT_EQ(takeCalls(), (Strings{"callScriptFunction " + activated2, "script " + activated2,
                                    "callScriptFunction " + activated3, "script " + activated3, "message 18",
                                    "message 15"}));
    EXPECT_TRUE(drawer.isEnabled());
    EXPECT_EQ(scene->remainingCount(), 2u);
    EXPECT_EQ(listed(), (Ids{2, 3}));

    // Another view's find changes nothing.
    GameMessage foreign(GameMessageType::HiddenObjectFound);
    // This item was never added to the view, so its message reaches the scene over the shared bus
    // but must not touch the list.
    HOSItemTrigger stranger;
    foreign.trigger = &stranger;
    game.bus.sendMessage(foreign);
    EXPECT_EQ(listed(), (Ids{2, 3}));

    // A restored game: the found item stays found; the other is announced again.
    spoon.onClick();
    takeCalls();
    scene->reset();
    EXPECT_EQ(takeCalls(), (Strings{"callScriptFunction " + activated3, "script " + activated3, "message 18",
                                    "message 15"}));
    EXPECT_EQ(scene->remainingCount(), 1u);
    EXPECT_FALSE(scene->isSuspended());
}

TEST_F(HOSViewExtensionTest, FinishesOnceForEachActivationWhenNoItemIsLeft) {
    game.runLua("define('__GeneratedL1_onViewExtensionFinished')");
    struct Case {
        const char* what;
        bool withItem;
        bool foundFirst;
    };
    for (const Case& c : {Case{"no living item: finishes on the first update", false, false},
                          Case{"the last item found", true, true}}) {
        SCOPED_TRACE(c.what);
        // Without this the second case would inherit triggers, and the first depends on there
        // being none at all.
        view.triggers.clear();
        if (c.withItem) item(2);
        makeScene().reset();
        if (c.foundFirst) {
            // With an item still to find, an update must not finish the scene; otherwise the later
            // count of one would prove nothing.
            scene->update(0.1f);
            EXPECT_FALSE(scene->finishAnnounced());
            static_cast<HOSItemTrigger*>(view.triggers[0])->onClick();
        }
        // Drops whatever the click recorded, so the finish counted below has to come from
        // update(). The second update then shows that it is not repeated.
        takeCalls();
        scene->update(0.1f);
        scene->update(0.1f);
        const Strings calls = takeCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "script __GeneratedL1_onViewExtensionFinished"), 1);
        EXPECT_TRUE(scene->finishAnnounced());
        EXPECT_TRUE(scene->suspendable);
        // Finished, but the view still passes the mouse on.
        EXPECT_FALSE(scene->isSuspended());

        // Entering the view again finishes again.
        scene->reset();
        scene->update(0.1f);
        const Strings again = takeCalls();
        EXPECT_EQ(std::count(again.begin(), again.end(), "script __GeneratedL1_onViewExtensionFinished"), 1);
    }
}

// A missing element is not treated alike for every setting. Once the HOSConfig section exists, a
// missing time or particle keeps its default, but a missing threshold becomes 0 instead of 5. With
// no file or no section, all four defaults stay.
TEST_F(HOSViewExtensionTest, TheSettingsSetTheLimitsOnceAndMissingOnesKeepTheirDefaults) {
    struct Case {
        const char* what;
        const char* document;  // null: no file
        uint32_t limit;
        float time;
        uint32_t threshold;
        const char* particle;
    };
    const Case cases[] = {
        {"no file", nullptr, 8, 5.0f, 5, "blackout_screen_fx"},
        {"no section", "<root><Other/></root>", 8, 5.0f, 5, "blackout_screen_fx"},
        {"section without the threshold", "<root><HOSConfig><maxActiveItems v=\"3\"/></HOSConfig></root>", 3, 5.0f, 0,
         "blackout_screen_fx"},
        {"complete",
         "<root><HOSConfig><maxActiveItems v=\"4\"/><clickPenaltyTime v=\"2.5\"/>"
         "<maxClickMissNumToPenalty v=\"3\"/><penaltyParticle v=\"flash_fx\"/></HOSConfig></root>",
         4, 2.5f, 3, "flash_fx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.document) world.files().addFile("hos_settings_xml", c.document);
        // Each case loads into a new scene, so no value from the case before can pass for a
        // default.
        makeScene().loadConfig(c.document ? "hos_settings_xml" : "no_such_settings_xml");
        EXPECT_EQ(scene->activeGroupLimit, c.limit);
        EXPECT_FLOAT_EQ(scene->penaltyTime, c.time);
        EXPECT_EQ(scene->missThreshold, c.threshold);
        EXPECT_EQ(scene->penaltyParticle, c.particle);
    }
}

// Follows the miss count on a clock moved by hand. The fifth miss comes at 0.8 s and starts the
// penalty; the sixth, at 1.8 s, takes the count above the threshold of 5, and from then on
// onMouse() returns 2. The time runs from the fifth miss, not the sixth: at 5.6 s only 4.8 s have
// passed, and at 5.9 s it is 5.1 s and the count is cleared.
TEST_F(HOSViewExtensionTest, ThePenaltyTimelineOnTheHardDifficulty) {
    // The clock must exist before the scene is made, because the scene measures its penalty time
    // from then on.
    QXTest::FakeClock clock;
    game.profileDifficulty = 1;
    describeFull();
    item(2);
    makeScene();
    view.loadContent();
    ASSERT_NE(scene->penaltyEffect(), nullptr);
    EXPECT_FALSE(scene->penaltyEffect()->mPlaying);
    scene->reset();

    // Each step: seconds passed, the view's last input result, then what the scene shows.
    struct Step {
        const char* what;
        double seconds;
        int32_t input;
        uint32_t misses;
        int32_t onMouse;
        bool effectPlaying;
    };
    const Step steps[] = {
        {"miss 1", 0.1, 2, 1, 0, false},
        {"a frame without input counts nothing", 0.1, 0, 1, 0, false},
        {"a found item clears the count", 0.1, 1, 0, 0, false},
        {"miss 1 again", 0.1, 2, 1, 0, false},
        {"miss 2", 0.1, 2, 2, 0, false},
        {"miss 3", 0.1, 2, 3, 0, false},
        {"miss 4", 0.1, 2, 4, 0, false},
        {"miss 5 starts the penalty", 0.1, 2, 5, 0, true},
        {"miss 6 within 5 s swallows clicks", 1.0, 2, 6, 2, true},
        {"swallowed clicks count nothing more", 2.0, 2, 6, 2, true},
        {"still within 5 s of the fifth", 1.8, 0, 6, 2, true},
        {"5 s after the fifth the count is cleared", 0.3, 0, 0, 0, true},
    };
    uint32_t before = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        clock.advance(s.seconds);
        // The view leaves its last input result for the scene to pick up: 2 for a miss, 1 for a
        // found item, 0 for nothing.
        view.lastInputResult = s.input;
        takeCalls();
        // A step of zero seconds shows that the penalty follows the clock and not the time passed
        // to update().
        scene->update(0.0f);
        EXPECT_EQ(scene->missCount(), s.misses);
        EXPECT_EQ(scene->onMouse(InputSnapshot{}), s.onMouse);
        EXPECT_EQ(scene->penaltyEffect()->mPlaying, s.effectPlaying);
        const Strings calls = takeCalls();
        const bool sound = std::find(calls.begin(), calls.end(), "playEventSound 6") != calls.end();
        // The sound depends on the count before this step: the sixth miss, with 5 before it, is
        // still heard, while the swallowed click after it, with 6 before it, is silent.
        EXPECT_EQ(sound, s.input == 2 && before <= 5) << "the miss sound";
        before = s.misses;
        // The result is read once.
        EXPECT_EQ(view.lastInputResult, 0);
    }
}

// Checks the two settings under which onMouse() must go on returning 0 or the count stays at 0,
// however often the player misses.
TEST_F(HOSViewExtensionTest, OnTheEasyDifficultyAndWithAThresholdOf0ClicksAreNeverSwallowed) {
    QXTest::FakeClock clock;
    item(2);
    makeScene().reset();
    // Easy (no profile plays as easy): the sound only.
    for (int i = 0; i < 10; ++i) {
        view.lastInputResult = 2;
        scene->update(0.0f);
    }
    EXPECT_EQ(scene->missCount(), 0u);
    EXPECT_EQ(std::count(game.calls.begin(), game.calls.end(), "playEventSound 6"), 10);

    // Hard with a threshold of 0: once the penalty time has passed since the scene was made, each
    // counted miss is cleared in the same update.
    game.profileDifficulty = 1;
    scene->missThreshold = 0;
    // 5.5 s is past the default penalty time of 5 s. The clock moves only once, yet all five
    // misses are cleared, so a miss at threshold 0 does not restart the time.
    clock.advance(5.5);
    for (int i = 0; i < 5; ++i) {
        view.lastInputResult = 2;
        scene->update(0.0f);
        EXPECT_EQ(scene->missCount(), 0u);
        EXPECT_EQ(scene->onMouse(InputSnapshot{}), 0);
    }
}

TEST_F(HOSViewExtensionTest, AFoundItemDisappearsWithItsEffectAndItsNodeHidden) {
    describeFull();
    // The manager is never handed to the scene, which reaches it by itself; it therefore has to
    // exist before the first click.
    HOSItemDisapperenceEffectManager effects;
    HOSItemTrigger& spoon = item(2, -1, "spoon");
    HOSItemTrigger& plain = item(3, -1, "plain");
    HOSItemTrigger& missing = item(4, -1, "nowhere");
    makeScene();
    view.loadContent();
    scene->reset();
    takeCalls();

    spoon.onClick();
    const Strings calls = takeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "setNodeEnabled 1 spoon 0"), calls.end());
    EXPECT_EQ(effects.activeCount(), 1);
    EXPECT_EQ(effects.slots()[0].owner, scene.get());
    // The sprite's image is 40 by 20, so a grid of 20 by 10 cuts it into cells of 2 by 2 pixels.
    EXPECT_EQ(effects.slots()[0].columns, 20u);
    EXPECT_EQ(effects.slots()[0].rows, 10u);
    // No sprite node or no node: no effect, and the item still leaves the list.
    plain.onClick();
    missing.onClick();
    EXPECT_EQ(effects.activeCount(), 1);
    EXPECT_EQ(listed(), Ids{});

    // The scene drives its own slots to their end.
    for (int i = 0; i < 18; ++i) scene->update(0.1f);
    EXPECT_EQ(effects.activeCount(), 0);
    view.unloadContent();
    EXPECT_EQ(scene->penaltyEffect(), nullptr);
}

// The makers are registered through a static function and so outlast a single factory. Registering
// a null maker first gives the test a known start even if the hub's makers were installed earlier
// in the same process. The return value tells whether the class name is known, not whether a maker
// was given.
TEST_F(HOSViewExtensionTest, TheViewFactoryMakesItByItsClassNameOnceTheHubHasRegisteredIt) {
    ViewFactory factory;
    View hall;
    // The views do not know the features above them: without the hub's maker the name makes nothing.
    ASSERT_TRUE(ViewFactory::registerExtensionMaker("HOSViewExtension", nullptr));
    EXPECT_EQ(factory.createViewExtension(hall, "HOSViewExtension", ""), nullptr);
    EXPECT_FALSE(ViewFactory::registerExtensionMaker("NoSuchViewExtension", nullptr));
    registerViewExtensionClasses();
    IViewExtension* made = factory.createViewExtension(hall, "HOSViewExtension", "");
    ASSERT_NE(made, nullptr);
    auto* hos = dynamic_cast<HOSViewExtension*>(made);
    ASSERT_NE(hos, nullptr);
    EXPECT_EQ(made->owner, &hall);
    EXPECT_EQ(hall.extension, made);
    EXPECT_EQ(made->getType(), IViewExtension::kTypeHiddenObjectScene);
    // Made while a host is installed: it listens to the bus from the start.
    EXPECT_TRUE(game.bus.hasListener(hos));
}

}  // namespace
}  // namespace HOG::Testing
