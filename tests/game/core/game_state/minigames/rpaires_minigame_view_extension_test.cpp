// The cyclic-button pairs through the harness: the cycle and its wrap, clicks on moving and
// overlapping buttons, combinations of every length, two at once, nothing recognised while a button
// moves, hidden nodes, the finish, missing nodes and the minigame's own solution.
#include "game/core/game_state/minigames/rpaires_minigame_view_extension.h"

#include <gtest/gtest.h>

#include "game/core/game_state/minigames/minigame_solution_test.h"

namespace HOG::Testing {
namespace {

// Drives a row of cyclic buttons through a scene and settings written as XML strings, and checks
// values, frames, combinations and the finish. The builders nest: list fills combination, and
// combination goes with button into threeButtons, whose result a test hands to settings before
// start. A click raises a button's value at once, but its node needs several updates to play the
// step, so tests call settle where the next tap or check needs the button at rest. SetUp supplies
// the scene, which a test may replace.
class RPairesTest : public MinigameSolutionTest {
protected:
    void SetUp() override {
        MinigameSolutionTest::SetUp();
        scene(nodeXml("rb0", 100, 100, 40, nodeXml("rb0face", 0, 0, 40)) + nodeXml("rb1", 200, 100, 40) +
              nodeXml("rb2", 300, 100, 40) + nodeXml("combA", 0, 0, 12) + nodeXml("combB", 0, 0, 12) +
              nodeXml("hideA", 0, 400, 12, nodeXml("hideAchild", 0, 0, 12)) + nodeXml("finish", 0, 0, 12));
    }
    // Buttons over (100 + 100 i, 100) .. (164 + 100 i, 164); a wide area reaches over the next button.
    static std::string button(int i, int start = 0, bool wide = false) {
        // The area is written as top, left, bottom, right, so just v1 and v3 depend on i. Button 1
        // spans x 200 to 264, and a wide button 0 spans 100 to 264, which covers button 1
        // entirely.
        const int left = 100 + 100 * i;
        return "<node v=\"rb" + std::to_string(i) + "\"/><startFrameID v=\"" + std::to_string(start) +
               "\"/><maxFrameID v=\"4\"/><frameStep v=\"10\"/><rect v0=\"100\" v1=\"" + std::to_string(left) +
               "\" v2=\"164\" v3=\"" + std::to_string(left + (wide ? 164 : 64)) + "\"/>";
    }
    static std::string list(const char* key, const std::vector<std::string>& items) {
        // Items get the keys v0, v1 and so on: "value" with {"1", "0"} gives <value><v0 v="1"/><v1
        // v="0"/></value>. No items leave an empty element.
        std::string xml = std::string("<") + key + ">";
        for (size_t k = 0; k < items.size(); ++k) xml += "<v" + std::to_string(k) + " v=\"" + items[k] + "\"/>";
        return xml + "</" + key + ">";
    }
    static std::string combination(int k, const std::vector<std::string>& values, const char* anim,
                                   const std::vector<std::string>& hide = {}) {
        return "<v" + std::to_string(k) + ">" + list("value", values) + "<animNode v=\"" + anim + "\"/>" +
               list("hideNodes", hide) + "</v" + std::to_string(k) + ">";
    }
    static std::string threeButtons(const std::string& combinations, bool wide = false) {
        // Four values of ten frames each use up the forty frames of the rb nodes. The string ends
        // at top level, so a test can append further keys to it.
        return "<finish v=\"finish\"/><finishTime v=\"1\"/><buttons><v0>" + button(0, 0, wide) + "</v0><v1>" +
               button(1) + "</v1><v2>" + button(2) + "</v2></buttons><combinations>" + combinations + "</combinations>";
    }
    void tap(int i) { click(132 + 100 * i, 132); }
    void settle() {
        // Forty updates outlast a ten-frame step. Without them the next tap on the same button
        // would be ignored.
        for (int k = 0; k < 40; ++k) idle();
    }
};

TEST_F(RPairesTest, EachClickPlaysOneStepAndTheStepAfterTheLastValueReadsZero) {
    // Values run from 0 to 3, so 9 cannot be formed and the finish does not cut into the cycle.
    settings(threeButtons(combination(0, {"9"}, "combA")));
    RPairesMinigameViewExtension minigame;
    start(minigame);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        press(132, 132);
        EXPECT_TRUE(playing("rb0"));
        // A click at value k plays frames 10k to 10k + 10. The fourth click, at k = 3, plays 30 to
        // 40 and wraps the value to 0, yet the node comes to rest on frame 40, not 0.
        EXPECT_EQ(node("rb0")->getRangeStart(), 10 * k);
        EXPECT_EQ(node("rb0")->getRangeEnd(), 10 * k + 10);
        EXPECT_EQ(minigame.buttons[0].value, (k + 1) % 4);
        settle();
        EXPECT_EQ(frameOf("rb0"), 10 * k + 10);
        EXPECT_EQ(frameOf("rb0face"), 10 * k + 10);
    }
    EXPECT_EQ(minigame.buttons[0].value, 0);
    // Shown again, the button rests on its value's frame.
    activate();
    EXPECT_EQ(frameOf("rb0"), 0);
}

TEST_F(RPairesTest, AMovingButtonIgnoresClicksAndOneClickStepsEveryButtonUnderIt) {
    settings(threeButtons(combination(0, {"9"}, "combA"), true));
    RPairesMinigameViewExtension minigame;
    start(minigame);
    press(132, 132);
    // This press falls within the step begun by the first one, so the value stays 1 instead of
    // reaching 2.
    press(132, 132);
    EXPECT_EQ(minigame.buttons[0].value, 1);
    EXPECT_EQ(minigame.buttons[1].value, 0);
    settle();
    // (232, 132) lies in the wide first area and in the second button's.
    press(232, 132);
    EXPECT_EQ(minigame.buttons[0].value, 2);
    EXPECT_EQ(minigame.buttons[1].value, 1);
    EXPECT_EQ(minigame.buttons[2].value, 0);
}

TEST_F(RPairesTest, ACombinationChecksTheFirstButtonsOnly) {
    struct Row {
        const char* label;
        std::vector<std::string> values;
        bool done;
    };
    // Apart from the first row, button 0 is tapped once, so the buttons read 1, 0, 0. A shorter
    // list is compared with the leading buttons alone, while a fourth value has no button to match
    // and fails.
    const Row rows[] = {
        {"no values: at once", {}, true},
        {"shorter, matching", {"1"}, true},
        {"shorter, other", {"2"}, false},
        {"as long, matching", {"1", "0", "0"}, true},
        {"longer than the buttons", {"1", "0", "0", "0"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        settings(threeButtons(combination(0, row.values, "combA")));
        RPairesMinigameViewExtension minigame;
        start(minigame);
        // An empty list matches whatever the buttons read, so one update without a tap is enough.
        if (row.values.empty()) {
            idle();
        } else {
            tap(0);
            settle();
        }
        EXPECT_EQ(minigame.combinations[0].done, row.done);
        EXPECT_EQ(playing("combA"), row.done);
        // The minigame is local to this round of the loop while the view lives on, so the view is
        // detached and emptied before the next row starts.
        view.extension = nullptr;
        view.unloadContent();
    }
}

TEST_F(RPairesTest, NothingIsRecognisedWhileAnyButtonMovesAndTwoMatchesAreDoneTogether) {
    settings(threeButtons(combination(0, {"1"}, "combA", {"hideA"}) + combination(1, {"1", "0", "1"}, "combB")));
    RPairesMinigameViewExtension minigame;
    start(minigame);
    // The buttons now read 0, 0, 1, which matches neither list. The tap on button 0 makes it 1, 0,
    // 1 and completes both at the same moment.
    tap(2);
    settle();
    EXPECT_FALSE(minigame.combinations[0].done);
    tap(0);
    // Button 0 already reads 1, but it moves: neither is recognised until it rests.
    while (playing("rb0")) {
        EXPECT_FALSE(minigame.combinations[0].done);
        EXPECT_TRUE(enabled("hideA"));
        idle();
    }
    EXPECT_TRUE(minigame.combinations[0].done);
    EXPECT_TRUE(minigame.combinations[1].done);
    EXPECT_TRUE(playing("combA"));
    EXPECT_TRUE(playing("combB"));
    EXPECT_FALSE(enabled("hideA"));
    // Hiding a node takes its child with it, though the settings name just the parent.
    EXPECT_FALSE(enabled("hideAchild"));
    EXPECT_TRUE(minigame.isSolved());
}

TEST_F(RPairesTest, AFormedCombinationStaysDoneItsNodesAreHiddenOnceAndTheHoldFinishRuns) {
    // Button 0 passes through 1 and then 2, so the two combinations can never hold together. The
    // finish therefore depends on each having been formed once, not on what the buttons read at
    // the end.
    settings(threeButtons(combination(0, {"1"}, "combA", {"hideA", "nohide"}) + combination(1, {"2"}, "combB")));
    RPairesMinigameViewExtension minigame;
    QXTest::LogCapture log;
    start(minigame);
    tap(0);
    settle();
    ASSERT_TRUE(minigame.combinations[0].done);
    // Enabled by hand, so that a second hiding would show up in the check below.
    node("hideA")->setEnabled(true);
    activate();
    tap(0);
    settle();
    // Not hidden again: the combination was done before.
    EXPECT_TRUE(enabled("hideA"));
    EXPECT_TRUE(minigame.combinations[1].done);
    EXPECT_TRUE(playing("finish"));
    EXPECT_EQ(linesWith(log, "Can't find node nohide in "), 2u);
    // The finish time is one second, or sixty updates; seventy leave some margin.
    for (int k = 0; k < 70; ++k) idle();
    EXPECT_TRUE(minigame.finished);
    EXPECT_EQ(finishCalls(), 1u);
    EXPECT_TRUE(lockCalls().empty());
}

TEST_F(RPairesTest, TheDefaultsAndTheHintSkipWhichEnableHintCannotTurnOff) {
    settings(threeButtons(combination(0, {"3", "3"}, "combA")) + "<enableHint v=\"0\"/>");
    RPairesMinigameViewExtension minigame;
    // Checked before start, because the settings replace this default with 1.
    EXPECT_FLOAT_EQ(minigame.finishTime, 5.0f);
    start(minigame);
    EXPECT_EQ(RPairesMinigameViewExtension::Button{}.maxFrameID, 10);
    EXPECT_TRUE(minigame.hintSkipEnabled);
    // No button is tapped, so the finish can come from the skip alone, and the combination stays
    // undone.
    minigame.skipRequested = true;
    for (int k = 0; k < 70; ++k) idle();
    EXPECT_TRUE(minigame.finished);
    EXPECT_FALSE(minigame.combinations[0].done);
}

TEST_F(RPairesTest, AButtonWithoutItsNodeNeverStepsAndACombinationWithoutItsNodeIsStillDone) {
    // The click area is valid and only the node is missing, so the tap does land in the button's
    // area. The wanted value 0 is the starting one, which lets the combination form without a
    // step.
    settings(
        "<buttons><v0><node v=\"nobutton\"/><maxFrameID v=\"4\"/><rect v0=\"100\" v1=\"100\" v2=\"164\" "
        "v3=\"164\"/></v0></buttons><combinations>" +
        combination(0, {"0"}, "noanim", {"hideA"}) + "</combinations>");
    RPairesMinigameViewExtension minigame;
    QXTest::LogCapture log;
    start(minigame);
    tap(0);
    EXPECT_EQ(minigame.buttons[0].value, 0);
    EXPECT_TRUE(minigame.combinations[0].done);
    EXPECT_FALSE(enabled("hideA"));
    EXPECT_EQ(linesWith(log, "Can't find node nobutton in "), 1u);
    EXPECT_EQ(linesWith(log, "Can't find node noanim in "), 1u);
}

TEST_F(RPairesTest, AnEmptyNodeNameHidesNothingNotEvenANamelessNode) {
    scene(nodeXml("rb0", 100, 100, 40) + nodeXml("", 400, 400, 12));
    // The hidden entry has no v attribute and so yields an empty name, which must be dropped on
    // reading rather than looked up.
    settings(threeButtons("<v0><value><v0 v=\"0\"/></value><hideNodes><v0/></hideNodes></v0>"));
    RPairesMinigameViewExtension minigame;
    start(minigame);
    idle();
    ASSERT_TRUE(minigame.combinations[0].done);
    EXPECT_TRUE(minigame.combinations[0].hideNodes.empty());
    // Proves that the scene really has a nameless node; otherwise the next check would mean
    // nothing.
    ASSERT_NE(node(""), nullptr);
    EXPECT_TRUE(node("")->isEnabled());
}

TEST_F(RPairesTest, ValuesAtTheIntsEdgesStepWithoutOverflowAndLongCyclesAreLeftToAHint) {
    // Button 0 starts at the largest int, where adding one would overflow, and its maximum is the
    // smallest int. The step must still give 0.
    settings(
        "<buttons><v0><node v=\"rb0\"/><startFrameID v=\"2147483647\"/><maxFrameID v=\"-2147483648\"/>"
        "<rect v0=\"100\" v1=\"100\" v2=\"164\" v3=\"164\"/></v0><v1><node v=\"rb1\"/>"
        "<maxFrameID v=\"2147483647\"/><rect v0=\"100\" v1=\"200\" v2=\"164\" v3=\"264\"/></v1></buttons>"
        "<combinations>" +
        combination(0, {"0", "100000"}, "combA") + "</combinations>");
    RPairesMinigameViewExtension minigame;
    start(minigame);
    tap(0);
    EXPECT_EQ(minigame.buttons[0].value, 0);
    settle();
    // Button 0 already reads its wanted 0, but button 1 is 100000 clicks away from its value, so
    // the solution comes back empty instead of listing them.
    EXPECT_TRUE(minigame.solution().empty());
}

TEST_F(RPairesTest, ItsOwnSolutionFormsEveryCombination) {
    // Reading 1, 2, 3 satisfies the first two lists together. Going on to 3, 0 takes button 1 from
    // 2 through 3 and over the wrap.
    settings(threeButtons(combination(0, {"1", "2"}, "combA", {"hideA"}) + combination(1, {"1", "2", "3"}, "combB") +
                          combination(2, {"3", "0"}, "combB")));
    RPairesMinigameViewExtension minigame;
    start(minigame);
    // Moves button 1 off its start, so the solution has to count from the current values: one more
    // click brings it to 2, not two.
    tap(1);
    playSolution(minigame.solution());
    for (const auto& combination : minigame.combinations) EXPECT_TRUE(combination.done);
    EXPECT_TRUE(minigame.finished);
}

}  // namespace
}  // namespace HOG::Testing
