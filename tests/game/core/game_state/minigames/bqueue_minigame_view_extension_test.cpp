// The button-sequence minigame through the harness: sequences, the release delay, overlapping buttons,
// re-entry and the rectangles of a view placed away from the origin.
#include "game/core/game_state/minigames/bqueue_minigame_view_extension.h"

#include <gtest/gtest.h>

#include "game/core/game_state/minigames/minigame_harness.h"

namespace HOG::Testing {
namespace {

// Plays a button-sequence minigame by pressing points in the view and stepping frames, then checks
// button frames, highlights, sounds, finish calls and the minigame's own fields. SetUp places the
// nodes; each test writes its settings before start, which reads them. Pressed ids collect in
// pressedIds and are compared with correctIds: a wrong one starts a delay, after which the buttons
// spring back, while the full order leads to the finish. Time passes only through the harness
// calls, so the delays can be counted exactly.
class BQueueTest : public MinigameTest {
protected:
    void SetUp() override {
        MinigameTest::SetUp();
        scene(nodeXml("btn1", 100, 100) + nodeXml("btn2", 200, 100) + nodeXml("btn3", 300, 100) +
              nodeXml("hl1", 100, 100) + nodeXml("hl2", 200, 100) + nodeXml("hl3", 300, 100) +
              nodeXml("wide1", 500, 100) + nodeXml("wide2", 530, 100) + nodeXml("finish", 0, 0, 12) +
              nodeXml("click", 0, 0, 12));
    }
    // Extra entries go in before the closing tag and should be numbered from v3 on, since v0 to v2
    // are taken.
    static std::string buttons(const std::string& extra = "") {
        return "<buttons><v0><name v=\"btn1\"/><id v=\"1\"/><node v=\"hl1\"/></v0>"
               "<v1><name v=\"btn2\"/><id v=\"2\"/><node v=\"hl2\"/></v1>"
               "<v2><name v=\"btn3\"/><id v=\"3\"/><node v=\"hl3\"/></v2>" +
               extra + "</buttons>";
    }
    // Aims at the button's centre: the nodes stand 100 apart and are 64 wide, so id 2 is pressed
    // at (232, 132). It fits ids 1 to 3 only.
    void pressButton(int id) { press(100 * id + 32, 132); }
};

TEST_F(BQueueTest, SequencesAsATable) {
    struct Row {
        const char* label;
        std::vector<int> presses;
        bool finishes;
        std::vector<int> downAfter;  // the ids still down once the delay has run
    };
    // The order is 2, 1, 3 in every row. A wrong press releases the correct ones before it too:
    // after 2 and then 3, both come up.
    const Row rows[] = {
        {"the right order", {2, 1, 3}, true, {2, 1, 3}},
        {"a right prefix stays down", {2, 1}, false, {2, 1}},
        {"a wrong first press springs back", {1}, false, {}},
        {"a wrong third press springs all back", {2, 3}, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The rows share one fake game, so the calls of the row before would otherwise be counted
        // again.
        game.calls.clear();
        settings(buttons() +
                 "<correct v=\"2,1,3\"/><finish v=\"finish\"/><finishTime v=\"1\"/><clickSound v=\"click\"/>");
        BQueueMinigameViewExtension minigame;
        start(minigame);
        for (int id : row.presses) {
            pressButton(id);
            // A wrong button also goes down at first, with its highlight and sound; the difference
            // shows only after the delay.
            EXPECT_EQ(frameOf("btn" + std::to_string(id)), 10);
            EXPECT_TRUE(enabled("hl" + std::to_string(id)));
            EXPECT_TRUE(playing("click"));
        }
        // Forty frames of 0.05 make 2 seconds, enough for both the default release delay of 0.5
        // and the finish time of 1.
        for (int i = 0; i < 40; ++i) idle(0.05f);
        EXPECT_EQ(minigame.finished, row.finishes);
        EXPECT_EQ(finishCalls(), row.finishes ? 1u : 0u);
        std::vector<int> down;
        for (const auto& b : minigame.buttons)
            if (b.pressed) down.push_back(b.id);
        std::vector<int> expected = row.downAfter;
        // The buttons are read in document order, which is ascending by id, so the expected ids
        // are sorted to match.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(down, expected);
        for (int id = 1; id <= 3; ++id) {
            const bool isDown = std::find(down.begin(), down.end(), id) != down.end();
            EXPECT_EQ(frameOf("btn" + std::to_string(id)), isDown ? 10 : 0);
            EXPECT_EQ(enabled("hl" + std::to_string(id)), isDown);
        }
        EXPECT_TRUE(lockCalls().empty());  // the replay finish takes no lock
        // The minigame is local to this loop pass, so the view must let go of it before it is
        // destroyed and the next row starts a new one.
        view.extension = nullptr;
        view.unloadContent();
    }
}

TEST_F(BQueueTest, TheReleaseComesOnlyAfterTheDelayAndASecondWrongPressDoesNotExtendIt) {
    settings(buttons() + "<correct v=\"2,1,3\"/><pressedDelay v=\"0.5\"/>");
    BQueueMinigameViewExtension minigame;
    start(minigame);
    pressButton(1);  // wrong: the delay starts counting in this frame's update
    idle(0.25f);
    pressButton(3);  // a second wrong press during the delay
    // Both wrong ids are kept during the delay, so both buttons come up together when it ends.
    EXPECT_EQ(minigame.pressedIds, (std::vector<int32_t>{1, 3}));
    // 1/60 + 0.25 + 1/60 has run; 0.2 more stays at or under the delay.
    idle(0.2f);
    EXPECT_TRUE(minigame.buttons[0].pressed);
    // About 0.483 seconds have passed before this frame and 0.533 after it, which crosses the 0.5
    // limit. Had the second wrong press restarted the delay, only about 0.27 would have run and
    // the buttons would still be down.
    idle(0.05f);
    EXPECT_FALSE(minigame.buttons[0].pressed);
    EXPECT_FALSE(minigame.buttons[2].pressed);
    EXPECT_TRUE(minigame.pressedIds.empty());
    EXPECT_FLOAT_EQ(minigame.releaseTimer, 0.0f);
}

TEST_F(BQueueTest, ADownButtonIgnoresPressesAndOverlappingButtonsGoDownTogether) {
    settings(buttons("<v3><name v=\"wide1\"/><id v=\"4\"/></v3><v4><name v=\"wide2\"/><id v=\"5\"/></v4>") +
             "<correct v=\"2,1,3\"/>");
    BQueueMinigameViewExtension minigame;
    start(minigame);
    pressButton(2);
    // Were the repeated press recorded, the ids would be 2, 2, which breaks the order 2, 1, 3 and
    // would start a release.
    pressButton(2);
    EXPECT_EQ(minigame.pressedIds, (std::vector<int32_t>{2}));
    EXPECT_FALSE(minigame.releasePending);
    press(550, 120);  // inside both wide buttons
    // The wide buttons cover 500 to 564 and 530 to 594, so x = 550 lies in both. One press takes
    // every button under it, in document order.
    EXPECT_EQ(minigame.pressedIds, (std::vector<int32_t>{2, 4, 5}));
    EXPECT_EQ(frameOf("wide1"), 10);
    EXPECT_EQ(frameOf("wide2"), 10);
}

TEST_F(BQueueTest, DefaultsAndAnEmptyOrderFinishingAtOnce) {
    settings(buttons() + "<finish v=\"finish\"/><finishTime v=\"0\"/>");
    BQueueMinigameViewExtension minigame;
    // Read before start, so these are the values the object is built with, not values from the
    // settings.
    EXPECT_EQ(minigame.pressedFrame, 10);
    EXPECT_FLOAT_EQ(minigame.pressedDelay, 0.5f);
    EXPECT_FLOAT_EQ(minigame.finishTime, 3.0f);
    start(minigame);
    EXPECT_TRUE(minigame.correctIds.empty());
    // With no order given there is nothing left to press, so a single frame completes the game;
    // the finish time of 0 adds no wait.
    idle();
    EXPECT_TRUE(minigame.finished);
    EXPECT_TRUE(playing("finish"));
    EXPECT_EQ(finishCalls(), 1u);
}

TEST_F(BQueueTest, ButtonsLeftDownAreShownDownOnReentry) {
    settings(buttons() + "<correct v=\"2,1,3\"/><pressedFrame v=\"7\"/>");
    BQueueMinigameViewExtension minigame;
    start(minigame);
    // 2 and then 1 is a correct beginning, so no release is pending and both buttons are still
    // down when the scene is entered again.
    pressButton(2);
    pressButton(1);
    EXPECT_EQ(frameOf("btn2"), 7);
    // The scene is started again on re-entry: frames wound back, highlights as in the document.
    for (const char* name : {"btn1", "btn2"}) node(name)->stop();
    // Activation has to restore the picture from the buttons' pressed state, since the nodes no
    // longer show it.
    activate();
    EXPECT_EQ(frameOf("btn1"), 7);
    EXPECT_EQ(frameOf("btn2"), 7);
    EXPECT_TRUE(enabled("hl1"));
    EXPECT_TRUE(enabled("hl2"));
    EXPECT_FALSE(enabled("hl3"));
    EXPECT_EQ(frameOf("btn3"), 0);
}

TEST_F(BQueueTest, AViewAwayFromTheOriginGivesTheSameRectanglesOnEveryActivation) {
    settings(buttons() + "<correct v=\"2\"/>");
    BQueueMinigameViewExtension minigame;
    start(minigame, kSettingsFile, {100, 50});
    const QX::Rect first = minigame.buttons[1].rect;
    // The node at (200, 100) in a view at (100, 50) gives (300, 150), and the size of 64 gives
    // (364, 214).
    EXPECT_EQ(first, QX::Rect(300, 150, 364, 214));
    idle();
    activate();
    // The rectangle is worked out afresh each time. Adding the view's offset to the stored one
    // would move it to (400, 200) on the second activation.
    EXPECT_EQ(minigame.buttons[1].rect, first);
}

TEST_F(BQueueTest, MissingNodesAreLoggedOnceAndAButtonWithoutNodeCannotBePressed) {
    settings(buttons("<v3><name v=\"ghost\"/><id v=\"9\"/><node v=\"nohl\"/></v3>") +
             "<correct v=\"9\"/><finish v=\"nofinish\"/><clickSound v=\"nosound\"/>");
    BQueueMinigameViewExtension minigame;
    QXTest::LogCapture log;
    start(minigame);
    activate();
    const std::string prefix = std::string("MINIGAME ") + kSceneFile + ". Can't open node ";
    // The finish and sound nodes are looked up on each activation, here twice, while the button's
    // node is reported once. A highlight belonging to a button without a node is not reported at
    // all.
    EXPECT_EQ(linesWith(log, prefix + "ghost"), 1u);
    EXPECT_EQ(linesWith(log, prefix + "nofinish"), 2u);
    EXPECT_EQ(linesWith(log, prefix + "nosound"), 2u);
    EXPECT_EQ(linesWith(log, "nohl"), 0u);
    // The origin is where an empty rectangle would lie, so this press shows that the button
    // without a node has no area to hit.
    press(0, 0);
    EXPECT_TRUE(minigame.pressedIds.empty());
    // Only the hint skip finishes it.
    minigame.skipRequested = true;
    // Ten frames of half a second make 5 seconds, longer than the default finish time of 3.
    for (int i = 0; i < 10; ++i) idle(0.5f);
    EXPECT_TRUE(minigame.finished);
}

TEST_F(BQueueTest, TheSolutionSolvesFromAWrongState) {
    settings(buttons() + "<correct v=\"2,1,3\"/><finishTime v=\"0.5\"/>");
    BQueueMinigameViewExtension minigame;
    start(minigame);
    pressButton(3);
    const std::vector<std::string> steps = minigame.solution();
    // One wait for the wrong button to spring back, then a press and a release for each of the
    // three ids: 1 + 3 * 2 = 8.
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[0].rfind("wait ", 0), 0u);
    EXPECT_EQ(steps[1], "press 232 132");
    EXPECT_EQ(steps[2], "release 232 132");
    EXPECT_EQ(steps[3], "press 132 132");
    EXPECT_EQ(steps[5], "press 332 132");
}

}  // namespace
}  // namespace HOG::Testing
