// The circle minigame through the harness: random starts from the program's generator, steps queued
// and played one after another, links, the wrap after the last state, the round hit areas, its own
// finish, the hint's skip, and the moves its solution gives from every start.
#include "game/core/game_state/minigames/circle_minigame_view_extension.h"

#include <gtest/gtest.h>

#include "base/random.h"
#include "game/core/game_state/minigames/minigame_moves.h"

namespace HOG::Testing {
namespace {

class CircleTest : public MinigameMovesTest {
protected:
    void SetUp() override {
        MinigameMovesTest::SetUp();
        // ring and disc: a ring of 256 units about a disc of 128, both centred on (628, 428).
        scene(nodeXml("dialA", 100, 100, 40) + nodeXml("dialB", 300, 100, 40) + nodeXml("dialC", 130, 100, 40) +
              nodeXml("circleFinish", 0, 0, 24) + nodeXml("ring", 500, 300, 40, "", 4.0f) +
              nodeXml("disc", 564, 364, 40, "", 2.0f));
    }
    static std::string control(const char* name, int correct, const std::string& links = "",
                               const std::string& states = "<v0 v=\"0\"/><v1 v=\"10\"/><v2 v=\"20\"/><v3 v=\"30\"/>") {
        return std::string("<animNode v=\"") + name + "\"/><correctState v=\"" + std::to_string(correct) +
               "\"/><states>" + states + "</states>" + (links.empty() ? "" : "<links>" + links + "</links>");
    }
    static std::string link(int step, const char* name) {
        return "<v0><stepSize v=\"" + std::to_string(step) + "\"/><linkName v=\"" + name + "\"/></v0>";
    }
    // A linked to B by one step: the demo's pair of rings.
    static std::string pair(const std::string& more = "<finishTime v=\"1\"/>") {
        return "<controls><v0>" + control("dialA", 1, link(1, "dialB")) + "</v0><v1>" + control("dialB", 2) +
               "</v1></controls><finishNode v=\"circleFinish\"/>" + more;
    }
    // Puts the dials in these states and shows them, as an activation after the settings would.
    void startIn(CircleMinigameViewExtension& minigame, std::vector<int32_t> states) {
        start(minigame);
        for (size_t i = 0; i < states.size(); ++i) minigame.controls[i].stateIndex = states[i];
        activate();
    }
    int32_t turnA() { return release(132, 132); }
    int32_t turnB() { return release(332, 132); }
};

TEST(CircleStartTest, TheStartStateIsTheWholePartOfTheDrawOverTheLastIndex) {
    const struct {
        int32_t n, r, index;
    } rows[] = {{4, 0, 0}, {4, 16383, 1}, {4, 32766, 2}, {4, 32767, 3}, {1, 20000, 0}, {0, 32767, 0}, {2, 32766, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.n) + ", " + std::to_string(row.r));
        EXPECT_EQ(CircleMinigameViewExtension::startIndex(row.n, row.r), row.index);
    }
}

TEST_F(CircleTest, EachDialStartsWhereTheProgramsGeneratorSays) {
    settings(pair());
    QX::srand(7);
    const int first = QX::rand();
    const int second = QX::rand();
    QX::srand(7);
    CircleMinigameViewExtension minigame;
    start(minigame);
    ASSERT_EQ(minigame.controls.size(), 2u);
    EXPECT_EQ(minigame.controls[0].stateIndex, CircleMinigameViewExtension::startIndex(4, first));
    EXPECT_EQ(minigame.controls[1].stateIndex, CircleMinigameViewExtension::startIndex(4, second));
}

TEST_F(CircleTest, AClickStepsTheDialAndItsLinkStepsTheOtherTwiceOneStepAfterTheOther) {
    settings("<controls><v0>" + control("dialA", 3, link(2, "dialB")) + "</v0><v1>" + control("dialB", 3) +
             "</v1></controls>");
    CircleMinigameViewExtension minigame;
    startIn(minigame, {0, 0});
    EXPECT_EQ(turnA(), 1);
    EXPECT_EQ(minigame.controls[0].stateIndex, 1);
    EXPECT_EQ(minigame.controls[1].stateIndex, 1);
    EXPECT_EQ(minigame.controls[1].pendingSteps, 1);
    EXPECT_TRUE(playing("dialA"));
    EXPECT_TRUE(playing("dialB"));
    // Ten frames of a 24-frame track: B's second step starts when its first has ended.
    seconds(0.45f);
    EXPECT_EQ(minigame.controls[0].stateIndex, 1);
    EXPECT_EQ(minigame.controls[1].stateIndex, 2);
    EXPECT_EQ(minigame.controls[1].pendingSteps, 0);
    EXPECT_FALSE(playing("dialA"));
    EXPECT_EQ(frameOf("dialA"), 20);
    seconds(0.45f);
    EXPECT_EQ(frameOf("dialB"), 30);
}

TEST_F(CircleTest, ClicksDuringAStepAreQueuedAndTheIndexWrapsAfterTheLastStateItSteps) {
    // Four states: only 0 to 2 are reached by steps; the step after 2 wraps to 0.
    settings("<controls><v0>" + control("dialA", 1) + "</v0></controls>");
    CircleMinigameViewExtension minigame;
    startIn(minigame, {0});
    turnA();
    turnA();
    turnA();
    turnA();
    EXPECT_EQ(minigame.controls[0].stateIndex, 1);
    EXPECT_EQ(minigame.controls[0].pendingSteps, 3);
    seconds(0.45f);
    EXPECT_EQ(minigame.controls[0].stateIndex, 2);
    seconds(0.45f);
    EXPECT_EQ(minigame.controls[0].stateIndex, 0);
    EXPECT_FALSE(minigame.solved);
    // A full turn later it rests in its correct state again, and that solves it.
    seconds(0.75f);
    EXPECT_EQ(minigame.controls[0].stateIndex, 1);
    EXPECT_TRUE(minigame.solved);
}

TEST_F(CircleTest, ADialShowsTheStateItIsInWhereTheStepIntoItEnds) {
    settings(pair());
    CircleMinigameViewExtension minigame;
    startIn(minigame, {1, 2});
    EXPECT_EQ(frameOf("dialA"), 20);
    EXPECT_EQ(frameOf("dialB"), 30);
    // A state no step leads into (the last, drawn only at the start) shows its own frame.
    minigame.controls[0].stateIndex = 3;
    activate();
    EXPECT_EQ(frameOf("dialA"), 30);
    turnA();
    EXPECT_EQ(minigame.controls[0].stateIndex, 0);
    seconds(0.5f);
    EXPECT_EQ(frameOf("dialA"), 10);
}

TEST_F(CircleTest, TheRoundHitAreaTakesItsEdgeAndTheLaterOfTwoOverlappingDials) {
    settings("<controls><v0>" + control("dialA", 3) + "</v0><v1>" + control("dialC", 3) + "</v1></controls>");
    CircleMinigameViewExtension minigame;
    startIn(minigame, {0, 0});
    const struct {
        int x, y;
        int result;
        int32_t stepsA, stepsC;
    } rows[] = {
        {150, 132, 1, 0, 1},  // inside both: the later dial
        {100, 132, 1, 1, 0},  // on A's left edge, outside C
        {99, 132, 0, 0, 0},   // beyond it
        {194, 132, 1, 0, 1},  // on C's right edge
        {195, 132, 0, 0, 0}, {600, 600, 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
        for (auto& c : minigame.controls) c.pendingSteps = 0;
        EXPECT_EQ(minigame.onMouse(pointer(row.x, row.y, false, true)), row.result);
        EXPECT_EQ(minigame.controls[0].pendingSteps, row.stepsA);
        EXPECT_EQ(minigame.controls[1].pendingSteps, row.stepsC);
    }
    // A press is not a turn.
    EXPECT_EQ(minigame.onMouse(pointer(132, 132, true, false)), 0);
}

TEST_F(CircleTest, SolvedItHidesTheDialsAndPlaysTheFinishNodeForTheFinishTime) {
    settings(pair());
    CircleMinigameViewExtension minigame;
    startIn(minigame, {0, 1});
    EXPECT_FALSE(enabled("circleFinish"));
    // One turn of A brings both right.
    turnA();
    seconds(0.45f);
    EXPECT_TRUE(minigame.solved);
    idle();
    EXPECT_FALSE(enabled("dialA"));
    EXPECT_TRUE(enabled("circleFinish"));
    EXPECT_TRUE(playing("circleFinish"));
    // Clicks no longer count.
    EXPECT_EQ(turnB(), 0);
    seconds(0.9f);
    EXPECT_FALSE(minigame.finished);
    seconds(0.2f);
    EXPECT_TRUE(minigame.finished);
    EXPECT_EQ(finishCalls(), 1u);
    EXPECT_TRUE(lockCalls().empty());
}

TEST_F(CircleTest, WithoutAFinishTimeItFinishesInTheUpdateAfterSolvingWithoutShowingTheFinish) {
    settings(pair(""));
    CircleMinigameViewExtension minigame;
    // The activation's update finds it solved; the next one finishes it.
    startIn(minigame, {1, 2});
    EXPECT_TRUE(minigame.solved);
    EXPECT_FALSE(minigame.finished);
    idle();
    EXPECT_TRUE(minigame.finished);
    EXPECT_FALSE(enabled("circleFinish"));
    EXPECT_TRUE(enabled("dialA"));
}

TEST_F(CircleTest, TheHintsSkipFinishesItAndItsBriefingIsEmpty) {
    settings(pair("<finishTime v=\"0.5\"/><briefing v=\"ignored\"/>"));
    CircleMinigameViewExtension minigame;
    startIn(minigame, {0, 0});
    ASSERT_NE(minigame.getBriefing(), nullptr);
    EXPECT_TRUE(minigame.getBriefing()->empty());
    turnA();
    minigame.skipRequested = true;
    idle();
    EXPECT_TRUE(minigame.solved);
    seconds(0.6f);
    EXPECT_TRUE(minigame.finished);
    EXPECT_EQ(finishCalls(), 1u);
}

TEST_F(CircleTest, ASuspendableCircleTakesNoTurnsUntilAScriptResumesIt) {
    settings(pair("<suspendable v=\"1\"/>"));
    CircleMinigameViewExtension minigame;
    startIn(minigame, {0, 0});
    EXPECT_EQ(turnA(), 0);
    EXPECT_EQ(minigame.controls[0].pendingSteps, 0);
    minigame.setSuspended(false);
    EXPECT_EQ(turnA(), 1);
    EXPECT_EQ(minigame.controls[0].stateIndex, 1);
}

TEST_F(CircleTest, DialsWithFewerThanTwoStatesAreLeftOutAndALinkToNoDialStepsNothing) {
    settings("<controls><v0>" + control("dialA", 0, link(1, "nowhere")) + "</v0><v1>" +
             control("dialB", 0, "", "<v0 v=\"5\"/>") + "</v1><v2>" + control("dialC", 0, "", "") + "</v2></controls>");
    QXTest::LogCapture log;
    CircleMinigameViewExtension minigame;
    startIn(minigame, {0});
    ASSERT_EQ(minigame.controls.size(), 1u);
    EXPECT_EQ(linesWith(log, "control dialB has 1 states"), 1u);
    EXPECT_EQ(linesWith(log, "control dialC has 0 states"), 1u);
    EXPECT_EQ(minigame.controls[0].links[0].target, -1);
    EXPECT_FALSE(minigame.finished);
}

TEST_F(CircleTest, ItsSolutionSolvesItFromEveryStartAndClicksARingOnItsBand) {
    const std::string nested = "<controls><v0>" + control("ring", 1, link(1, "disc")) + "</v0><v1>" +
                               control("disc", 2) + "</v1></controls><finishNode v=\"circleFinish\"/>";
    for (const std::string& dials : {pair(""), nested}) {
        for (int32_t a = 0; a < 4; ++a) {
            for (int32_t b = 0; b < 4; ++b) {
                SCOPED_TRACE(std::to_string(a) + ", " + std::to_string(b));
                settings(dials + "<finishTime v=\"0.3\"/>");
                CircleMinigameViewExtension minigame;
                startIn(minigame, {a, b});
                // A start already solved is only waited for.
                if (a == 1 && b == 2) {
                    EXPECT_TRUE(minigame.solved);
                }
                ASSERT_TRUE(play(minigame.solution()));
                seconds(0.4f);
                EXPECT_TRUE(minigame.finished);
                game.calls.clear();
                view.extension = nullptr;
                view.unloadContent();
            }
        }
    }
}

}  // namespace
}  // namespace HOG::Testing
