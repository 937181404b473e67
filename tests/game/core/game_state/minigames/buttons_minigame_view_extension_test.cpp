// The button-groups minigame through the harness: groups completing, the nearest-button rule, the
// delayed locking finish, the skip and re-entry.
#include "game/core/game_state/minigames/buttons_minigame_view_extension.h"

#include <gtest/gtest.h>

#include "game/core/game_state/minigames/minigame_harness.h"

namespace HOG::Testing {
namespace {

// Drives the button-groups minigame with presses and releases at scene coordinates, then compares
// its fields, the frames of the nodes, the lock calls and the finish calls with what the settings
// ask for. The fixture lays out two rows of three buttons, and a test hands over its settings
// before start, then moves time on with idle. Tests about distances replace the scene with two
// buttons of their own. Where a test loops over rows, the minigame lives for one row, so the
// view's extension is set to null and the content unloaded before the next row builds another.
class ButtonsTest : public MinigameTest {
protected:
    void SetUp() override {
        MinigameTest::SetUp();
        scene(nodeXml("g1b0", 100, 100) + nodeXml("g1b1", 200, 100) + nodeXml("g1b2", 300, 100) +
              nodeXml("g2b0", 100, 300) + nodeXml("g2b1", 200, 300) + nodeXml("g2b2", 300, 300) +
              nodeXml("g1anim", 0, 0, 12) + nodeXml("g2anim", 0, 0, 12) + nodeXml("finish", 0, 0, 12) +
              nodeXml("click", 0, 0, 12));
    }
    // Node names follow from g and b, so group(1, "0,2") uses g1anim and g1b0 to g1b2. The numbers
    // in correct are positions in the buttons list, counted from 0.
    static std::string group(int g, const char* correct) {
        std::string xml = "<finishAnim v=\"g" + std::to_string(g) + "anim\"/><correct v=\"" + correct + "\"/><buttons>";
        for (int b = 0; b < 3; ++b)
            xml += "<v" + std::to_string(b) + " v=\"g" + std::to_string(g) + "b" + std::to_string(b) + "\"/>";
        return xml + "</buttons>";
    }
    // Group 1 needs buttons 0 and 2, group 2 needs button 1 alone. Neither finishDelay nor
    // finishTime is given, so a test that adds nothing runs with the defaults.
    static std::string twoGroups() {
        return "<controlsGroup><v0>" + group(1, "0,2") + "</v0><v1>" + group(2, "1") + "</v1></controlsGroup>" +
               "<finish v=\"finish\"/><clickSound v=\"click\"/>";
    }
    // Hits the centre of a 64-unit button: g 2 and b 1 give (232, 332), the middle of g2b1, whose
    // corner is at (200, 300). Moving the nodes in SetUp means changing these offsets too.
    void toggle(int g, int b) { release(100 * b + 132, 200 * g - 68); }
};

// A second release on a button lets it up again, so 0, 1, 2, 1 ends with 0 and 2 down and
// completes the group, while 0, 1, 2 has one button too many.
TEST_F(ButtonsTest, AGroupCompletesWhenExactlyItsButtonsAreDown) {
    struct Row {
        const char* label;
        std::vector<int> toggles;
        bool done;
    };
    const Row rows[] = {
        {"0 and 2", {0, 2}, true},
        {"0, 1 and 2", {0, 1, 2}, false},
        {"0, 1, 2 and 1 again", {0, 1, 2, 1}, true},
        {"0 alone", {0}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        settings(twoGroups());
        ButtonsMinigameViewExtension minigame;
        start(minigame);
        for (int b : row.toggles) toggle(1, b);
        EXPECT_EQ(minigame.groups[0].done, row.done);
        EXPECT_EQ(playing("g1anim"), row.done);
        EXPECT_FALSE(minigame.groups[1].done);
        // Each row toggles button 0 exactly once, so it is down in all of them, and down is frame
        // 10.
        EXPECT_EQ(frameOf("g1b0"), 10);
        view.extension = nullptr;
        view.unloadContent();
    }
}

TEST_F(ButtonsTest, PressesCountOnlyAsReleasesAndACompleteGroupNoLongerToggles) {
    settings(twoGroups());
    ButtonsMinigameViewExtension minigame;
    start(minigame);
    press(132, 132);
    EXPECT_FALSE(minigame.groups[0].buttons[0].selected);
    toggle(1, 0);
    EXPECT_TRUE(playing("click"));
    toggle(1, 2);
    ASSERT_TRUE(minigame.groups[0].done);
    // The animation already plays from the completion, so it is stopped here; otherwise the check
    // at the end would pass without a second start.
    node("g1anim")->stop();
    toggle(1, 2);
    EXPECT_TRUE(minigame.groups[0].buttons[2].selected);
    EXPECT_TRUE(minigame.groups[0].buttons[2].blocked);
    EXPECT_TRUE(playing("g1anim"));  // found complete again: played again
}

// The first button's centre is at 63.5, so a release at x 100 is 36.5 away. Left edges of 72.5 and
// 72.1 put the second centre 36.5 and 36.1 away, which both cut down to 36, and the tie goes to
// the first. An edge of 71 gives 35 and wins. Both buttons contain the point, so distance alone
// decides.
TEST_F(ButtonsTest, TheNearestButtonByWholeNumberDistance) {
    struct Row {
        const char* label;
        float otherX;  // the second button's left edge; both are 128 units square, the first at -0.5
        int toggled;   // which of the two goes down for a release at (100, 64)
    };
    const Row rows[] = {
        {"equal distance: the first wins", 72.5f, 0},
        {"0.4 nearer, same whole number: the first stays", 72.1f, 0},
        {"a whole unit nearer: the second wins", 71.0f, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        scene(nodeXml("first", -0.5f, 0, 24, "", 2.0f) + nodeXml("second", row.otherX, 0, 24, "", 2.0f));
        settings(
            "<controlsGroup><v0><correct v=\"5\"/><buttons><v0 v=\"first\"/><v1 v=\"second\"/></buttons></v0>"
            "</controlsGroup>");
        ButtonsMinigameViewExtension minigame;
        start(minigame);
        release(100, 64);
        EXPECT_EQ(minigame.groups[0].buttons[0].selected, row.toggled == 0);
        EXPECT_EQ(minigame.groups[0].buttons[1].selected, row.toggled == 1);
        view.extension = nullptr;
        view.unloadContent();
    }
}

// The release is about 40 units from small's centre (32, 32) and 66 from big's centre (104, 64).
// Small ends at x 64, so the nearest button is missed, and the search must not fall back to big
// although the point lies in it.
TEST_F(ButtonsTest, AReleaseOutsideTheNearestButtonTogglesNothing) {
    scene(nodeXml("small", 0, 0) + nodeXml("big", 40, 0, 24, "", 2.0f));
    settings(
        "<controlsGroup><v0><correct v=\"0\"/><buttons><v0 v=\"small\"/><v1 v=\"big\"/></buttons></v0>"
        "</controlsGroup>");
    ButtonsMinigameViewExtension minigame;
    start(minigame);
    release(66, 10);  // nearest to small's centre, outside it, inside big
    EXPECT_FALSE(minigame.groups[0].buttons[0].selected);
    EXPECT_FALSE(minigame.groups[0].buttons[1].selected);
}

TEST_F(ButtonsTest, TheFinishTimelineWithTheDefaults) {
    settings(twoGroups());
    ButtonsMinigameViewExtension minigame;
    // Read before start, so these are the values the object is built with.
    EXPECT_FLOAT_EQ(minigame.finishTime, 5.0f);
    EXPECT_FLOAT_EQ(minigame.finishDelay, 2.0f);
    start(minigame);
    toggle(1, 0);
    toggle(1, 2);
    toggle(2, 1);  // solved here; its update counts the first 1/60 s
    ASSERT_TRUE(minigame.isSolved());
    float t = 1.0f / 60.0f;
    float nodeAt = -1.0f, finishAt = -1.0f;
    // The bound of 8 seconds ends the loop if the finish never comes; finishAt then stays at -1
    // and the check below fails instead of the test hanging.
    while (t < 8.0f && finishAt < 0.0f) {
        idle(0.25f);
        t += 0.25f;
        if (nodeAt < 0.0f && minigame.finishStarted) nodeAt = t;
        if (minigame.finished) finishAt = t;
    }
    EXPECT_NEAR(nodeAt, 2.0f + 1.0f / 60.0f, 0.01f);  // the first update past the delay
    EXPECT_NEAR(finishAt, 5.0f + 1.0f / 60.0f, 0.01f);
    EXPECT_EQ(lockCalls(), (std::vector<std::string>{"addLockTime 5.000000"}));
    EXPECT_EQ(finishCalls(), 1u);
}

TEST_F(ButtonsTest, ASkipShowsEveryGroupsAnimationAndAFinishedMinigameShowsTheRightButtonsDown) {
    settings(twoGroups() + "<finishDelay v=\"0.5\"/><finishTime v=\"1\"/>");
    ButtonsMinigameViewExtension minigame;
    start(minigame);
    // No button is pressed in this test, so the animations and the frames checked below come from
    // the skip and the finished state, not from toggles.
    minigame.skipRequested = true;
    idle(0.3f);
    EXPECT_FALSE(playing("g1anim"));
    idle(0.3f);
    EXPECT_TRUE(playing("g1anim"));
    EXPECT_TRUE(playing("g2anim"));
    EXPECT_TRUE(playing("finish"));
    // Three more seconds, well past the finishTime of 1, and still a single finish call is
    // expected.
    for (int i = 0; i < 10; ++i) idle(0.3f);
    ASSERT_TRUE(minigame.finished);
    EXPECT_EQ(finishCalls(), 1u);
    activate();
    EXPECT_EQ(frameOf("g1b0"), 10);
    EXPECT_EQ(frameOf("g1b1"), 0);
    EXPECT_EQ(frameOf("g1b2"), 10);
    EXPECT_EQ(frameOf("g2b1"), 10);
}

TEST_F(ButtonsTest, ButtonStatesSurviveReentryAndMissingNodesAreLoggedEachTime) {
    settings("<controlsGroup><v0>" + group(1, "0,2") +
             "</v0><v1><finishAnim v=\"noanim\"/><correct v=\"0\"/>"
             "<buttons><v0 v=\"nobutton\"/></buttons></v1></controlsGroup>");
    ButtonsMinigameViewExtension minigame;
    // Set up before start, so that the lines of the first activation are counted too: start and
    // the later activate log each missing node once, which makes 2.
    QXTest::LogCapture log;
    start(minigame);
    toggle(1, 0);
    node("g1b0")->stop();
    activate();
    EXPECT_EQ(frameOf("g1b0"), 10);
    EXPECT_EQ(frameOf("g1b2"), 0);
    const std::string prefix = std::string("MINIGAME ") + kSceneFile + ". Can't find node ";
    EXPECT_EQ(linesWith(log, prefix + "noanim"), 2u);
    EXPECT_EQ(linesWith(log, prefix + "nobutton"), 2u);
}

}  // namespace
}  // namespace HOG::Testing
