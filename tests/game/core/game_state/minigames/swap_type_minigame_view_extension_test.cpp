// The gears minigame through the harness: picks within a family, swaps of places and motors, the start
// button's run of a little over a second, stopping when wrong and finishing when right, gliding gears,
// faulty motor lists and re-entry.
#include "game/core/game_state/minigames/swap_type_minigame_view_extension.h"

#include <gtest/gtest.h>

#include "game/core/game_state/minigames/minigame_track_moves.h"

namespace HOG::Testing {
namespace {

class GearsTest : public MovesTest {
protected:
    void SetUp() override {
        MovesTest::SetUp();
        scene(groups(2));
    }
    // Family 0: kinds A and B, each of `perKind` gears 200 units apart; family 1: one gear C0.
    static std::string groups(int perKind) {
        auto gear = [](const std::string& name, float x) {
            return trackNodeXml(name, {{0, x, 100}, {10, x, 100}, {20, x, 100}}, nodeXml(name + "pic", 0, 0, 20), 1.0f,
                                10.0f);
        };
        std::string a, b;
        for (int i = 0; i < perKind; ++i) {
            a += gear("A" + std::to_string(i), 100.0f + 200.0f * i);
            b += gear("B" + std::to_string(i), 500.0f + 200.0f * i);
        }
        return nodeXml("kindA", 0, 0, 24, a) + nodeXml("kindB", 0, 0, 24, b) +
               nodeXml("kindC", 0, 0, 24, gear("C0", 900)) + nodeXml("startBtn", 100, 600, 10) +
               nodeXml("finish", 0, 0, 12) + nodeXml("click", 0, 0, 6) + nodeXml("gears", 0, 0, 6);
    }
    // The gear list is A0, A1, B0, B1, C0; motors 0 and 2 carry the wrong kinds (B0 and A0).
    static std::string keys(const std::string& motors = "", const std::string& extra = "") {
        return "<finish v=\"finish\"/><moveTime v=\"0.5\"/><startButton v=\"startBtn\"/><clickSound v=\"click\"/>"
               "<gearsSound v=\"gears\"/><types><v0><v0 v=\"kindA\"/><v1 v=\"kindB\"/></v0><v1><v0 v=\"kindC\"/>"
               "</v1></types><motors>" +
               (motors.empty() ? "<v0><gearid v=\"2\"/><forward v=\"1\"/><w v=\"90\"/></v0><v1><gearid v=\"1\"/>"
                                 "<w v=\"45\"/></v1><v2><gearid v=\"0\"/><angle v=\"30\"/></v2><v3><gearid v=\"3\"/>"
                                 "</v3><v4><gearid v=\"4\"/></v4>"
                               : motors) +
               "</motors>" + extra;
    }
    void gear(float x) { press(static_cast<int32_t>(x) + 32, 132); }
    void startButton() { press(132, 632); }
    float angleOf(const std::string& name) const { return node(name + "pic")->getRotation(); }
};

TEST_F(GearsTest, PicksWithinAFamilyAndOutOfIt) {
    settings(keys());
    SwapTypeMinigameViewExtension minigame;
    start(minigame);
    ASSERT_EQ(minigame.gears.size(), 5u);
    EXPECT_EQ(minigame.motors[0].requiredKind, 0);
    EXPECT_EQ(minigame.motors[2].requiredKind, 1);
    EXPECT_FLOAT_EQ(angleOf("A0"), 30.0f);  // turned to its motor's angle
    gear(100);
    EXPECT_EQ(minigame.firstPick, 0);
    EXPECT_EQ(frameOf("A0pic"), 20);
    EXPECT_TRUE(playing("click"));
    gear(100);  // the same gear again: the pick is dropped
    EXPECT_EQ(minigame.firstPick, -1);
    EXPECT_EQ(frameOf("A0pic"), 0);
    gear(100);
    gear(900);  // another family: C0 becomes the first pick
    EXPECT_EQ(minigame.firstPick, 4);
    EXPECT_EQ(minigame.secondPick, -1);
    EXPECT_FALSE(minigame.gears[0].selected);
    press(1200, 700);  // nothing there
    EXPECT_EQ(minigame.firstPick, -1);
}

TEST_F(GearsTest, TwoGearsOfAFamilySwapPlacesAndMotorsInTheMoveTime) {
    settings(keys());
    SwapTypeMinigameViewExtension minigame;
    start(minigame);
    gear(500);  // B0, on motor 0
    gear(100);  // A0, on motor 2
    EXPECT_TRUE(minigame.gears[0].moving);
    EXPECT_EQ(minigame.motors[0].gear, 0);
    EXPECT_EQ(minigame.motors[2].gear, 2);
    EXPECT_EQ(minigame.gears[0].motor, 0);
    EXPECT_FLOAT_EQ(node("B0")->getPosZ(), 8.0f);  // both above the rest, the first above the second
    EXPECT_FLOAT_EQ(node("A0")->getPosZ(), 9.0f);
    gear(300);  // during the swap: ignored, and the picks stand
    EXPECT_EQ(minigame.firstPick, 2);
    const float t = until([&] { return !minigame.gears[0].moving; });
    EXPECT_NEAR(t + 1.0f / 60.0f, 0.5f, 0.04f);
    EXPECT_FLOAT_EQ(node("A0")->getGlobalPosition().x, 500.0f);
    EXPECT_FLOAT_EQ(node("B0")->getGlobalPosition().x, 100.0f);
    EXPECT_EQ(minigame.firstPick, -1);
    EXPECT_EQ(minigame.secondPick, -1);
    EXPECT_EQ(frameOf("A0pic"), 0);
    EXPECT_FLOAT_EQ(angleOf("A0"), 0.0f);  // now on motor 0
    EXPECT_FLOAT_EQ(angleOf("B0"), 30.0f);
}

TEST_F(GearsTest, AWrongArrangementTurnsForALittleOverASecondAndStops) {
    settings(keys());
    SwapTypeMinigameViewExtension minigame;
    start(minigame);
    startButton();
    EXPECT_TRUE(minigame.running);
    EXPECT_TRUE(enabled("startBtn"));
    EXPECT_TRUE(playing("gears"));
    gear(300);  // no picks while the motors run
    EXPECT_EQ(minigame.firstPick, -1);
    const float t = until([&] { return !minigame.running; }, 3.0f);
    EXPECT_NEAR(t, 1.0f, 0.05f);
    EXPECT_FALSE(minigame.solved);
    EXPECT_FALSE(enabled("startBtn"));
    EXPECT_FALSE(playing("gears"));
    // B0 on motor 0 turned backwards at 90 a second, A1 on motor 1 forwards at 45.
    EXPECT_NEAR(angleOf("B0"), -90.0f * (t + 1.0f / 60.0f), 3.0f);
    EXPECT_NEAR(angleOf("A1"), 45.0f * (t + 1.0f / 60.0f), 1.5f);
    const float stopped = angleOf("B0");
    for (int i = 0; i < 30; ++i) idle();
    EXPECT_FLOAT_EQ(angleOf("B0"), stopped);
    startButton();
    for (int i = 0; i < 10; ++i) idle();
    startButton();  // a second press within the run stops the motors at once
    EXPECT_FALSE(minigame.running);
}

TEST_F(GearsTest, ARightArrangementIsSolvedAtOnceTurnsOnAndFinishesAboutThreeSecondsLater) {
    settings(keys());
    SwapTypeMinigameViewExtension minigame;
    start(minigame);
    gear(500);
    gear(100);
    startButton();  // still gliding: not solved yet
    EXPECT_FALSE(minigame.solved);
    until([&] { return minigame.solved; }, 1.0f);
    EXPECT_TRUE(minigame.solved);
    EXPECT_FALSE(minigame.gears[0].moving);
    EXPECT_TRUE(playing("finish"));
    EXPECT_TRUE(minigame.gears[1].locked);
    const float before = angleOf("A1");
    const float t = until([&] { return minigame.finished; }, 5.0f);
    EXPECT_NEAR(t, 3.0f, 0.05f);
    EXPECT_EQ(finishCalls(), 1u);
    EXPECT_TRUE(minigame.running);  // turning on for good
    EXPECT_GT(angleOf("A1"), before + 100.0f);
    EXPECT_TRUE(lockCalls().empty());
}

TEST_F(GearsTest, ReentryPutsEveryGearOnItsPlaceAndAngle) {
    settings(keys());
    SwapTypeMinigameViewExtension minigame;
    start(minigame);
    gear(500);
    gear(100);
    until([&] { return !minigame.gears[0].moving; });
    startButton();
    EXPECT_TRUE(minigame.solved);  // right and at rest: solved in the update of the press
    for (int i = 0; i < 20; ++i) idle();
    const float angle = angleOf("B0");
    activate();
    idle();
    EXPECT_FLOAT_EQ(node("A0")->getGlobalPosition().x, 500.0f);
    EXPECT_FLOAT_EQ(node("B0")->getGlobalPosition().x, 100.0f);
    EXPECT_NEAR(angleOf("B0"), angle, 0.01f);
}

TEST_F(GearsTest, FaultyMotorListsAndAReloadedSceneWithFewerGearsDoNoHarm) {
    // A gear id past the list, one used twice, and more motors than gears.
    std::string motors;
    const int ids[] = {9, 1, 1, -1, 4, 0};
    for (int u = 0; u < 6; ++u)
        motors += "<v" + std::to_string(u) + "><gearid v=\"" + std::to_string(ids[u]) + "\"/><w v=\"10\"/></v" +
                  std::to_string(u) + ">";
    settings(keys(motors));
    QXTest::LogCapture log;
    SwapTypeMinigameViewExtension minigame;
    start(minigame);
    EXPECT_EQ(linesWith(log, "which is not there or is on another motor"), 3u);
    EXPECT_EQ(minigame.motors[0].gear, -1);
    EXPECT_EQ(minigame.gears[2].motor, -1);  // on no motor: it never turns
    startButton();
    for (int i = 0; i < 30; ++i) idle();
    EXPECT_FLOAT_EQ(angleOf("B0"), 0.0f);
    EXPECT_FALSE(minigame.solved);
    until([&] { return !minigame.running; });

    view.unloadContent();
    scene(groups(1));
    view.loadContent();
    activate();
    idle();
    EXPECT_EQ(minigame.gears[1].node, nullptr);  // A1 is gone from the scene
    gear(100);
    gear(500);
    until([&] { return !minigame.gears[0].moving; });
    EXPECT_FLOAT_EQ(node("A0")->getGlobalPosition().x, 500.0f);
}

TEST_F(GearsTest, MissingNodesAreLoggedAndAMissingStartButtonTakesNoPresses) {
    settings(
        "<startButton v=\"nobutton\"/><types><v0><v0 v=\"kindA\"/><v1 v=\"nogroup\"/></v0></types>"
        "<motors><v0><gearid v=\"1\"/></v0><v1><gearid v=\"0\"/></v1></motors>");
    QXTest::LogCapture log;
    SwapTypeMinigameViewExtension minigame;
    start(minigame);
    EXPECT_EQ(linesWith(log, "Can't open file nobutton"), 1u);
    EXPECT_EQ(linesWith(log, "Can't open node nogroup"), 1u);
    EXPECT_EQ(minigame.gears.size(), 2u);
    press(0, 0);
    idle();
    EXPECT_FALSE(minigame.running);
}

TEST_F(GearsTest, ASwapGivenNoTimeIsOverAtOnce) {
    std::string xml = keys();
    xml.replace(xml.find("<moveTime v=\"0.5\"/>"), 19, "<moveTime v=\"0\"/>");
    settings(xml);
    SwapTypeMinigameViewExtension minigame;
    start(minigame);
    gear(500);
    gear(100);
    EXPECT_FALSE(minigame.gears[0].moving);
    EXPECT_FALSE(minigame.gears[2].moving);
    EXPECT_EQ(minigame.firstPick, -1);
    EXPECT_FLOAT_EQ(node("A0")->getGlobalPosition().x, 500.0f);
}

TEST_F(GearsTest, TheSolutionSwapsEachWrongGearAndStartsTheMotors) {
    settings(keys("", "<finishTime v=\"1\"/>"));
    SwapTypeMinigameViewExtension minigame;
    start(minigame);
    const std::vector<std::string> steps = minigame.solution();
    ASSERT_FALSE(steps.empty());
    play(steps);
    EXPECT_TRUE(minigame.finished);
    EXPECT_EQ(minigame.motors[0].gear, 0);
}

}  // namespace
}  // namespace HOG::Testing
