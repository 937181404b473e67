// The view: its description, loading and unloading each content, the highlights, activation and
// deactivation order from the call journal, the extension's announcements and the frame's steps.
#include "game/core/game_state/views/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "animationeditor/scene_node.h"
#include "game/core/game_state/views/animation_state_journal.h"
#include "game/core/game_state/triggers/hos_item_trigger.h"
#include "game/core/game_state/triggers/trigger_object.h"
#include "particles/particle_fx.h"
#include "sprite/animation.h"
#include "sprite/sprite.h"
#include "ui/ui_widget.h"
#include "view_test_world.h"

namespace HOG::Testing {
namespace {

using Strings = std::vector<std::string>;
namespace Names = ScriptNames;

TEST_F(ViewTest, DescriptionNamesAreCutAndPointsAreHalfOpen) {
    ViewDesc desc;
    // Both names must end up with 63 characters, leaving one place for the terminator. 64 is the
    // shortest length that gets cut, so the scene file checks the exact edge.
    desc.name = std::string(90, 'n');
    desc.sceneFile = std::string(64, 's');
    desc.id = 7;
    desc.positionX = 10;
    desc.positionY = 20;
    desc.sizeX = 30;
    desc.sizeY = 40;
    desc.type = View::kTypeCloseUp;
    desc.doNotUnloadResources = true;
    View fresh;
    EXPECT_TRUE(fresh.closeOnOutsideClick);
    fresh.initFromDesc(desc);
    EXPECT_EQ(fresh.nameText(), std::string(63, 'n'));
    EXPECT_EQ(std::string(fresh.sceneFile), std::string(63, 's'));
    EXPECT_EQ(fresh.id, 7);
    EXPECT_TRUE(fresh.isCloseUp());
    // A new view starts with this on, and the description, where the test leaves it unset, turns
    // it off: initFromDesc overwrites the constructor's default.
    EXPECT_FALSE(fresh.closeOnOutsideClick);
    EXPECT_TRUE(fresh.doNotUnloadResources);
    // The view covers x from 10 up to 40 and y from 20 up to 60. The left and top edges belong to
    // it, the right and bottom edges do not, so two views side by side never both contain a point.
    const struct {
        float x, y;
        bool inside;
    } points[] = {{10, 20, true}, {39.9f, 59.9f, true}, {40, 30, false}, {20, 60, false}, {9.9f, 30, false}};
    for (const auto& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(fresh.containsPoint({p.x, p.y}), p.inside);
    }
}

TEST(ViewHintDepthTest, AllBitsSetMeansNotEnteredAndLiesAboveEveryDepth) {
    // The type has to be unsigned: as a signed number, all bits set would be -1, below every
    // depth, and no view would ever be entered.
    static_assert(std::is_same_v<decltype(View::hintDepth), uint32_t>);
    View view;
    view.hintDepth = UINT32_MAX;
    // The search enters a view only from a depth below its own: every depth is below "not entered".
    for (uint32_t depth : {0u, 1u, 255u, UINT32_MAX - 1}) EXPECT_LT(depth, view.hintDepth) << depth;
    view.hintDepth = 3;
    // A view already entered at depth 3 is not entered again from depth 3, only from a smaller
    // one, which keeps a search from going round in circles.
    EXPECT_FALSE(3u < view.hintDepth);
}

TEST_F(ViewTest, FindTriggerGivesTheFirstOfAnId) {
    auto& first = add<AreaTrigger>({}, 3, 0);
    // A second trigger with the same id is allowed; the one added first is found, so the order of
    // adding matters.
    add<AreaTrigger>({}, 3, 0);
    EXPECT_EQ(view.findTrigger(3), &first);
    EXPECT_EQ(view.findTrigger(4), nullptr);
}

TEST_F(ViewTest, LoadsEveryContentAndUnloadsItAll) {
    describeFull();
    JournalExtension extension(game.calls);
    view.extension = &extension;
    view.loadContent();
    ASSERT_TRUE(view.isLoaded());
    ASSERT_NE(view.backgroundSprite(), nullptr);
    ASSERT_NE(view.uiWindow(), nullptr);
    EXPECT_EQ(view.uiWindow()->ownerDrawn, 1);
    ASSERT_NE(view.sceneRoot(), nullptr);
    EXPECT_TRUE(view.sceneRoot()->isPlaying());
    EXPECT_NE(view.returnAnimation, nullptr);
    EXPECT_EQ(takeCalls(), (Strings{"extension onLoad"}));
    // Loading twice must not create the content or announce the load a second time.
    view.loadContent();  // already loaded: nothing more
    EXPECT_TRUE(takeCalls().empty());

    // These three values belong to the player's visit and not to the content, so they are set here
    // to show that they survive the unload. A view that is still pending can then activate after
    // it is loaded again.
    view.activationPending = true;
    view.visits = 3;
    view.active = true;
    view.carriedNode = AE::findSceneNode(view.sceneRoot(), "cup");
    view.returningTrigger = &add<TriggerObject>({}, 4, 1);
    QXTest::LogCapture log;
    view.unloadContent();
    EXPECT_FALSE(view.isLoaded());
    EXPECT_EQ(view.backgroundSprite(), nullptr);
    EXPECT_EQ(view.uiWindow(), nullptr);
    EXPECT_EQ(view.sceneRoot(), nullptr);
    EXPECT_EQ(view.returnAnimation, nullptr);
    // The carried object pointed into the deleted scene.
    EXPECT_EQ(view.carriedNode, nullptr);
    EXPECT_EQ(view.returningTrigger, nullptr);
    EXPECT_TRUE(view.activationPending);
    EXPECT_TRUE(view.active);
    EXPECT_EQ(view.visits, 3);
    // Unloading logs this message when there is no window to delete, so its absence shows that the
    // window was really found and removed.
    EXPECT_FALSE(log.contains("Failed to delete widget"));
    EXPECT_EQ(takeCalls(), (Strings{"extension onUnload"}));
    view.unloadContent();  // not loaded: nothing
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(QX::SpriteManager<QX::Sprite>::instance().count(), 0u);
    // The view belongs to the fixture and outlives the local extension, so the pointer is cleared
    // before the extension goes out of scope.
    view.extension = nullptr;
}

TEST_F(ViewTest, AViewWithOneFileOfAPairGetsNeitherContent) {
    ViewDesc desc;
    desc.id = kViewId;
    // Each pair gets only one half: a background file without its table, and a UI table without
    // its file.
    desc.backgroundFile = "bg_lua";
    desc.uiTable = "window";
    view.initFromDesc(desc);
    view.loadContent();
    // Loaded means that loading has run, not that any content exists. Code using a loaded view
    // still has to check each content pointer for null.
    EXPECT_TRUE(view.isLoaded());
    EXPECT_EQ(view.backgroundSprite(), nullptr);
    EXPECT_EQ(view.uiWindow(), nullptr);
    EXPECT_EQ(view.sceneRoot(), nullptr);
    QXTest::LogCapture log;
    view.unloadContent();
    EXPECT_TRUE(log.contains("Failed to delete widget: <EMPTY>"));
}

TEST_F(ViewTest, MissingContentFilesGiveAViewWithoutThem) {
    ViewDesc desc;
    desc.id = kViewId;
    desc.backgroundFile = "no_lua";
    desc.backgroundTable = "bg";
    desc.uiFile = "no_ui_lua";
    desc.uiTable = "window";
    desc.sceneFile = "no_scene_xml";
    view.initFromDesc(desc);
    QXTest::LogCapture log;
    // Here all the names are given but the files are absent. The load still completes, with a null
    // pointer for each content that could not be made.
    view.loadContent();
    EXPECT_TRUE(view.isLoaded());
    EXPECT_EQ(view.backgroundSprite(), nullptr);
    EXPECT_EQ(view.uiWindow(), nullptr);
    EXPECT_EQ(view.sceneRoot(), nullptr);
}

TEST_F(ViewTest, OnlyTheFirstSixteenHighlightTriggersGetAnEffectAndUnloadingGivesThemBack) {
    AreaTriggerDesc lit;
    lit.backlightParticleFX = "glow_fx";
    lit.enabled = 1;
    // This trigger comes first but takes no highlight slot, so slot i below still belongs to the
    // trigger with id i.
    add<AreaTrigger>({}, 100, 0);  // no effect named
    // The ids run from 0 to 16; slots 0 to 15 are filled and the trigger with id 16 gets none.
    for (int32_t i = 0; i < 17; ++i) add<AreaTrigger>(lit, i, 0);
    view.loadContent();
    ASSERT_EQ(view.highlightCount(), View::kMaxHighlights);
    for (uint32_t i = 0; i < View::kMaxHighlights; ++i) {
        EXPECT_NE(view.highlight(i).effect, nullptr);
        EXPECT_EQ(view.highlight(i).trigger, view.findTrigger(static_cast<int32_t>(i)));
    }
    view.unloadContent();
    EXPECT_EQ(view.highlightCount(), 0u);
    EXPECT_EQ(view.highlight(0).effect, nullptr);
    // The effects go back to the particle manager for reuse, one for each slot that was filled.
    EXPECT_EQ(world.particles().recycledCount("glow_fx"), View::kMaxHighlights);
}

TEST_F(ViewTest, ActivationRunsItsStepsInOrder) {
    describeFull();
    JournalExtension extension(game.calls);
    extension.owner = &view;
    view.extension = &extension;
    AreaTriggerDesc lit;
    lit.backlightParticleFX = "glow_fx";
    auto& first = add<AreaTrigger>(lit, 1, 0);
    add<AreaTrigger>({}, 2, 0);
    define(Names::kAreaOnLocationShowed, 1);
    define(Names::kAreaOnLocationShowed, 2);
    game.runLua("define('__Generated_L1_onActivate')");
    view.loadContent();
    // The window is disabled and the scene stopped on purpose, so that finding them enabled and
    // playing later proves that activation did it.
    view.uiWindow()->disable();
    view.sceneRoot()->stop();
    // A journal record for the scene: replayed after the triggers' own steps.
    game.animationJournal.add(AnimationStateRecord(kViewId, AnimationStateRecord::kEnable, "spoon", 1));
    takeCalls();

    view.activationPending = true;
    // Activation is not called directly: the first frame of a loaded view with the pending flag
    // set performs it.
    view.update(0.0f);
    // The view's own script runs before its triggers, which follow in the order they were added.
    // The listener's message comes next, and the extension is reset last.
    EXPECT_EQ(takeCalls(), (Strings{"script __Generated_L1_onActivate", script(Names::kAreaOnLocationShowed, 1),
                                    script(Names::kAreaOnLocationShowed, 2), "message 14", "extension reset"}));
    EXPECT_FALSE(view.activationPending);
    EXPECT_TRUE(view.active);
    EXPECT_TRUE(view.sceneRoot()->isPlaying());
    EXPECT_TRUE(AE::findSceneNode(view.sceneRoot(), "spoon")->isEnabled());
    EXPECT_EQ(view.uiWindow()->enabled, 1);
    EXPECT_EQ(game.listener.received.back().extension, &extension);
    EXPECT_EQ(view.highlight(0).trigger, &first);
    // The window is placed and shown by the frame.
    EXPECT_EQ(view.uiWindow()->position.x, 100);
    // The frame that activates the view also goes on to update the extension, so no frame is lost.
    EXPECT_EQ(extension.updates, 1);

    view.update(0.0f);  // activation ran once
    EXPECT_TRUE(takeCalls().empty());
    view.extension = nullptr;
}

TEST_F(ViewTest, AViewNotLoadedStaysPendingAndActivatesInTheFrameAfterTheLoad) {
    game.runLua("define('__Generated_L1_onActivate')");
    view.activationPending = true;
    // Neither update nor render may activate a view without content. The flag has to stay set, or
    // the activation would be lost once the load finishes.
    view.update(0.0f);
    view.render();
    EXPECT_TRUE(view.activationPending);
    EXPECT_FALSE(view.active);
    EXPECT_TRUE(takeCalls().empty());
    view.loadContent();
    // Only render is called after the load, which shows that activation does not depend on update
    // running first.
    view.render();
    EXPECT_TRUE(view.active);
    EXPECT_EQ(takeCalls(), (Strings{"script __Generated_L1_onActivate"}));
}

// An extension that counts the input it gets and leaves it to the hot spots.
class CountingExtension : public TestViewExtension {
public:
    int32_t onMouse(const InputSnapshot&) override {
        ++presses;
        return kInputNotTaken;
    }
    int presses = 0;
};

TEST_F(ViewTest, AViewLoadedButNotYetActivatedTakesNoInputUntilItsFrameActivatesIt) {
    CountingExtension extension;
    extension.owner = &view;
    view.extension = &extension;
    AreaTriggerDesc spot;
    // The spot is centred on (100, 100), exactly where the click below is pressed and released, so
    // only the missing activation can keep it from being hit.
    spot.centerX = 100;
    spot.centerY = 100;
    spot.sizeX = 100;
    spot.sizeY = 100;
    spot.enabled = 1;
    add<AreaTrigger>(spot, 1, 0);
    define(Names::kAreaOnClick, 1);
    view.loadContent();
    // Opened again after the streamer loaded it anew: neither the extension nor the hot spot hears
    // the press of the frame before its activation.
    view.activationPending = true;
    InputSnapshot click;
    click.x = click.downX = 100;
    click.y = click.downY = 100;
    click.leftReleased = true;
    EXPECT_EQ(view.processInput(click), 0);
    EXPECT_EQ(extension.presses, 0);
    // A hot spot's script runs from the task queue, so the queue has to be run before the journal
    // can show that no click was heard.
    game.tasks().update();
    const Strings before = takeCalls();
    EXPECT_EQ(std::count(before.begin(), before.end(), script(Names::kAreaOnClick, 1)), 0);
    view.update(0.0f);
    EXPECT_TRUE(view.active);
    takeCalls();
    // The same click now counts. The extension sees it first and does not take it, so it goes on
    // to the hot spot and the result is 1.
    EXPECT_EQ(view.processInput(click), 1);
    EXPECT_EQ(extension.presses, 1);
    game.tasks().update();
    EXPECT_EQ(takeCalls(), (Strings{script(Names::kAreaOnClick, 1)}));
    view.extension = nullptr;
}

TEST_F(ViewTest, DeactivationDisablesTheWindowAndTellsTheExtension) {
    describeFull();
    JournalExtension extension(game.calls);
    view.extension = &extension;
    game.runLua("define('__Generated_L1_onDeactivate')");
    view.loadContent();
    // The flags are set by hand, without an activation, so the journal holds only the calls of the
    // deactivation. Both must be cleared, including a pending activation that has not run yet.
    view.active = true;
    view.activationPending = true;
    takeCalls();
    view.deactivate();
    EXPECT_FALSE(view.active);
    EXPECT_FALSE(view.activationPending);
    EXPECT_EQ(view.uiWindow()->enabled, 0);
    // The view's script comes first, then the message to the listener, then the extension.
    EXPECT_EQ(takeCalls(), (Strings{"script __Generated_L1_onDeactivate", "message 14", "extension onDeactivate"}));
    // Activation sends the same message with the extension in it; here it carries null, which
    // tells the listener that there is none any more.
    EXPECT_EQ(game.listener.received.back().extension, nullptr);
    view.extension = nullptr;
}

TEST_F(ViewTest, ASuspendedOrUnannouncedExtensionStillGetsResetAndDeactivation) {
    // Each case blocks the message for one reason only: the first is suspended with hint skip on,
    // the second is not suspended but has hint skip off.
    const struct {
        const char* what;
        bool suspended;
        bool hintSkip;
    } cases[] = {{"suspended", true, true}, {"no hint skip", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JournalExtension extension(game.calls);
        extension.suspendable = c.suspended;
        extension.suspendRequest = c.suspended;
        extension.hintSkipEnabled = c.hintSkip;
        extension.skipRequested = true;
        view.extension = &extension;
        view.loadContent();
        takeCalls();
        view.activate();
        // It was set to true above, so activation must have cleared a skip request left from
        // before.
        EXPECT_FALSE(extension.skipRequested);
        view.deactivate();
        const Strings calls = takeCalls();
        // The journal was last emptied before the activation, so this covers both activating and
        // deactivating.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "message 14"), 0);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "extension reset"), 1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "extension onDeactivate"), 1);
        // Unloading here lets the next case load the view afresh with its own extension, and
        // detaching follows because the extension ends with this round of the loop.
        view.unloadContent();
        view.extension = nullptr;
    }
}

TEST_F(ViewTest, ObjectAndHiddenObjectNodesFollowTheirTriggersOnActivation) {
    describeFull();
    AreaTriggerDesc objectDesc;
    objectDesc.sceneObjectTriggerSceneNode = "cup";
    auto& object = add<TriggerObject>(objectDesc, 1, 1);
    AreaTriggerDesc itemDesc;
    itemDesc.hosItemTriggerItemSceneNode = "spoon";
    itemDesc.dead = 1;
    add<HOSItemTrigger>(itemDesc, 2, 5);
    view.loadContent();
    AE::ISceneNode* cup = AE::findSceneNode(view.sceneRoot(), "cup");
    AE::ISceneNode* spoon = AE::findSceneNode(view.sceneRoot(), "spoon");
    // The item is dead, so its node must end up disabled. Enabling it first makes sure that
    // activation has something to change.
    spoon->setEnabled(true);
    QXTest::LogCapture log;
    view.activate();
    EXPECT_TRUE(cup->isEnabled());
    EXPECT_FALSE(spoon->isEnabled());
    // One record for each trigger with a node, in the order the triggers were added: flag 1 for
    // the live object and flag 0 for the dead item.
    ASSERT_EQ(game.animationJournal.count(), 2u);
    EXPECT_STREQ(game.animationJournal.record(0).name, "cup");
    EXPECT_EQ(game.animationJournal.record(0).flag, 1);
    EXPECT_STREQ(game.animationJournal.record(1).name, "spoon");
    EXPECT_EQ(game.animationJournal.record(1).flag, 0);
    // The depth is back at zero, so each start of the journal's reapplying was matched by an end.
    EXPECT_EQ(game.animationJournal.reapplyDepth(), 0);

    // A later activation with the object used up: the record already there is kept under suppression,
    // so the journal's replay puts the old state back last.
    object.dead = 1;
    view.activate();
    EXPECT_EQ(game.animationJournal.count(), 2u);
    EXPECT_EQ(game.animationJournal.record(0).flag, 1);
}

TEST_F(ViewTest, HighlightsFollowTheirTriggersAndDrawOnlyOnEasy) {
    EXPECT_TRUE(View::highlightsDrawnOn(0));
    EXPECT_FALSE(View::highlightsDrawnOn(1));
    EXPECT_FALSE(View::highlightsDrawnOn(2));
    world.files().addFile("sparks_fx", glowEffect("<mSpriteFileName v=\"bg_lua\"/><mSpriteTableName v=\"bg\"/>"));

    AreaTriggerDesc lit;
    lit.backlightParticleFX = "sparks_fx";
    lit.enabled = 1;
    lit.centerX = 40;
    auto& trigger = add<AreaTrigger>(lit, 1, 0);
    view.position = {100, 50};
    view.loadContent();
    view.activationPending = true;
    // The first step activates the view, and the rest give the effect time to emit before anything
    // is drawn.
    for (int i = 0; i < 5; ++i) view.update(0.1f);
    ASSERT_EQ(view.highlightCount(), 1u);
    // Empties the collected vertices so that each case below sees only what its own render adds.
    world.frame().takeVertices();

    const struct {
        const char* what;
        int32_t difficulty;  // of the current profile, -1 for none
        bool drawn;
    } cases[] = {{"easy", 0, true}, {"no profile", -1, true}, {"hard", 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a profile the highlights are drawn as on easy, so -1 must not be treated like a
        // harder level.
        game.profileDifficulty = c.difficulty;
        view.update(0.1f);
        view.render();
        EXPECT_EQ(!world.frame().takeVertices().empty(), c.drawn);
    }
    // The trigger's centre is relative to the view, so the view's position is added: 40 + 100
    // gives 140.
    EXPECT_EQ(view.highlight(0).effect->mPosition.x, trigger.center.x + view.position.x);

    // A used-up trigger's highlight stops emitting and runs out.
    trigger.dead = 1;
    // The last case left the difficulty on hard, where nothing is drawn anyway. Going back to easy
    // makes the empty result below depend on the trigger alone.
    game.profileDifficulty = 0;
    // Thirty steps of 0.1 make 3 seconds, long enough for the particles already emitted to die.
    for (int i = 0; i < 30; ++i) view.update(0.1f);
    view.render();
    EXPECT_TRUE(world.frame().takeVertices().empty());
}

}  // namespace
}  // namespace HOG::Testing
