// The slider minigame through the harness: steps and their bounds, the group's combined frame, a pair
// lighting up and locking, presses on overlapping buttons, the finish (solved or skipped) and re-entry.
#include "game/core/game_state/minigames/slider_minigame_view_extension.h"

#include <gtest/gtest.h>

#include "game/core/game_state/minigames/minigame_track_moves.h"

namespace HOG::Testing {
namespace {

// Steps paired sliders with forward and backward buttons and checks their values, the frame of the
// group node they share, the locking of a right pair and the finish. Sliders are paired in list
// order, 0 and 1 to the first group, 2 and 3 to the second. The helpers slider, keys and standard
// build the settings that a test passes on before start; forward and backward then click the
// buttons, and settle lets the slider and group nodes come to rest, since a playing group blocks
// its sliders.
class SliderTest : public MovesTest {
protected:
    void SetUp() override {
        MovesTest::SetUp();
        std::string objects;
        for (int g = 0; g < 2; ++g) {
            const std::string group = "grp" + std::to_string(g);
            // Sixty frames hold the largest combined value of two sliders that go up to 3: 3 * 3 +
            // 3 = 12, at five frames each.
            objects += nodeXml(group, 0, 0, 60, nodeXml(group + "idle", 0, 0, 12));
        }
        for (int s = 0; s < 4; ++s) {
            const std::string name = "sl" + std::to_string(s);
            // Columns stand 200 apart, with the slider at y 300, its forward button at 500 and its
            // backward button at 600. The fifteen frames of a slider are three steps of five.
            const float x = 100.0f + 200.0f * s;
            objects += nodeXml(name, x, 300, 15, nodeXml(name + "shine", 0, 0, 10));
            objects += nodeXml(name + "f", x, 500, 10) + nodeXml(name + "b", x, 600, 10);
        }
        scene(objects + nodeXml("finish", 0, 0, 12) + nodeXml("click", 0, 0, 6));
    }
    static std::string slider(int s, int start, int correct, int max, const std::string& forward = "") {
        // A given forward name replaces the slider's own button, which lets tests share one button
        // among sliders or name a node that does not exist.
        const std::string name = "sl" + std::to_string(s);
        return "<v" + std::to_string(s) + "><slider v=\"" + name + "\"/><forwardNode v=\"" +
               (forward.empty() ? name + "f" : forward) + "\"/><backwardNode v=\"" + name + "b\"/><startSliderID v=\"" +
               std::to_string(start) + "\"/><correctSliderID v=\"" + std::to_string(correct) + "\"/><maxSliderID v=\"" +
               std::to_string(max) + "\"/></v" + std::to_string(s) + ">";
    }
    static std::string keys(const std::string& buttons, const std::string& extra = "<finishTime v=\"1\"/>") {
        return "<finish v=\"finish\"/><clickSound v=\"click\"/><Groups><v0 v=\"grp0\"/><v1 v=\"grp1\"/></Groups>"
               "<buttons>" +
               buttons + "</buttons>" + extra;
    }
    static std::string standard() {
        // Just the first pair has work to do: slider 0 needs two steps forward and slider 1 needs
        // one. The second pair starts on its right values, 1 and 0.
        return slider(0, 0, 2, 3) + slider(1, 0, 1, 3) + slider(2, 1, 1, 1) + slider(3, 0, 0, 1);
    }
    // Clicks 32 units in from the button node's corner: forward(1) lands at (332, 532).
    void forward(int s) { click(132 + 200 * s, 532); }
    void backward(int s) { click(132 + 200 * s, 632); }
    void settle() {
        for (int i = 0; i < 60; ++i) idle();
    }
};

TEST_F(SliderTest, StepsStopAtTheirBoundsYetLogAndClickThere) {
    settings(keys(standard()));
    SliderMinigameViewExtension minigame;
    start(minigame);
    QXTest::LogCapture log;
    backward(0);  // at 0 already
    EXPECT_EQ(minigame.sliders[0].currentID, 0);
    EXPECT_EQ(linesWith(log, "MINIGAME CurrentFrameID = 0"), 1u);
    EXPECT_TRUE(playing("click"));
    EXPECT_FALSE(playing("sl0"));
    forward(0);
    EXPECT_EQ(minigame.sliders[0].currentID, 1);
    EXPECT_TRUE(playing("sl0"));
    EXPECT_TRUE(playing("sl0shine"));  // the shine follows its slider
    EXPECT_TRUE(playing("grp0"));
    settle();
    EXPECT_EQ(frameOf("sl0"), 5);
    EXPECT_EQ(frameOf("grp0"), 5);
    EXPECT_TRUE(playing("grp0idle"));
    // This brings slider 0 to its right value 2, but slider 1 still stands at 0 instead of 1. The
    // pair is not right, so slider 0 stays free to go on to 3.
    forward(0);
    settle();
    forward(0);
    settle();
    forward(0);  // at 3, its largest value
    settle();
    EXPECT_EQ(minigame.sliders[0].currentID, 3);
    // One line comes from the step that reached 3 and one from the press that could go no further.
    EXPECT_EQ(linesWith(log, "MINIGAME CurrentFrameID = 3"), 2u);
    EXPECT_EQ(frameOf("sl0"), 15);
    // Slider 1 is at 0, so the group shows 0 * 3 + 3 = 3, which is frame 15.
    EXPECT_EQ(frameOf("grp0"), 15);
}

TEST_F(SliderTest, TheGroupShowsSecondTimesTheFirstsLargestValuePlusTheFirst) {
    // First at 3 with second at 0, and first at 0 with second at 1, both show frame 15.
    const int rows[][3] = {{3, 0, 15}, {0, 1, 15}, {2, 2, 40}, {0, 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row[2]);
        // The right value 9 lies above the maximum 3, so no row can complete the pair.
        settings(keys(slider(0, row[0], 9, 3) + slider(1, row[1], 9, 3)));
        SliderMinigameViewExtension minigame;
        start(minigame);
        // With both sliders at 2 the value is 2 * 3 + 2 = 8, and at five frames per value the
        // group shows frame 40.
        EXPECT_EQ(minigame.groups[0].value, row[2] / 5);
        EXPECT_EQ(frameOf("grp0"), row[2]);
        view.extension = nullptr;
        view.unloadContent();
    }
}

TEST_F(SliderTest, APairStandingRightShinesAndTakesNoMorePresses) {
    settings(keys(standard()));
    SliderMinigameViewExtension minigame;
    start(minigame);
    idle();
    // The second pair stands right from the start; the puzzle is not solved yet.
    EXPECT_TRUE(minigame.sliders[2].done);
    EXPECT_EQ(frameOf("sl2shine"), 5);
    EXPECT_EQ(frameOf("sl0shine"), 0);
    // Slider 2 stands at 1 and could otherwise go back to 0; the lock on its finished pair is what
    // keeps it.
    backward(2);
    EXPECT_EQ(minigame.sliders[2].currentID, 1);
    // Slider 1 is right after this press but does not lock, because its partner needs two more
    // steps.
    forward(1);
    settle();
    forward(0);
    settle();
    forward(0);
    settle();
    EXPECT_TRUE(minigame.sliders[0].done);
    EXPECT_EQ(frameOf("sl0shine"), 5);
    EXPECT_EQ(frameOf("sl1shine"), 5);
    EXPECT_TRUE(minigame.finishStarted);
    EXPECT_TRUE(playing("finish"));
    // The pair locked as it became right, so this press, made while the finish runs, leaves slider
    // 0 at 2.
    backward(0);
    EXPECT_EQ(minigame.sliders[0].currentID, 2);
    EXPECT_TRUE(lockCalls().empty());
    until([&] { return minigame.finished; }, 2.0f);
    EXPECT_EQ(finishCalls(), 1u);
}

TEST_F(SliderTest, OverlappingButtonsStepSlidersOfOtherGroupsButNotTheSecondOfTheSameGroup) {
    // Sliders 0 and 1 share one forward button, and so do sliders 1 and 2.
    settings(keys(slider(0, 0, 2, 3) + slider(1, 0, 1, 3, "sl0f") + slider(2, 0, 1, 1, "sl0f") + slider(3, 0, 0, 1)));
    SliderMinigameViewExtension minigame;
    start(minigame);
    // One click reaches sliders 0, 1 and 2. Slider 0 steps first and sets grp0 playing, which
    // stops slider 1, while slider 2 belongs to grp1 and still moves.
    forward(0);
    EXPECT_EQ(minigame.sliders[0].currentID, 1);
    EXPECT_EQ(minigame.sliders[1].currentID, 0);  // its group node now plays
    EXPECT_EQ(minigame.sliders[2].currentID, 1);
}

TEST_F(SliderTest, WithTheDefaultValuesOneForwardPressSolvesASlider) {
    // Start, right and maximum values are left out for slider 0, and slider 1 already stands right
    // at 0. The second group gets no sliders here, and that does not hold up the finish.
    settings(
        keys("<v0><slider v=\"sl0\"/><forwardNode v=\"sl0f\"/><backwardNode v=\"sl0b\"/></v0>" + slider(1, 0, 0, 1)));
    SliderMinigameViewExtension minigame;
    start(minigame);
    EXPECT_EQ(minigame.sliders[0].maxID, 1);
    EXPECT_EQ(minigame.sliders[0].correctID, 1);
    EXPECT_EQ(minigame.sliders[0].frameStep, 5);
    forward(0);
    idle();
    EXPECT_TRUE(minigame.sliders[0].done);
    EXPECT_TRUE(minigame.finishStarted);
    forward(0);
    EXPECT_EQ(minigame.sliders[0].currentID, 1);
}

TEST_F(SliderTest, AllRightFromTheStartFinishesAfterTheDefaultFiveSeconds) {
    // The empty extra string leaves finishTime out of the settings, so the default applies.
    settings(keys(slider(0, 2, 2, 3) + slider(1, 1, 1, 3), ""));
    SliderMinigameViewExtension minigame;
    start(minigame);
    EXPECT_FLOAT_EQ(minigame.finishTime, 5.0f);
    idle();
    EXPECT_TRUE(minigame.finishStarted);
    // The finish began during the update above, so the measured time can fall short of five
    // seconds by about one update, which the tolerance allows.
    const float t = until([&] { return minigame.finished; });
    EXPECT_NEAR(t, 5.0f, 0.05f);
}

TEST_F(SliderTest, ASkipFinishesWrongSlidersAndPressesGoOnMeanwhile) {
    settings(keys(standard()));
    SliderMinigameViewExtension minigame;
    start(minigame);
    minigame.skipRequested = true;
    idle();
    EXPECT_TRUE(minigame.finishStarted);
    // The skip starts the finish without making the pair right, so slider 0 is not locked and
    // still steps.
    forward(0);
    EXPECT_EQ(minigame.sliders[0].currentID, 1);
    until([&] { return minigame.finished; }, 2.0f);
    EXPECT_TRUE(minigame.finished);
}

TEST_F(SliderTest, MissingNodesAndIncompleteGroupsAreLoggedAndCannotBeStepped) {
    // Pairs are formed by position: sliders 0 and 1 go to grp0, 2 and 3 to nogroup, and 4 is left
    // alone in grp1, which is logged as incomplete.
    settings("<Groups><v0 v=\"grp0\"/><v1 v=\"nogroup\"/><v2 v=\"grp1\"/></Groups><buttons>" + slider(0, 0, 2, 3) +
             slider(1, 0, 1, 3, "nobutton") + slider(2, 0, 1, 1) + slider(3, 0, 1, 1) + slider(4, 0, 1, 1) +
             "</buttons>");
    QXTest::LogCapture log;
    SliderMinigameViewExtension minigame;
    start(minigame);
    EXPECT_EQ(linesWith(log, "Can't find node nogroup in"), 1u);
    EXPECT_EQ(linesWith(log, "Can't find node nobutton in"), 1u);
    EXPECT_EQ(linesWith(log, "The group grp1 has no two sliders"), 1u);
    // The node sl1f still stands under this click, but slider 1 was given a missing button
    // instead, so nothing steps.
    forward(1);
    forward(2);  // its group's node is missing
    forward(3);
    idle();
    EXPECT_EQ(minigame.sliders[1].currentID, 0);
    EXPECT_EQ(minigame.sliders[2].currentID, 0);
    EXPECT_EQ(minigame.sliders[3].currentID, 0);
    // Slider 0 has all its nodes and steps, although its partner's forward button is missing.
    forward(0);
    EXPECT_EQ(minigame.sliders[0].currentID, 1);
}

TEST_F(SliderTest, ReentryShowsTheValuesReachedAndTheSolutionFinishes) {
    settings(keys(standard()));
    SliderMinigameViewExtension minigame;
    start(minigame);
    forward(0);
    settle();
    // Entering again must place the nodes from the values reached, not from the start values:
    // slider 0 at 1 gives frame 5 for itself and for the group.
    activate();
    EXPECT_EQ(frameOf("sl0"), 5);
    EXPECT_EQ(frameOf("grp0"), 5);
    // Taken from the present state, where one step forward is left on each slider of the first
    // pair.
    const std::vector<std::string> steps = minigame.solution();
    ASSERT_FALSE(steps.empty());
    play(steps);
    EXPECT_TRUE(minigame.finished);
    EXPECT_EQ(minigame.sliders[0].currentID, 2);
    EXPECT_EQ(minigame.sliders[1].currentID, 1);
}

}  // namespace
}  // namespace HOG::Testing
