// The game hub over fake views: the lock, autosave, input routing, the masked drawing of the view
// stack, completion, cut scenes, and building and tearing down its parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "animationeditor/scene_node.h"
#include "app/main_window.h"
#include "game/core/app_state_manager.h"
#include "game/core/authors_movie.h"
#include "game/core/game_cursor_manager.h"
#include "game/core/game_state/hub/game_test_world.h"
#include "game/core/game_state/hidden_objects/hos_item_disapperence_effect_manager.h"
#include "game/core/game_state/in_game_ui/in_game_menu.h"
#include "game/core/game_state/in_game_ui/in_game_ui.h"
#include "game/core/game_state/in_game_ui/ui_message_manager.h"
#include "game/core/game_state/inventory/inventory.h"
#include "game/core/game_state/saves/profile.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "game/core/game_state/views/test_view_extension.h"
#include "game/core/game_state/tutorial/tutorial.h"
#include "game/support/stand_in_app_state.h"
#include "platform/render_device.h"
#include "support/scene_builder.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"

namespace HOG::Testing {
namespace {

using QX::Platform::Compare;
using QX::Platform::RenderState;

std::string renderState(RenderState state, uint32_t value) {
    return "renderState " + std::to_string(static_cast<int>(state)) + " " + std::to_string(value);
}

// A close-up over L1 at (100, 100)-(300, 300).
FakeView closeUp(const std::string& name, int32_t id) {
    FakeView view(name, id, GameViewAccess::kCloseUp);
    view.rect = QX::Rect(100.0f, 100.0f, 300.0f, 300.0f);
    return view;
}

class GameTest : public ::testing::Test {
protected:
    GameTest() { w.makeGame(); }

    Game& game() { return *w.game; }

    GameTestWorld w;
    FakeView l1{"L1", 1};
    FakeView l2{"L2", 2};
};

TEST_F(GameTest, LockTimeCountsDownUnlessTheFlagHoldsIt) {
    struct Case {
        float lockTime;
        bool flag;
        float dt;
        float expected;
    };
    for (const Case& c :
         {Case{0.25f, false, 0.1f, 0.15f}, Case{0.25f, true, 0.1f, 0.25f}, Case{0.05f, false, 0.1f, 0.0f}}) {
        game().addLockTime(-game().lockTime());
        game().addLockTime(c.lockTime);
        game().setLockFlag(c.flag);
        game().update(c.dt);
        EXPECT_NEAR(game().lockTime(), c.expected, 1e-6f) << c.lockTime << " " << c.flag;
    }
}

TEST_F(GameTest, TheLockHoldsFromEpsilonAndIgnoresNonFiniteAdditions) {
    const float epsilon = std::numeric_limits<float>::epsilon();
    game().addLockTime(epsilon / 2.0f);
    EXPECT_FALSE(game().isLocked());
    game().addLockTime(epsilon / 2.0f);
    EXPECT_TRUE(game().isLocked());

    // A negative delay shortens the lock; the countdown brings it back to 0.
    game().addLockTime(-1.0f);
    EXPECT_FALSE(game().isLocked());
    game().update(0.1f);
    EXPECT_EQ(game().lockTime(), 0.0f);
    for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()}) {
        w.log.clear();
        game().addLockTime(bad);
        EXPECT_EQ(game().lockTime(), 0.0f);
        EXPECT_TRUE(w.log.contains("WARNING: Game::addLockTime")) << bad;
    }
    // Each finite, their sum not.
    const float huge = std::numeric_limits<float>::max();
    game().addLockTime(huge);
    w.log.clear();
    game().addLockTime(huge);
    EXPECT_EQ(game().lockTime(), huge);
    EXPECT_TRUE(w.log.contains("WARNING: Game::addLockTime"));
    game().setLockFlag(true);
    EXPECT_TRUE(game().isLocked());
}

TEST_F(GameTest, AutosaveRunsInTheFirstFrameAboveTheMinuteAndRestarts) {
    for (bool saving : {true, false}) {
        game().savingEnabled = saving;
        w.journal.clear();
        // 120 frames of 0.5 s are exactly 60 s: not above the period yet.
        for (int frame = 0; frame < 120; ++frame) game().update(0.5f);
        EXPECT_EQ(w.count("saveProfileOptions"), 0u);
        game().update(0.5f);
        EXPECT_EQ(w.count("saveGame"), saving ? 1u : 0u);
        EXPECT_EQ(w.count("saveProfileOptions"), 1u);
        EXPECT_EQ(game().autosaveTimer(), 0.0f);
    }
}

TEST_F(GameTest, AnEmptyStackRunsInputUpdateAndDrawingWithoutATopView) {
    w.mouseAt(10, 10, true);
    game().update(0.1f);
    w.mouseAt(10, 10, false, true);  // the left released, the right pressed
    game().update(0.1f);
    game().render();
    EXPECT_EQ(game().getActiveView(), nullptr);
    EXPECT_TRUE(game().lastInput().leftReleased);
    // The right button is still handled: message 4 goes out.
    EXPECT_NE(std::find(w.messages.types.begin(), w.messages.types.end(), 4u), w.messages.types.end());
    EXPECT_TRUE(game().isTopViewActive());
}

TEST_F(GameTest, EnteringWithoutASavedGameOpensTheFirstViewOrLogsItsAbsence) {
    game().onActivate();
    EXPECT_TRUE(w.log.contains("[***GAME ERROR***]: Failed to open view: location01"));
    EXPECT_EQ(game().getActiveView(), nullptr);

    FakeView first{"location01", 10};
    w.viewList.push_back(&first);
    w.journal.clear();
    game().onActivate();
    EXPECT_EQ(game().getActiveView(), handleOf(first));
    EXPECT_EQ(w.journal.front(), "loadGame");
    EXPECT_EQ(w.count("activate location01"), 1u);
    EXPECT_EQ(w.count("fadeIn start"), 1u);
    EXPECT_EQ(w.count("streamer resume"), 1u);
}

TEST_F(GameTest, ThreeCloseUpsOverALocationDrawDimmedThroughTheirMasks) {
    FakeView c1 = closeUp("C1", 11), c2 = closeUp("C2", 12), c3 = closeUp("C3", 13);
    for (FakeView* view : {&l1, &c1, &c2, &c3}) w.push(*view);
    QX::Platform::RecordingRenderDevice& device = w.world.device();
    device.calls.clear();
    game().render();
    w.world.renderSystem().flush();

    const std::string stencilOn = renderState(RenderState::StencilEnable, 1);
    const std::string stencilOff = renderState(RenderState::StencilEnable, 0);
    const std::string always = renderState(RenderState::StencilFunc, static_cast<uint32_t>(Compare::Always));
    const std::string equal = renderState(RenderState::StencilFunc, static_cast<uint32_t>(Compare::Equal));
    const std::string colourOff = renderState(RenderState::ColorWriteEnable, 0);
    const std::string colourOn = renderState(RenderState::ColorWriteEnable, 15);
    std::vector<std::string> seen;
    for (const std::string& call : device.calls) {
        const bool kept = call.rfind("view ", 0) == 0 || call.rfind("window ", 0) == 0 || call.rfind("fade", 0) == 0 ||
                          call.rfind("clear ", 0) == 0 || call.rfind("drawIndexedPrimitive", 0) == 0 ||
                          call == stencilOn || call == stencilOff || call == always || call == equal ||
                          call == colourOff || call == colourOn;
        if (kept) seen.push_back(call.rfind("drawIndexedPrimitive", 0) == 0 ? "draw" : call);
    }

    std::vector<std::string> expected{"fadeIn beginView", "fadeOut beginView", "view L1",       "window L1",
                                      "fadeIn endView",   "fadeOut endView",   "fadeIn render", "fadeOut render"};
    for (const char* name : {"C1", "C2", "C3"}) {
        // The dim quad waits in the batch across the stencil clear and is drawn, unmasked, by the
        // mask's first flush; then the mask, then the view through it.
        for (const std::string& line : {std::string("clear 4 00000000"), std::string("draw"), stencilOn, always,
                                        colourOff, std::string("draw"), stencilOff, colourOn, stencilOn, equal,
                                        "view " + std::string(name), stencilOff, "window " + std::string(name)})
            expected.push_back(line);
    }
    expected.push_back("draw");  // the loading image, over the views
    EXPECT_EQ(seen, expected);

    // The dim quad is drawn without the stencil test and the mask without colour writes.
    std::vector<std::pair<bool, uint32_t>> draws;
    for (const auto& draw : device.draws) draws.emplace_back(draw.stencilEnable, draw.colorWriteMask);
    ASSERT_GE(draws.size(), 7u);
    for (size_t i = draws.size() - 7; i + 1 < draws.size(); i += 2) {
        EXPECT_FALSE(draws[i].first);
        EXPECT_EQ(draws[i + 1].second, 0u);
        EXPECT_TRUE(draws[i + 1].first);
    }
}

TEST_F(GameTest, AtMostFiveViewsAreUpdatedAndDrawn) {
    std::vector<FakeView> closeUps;
    for (int i = 0; i < 6; ++i) closeUps.push_back(closeUp("C" + std::to_string(i), 20 + i));
    for (FakeView& view : closeUps) w.push(view);
    game().update(0.1f);
    game().render();
    EXPECT_EQ(w.count("update C0"), 0u);
    EXPECT_EQ(w.count("render C0"), 0u);
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(w.count("update C" + std::to_string(i)), 1u);
        EXPECT_EQ(w.count("render C" + std::to_string(i)), 1u);
    }
    // Drawn from the lowest collected one up.
    EXPECT_LT(std::find(w.journal.begin(), w.journal.end(), "render C1"),
              std::find(w.journal.begin(), w.journal.end(), "render C5"));
}

TEST_F(GameTest, AnOpenNotebookAboveFullAlphaHidesTheViews) {
    w.push(l1);
    game().inGameUI().notebook().setOpened(true);
    for (float alpha : {1.0f, 0.99f}) {
        game().inGameUI().notebook().setWindowAlpha(alpha);
        w.journal.clear();
        game().render();
        EXPECT_EQ(w.count("render L1"), alpha > 0.99f ? 0u : 1u) << alpha;
    }
}

TEST(GameInputTest, AReleaseOutsideACloseUpClosesItUnlessSettingOrLockForbids) {
    struct Case {
        const char* what;
        bool withCloseUp;
        bool setting;
        int32_t viewChangeLock;
        bool closed;
    };
    for (const Case& c :
         {Case{"close-up, setting on", true, true, 0, true}, Case{"setting off", true, false, 0, false},
          Case{"view changes locked", true, true, 1, false}, Case{"a location alone", false, true, 0, false}}) {
        GameTestWorld world;
        Game& hub = world.makeGame();
        FakeView location{"L1", 1};
        location.closesOnOutsideClick = c.setting;
        location.rect = QX::Rect(0.0f, 0.0f, 400.0f, 400.0f);
        FakeView c1 = closeUp("C1", 11);
        c1.closesOnOutsideClick = c.setting;
        world.push(location);
        if (c.withCloseUp) world.push(c1);
        for (int32_t i = 0; i < c.viewChangeLock; ++i) hub.raiseViewChangeLock();
        const size_t before = hub.viewStack().size();

        world.mouseAt(600, 600, true);
        hub.update(0.1f);
        world.messages.types.clear();
        world.mouseAt(600, 600, false);
        hub.update(0.1f);

        EXPECT_EQ(hub.viewStack().size(), c.closed ? before - 1 : before) << c.what;
        if (c.closed) {
            EXPECT_EQ(hub.getActiveView(), handleOf(location));
            EXPECT_EQ(world.count("deactivate C1"), 1u);
            EXPECT_EQ(world.count("activate L1"), 1u);
            // The held item released by the outside click and again by the close of a close-up, then
            // 20, 19 and 27 for the close.
            EXPECT_EQ(world.messages.types, (std::vector<uint32_t>{4, 4, 20, 19, 27})) << c.what;
        }
        EXPECT_EQ(world.count("processInput C1 600,600 released"), 0u) << c.what;
    }
}

TEST_F(GameTest, ARightClickDropsTheCarriedObjectAndReleasesTheItem) {
    l1.triggers.push_back({7});
    w.push(l1);
    game().takeTriggerObject(7);
    EXPECT_EQ(game().takenObjectId(), 7);
    EXPECT_EQ(w.count("takeObject L1 7"), 1u);
    w.messages.types.clear();
    w.mouseAt(2000, 2000, false, true);  // off the screen: the right button still counts
    game().update(0.1f);
    EXPECT_EQ(game().takenObjectId(), -1);
    EXPECT_EQ(game().selectedItem(), nullptr);
    EXPECT_EQ(w.count("dropObject L1 7 0"), 1u);
    EXPECT_EQ(w.messages.types, (std::vector<uint32_t>{17, 4}));
}

TEST_F(GameTest, WhileTheTopViewLoadsTheIndicatorFadesInAndNoTaskRuns) {
    l1.loaded = false;
    l1.active = false;
    w.push(l1);
    int runs = 0;
    struct Count {
        int* runs;
        void run() { ++*runs; }
    } counter{&runs};
    game().tasks().queueCall(&counter, &Count::run);

    game().update(0.1f);
    EXPECT_NEAR(game().loadingAlpha(), 0.5f, 1e-6f);
    game().update(0.1f);
    game().update(0.1f);
    EXPECT_EQ(game().loadingAlpha(), 1.0f);
    EXPECT_EQ(runs, 0);

    l1.loaded = true;
    l1.active = true;
    game().update(0.1f);
    EXPECT_NEAR(game().loadingAlpha(), 0.5f, 1e-6f);
    EXPECT_EQ(runs, 1);
}

TEST_F(GameTest, TheSnapshotHoldsTheButtonEdgesAndTheLowestKeys) {
    QX::KeyboardDevice& keys = *w.input.keyboard();
    keys.previousKeys[0x41] = 0x80;  // up now: released
    keys.keys[0x20] = 0x80;          // down now only: pressed
    keys.keys[0x30] = 0x80;
    keys.previousKeys[0x30] = 0x80;  // held
    w.mouseAt(5, 6, false, true);
    w.mouseAt(7, 8, true, false);
    InputSnapshot input;
    game().readInput(input);
    EXPECT_EQ(input.x, 7);
    EXPECT_EQ(input.y, 8);
    EXPECT_EQ(input.downX, 7);
    EXPECT_EQ(input.downY, 8);
    EXPECT_TRUE(input.leftDown);
    EXPECT_TRUE(input.leftPressed);
    EXPECT_FALSE(input.leftReleased);
    EXPECT_FALSE(input.rightDown);
    EXPECT_TRUE(input.rightReleased);
    EXPECT_FALSE(input.rightPressed);
    EXPECT_EQ(input.keyDown, 0x20u);
    EXPECT_EQ(input.keyPressed, 0x20u);
    EXPECT_EQ(input.keyReleased, 0x41u);
    EXPECT_TRUE(input.any);
    // The virtual positions are written back into the mouse.
    EXPECT_EQ(w.mouse->virtualPosition.x, 7);
    EXPECT_EQ(w.mouse->virtualPressPosition.y, 8);

    std::fill(std::begin(keys.keys), std::end(keys.keys), uint8_t{0});
    std::fill(std::begin(keys.previousKeys), std::end(keys.previousKeys), uint8_t{0});
    w.mouseAt(7, 8);
    w.mouseAt(7, 8);
    game().readInput(input);
    EXPECT_FALSE(input.any);
    EXPECT_EQ(input.keyDown, 0u);
}

// Takes every click it is given and notes what it saw.
class ClickTakingExtension : public TestViewExtension {
public:
    int32_t onMouse(const InputSnapshot& input) override {
        clicks.push_back(std::to_string(input.x) + "," + std::to_string(input.y) +
                         (input.leftPressed ? " pressed" : "") + (input.leftReleased ? " released" : ""));
        return takes ? kInputUsed : kInputNotTaken;
    }
    bool takes = true;
    std::vector<std::string> clicks;
};

TEST_F(GameTest, AClickInTheTopViewReachesItsInputAndExtensionUnlessTheInterfaceTookIt) {
    ClickTakingExtension extension;
    l1.extension = &extension;
    w.push(l1);
    w.mouseAt(40, 50, true);
    game().update(0.1f);
    w.mouseAt(40, 50, false);
    game().update(0.1f);
    EXPECT_EQ(extension.clicks, (std::vector<std::string>{"40,50 pressed", "40,50 released"}));
    EXPECT_EQ(w.count("processInput L1 40,50 released"), 1u);
    EXPECT_TRUE(game().lastInput().leftReleased);
    EXPECT_EQ(game().lastInput().x, 40);

    // The open notebook takes the input.
    game().inGameUI().notebook().setOpened(true);
    w.journal.clear();
    w.mouseAt(40, 50, true);
    game().update(0.1f);
    EXPECT_EQ(w.count("processInput L1 40,50 pressed"), 0u);
    game().inGameUI().notebook().setOpened(false);

    // A locked game reads no input: the snapshot stays empty.
    game().setLockFlag(true);
    w.mouseAt(40, 50, false);
    game().update(0.1f);
    EXPECT_FALSE(game().lastInput().leftReleased);
    EXPECT_EQ(game().lastInput().x, 0);
}

// The cursor a hot spot asks for is the one the cursor manager draws; over the interface, off the
// view and off every hot spot it is the normal one.
TEST_F(GameTest, TheHotSpotsCursorIsTheOneDrawn) {
    GameCursorManager cursors;  // no cursor scenes here: only the choice counts
    l1.hotSpotCursor = 3;
    w.push(l1);
    w.mouseAt(40, 50, false);
    game().update(0.1f);
    EXPECT_EQ(cursors.currentCursor(), 3);
    EXPECT_EQ(game().currentCursor(), 3);

    l1.hotSpotCursor = -1;  // moved off the hot spot
    game().update(0.1f);
    EXPECT_EQ(cursors.currentCursor(), 0);

    l1.hotSpotCursor = 2;
    game().update(0.1f);
    ASSERT_EQ(cursors.currentCursor(), 2);
    game().inGameUI().notebook().setOpened(true);  // the interface takes the pointer
    game().update(0.1f);
    EXPECT_EQ(cursors.currentCursor(), 0);
    game().inGameUI().notebook().setOpened(false);
}

TEST_F(GameTest, CompletionLeavesForTheCreditsAfterSettingTheOption) {
    auto states = std::make_unique<AppStateManager>();
    Game* hub = w.game.release();
    w.persistence.savedGameLoads = true;
    states->addState(std::unique_ptr<IAppState>(hub));
    states->addState(std::make_unique<StandInAppState>("AuthorsMovie"));
    EXPECT_EQ(states->current(), hub);
    // The credits' own state, for its flag: entered from the game's options it would lead back in.
    AuthorsMovie credits;
    credits.returnToMainMenu = false;

    hub->gameCompleted = true;
    w.journal.clear();
    hub->update(0.1f);
    EXPECT_STREQ(states->current()->getName(), "AuthorsMovie");
    EXPECT_TRUE(credits.returnToMainMenu) << "a finished story leaves the credits for the main menu";
    EXPECT_FALSE(hub->gameCompleted);
    ASSERT_GE(w.journal.size(), 3u);
    // The option is set first, so leaving the game saves it.
    EXPECT_EQ(w.journal[0], "setGameCompleted");
    const auto saved = std::find(w.journal.begin(), w.journal.end(), "saveProfileOptions");
    EXPECT_NE(saved, w.journal.end());
    EXPECT_EQ(w.count("saveGame"), 1u);
    EXPECT_EQ(w.count("streamer pause"), 1u);
    states.reset();
}

TEST_F(GameTest, ACutSceneBorrowsTheViewsSceneAndEndsBackInPlay) {
    game().playCutScene(1, "cut_scene_xml", false);  // no top view
    EXPECT_EQ(game().mode(), Game::kModePlay);

    AE::ISceneNode scene;
    l1.scene = &scene;
    w.push(l1);
    // A scene the cut scene loaded for an earlier play is its own and goes now.
    game().cutScene().setOwnedScene(std::make_unique<AE::ISceneNode>());
    EXPECT_TRUE(game().cutScene().ownsScene());
    game().playCutScene(1, "cut_scene_xml", false);
    EXPECT_EQ(game().mode(), Game::kModeCutScene);
    EXPECT_EQ(game().cutScene().scene(), &scene);
    EXPECT_FALSE(game().cutScene().ownsScene());

    w.journal.clear();
    // Without its document the cut scene plays 10 s.
    for (int frame = 0; frame < 120 && game().mode() == Game::kModeCutScene; ++frame) game().update(0.1f);
    EXPECT_EQ(game().mode(), Game::kModePlay);
    EXPECT_EQ(w.count("fadeIn stop"), 1u);
    EXPECT_EQ(w.count("fadeOut stop"), 1u);
    EXPECT_EQ(w.count("update L1"), 0u);  // a cut scene's frame updates no view
    w.game.reset();                       // the view's scene is still the view's to delete
}

TEST_F(GameTest, AResumedCutSceneWaitsForAnActiveTopView) {
    AE::ISceneNode scene;
    l1.scene = &scene;
    l1.active = false;
    w.push(l1);
    game().cutScene().init("cut_scene_xml", 1);
    game().cutSceneResumePending = true;
    game().update(0.1f);
    EXPECT_TRUE(game().cutSceneResumePending);
    l1.active = true;
    game().update(0.1f);
    EXPECT_FALSE(game().cutSceneResumePending);
    EXPECT_EQ(game().mode(), Game::kModeCutScene);
}

// Entering the game reads it anew: a cut scene still running from before must not play over what is
// loaded or started. Without saving the game goes on as it was left, cut scene and all.
TEST_F(GameTest, EnteringTheGameWithSavingEndsACutSceneLeftRunning) {
    AE::ISceneNode scene;
    l1.scene = &scene;
    w.push(l1);
    for (bool saving : {false, true}) {
        SCOPED_TRACE(saving);
        game().savingEnabled = saving;
        game().playCutScene(1, "cut_scene_xml", false);
        ASSERT_EQ(game().mode(), Game::kModeCutScene);
        game().onDeactivate();
        game().onActivate();
        EXPECT_EQ(game().mode(), saving ? Game::kModePlay : Game::kModeCutScene);
        EXPECT_EQ(game().cutScene().isActive(), !saving);
        if (!saving) game().cutScene().stop();
    }
}

TEST(GameLifeTest, BuildsAndTearsDownItsPartsInOrder) {
    GameTestWorld w;
    {
        Game& game = w.makeGame();
        EXPECT_EQ(&Game::instance(), &game);
        EXPECT_EQ(w.journal, (Journal{"fadeIn init", "fadeOut init", "loadProfiles", "streamer start"}));
        EXPECT_NE(w.actions.findFunction(Game::kCloseActiveViewAction), nullptr);
        EXPECT_NE(HOSItemDisapperenceEffectManager::instancePtr(), nullptr);
        EXPECT_EQ(game.effectCount(), 2u);
        EXPECT_NE(game.maskQuad(), nullptr);
        EXPECT_NE(game.dimQuad(), nullptr);
        ASSERT_EQ(game.tutorials().size(), 1u);
        EXPECT_EQ(game.tutorials().front()->name(), Game::kTutorialName);
        GameMessageDispatcher& bus = *game.messageBus();
        for (const GameMessageListener* listener :
             {static_cast<const GameMessageListener*>(&game),
              static_cast<const GameMessageListener*>(&game.inventory()),
              static_cast<const GameMessageListener*>(&game.inGameUI()),
              static_cast<const GameMessageListener*>(&game.inGameUI().inventoryPanel()),
              static_cast<const GameMessageListener*>(&game.inGameUI().menu()),
              static_cast<const GameMessageListener*>(&game.inGameUI().notebook())})
            EXPECT_TRUE(bus.hasListener(listener));

        // The named action reaches the game.
        FakeView l1{"L1", 1};
        FakeView c1{"C1", 11, GameViewAccess::kCloseUp};
        w.push(l1);
        w.push(c1);
        std::unique_ptr<QX::IFunction> close(w.actions.makeBoundFunction(Game::kCloseActiveViewAction, {}));
        close->call();
        EXPECT_EQ(game.viewStack().size(), 1u);
        w.journal.clear();
        w.game.reset();
    }
    EXPECT_EQ(w.journal.front(), "streamer stop");
    EXPECT_EQ(Game::instancePtr(), nullptr);
    EXPECT_EQ(w.actions.findFunction(Game::kCloseActiveViewAction), nullptr);
    EXPECT_EQ(HOSItemDisapperenceEffectManager::instancePtr(), nullptr);
}

TEST_F(GameTest, ProfileOptionsApplyOnlyWithACurrentProfile) {
    QX::fullscreenRequested = false;
    w.journal.clear();
    game().applyProfileOptions();
    EXPECT_TRUE(w.journal.empty());
    EXPECT_FALSE(QX::fullscreenRequested);
    EXPECT_EQ(game().currentDifficulty(), 0);
    EXPECT_EQ(game().currentProfile(), nullptr);

    w.persistence.hasProfile = true;
    w.persistence.options.fullscreen = true;
    w.persistence.options.difficulty = 2;
    game().applyProfileOptions();
    EXPECT_EQ(w.journal, (Journal{"applyVolumes"}));
    EXPECT_TRUE(QX::fullscreenRequested);
    EXPECT_EQ(game().currentDifficulty(), 2);
    QX::fullscreenRequested = false;
}

TEST_F(GameTest, IsTheExtensionsHostWhileItLives) {
    EXPECT_EQ(ViewExtensionHost::installed(), static_cast<ViewExtensionHost*>(&game()));
    w.push(l1);
    EXPECT_EQ(ViewExtensionHost::installed()->viewIdOf(*game().getActiveView()), 1);
    EXPECT_EQ(ViewExtensionHost::installed()->messageBus(), game().messageBus());
    w.game.reset();
    EXPECT_EQ(ViewExtensionHost::installed(), nullptr);
}

TEST(GameLifeTest, KeepsADisappearanceEffectManagerThatExists) {
    GameTestWorld w;
    HOSItemDisapperenceEffectManager existing;
    w.makeGame();
    EXPECT_EQ(HOSItemDisapperenceEffectManager::instancePtr(), &existing);
    w.game.reset();
    EXPECT_EQ(HOSItemDisapperenceEffectManager::instancePtr(), &existing);
}

// Leaving the game empties the hint charge and rewinds its stages: a return starts from nothing.
TEST(GameLifeTest, LeavingEmptiesTheHintCharge) {
    GameTestWorld w;
    Game& game = w.makeGame();
    HintSystem& hints = game.inGameUI().hintSystem();
    hints.progress = 0.75f;
    hints.stages.push_back({nullptr, 50, true});
    game.onDeactivate();
    EXPECT_EQ(hints.progress, 0.0f);
    EXPECT_FALSE(hints.stages.back().reached);
}

TEST(GameLifeTest, LeavingSavesStopsAndPausesAndEnteringAgainLoads) {
    GameTestWorld w;
    Game& game = w.makeGame();
    FakeView l1{"L1", 1};
    FakeView c1{"C1", 11, GameViewAccess::kCloseUp};
    w.push(l1);
    w.push(c1);
    w.persistence.savedGameLoads = true;
    w.journal.clear();
    game.onDeactivate();
    EXPECT_EQ(w.journal, (Journal{"streamer pause", "dropObject C1 none 1", "saveGame", "saveProfileOptions",
                                  "stopScene C1", "stopScene L1"}));
    w.journal.clear();
    game.onActivate();
    EXPECT_EQ(w.journal, (Journal{"loadGame", "streamer resume"}));

    game.savingEnabled = false;
    w.journal.clear();
    game.onDeactivate();
    EXPECT_EQ(w.count("saveGame"), 0u);
    EXPECT_EQ(w.count("saveProfileOptions"), 1u);
    w.journal.clear();
    game.onActivate();
    EXPECT_EQ(w.count("loadGame"), 0u);
}

}  // namespace
}  // namespace HOG::Testing

namespace HOG::Testing {
namespace {

// A game whose in-game menu has its settings and window.
class GameWithMenuTest : public ::testing::Test {
protected:
    GameWithMenuTest() {
        w.world.files().addFile(InGameMenu::kConfigName,
                                "<root><MainMenuConfig><UIInGameMenuFile v='menu_ui'/>"
                                "<UIInGameMenuTable v='menu'/></MainMenuConfig></root>");
        w.world.files().addFile("menu_ui", R"(menu = { id = "in_game_menu", class = "UIWidget" })");
        w.makeGame();
    }
    // The game goes before the UI manager its windows belong to.
    ~GameWithMenuTest() override { w.game.reset(); }

    Game& game() { return *w.game; }

    Profile profile;  // outlives the game, which may be given it
    GameTestWorld w;
    QX::UIManager ui;
    FakeView l1{"L1", 1};
};

// Escape, let go, opens the in-game menu while play runs and closes it again, although the open menu
// locks play; a lock of anything else keeps the menu shut.
TEST_F(GameWithMenuTest, EscapeOpensAndClosesTheInGameMenu) {
    w.push(l1);
    QX::KeyboardDevice& keys = *w.input.keyboard();
    const auto frame = [&](bool escapeDown) {
        std::copy(std::begin(keys.keys), std::end(keys.keys), std::begin(keys.previousKeys));
        keys.keys[InGameUI::kEscapeKey] = escapeDown ? 0x80 : 0;
        game().processInput();
    };
    InGameMenu& menu = game().inGameUI().menu();
    struct Step {
        const char* what;
        bool escapeDown;
        bool otherLock;
        bool shown;
    };
    const Step steps[] = {
        {"pressed: nothing yet", true, false, false},
        {"let go: opens", false, false, true},
        {"held again: stays open", true, false, true},
        {"let go while the menu locks play: closes", false, false, false},
        {"pressed and let go while something else locks play", true, true, false},
        {"...stays shut", false, true, false},
        {"pressed once play runs again", true, false, false},
        {"let go: opens again", false, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (!menu.isShown()) game().setLockFlag(s.otherLock);
        frame(s.escapeDown);
        EXPECT_EQ(menu.isShown(), s.shown);
        EXPECT_EQ(game().isLocked(), s.shown || s.otherLock);
    }
    frame(true);
    frame(false);
    EXPECT_FALSE(menu.isShown());
    EXPECT_FALSE(game().isLocked());
}

// The game asks the in-game interface only for a frame's input that no UI widget took: an Escape let go
// in a frame in which a button took the mouse does not reach the menu.
TEST_F(GameWithMenuTest, AnEscapeInAFrameInWhichAWidgetTookTheMouseIsLost) {
    w.push(l1);
    auto* controller = dynamic_cast<QX::UIPCController*>(&ui.controller());
    ASSERT_NE(controller, nullptr);
    QX::KeyboardDevice& keys = *w.input.keyboard();
    const auto frame = [&](bool escapeDown) {
        std::copy(std::begin(keys.keys), std::end(keys.keys), std::begin(keys.previousKeys));
        keys.keys[InGameUI::kEscapeKey] = escapeDown ? 0x80 : 0;
        game().processInput();
    };
    controller->lastResult = 1;
    frame(true);
    frame(false);
    EXPECT_FALSE(game().inGameUI().menu().isShown());
    controller->lastResult = 0;
    frame(true);
    frame(false);
    EXPECT_TRUE(game().inGameUI().menu().isShown());
}

// The amulets button reaches the game through its links: the view list for its view, the top view's
// name for the end of its lock, the opening with the transitions; and opening a view takes the
// message on screen away.
TEST_F(GameWithMenuTest, TheAmuletsButtonFindsItsViewAndItsLockEndsWhenThatViewIsLeft) {
    FakeView amulets{"amulets", 60};
    w.viewList.push_back(&l1);
    w.viewList.push_back(&amulets);
    w.push(l1);
    InGameUI& ui = game().inGameUI();
    AmuletsButton& button = ui.amuletsButton();
    button.location = "amulets";
    button.setScenes(QXTest::makeRoot("amulets_button"), nullptr, nullptr);
    profile.options.amuletsShown = 1;
    w.persistence.profile = &profile;
    InputSnapshot press;
    press.x = 10;
    press.y = 10;
    press.leftPressed = true;
    EXPECT_TRUE(ui.handleInput(press));
    EXPECT_TRUE(ui.amuletsLock);
    button.update(1.0f);
    game().tasks().flush();
    EXPECT_EQ(game().getActiveView(), handleOf(amulets));

    // Leaving the case: the view being left is still on top when its deactivation is told.
    game().uiMessages().showNonLocalizedMessage("The case is open", 3.0f);
    game().openView("L1");
    EXPECT_FALSE(ui.amuletsLock);
    EXPECT_FALSE(button.opening);
    EXPECT_TRUE(game().uiMessages().messages().empty());

    // A view the list does not have would never be left: its click is not taken.
    button.location = "nowhere";
    EXPECT_FALSE(ui.handleInput(press));
}

}  // namespace
}  // namespace HOG::Testing
