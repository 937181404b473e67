// The combination sliders through the harness: the buttons' steps and their bounds, combinations
// recognised only at rest, two at once, the finish, missing nodes and the minigame's own solution.
#include "game/core/game_state/minigames/comb_slider_minigame_view_extension.h"

#include <gtest/gtest.h>

#include "game/core/game_state/minigames/minigame_solution_test.h"

namespace HOG::Testing {
namespace {

// Presses the sliders' forward and backward buttons and checks the values, the nodes' frames and
// the combinations these values form. SetUp builds the scene, while slider, values, combination
// and twoSliders put together the settings that a test gives before start. A press changes the
// value at once but the slider's node then plays towards it, and combinations are judged only when
// it has stopped. Tests therefore let updates pass between a press and what they expect of a
// combination.
class CombSliderTest : public MinigameSolutionTest {
protected:
    void SetUp() override {
        MinigameSolutionTest::SetUp();
        // Two sliders: buttons at x 100 and 300 (forward above, backward below), tracks of 51 frames.
        scene(nodeXml("s1f", 100, 100, 5) + nodeXml("s1b", 100, 300, 5, nodeXml("s1bglow", 0, 0, 5)) +
              nodeXml("s1", 100, 200, 50) + nodeXml("s2f", 300, 100, 5) + nodeXml("s2b", 300, 300, 5) +
              nodeXml("s2", 300, 200, 50) + nodeXml("combA", 0, 0, 12) + nodeXml("combB", 0, 0, 12) +
              nodeXml("finish", 0, 0, 12));
    }
    // With a frameStep of 10, value v is shown at frame 10 * v, so the largest value, 5, lands on
    // frame 50, the last of the track. The id i counts from 1, as in the node names.
    static std::string slider(int i, int start = 0, int max = 5) {
        const std::string s = "s" + std::to_string(i);
        return "<fbutton v=\"" + s + "f\"/><sbutton v=\"" + s + "b\"/><sliderNode v=\"" + s + "\"/><startID v=\"" +
               std::to_string(start) + "\"/><maxID v=\"" + std::to_string(max) + "\"/><frameStep v=\"10\"/>";
    }
    static std::string values(const std::vector<int>& list) {
        std::string xml = "<values>";
        for (size_t k = 0; k < list.size(); ++k)
            xml += "<v" + std::to_string(k) + " v=\"" + std::to_string(list[k]) + "\"/>";
        return xml + "</values>";
    }
    // Only the first slider's start and maximum can be chosen; the second runs from 0 to 5 and
    // starts at 0.
    static std::string twoSliders(const std::string& combinations, int start1 = 0, int max1 = 5) {
        return "<finish v=\"finish\"/><finishTime v=\"1\"/><sliders><v0>" + slider(1, start1, max1) + "</v0><v1>" +
               slider(2) + "</v1></sliders><combinations>" + combinations + "</combinations>";
    }
    static std::string combination(int k, const std::vector<int>& list, const char* node) {
        return "<v" + std::to_string(k) + ">" + values(list) + "<finish v=\"" + node + "\"/></v" + std::to_string(k) +
               ">";
    }
    // Slider 1 has its buttons at x 132 and slider 2 at x 332; forward is pressed at y 132 and
    // backward at y 332.
    void forward(int i) { click(100 + 200 * (i - 1) + 32, 132); }
    void backward(int i) { click(100 + 200 * (i - 1) + 32, 332); }
    // 40 updates are about two thirds of a second, and one step of ten frames takes about 24
    // updates, so the slider has stopped by the end.
    void rest() {
        for (int k = 0; k < 40; ++k) idle();
    }
};

TEST_F(CombSliderTest, EachButtonStepsItsSliderWithinZeroAndMaxID) {
    struct Row {
        const char* label;
        int start;
        bool forward;
        int value;  // after the press
        // Whether the slider's node plays after the press; at either bound the value stays and
        // nothing may play.
        bool moves;
    };
    const Row rows[] = {
        {"forward from 0", 0, true, 1, true},    {"forward below the top", 4, true, 5, true},
        {"forward at maxID", 5, true, 5, false}, {"backward from 3", 3, false, 2, true},
        {"backward at 0", 0, false, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        settings(twoSliders("", row.start));
        CombSliderMinigameViewExtension minigame;
        start(minigame);
        EXPECT_EQ(frameOf("s1"), row.start * 10);
        press(132, row.forward ? 132 : 332);
        // The pressed button shows its frame, with its direct children, whether or not the slider moves.
        EXPECT_EQ(frameOf(row.forward ? "s1f" : "s1b"), 5);
        if (!row.forward) {
            // Only the backward button has a child in this scene, so the glow is checked for that
            // direction alone.
            EXPECT_EQ(frameOf("s1bglow"), 5);
        }
        EXPECT_EQ(minigame.sliders[0].value, row.value);
        // Checked right after the press, while the node is still on its way; the value has already
        // changed by then.
        EXPECT_EQ(playing("s1"), row.moves);
        release(132, row.forward ? 132 : 332);
        EXPECT_EQ(frameOf("s1f"), 0);
        EXPECT_EQ(frameOf("s1b"), 0);
        rest();
        EXPECT_FALSE(playing("s1"));
        // The node must stop on the frame of the new value: from 4 forward it ends at frame 50,
        // and at a bound it stays where it was.
        EXPECT_EQ(frameOf("s1"), row.value * 10);
        // The other slider must not react to these buttons.
        EXPECT_EQ(minigame.sliders[1].value, 0);
        view.extension = nullptr;
        view.unloadContent();
    }
}

TEST_F(CombSliderTest, ACombinationIsRecognisedOnlyOnceItsSlidersRest) {
    settings(twoSliders(combination(0, {1, 0}, "combA")));
    CombSliderMinigameViewExtension minigame;
    start(minigame);
    press(132, 132);
    EXPECT_TRUE(playing("s1"));
    // The value is already 1 and fits the combination, but the node still plays.
    EXPECT_FALSE(minigame.combinations[0].done);
    release(132, 132);
    int frames = 0;
    // The limit of 60 updates ends the loop even if the slider never stops; the frame count below
    // then fails.
    while (playing("s1") && frames < 60) {
        EXPECT_FALSE(minigame.combinations[0].done);
        idle();
        ++frames;
    }
    // The update in which the slider's range ends already sees it at rest.
    EXPECT_TRUE(minigame.combinations[0].done);
    EXPECT_TRUE(playing("combA"));
    EXPECT_NEAR(frames, 24, 2);  // ten frames at 24 a second
}

// The sliders both start at 0 and nothing is pressed, so each row depends only on its list of
// values.
TEST_F(CombSliderTest, ACombinationNeedsAValueForEverySliderAndIgnoresExtraValues) {
    struct Row {
        const char* label;
        std::vector<int> values;
        bool done;
    };
    // A list shorter than the sliders never fits, even where its values do; values beyond the
    // sliders are not compared, so the 4 in the third row does not matter.
    const Row rows[] = {
        {"one value for two sliders", {0}, false},
        {"a value each", {0, 0}, true},
        {"a third value", {0, 0, 4}, true},
        {"other values", {0, 1}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        settings(twoSliders(combination(0, row.values, "combA")));
        CombSliderMinigameViewExtension minigame;
        start(minigame);
        idle();
        EXPECT_EQ(minigame.combinations[0].done, row.done);
        EXPECT_EQ(playing("combA"), row.done);
        view.extension = nullptr;
        view.unloadContent();
    }
}

TEST_F(CombSliderTest, TwoCombinationsOfTheSameValuesAreDoneInOneUpdateAndFinishAfterFinishTime) {
    settings(twoSliders(combination(0, {0, 1}, "combA") + combination(1, {0, 1}, "combB")));
    CombSliderMinigameViewExtension minigame;
    start(minigame);
    forward(2);
    while (playing("s2")) {
        // Neither combination may be done before the slider rests, so both have to come in the
        // update that ends the loop.
        EXPECT_FALSE(minigame.combinations[0].done || minigame.combinations[1].done);
        idle();
    }
    EXPECT_TRUE(minigame.combinations[0].done);
    EXPECT_TRUE(minigame.combinations[1].done);
    EXPECT_TRUE(playing("combA"));
    EXPECT_TRUE(playing("combB"));
    EXPECT_TRUE(playing("finish"));
    EXPECT_TRUE(minigame.finishStarted);
    // Starts at one update rather than 0, because the update that began the finish already counts
    // towards its time.
    float spent = 1.0f / 60.0f;
    while (!minigame.finished && spent < 3.0f) {
        idle();
        spent += 1.0f / 60.0f;
    }
    EXPECT_NEAR(spent, 1.0f, 0.02f);
    EXPECT_EQ(finishCalls(), 1u);
    EXPECT_TRUE(lockCalls().empty());  // the hold finish leaves the game unlocked
    EXPECT_TRUE(minigame.suspended());
    // A finished minigame takes no more presses.
    forward(1);
    // The press would have moved the slider to 1, since it stands at 0 with room above.
    EXPECT_EQ(minigame.sliders[0].value, 0);
}

TEST_F(CombSliderTest, WithoutCombinationsItIsSolvedAtOnceAndTheFinishTimeDefaultsToFive) {
    settings("<finish v=\"finish\"/><sliders><v0>" + slider(1) + "</v0></sliders>");
    CombSliderMinigameViewExtension minigame;
    EXPECT_FLOAT_EQ(minigame.finishTime, 5.0f);
    start(minigame);
    idle();
    EXPECT_TRUE(minigame.isSolved());
    EXPECT_TRUE(playing("finish"));
    // With the update before, 299 of the 300 that make five seconds, so the finish must still be
    // running. Two more updates follow, which leaves room for rounding in the added times.
    for (int k = 0; k < 5 * 60 - 2; ++k) idle();
    EXPECT_FALSE(minigame.finished);
    idle();
    idle();
    EXPECT_TRUE(minigame.finished);
    EXPECT_EQ(finishCalls(), 1u);
}

TEST_F(CombSliderTest, TheHintSkipAlwaysWorksSinceEnableHintIsNotRead) {
    settings(twoSliders(combination(0, {3, 3}, "combA")) + "<enableHint v=\"0\"/>");
    CombSliderMinigameViewExtension minigame;
    start(minigame);
    // The settings hold enableHint 0, yet the skip stays enabled.
    EXPECT_TRUE(minigame.hintSkipEnabled);
    minigame.skipRequested = true;
    // 70 updates are about 1.17 seconds, past the finishTime of 1.
    for (int k = 0; k < 70; ++k) idle();
    EXPECT_TRUE(minigame.finished);
    EXPECT_FALSE(minigame.combinations[0].done);  // the skip leaves the sliders as they stand
    EXPECT_EQ(finishCalls(), 1u);
}

TEST_F(CombSliderTest, ValuesSurviveReentryAndMissingNodesAreLoggedAndSkipped) {
    // The second slider names a forward button and a track that are not in the scene, but a
    // backward button that is. The combination's node is missing too.
    settings("<sliders><v0>" + slider(1) +
             "</v0><v1><fbutton v=\"nofwd\"/><sbutton v=\"s2b\"/><sliderNode v=\"noslider\"/></v1></sliders>"
             "<combinations><v0>" +
             values({2, 0}) + "<finish v=\"nocomb\"/></v0></combinations>");
    CombSliderMinigameViewExtension minigame;
    QXTest::LogCapture log;
    start(minigame);
    forward(1);
    // The first step must come to rest before the next press; two steps then bring the slider to
    // 2, as the combination asks.
    rest();
    forward(1);
    rest();
    // The combination has no node but is still recognised.
    EXPECT_TRUE(minigame.combinations[0].done);
    activate();
    // Value 2 at ten frames a step: coming back shows the slider where it was left, not at its
    // startID of 0.
    EXPECT_EQ(frameOf("s1"), 20);
    // Each name is logged once by start and once by the second activation.
    for (const char* name : {"nofwd", "noslider", "nocomb"})
        EXPECT_EQ(linesWith(log, std::string("Can't find node ") + name + " in "), 2u) << name;
    // A button never found has no hit area, not even at (0, 0); a slider without its node ignores its
    // buttons.
    press(0, 0);
    backward(2);
    EXPECT_EQ(minigame.sliders[1].value, 0);
    // The backward button exists, but without a track the press neither changes the value nor
    // lights the button.
    EXPECT_EQ(frameOf("s2b"), 0);
}

TEST_F(CombSliderTest, ACombinationWithoutANodeNamePlaysNothingNotEvenANamelessNode) {
    // Holds a node without a name, which a lookup by a missing name could find. The sliders'
    // buttons are left out, as nothing is pressed here.
    scene(nodeXml("s1", 100, 200, 50) + nodeXml("s2", 300, 200, 50) + nodeXml("", 400, 400, 12));
    settings(twoSliders("<v0>" + values({0, 0}) + "</v0>"));
    CombSliderMinigameViewExtension minigame;
    start(minigame);
    ASSERT_NE(node(""), nullptr);
    // Stopped first, so that finding it playing afterwards could only be the combination's doing.
    node("")->stop();
    idle();
    ASSERT_TRUE(minigame.combinations[0].done);
    EXPECT_EQ(minigame.combinations[0].finishNode, nullptr);
    EXPECT_FALSE(node("")->isPlaying());
}

TEST_F(CombSliderTest, ValuesAtTheIntsEdgesStepWithoutOverflowAndFarCombinationsAreLeftToAHint) {
    // Slider 1 starts at the largest int, which is also its maximum, and slider 2 at the smallest
    // int with no maximum given.
    settings(
        "<sliders><v0><fbutton v=\"s1f\"/><sbutton v=\"s1b\"/><sliderNode v=\"s1\"/><startID v=\"2147483647\"/>"
        "<maxID v=\"2147483647\"/><frameStep v=\"10\"/></v0><v1><fbutton v=\"s2f\"/><sbutton v=\"s2b\"/>"
        "<sliderNode v=\"s2\"/><startID v=\"-2147483648\"/><frameStep v=\"-10\"/></v1></sliders>"
        "<combinations><v0>" +
        values({0, 2000000000}) + "</v0></combinations>");
    CombSliderMinigameViewExtension minigame;
    start(minigame);
    forward(1);
    // Adding one before comparing with the maximum would overflow here, so the bound has to be
    // tested first.
    EXPECT_EQ(minigame.sliders[0].value, 2147483647);
    backward(2);
    // A value far below 0 is brought up to 0, and not stepped down past the smallest int.
    EXPECT_EQ(minigame.sliders[1].value, 0);
    // Stepping to 2000000000 would take that many presses, so no list of moves is given.
    EXPECT_TRUE(minigame.solution().empty());
}

TEST_F(CombSliderTest, ItsOwnSolutionFormsEveryCombination) {
    // Slider 1 starts at 4, so both directions are needed: two steps back and three forward reach
    // {2, 3}, then one back and one forward reach {1, 4}.
    settings(twoSliders(combination(0, {2, 3}, "combA") + combination(1, {1, 4}, "combB"), 4));
    CombSliderMinigameViewExtension minigame;
    start(minigame);
    const std::vector<std::string> steps = minigame.solution();
    ASSERT_FALSE(steps.empty());
    playSolution(steps);
    EXPECT_TRUE(minigame.combinations[0].done);
    EXPECT_TRUE(minigame.combinations[1].done);
    EXPECT_TRUE(minigame.finished);
    // With every combination done there is nothing left to press.
    EXPECT_TRUE(minigame.solution().empty());
}

}  // namespace
}  // namespace HOG::Testing
