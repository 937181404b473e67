// The hint button: its settings, the charge with its stages and particles, the tint, the press
// for each kind of result (and in a puzzle), the order of the two ribbon sets, the first hint,
// the messages that stop a hint or keep a puzzle's charge apart, and resets.
#include "game/core/game_state/hints/hint_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "animationeditor/particle_scene_node.h"
#include "animationeditor/scene_node.h"
#include "base/random.h"
#include "game/core/game_state/hints/direction_angle.h"
#include "game/core/game_state/hints/hint_ribbons.h"
#include "game/core/game_state/inventory/panel/inventory_panel_ui.h"
#include "game/core/game_state/saves/profile.h"
#include "game/core/game_state/services/feature_call_journal.h"
#include "game/core/game_state/services/game_message.h"
#include "hint_world.h"
#include "support/particle_test_world.h"
#include "support/scene_world.h"

namespace HOG::Testing {
namespace {

using QX::Vector2f;

// Drives the hint button through a whole play cycle without a real game: settings and scenes are
// XML texts put into a file table, and the search is replaced by a function that returns a
// prepared result. A test loads the settings, runs frames until the charge is full, prepares a
// result, presses, and reads the system's public state. Further frames launch the ribbons, and
// game messages stop the hint or swap the charge. An accepted press may use up the charge, so
// tests often charge again before the next one.
std::string sparkEffect() {
    return "<root><ParticleFX class_name=\"\"><mParticleEmitters sz=\"1\"><e0 class_name=\"ParticlePointEmitter\">"
           "<mMaxParticlesCount v=\"10\"/>" +
           QXTest::flatCurve("mEmitRate", "5") + QXTest::flatCurve("mInitialLifeTime", "1") +
           QXTest::flatColorCurve("mParticleColor", 255, 255, 255, 255) + QXTest::flatCurve("mInitialScaleX", "1") +
           QXTest::flatCurve("mInitialScaleY", "1") +
           "<mEmitterLifeTime v=\"-1\"/><mLooped v=\"true\"/></e0></mParticleEmitters>"
           "<mAnimationFilename v=\"\"/><mLoopedAnimation v=\"true\"/></ParticleFX></root>";
}

// The second key frame gives the node ten frames to play. With it, tests can tell a playing node
// from a stopped one through isPlaying and isReverse.
std::string animatedNode(const std::string& name) {
    return "<Object name=\"" + name +
           "\"><frames><frame StartFrame=\"0\"><Attributes X=\"0\"/></frame>"
           "<frame StartFrame=\"10\"><Attributes X=\"4\"/></frame></frames></Object>";
}

// The node names have to match the settings: stage30, stage60 and stage100 are named in the stage
// list, "click" in clickNode and "glow" in buttonParticles. The glow also needs the file spark_fx
// to be registered.
std::string buttonScene() {
    return "<?xml version=\"1.0\"?>\n<Scene>" + animatedNode("s_hint_hint_psd") + animatedNode("s_skip_hint_psd") +
           animatedNode("click") + animatedNode("stage30") + animatedNode("stage60") + animatedNode("stage100") +
           "<Object type=\"ParticleFX\" filename=\"spark_fx\" name=\"glow\"/></Scene>";
}

// Wraps each pair in a numbered tag, so {30, "stage30"} becomes v0 with percent 30 and nodename
// stage30, the next pair v1, and so on in list order.
std::string stages(const std::vector<std::pair<int, std::string>>& list) {
    std::string items;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string tag = "v" + std::to_string(i);
        items += "<" + tag + "><percent v=\"" + std::to_string(list[i].first) + "\"/><nodename v=\"" + list[i].second +
                 "\"/></" + tag + ">";
    }
    return "<buttonStages>" + items + "</buttonStages>";
}

// The two parameters are the parts that tests vary: the normal charge times, which can be left out
// by passing an empty text, and the stage list. The puzzle times of 5 and 8 seconds stay the same
// in each variant.
std::string config(const std::string& charge = "<disableTime v=\"10\"/><disableTimeHard v=\"20\"/>",
                   const std::string& stageList = stages({{30, "stage30"}, {60, "stage60"}, {100, "stage100"}})) {
    return "<root><doActionParticle v=\"burst_fx\"/><changeLocationParticle v=\"arrow_xml\"/>" + charge +
           "<minigameDisableTime v=\"5\"/><minigameDisableTimeHard v=\"8\"/>"
           "<locationCursorsList v=\"1,3,7\"/><hintButtonAnim v=\"button_xml\"/><clickNode v=\"click\"/>"
           "<buttonAnimLastFrame v=\"10\"/><animPosition v0=\"1400\" v1=\"850\"/>" +
           stageList +
           "<buttonParticles><v0><percent v=\"60\"/><particle v=\"glow\"/></v0></buttonParticles>"
           "<FlashEffect><ribbonsCount v=\"3\"/><SpriteFile v=\"trail_lua\"/><SpriteTable v=\"trail\"/>"
           "<randomStartingDelay v=\"1\"/></FlashEffect></root>";
}

class HintSystemTest : public ::testing::Test {
protected:
    // The journal is static and the random generator is global, so both are set to a known state
    // before each test. Otherwise one test's calls and random draws could influence the next.
    HintSystemTest() {
        FeatureCallJournal::clear();
        QX::srand(5);
        scenes.addImage("trail_png", 64, 16);
        scenes.files().addFile("trail_lua", "trail = { Image0 = 'trail_png', SrcRect0 = {0, 0, 64, 16} }\n");
        scenes.files().addFile("spark_fx", sparkEffect());
        scenes.files().addFile("burst_fx", sparkEffect());
        scenes.files().addFile("button_xml", buttonScene());
        scenes.files().addFile("arrow_xml", "<?xml version=\"1.0\"?>\n<Scene>" + animatedNode("arrow") + "</Scene>");
        scenes.files().addFile("hint_lua",
                               "first = 0\nfunction onHintFirstClick() first = first + 1 end\n"
                               "function firstCount() return first end\n");
        world.game.profile = &profile;
        hall = &world.view("hall");
        // A position other than zero makes the tests notice when a hint point leaves out the
        // view's offset: a trigger's point on screen is its centre plus (10, 20).
        hall->position = {10.0f, 20.0f};
        study = &world.view("study");
        // The exit is added first, so tests reach it as hall->triggers[0]. Its cursor type 3 is in
        // the settings' list 1, 3, 7, which is what lets the arrow appear.
        world.exit(*hall, 0, "study").cursorType = 3;
        target = &world.add<AnimationTrigger>(*hall, 4);
        world.push("hall");
        // Replaces the real search. The counter shows whether a press got past the charge and lock
        // tests, and the copied result decides what that press does.
        hints.setSearch([this](HintResult& result) {
            ++searches;
            result = next;
        });
    }
    // The document has to be registered before loadConfig asks for it. A test may call this again
    // with other settings on the same system.
    void load(const std::string& document = config()) {
        scenes.files().addFile("hint_config_xml", document);
        hints.loadConfig(HintSystem::kConfigName);
    }
    // One game frame in order: charge, puzzle mode, ribbons. The mode is renewed after update, so
    // the first frame after a puzzle appears still starts its update with the mode from the frame
    // before.
    void frame(float dt) {
        hints.update(dt);
        hints.minigameMode = hints.checkMinigameMode();
        hints.updateRibbons(dt);
    }
    int reachedStages() const {
        return static_cast<int>(std::count_if(hints.stages.begin(), hints.stages.end(),
                                              [](const HintSystem::Stage& s) { return s.reached; }));
    }
    // Prepares a result for a trigger in the hall. Assigning {} first removes what an earlier case
    // left, such as an entrance trigger.
    void doAction(IBaseAreaTrigger* trigger) {
        next = {};
        next.type = HT_DO_ACTION;
        next.targetTrigger = trigger;
        next.view = hall;
        next.startView = hall;
        next.depth = 0;
    }
    // The entrance is the hall's exit, which the hint points at. The target trigger is filled in
    // as well, so a hint that used it by mistake would show a different point.
    void changeLocation() {
        next = {};
        next.type = HT_CHANGE_LOCATION;
        next.targetTrigger = target;
        next.entranceTrigger = hall->triggers[0];
        next.view = study;
        next.startView = hall;
        next.depth = 1;
    }
    // Without an argument the message carries no trigger, so a handler that compares triggers must
    // cope with null.
    void send(GameMessageType type, IBaseAreaTrigger* trigger = nullptr) {
        GameMessage message(type);
        message.trigger = trigger;
        hints.onGameMessage(message);
    }
    // Charged from empty in the easy charge time.
    void charge() {
        // Eleven steps of 0.1 take the charge to about 1.1, so rounding in the sum cannot leave it
        // just short of the 1.0 a full charge needs.
        for (int i = 0; i < 11; ++i) frame(1.0f);
    }

    QXTest::SceneWorld scenes;
    HintWorld world;
    Profile profile;
    View* hall = nullptr;
    View* study = nullptr;
    IBaseAreaTrigger* target = nullptr;
    HintResult next;
    int searches = 0;
    HintSystem hints;
};

// The point (-100, -100) stands for "no point", the value later tests reset to through kNoPoint.
// The tint begins as white at half opacity although the charge is already full.
TEST_F(HintSystemTest, StartsFullAndUnloaded) {
    HintSystem fresh;
    EXPECT_EQ(fresh.progress, 1.0f);
    EXPECT_EQ(fresh.targetPoint.x, -100.0f);
    EXPECT_EQ(fresh.objectPoint.y, -100.0f);
    EXPECT_EQ(fresh.savedProgress, 1.0f);
    EXPECT_EQ(fresh.tint(), QX::Color::fromFloats(1, 1, 1, 0.5f));
    EXPECT_EQ(fresh.buttonScene, nullptr);
    EXPECT_EQ(fresh.targetRibbonSet(), nullptr);
}

TEST_F(HintSystemTest, ReadsItsSettingsAndBuildsTheButtonAndTwoRibbonSets) {
    load();
    EXPECT_EQ(hints.disableTime, 10.0f);
    EXPECT_EQ(hints.disableTimeHard, 20.0f);
    EXPECT_EQ(hints.minigameDisableTime, 5.0f);
    // The settings do not contain this value, so 256 is the default that remains after loading.
    EXPECT_EQ(hints.closeupOffset, 256.0f);
    EXPECT_EQ(hints.buttonAnimLastFrame, 10);
    EXPECT_EQ(hints.locationCursors, (std::vector<int32_t>{1, 3, 7}));
    // The launch point lies a fixed (120, 67) from the configured animPosition: 1400 + 120 = 1520
    // and 850 + 67 = 917.
    EXPECT_EQ(hints.launchPoint.x, 1520.0f);
    EXPECT_EQ(hints.launchPoint.y, 917.0f);
    ASSERT_NE(hints.buttonScene, nullptr);
    EXPECT_FALSE(hints.buttonScene->isPlaying());
    ASSERT_EQ(hints.stages.size(), 3u);
    EXPECT_EQ(hints.stages[1].percent, 60);
    EXPECT_EQ(hints.stages[1].node->getName(), "stage60");
    ASSERT_EQ(hints.particles.size(), 1u);
    ASSERT_NE(hints.particles[0].node, nullptr);
    // The charge is full from construction, but loading does not start the emission; that waits
    // for the first update.
    EXPECT_EQ(hints.particles[0].node->getEmitCoef(), 0.0f);
    EXPECT_NE(hints.hintIconNode, nullptr);
    EXPECT_NE(hints.skipIconNode, nullptr);
    ASSERT_NE(hints.clickNode, nullptr);
    EXPECT_EQ(hints.clickNode->getName(), "click");
    ASSERT_NE(hints.locationArrow, nullptr);
    ASSERT_NE(hints.targetRibbonSet(), nullptr);
    ASSERT_NE(hints.itemRibbonSet(), nullptr);
    EXPECT_EQ(hints.targetRibbonSet()->count(), 3);
    EXPECT_NE(hints.targetRibbonSet()->arrivalEffect(), nullptr);
}

// A failed load leaves the scene, the nodes and the ribbon sets null, so press, update, render and
// message handling each have to work without them.
TEST_F(HintSystemTest, WithoutSettingsNothingIsBuiltAndEveryPassStillRuns) {
    hints.loadConfig("no_such_config");
    EXPECT_EQ(hints.buttonScene, nullptr);
    EXPECT_EQ(hints.targetRibbonSet(), nullptr);
    doAction(target);
    frame(0.1f);
    hints.onButtonPressed(true);  // no stage: the charge test passes
    EXPECT_EQ(searches, 1);
    frame(0.1f);
    hints.render();
    hints.renderRibbons();
    EXPECT_FALSE(hints.targetRibbonPending);  // a missing set never holds the target back
    send(GameMessageType::ViewStackChanged);
}

TEST_F(HintSystemTest, StagesAreReachedAsTheChargeGrows) {
    load();
    frame(0.0f);  // the construction charge is full: every stage is reached on the first update
    EXPECT_EQ(reachedStages(), 3);
    EXPECT_EQ(hints.particles[0].emission, 1.0f);
    // The first argument empties the charge. Stages and particles have to drop back with it, or
    // the steps below would start with stages already reached.
    hints.reset(true, false);
    EXPECT_EQ(reachedStages(), 0);
    EXPECT_EQ(hints.particles[0].node->getEmitCoef(), 0.0f);
    struct Step {
        float seconds;
        int reached;
        float emission;
    };
    // 10 s on easy: 30 % at 3 s, 60 % at 6 s, 100 % at 10 s.
    const std::vector<Step> steps = {{2.5f, 0, 0}, {1.0f, 1, 0}, {2.0f, 1, 0},
                                     {1.0f, 2, 1}, {3.0f, 2, 1}, {1.0f, 3, 1}};
    // The running totals are 2.5, 3.5, 5.5, 6.5, 9.5 and 10.5 seconds, so the charge reads 0.25,
    // 0.35, 0.55, 0.65, 0.95 and 1.05. The glow belongs to 60 percent and therefore starts in the
    // fourth step, together with the second stage.
    for (const Step& s : steps) {
        for (int i = 0; i < 10; ++i) frame(s.seconds / 10.0f);
        EXPECT_EQ(reachedStages(), s.reached) << hints.progress;
        EXPECT_EQ(hints.particles[0].emission, s.emission) << hints.progress;
    }
    // The charge is not cut off at 1: 10.5 seconds at 10 per charge give 1.05. Stages above 100
    // percent depend on this.
    EXPECT_NEAR(hints.progress, 1.05f, 1e-3);
}

TEST_F(HintSystemTest, TheChargeTimeFollowsDifficultyAndMode) {
    load();
    struct Case {
        uint8_t difficulty;
        bool minigame;
        float time;
    };
    // The difficulty picks between the easy and the hard time, and the mode picks between the
    // normal and the puzzle pair.
    for (const Case& c : std::vector<Case>{{0, false, 10}, {1, false, 20}, {0, true, 5}, {1, true, 8}}) {
        profile.options.difficulty = c.difficulty;
        hints.minigameMode = c.minigame;
        EXPECT_EQ(hints.chargeTime(), c.time) << int(c.difficulty) << c.minigame;
    }
    world.game.profile = nullptr;  // no profile: easy
    hints.minigameMode = false;
    EXPECT_EQ(hints.chargeTime(), 10.0f);
}

TEST_F(HintSystemTest, StagesAboveAHundredAndAMissingChargeTime) {
    load(config("", stages({{100, "stage30"}, {150, "stage60"}})));
    EXPECT_EQ(hints.disableTime, 0.0f);
    hints.reset(true, false);
    // Dividing a frame time of 0 by a charge time of 0 would give NaN, and comparisons with NaN
    // are false, so no stage would ever be reached. The expected result is a charge high enough
    // even for the stage at 150 percent.
    frame(0.0f);  // no charge time: charged at once, even on a frame of no time
    EXPECT_EQ(reachedStages(), 2);
    EXPECT_FALSE(std::isnan(hints.progress));

    load(config("<disableTime v=\"10\"/>", stages({{100, "stage30"}, {150, "stage60"}})));
    hints.reset(true, false);
    // Twelve seconds give 1.2, past the stage at 100 but short of the one at 150. Four more give
    // 1.6, which passes both.
    for (int i = 0; i < 12; ++i) frame(1.0f);
    EXPECT_EQ(reachedStages(), 1);
    for (int i = 0; i < 4; ++i) frame(1.0f);
    EXPECT_EQ(reachedStages(), 2);
}

TEST_F(HintSystemTest, TheIconFadesInWithinASecondAtAnyFrameRate) {
    load();
    for (const float rate : {60.0f, 144.0f, 240.0f}) {
        SCOPED_TRACE(rate);
        hints.reset(true, false);
        frame(0.0f);
        EXPECT_EQ(hints.tintAlpha(), 0.5f);
        // At 10 seconds per charge, 0.9 is one second away from full, so the fade is measured over
        // the end of the charge and not over all of it.
        hints.progress = 0.9f;
        int frames = 0;
        // The cap ends the loop if the tint never turns white. At 240 frames a second, 1000 frames
        // are a little over 4 seconds, so the time check below then fails instead of the test
        // hanging.
        while (hints.tint() != QX::kWhite && frames < 1000) {
            frame(1.0f / rate);
            ++frames;
        }
        EXPECT_LE(static_cast<float>(frames) / rate, 1.05f);
    }
}

TEST_F(HintSystemTest, APressBeforeTheChargeDoesNothingAtAll) {
    load();
    hints.reset(true, false);
    // One second of ten leaves the charge at 0.1. The search counter stays at 0, so the refusal
    // comes before any search is made.
    frame(1.0f);
    doAction(target);
    hints.onButtonPressed(true);
    EXPECT_EQ(searches, 0);
    EXPECT_FALSE(hints.targetRibbonPending);
}

// Presses twice for each kind of result. DO_ACTION uses up the charge, so its second press is
// refused before the search; the other three keep the charge and search again.
TEST_F(HintSystemTest, EachResultShowsItsTargetAndUsesOrKeepsTheCharge) {
    load();
    struct Case {
        const char* what;
        HintType type;
        bool chargeUsed;
        Vector2f point;
    };
    // The exit's point is its centre plus the hall's offset, then 30 higher, because exit id 0 is
    // lifted by half its height.
    const Vector2f exitCentre(hall->triggers[0]->center.x + 10.0f, hall->triggers[0]->center.y + 20.0f - 30.0f);
    const std::vector<Case> cases = {
        {"nothing to show", HT_HINT_NOT_AVAIL, false, {-100, -100}},
        {"do action", HT_DO_ACTION, true, {target->center.x + 10.0f, target->center.y + 20.0f}},
        {"change location", HT_CHANGE_LOCATION, false, exitCentre},
        {"close the close-up", HT_CLOSE_CLOSEUP, false, {10.0f + 1000.0f - 3.0f, 20.0f + 256.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hints.reset(true, false);
        charge();
        hints.targetPoint = HintSystem::kNoPoint;
        if (c.type == HT_CHANGE_LOCATION)
            changeLocation();
        else
            doAction(target);
        // The helper set its own type, so the type under test is written afterwards. The "nothing"
        // and "close-up" cases keep the helper's trigger, which shows that a filled target alone
        // does not decide the point.
        next.type = c.type;
        for (int press = 0; press < 2; ++press) {
            const int before = searches;
            hints.onButtonPressed(true);
            // A kept charge lets the same hint be shown again at once.
            EXPECT_EQ(searches, before + (press == 0 || !c.chargeUsed ? 1 : 0)) << press;
            if (press == 0) {
                EXPECT_NEAR(hints.targetPoint.x, c.point.x, 1e-3);
                EXPECT_NEAR(hints.targetPoint.y, c.point.y, 1e-3);
                EXPECT_EQ(hints.progress == 0.0f, c.chargeUsed);
                EXPECT_EQ(hints.targetRibbonPending, c.type != HT_HINT_NOT_AVAIL);
                EXPECT_EQ(hints.clickNode->isPlaying(), c.type != HT_HINT_NOT_AVAIL);
            }
        }
        // A press only marks the target ribbons as pending; they are launched by updateRibbons in
        // the next frame. With no item or object to show first, one short frame is enough.
        frame(0.01f);
        EXPECT_FALSE(hints.targetRibbonPending);
        if (c.type != HT_HINT_NOT_AVAIL) {
            EXPECT_EQ(hints.targetRibbonSet()->target().x, hints.targetPoint.x);
        }
        hints.stopHintEffects();
    }
}

TEST_F(HintSystemTest, TheArrowPointsFromTheExitAwayFromTheScreenCentre) {
    load();
    charge();
    changeLocation();
    hints.onButtonPressed(true);
    // The angle starts from the exit's centre without the lift of 30, so moving the hint point
    // does not turn the arrow.
    const Vector2f centre = hall->triggers[0]->center + Vector2f(10.0f, 20.0f);
    EXPECT_EQ(hints.arrowYOffset, 30.0f);  // exit id 0: the point moves up by half its height
    EXPECT_NEAR(hints.arrowAngle, directionAngle(centre, HintSystem::kArrowFocus), 1e-3);
    EXPECT_TRUE(hints.locationArrow->isPlaying());
    // The node's rotation is the angle less 270 degrees, so an angle of 270 leaves the arrow
    // unrotated.
    EXPECT_NEAR(hints.locationArrow->getRotation(), hints.arrowAngle - 270.0f, 1e-3);

    // A cursor type outside the list shows no arrow.
    hints.stopHintEffects();
    hall->triggers[0]->cursorType = 2;
    // CHANGE_LOCATION kept the charge, so this press is accepted without charging again and the
    // missing arrow is due to the cursor type.
    hints.onButtonPressed(true);
    EXPECT_FALSE(hints.locationArrow->isPlaying());
}

TEST_F(HintSystemTest, DirectionAnglesCoverTheAxesAndEveryQuadrant) {
    struct Case {
        Vector2f to;
        float degrees;
    };
    // Angles grow from the positive x axis towards positive y, and negative results are wrapped:
    // (0, -5) gives 270 and not -90. Two equal points have no direction and give 0.
    for (const Case& c : std::vector<Case>{{{0, 5}, 90},
                                           {{0, -5}, 270},
                                           {{0, 0}, 0},
                                           {{5, 5}, 45},
                                           {{-5, 5}, 135},
                                           {{-5, -5}, 225},
                                           {{5, -5}, 315},
                                           {{-5, 0}, 180}})
        EXPECT_NEAR(directionAngle({0, 0}, c.to), c.degrees, 1e-3) << c.to.x << "," << c.to.y;
}

TEST_F(HintSystemTest, AnObjectToUseGetsTheItemRibbonsFirstAndTheTargetAfterThem) {
    load();
    auto& item = world.add<ItemTrigger>(*hall, 6);
    auto& object = world.add<TriggerObject>(*hall, 9);
    // The id matches the object added just above, which is how the hint finds where the item
    // ribbons have to fly.
    item.applicableObjectId = 9;
    charge();
    doAction(&item);
    // The item ribbons start with the press itself, while the target ribbons stay pending until
    // that first set has finished.
    hints.onButtonPressed(true);
    EXPECT_EQ(hints.applicableObjectId, 9);
    EXPECT_TRUE(hints.itemRibbonLaunched);
    EXPECT_NEAR(hints.objectPoint.x, object.center.x + 10.0f, 1e-3);
    EXPECT_EQ(hints.itemRibbonSet()->target().x, hints.objectPoint.x);
    frame(0.1f);
    EXPECT_TRUE(hints.targetRibbonPending);  // the item ribbons fly first
    // The limit of 300 frames, 5 seconds at 60 a second, ends the loop if the first set never
    // finishes; the checks after it then fail.
    for (int i = 0; i < 300 && hints.targetRibbonPending; ++i) frame(1.0f / 60.0f);
    EXPECT_TRUE(hints.itemRibbonSet()->isFinished());
    EXPECT_FALSE(hints.targetRibbonPending);
    EXPECT_EQ(hints.targetRibbonSet()->target().x, hints.targetPoint.x);

    // Without the object in the view the target waits until the effects stop.
    item.applicableObjectId = 33;
    charge();
    hints.onButtonPressed(true);
    EXPECT_FALSE(hints.itemRibbonLaunched);
    EXPECT_EQ(hints.objectPoint.x, -100.0f);
    for (int i = 0; i < 120; ++i) frame(1.0f / 60.0f);
    EXPECT_TRUE(hints.targetRibbonPending);
    send(GameMessageType::ViewStackChanged);
    EXPECT_FALSE(hints.targetRibbonPending);
    EXPECT_FALSE(hints.targetRibbonSet()->isActive());
}

// The item is named, but the panel has no slot that holds it. The hint then opens the panel for
// kPanelShowTime and the target keeps waiting, as it does for an object that is not in the view.
TEST_F(HintSystemTest, AnItemInNoSlotShowsThePanelAndNoRibbonFlies) {
    load();
    InventoryPanelUI panel;
    hints.setPanel(&panel);
    auto& item = world.add<ItemTrigger>(*hall, 6);
    IBaseAreaTrigger::setText(item.applicableItemName, "key");
    charge();
    doAction(&item);
    hints.onButtonPressed(true);
    EXPECT_EQ(hints.applicableItem(), "key");
    EXPECT_TRUE(panel.isShown());
    EXPECT_EQ(panel.disappearTime, HintSystem::kPanelShowTime);
    for (int i = 0; i < 120; ++i) frame(1.0f / 60.0f);
    EXPECT_FALSE(hints.itemRibbonLaunched);
    EXPECT_TRUE(hints.targetRibbonPending);
    EXPECT_EQ(hints.itemSlotPoint.x, -100.0f);
}

TEST_F(HintSystemTest, TheFirstAcceptedPressCallsTheFirstHintScriptOnce) {
    // The Lua state has to exist before the script is run, and the script defines the callback
    // that a press will look for. Its counter is read back through firstCount.
    world.game.lua.init();
    ASSERT_EQ(world.game.lua.runScriptFile("hint_lua"), 0);
    load();
    charge();
    doAction(target);
    next.type = HT_HINT_NOT_AVAIL;
    hints.onButtonPressed(true);  // nothing found: not a first hint yet
    EXPECT_EQ(world.game.lua.callIntFunction("firstCount"), 0);
    next.type = HT_CLOSE_CLOSEUP;
    // CLOSE_CLOSEUP keeps the charge, so all three presses are accepted without charging again.
    // The script still runs once, since the first accepted press clears firstHint in the profile
    // options.
    for (int i = 0; i < 3; ++i) hints.onButtonPressed(true);
    EXPECT_EQ(world.game.lua.callIntFunction("firstCount"), 1);
    EXPECT_EQ(profile.options.firstHint, 0);
}

TEST_F(HintSystemTest, AnExtensionRemadeByALoadIsNeverReadFromTheFrameBefore) {
    load();
    auto puzzle = std::make_unique<TestExtension>(IViewExtension::kTypeMinigame);
    puzzle->owner = hall;
    puzzle->hintSkipEnabled = true;
    hall->extension = puzzle.get();
    // After this frame the system holds a raw pointer to the puzzle, which the test is about to
    // free.
    frame(1.0f);
    ASSERT_TRUE(hints.minigameMode);
    ASSERT_EQ(hints.currentExtension, puzzle.get());
    // A saved game's load (from the credits, say, before the game's next frame) remakes every
    // extension: none is current, then the old ones are freed.
    hints.onGameMessage(GameMessage(GameMessageType::ViewExtensionChanged));
    hall->extension = nullptr;
    puzzle.reset();
    EXPECT_EQ(hints.currentExtension, nullptr);
    EXPECT_FALSE(hints.minigameMode);
    hints.render();
    EXPECT_TRUE(hints.hintIconNode->isEnabled());
    // The remade puzzle, announced as it activates, is the current one at once.
    TestExtension& remade = world.extension(*hall, IViewExtension::kTypeMinigame);
    GameMessage announced(GameMessageType::ViewExtensionChanged);
    announced.extension = &remade;
    // No frame runs between the message and the checks, so the new pointer and the mode come from
    // the message handler itself.
    hints.onGameMessage(announced);
    EXPECT_EQ(hints.currentExtension, &remade);
    EXPECT_TRUE(hints.minigameMode);
}

TEST_F(HintSystemTest, InAPuzzleThePressSkipsItWhenItAllows) {
    load();
    TestExtension& puzzle = world.extension(*hall, IViewExtension::kTypeMinigame);
    struct Case {
        const char* what;
        bool hintSkip;
        bool useCharge;
        bool skipped;
    };
    for (const Case& c : std::vector<Case>{{"skip allowed", true, true, true},
                                           {"skip not allowed", false, true, false},
                                           {"the tutorial's press", true, false, false}}) {
        SCOPED_TRACE(c.what);
        puzzle.hintSkipEnabled = c.hintSkip;
        puzzle.skipRequested = false;
        hints.reset(true, false);
        // If the first second is still charged at the normal rate of 0.1 and the next five at 0.2,
        // the sum is 1.1. Five frames would stop at 0.9 and the press would be refused.
        for (int i = 0; i < 6; ++i) frame(1.0f);  // 5 s in a puzzle
        ASSERT_TRUE(hints.minigameMode);
        ASSERT_EQ(reachedStages(), 3);
        doAction(target);
        // A skip needs both the puzzle's permission and a press that uses the charge. If either is
        // missing, the puzzle is left alone and the charge stays, though the click animation still
        // plays.
        hints.onButtonPressed(c.useCharge);
        EXPECT_EQ(puzzle.skipRequested, c.skipped);
        EXPECT_EQ(hints.progress == 0.0f, c.skipped);
        EXPECT_TRUE(hints.clickNode->isPlaying());
        EXPECT_FALSE(hints.targetRibbonPending);  // nothing flies in a puzzle
    }
    puzzle.hintSkipEnabled = false;
    // No frame runs after the flag changes, so render must read it from the puzzle at each call.
    // That is why the icons can switch between two renders.
    hints.render();
    EXPECT_TRUE(hints.hintIconNode->isEnabled());
    EXPECT_FALSE(hints.skipIconNode->isEnabled());
    puzzle.hintSkipEnabled = true;
    hints.render();
    EXPECT_FALSE(hints.hintIconNode->isEnabled());
    EXPECT_TRUE(hints.skipIconNode->isEnabled());
    hall->extension = nullptr;
}

// Entering a skippable puzzle stores the normal charge in savedProgress and begins at 0; leaving
// brings it back. No frames run here, so each change of progress comes from a message or from a
// line of the test.
TEST_F(HintSystemTest, APuzzleThatCanBeSkippedKeepsItsOwnCharge) {
    load();
    TestExtension& puzzle = world.extension(*study, IViewExtension::kTypeMinigame);
    hints.progress = 0.7f;
    world.push("study");
    send(GameMessageType::ViewActivated);  // into the puzzle: its charge starts empty
    EXPECT_EQ(hints.savedProgress, 0.7f);
    EXPECT_EQ(hints.progress, 0.0f);
    hints.progress = 0.4f;
    // The puzzle's 0.4 is replaced by the stored 0.7 and is not carried over into the normal
    // charge.
    send(GameMessageType::ViewDeactivated);  // out again: the normal charge comes back
    EXPECT_EQ(hints.progress, 0.7f);

    hints.progress = 0.6f;
    send(GameMessageType::ViewExtensionResumed);
    EXPECT_EQ(hints.savedProgress, 0.6f);
    EXPECT_EQ(hints.progress, 0.0f);
    // Suspending an unfinished puzzle must not restore the charge. Once finished is set, the same
    // message brings back the stored 0.6.
    send(GameMessageType::ViewExtensionSuspended);  // not finished: nothing
    EXPECT_EQ(hints.progress, 0.0f);
    puzzle.finished = true;
    send(GameMessageType::ViewExtensionSuspended);
    EXPECT_EQ(hints.progress, 0.6f);

    // A puzzle without the skip leaves the charge alone.
    puzzle.finished = false;
    // With the skip off, the press can never act on the puzzle, so the puzzle needs no charge of
    // its own and ViewActivated changes nothing.
    puzzle.hintSkipEnabled = false;
    send(GameMessageType::ViewActivated);
    EXPECT_EQ(hints.progress, 0.6f);
    study->extension = nullptr;
    world.game.stack.clear();
    send(GameMessageType::ViewActivated);  // an empty stack ends the handling
    EXPECT_EQ(hints.progress, 0.6f);
}

TEST_F(HintSystemTest, MessagesStopTheHintOrLockTheButton) {
    load();
    struct Case {
        const char* what;
        GameMessageType type;
        bool usedTarget;
        bool stops;
    };
    const std::vector<Case> cases = {
        {"item added", GameMessageType::ItemAdded, false, true},
        {"transition clicked", GameMessageType::TransitionTriggerClicked, false, true},
        {"view stack changed", GameMessageType::ViewStackChanged, false, true},
        {"extension resumed", GameMessageType::ViewExtensionResumed, false, true},
        {"the target found", GameMessageType::HiddenObjectFound, true, true},
        {"the target played", GameMessageType::AnimationTriggerPlayed, true, true},
        {"the target done", GameMessageType::ItemTriggerActionDone, true, true},
        {"another trigger done", GameMessageType::ItemTriggerActionDone, false, false},
        {"a trigger changed", GameMessageType::TriggerStateChanged, true, false},
    };
    // Messages of the first four kinds end the hint whatever trigger they carry, here the exit.
    // The "done", "found" and "played" kinds end it when they are about the hint's own target, and
    // TriggerStateChanged leaves it running even then.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // DO_ACTION used up the charge in the previous round, so it has to be filled again before
        // each press.
        charge();
        doAction(target);
        hints.onButtonPressed(true);
        ASSERT_TRUE(hints.targetRibbonPending);
        send(c.type, c.usedTarget ? target : hall->triggers[0]);
        EXPECT_EQ(!hints.targetRibbonPending, c.stops);
        hints.stopHintEffects();
    }
    send(GameMessageType::NotebookOpened);
    EXPECT_TRUE(hints.locked);
    // The charge goes on growing while the notebook is open; just the press is refused. After
    // NotebookClosed the next press is therefore accepted without another wait.
    charge();
    hints.onButtonPressed(true);
    EXPECT_FALSE(hints.targetRibbonPending);
    send(GameMessageType::NotebookClosed);
    hints.onButtonPressed(true);
    EXPECT_TRUE(hints.targetRibbonPending);

    bool amulets = true;
    // The system is given the address of a flag owned elsewhere. The notebook lock is off and the
    // charge is full here, so the refusal comes from this flag alone.
    hints.setAmuletsLock(&amulets);
    hints.stopHintEffects();
    charge();
    hints.onButtonPressed(true);
    EXPECT_FALSE(hints.targetRibbonPending);
}

// A new game reloads the triggers: what the last hint keeps of its target must not point into them.
TEST_F(HintSystemTest, AHintOutlivesTheTriggersItWasAbout) {
    load();
    auto& item = world.add<ItemTrigger>(*hall, 6);
    IBaseAreaTrigger::setText(item.applicableItemName, "key");
    charge();
    doAction(&item);
    hints.onButtonPressed(true);
    world.destroy(&item);
    // The prepared result still points to the destroyed trigger, so it is emptied before the
    // system runs again.
    next = {};
    frame(0.1f);
    // The name was copied when the button was pressed, so it can be read after its trigger is
    // gone.
    EXPECT_EQ(hints.applicableItem(), "key");
    auto& reloaded = world.add<ItemTrigger>(*hall, 6);
    // The new trigger is a different object with the same id. The hint ends because the target is
    // matched by the stored id and not by its address.
    send(GameMessageType::ItemTriggerActionDone, &reloaded);  // the same id in the new pool
    EXPECT_FALSE(hints.targetRibbonPending);
}

TEST_F(HintSystemTest, ResetsRewindOrPlayTheStagesBack) {
    load();
    // The charge starts full, so this frame marks the stages as reached. Without it there would be
    // nothing for the discharge to play back.
    frame(0.0f);
    hints.progress = 0.8f;
    // With false as the first argument the charge is kept at 0.8, while the stages are marked as
    // not reached and run in reverse.
    hints.reset(false, false);  // discharge: the stages play back from their last frame
    EXPECT_EQ(hints.progress, 0.8f);
    EXPECT_EQ(reachedStages(), 0);
    EXPECT_TRUE(hints.stages[0].node->isPlaying());
    EXPECT_TRUE(hints.stages[0].node->isReverse());
    frame(0.0f);
    // With true twice the charge goes to 0 and the stages stop at their beginning instead of
    // playing back. The particles fall silent too, both in the stored emission and on the node
    // itself.
    hints.reset(true, true);  // rewind: stopped at time 0
    EXPECT_EQ(hints.progress, 0.0f);
    EXPECT_EQ(reachedStages(), 0);
    EXPECT_FALSE(hints.stages[0].node->isPlaying());
    EXPECT_EQ(hints.particles[0].emission, 0.0f);
    EXPECT_EQ(hints.particles[0].node->getEmitCoef(), 0.0f);
}

}  // namespace
}  // namespace HOG::Testing
