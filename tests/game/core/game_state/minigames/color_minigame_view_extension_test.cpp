// The colour minigame through the harness: picking and placing colours, the wrong-colouring reset,
// cancelling, the locking finish and re-entry.
#include "game/core/game_state/minigames/color_minigame_view_extension.h"

#include <gtest/gtest.h>

#include "game/core/game_state/minigames/minigame_harness.h"

namespace HOG::Testing {
namespace {

// Plays the colour minigame with pointer presses and reads back its slots, the frames its nodes
// show and the calls it makes on the game. SetUp builds a scene of two colours and two slots; each
// test gives the settings before it starts a minigame on them. The helpers red, blue and slot
// press 32 units inside a node's corner, and idle lets the delays run. The tests read the
// minigame's own fields next to the nodes' frames, so a state that changes without its picture, or
// the reverse, is noticed.
class ColorTest : public MinigameTest {
protected:
    void SetUp() override {
        MinigameTest::SetUp();
        scene(nodeXml("colRed", 100, 100) + nodeXml("colBlue", 200, 100) + nodeXml("slot1", 100, 300) +
              nodeXml("slot2", 200, 300) + nodeXml("finish", 0, 0, 12) + nodeXml("up", 0, 0, 12) +
              nodeXml("down", 0, 0, 12));
    }
    // Slot 1 wants id 2 and slot 2 wants id 1, so the right colouring is blue in slot 1 and red in
    // slot 2, crossed against the order of the colours.
    static std::string keys(bool withSlots = true) {
        std::string xml =
            "<mainButtons><v0><node v=\"colRed\"/><frame v=\"1\"/><id v=\"1\"/></v0>"
            "<v1><node v=\"colBlue\"/><frame v=\"2\"/><id v=\"2\"/></v1></mainButtons>"
            "<finish v=\"finish\"/><finishTime v=\"1\"/><upclickSound v=\"up\"/><downclickSound v=\"down\"/>";
        if (withSlots)
            xml +=
                "<secondaryButtons><v0><node v=\"slot1\"/><id v=\"2\"/></v0>"
                "<v1><node v=\"slot2\"/><id v=\"1\"/></v1></secondaryButtons>";
        return xml;
    }
    void red() { press(132, 132); }
    void blue() { press(232, 132); }
    void slot(int n) { press(100 * n + 32, 332); }
};

TEST_F(ColorTest, ClickSequencesAsATable) {
    // Each row: clicks ('r', 'b' for the colours, '1', '2' for the slots, '-' beside everything), then
    // the slots' contents and frames right after, and once a second more has passed.
    struct Row {
        const char* label;
        const char* clicks;
        std::vector<int> assigned, frames;
        std::vector<int> assignedLater, framesLater;
    };
    // An id of -1 marks an empty slot. An empty slot shows the picked colour's frame and a filled
    // one that frame plus ten: after "r12", with red at frame 1, slot 1 shows 1 and slot 2 shows
    // 11.
    const Row rows[] = {
        {"a wrong full colouring empties after the delay", "r1b2", {1, 2}, {11, 12}, {-1, -1}, {0, 0}},
        {"a colour moves to the slot clicked next", "r12", {-1, 1}, {1, 11}, {-1, 1}, {1, 11}},
        {"a filled slot clicked again is emptied", "r11", {-1, -1}, {1, 1}, {-1, -1}, {1, 1}},
        {"a click beside everything takes all back", "r1-", {-1, -1}, {0, 0}, {-1, -1}, {0, 0}},
        {"picking a colour previews it in the empty slots", "r1b", {1, -1}, {11, 2}, {1, -1}, {11, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        settings(keys());
        ColorMinigameViewExtension minigame;
        start(minigame);
        for (const char* c = row.clicks; *c; ++c) {
            switch (*c) {
                case 'r':
                    red();
                    break;
                case 'b':
                    blue();
                    break;
                case '1':
                    slot(1);
                    break;
                case '2':
                    slot(2);
                    break;
                default:
                    press(600, 600);
                    break;
            }
        }
        EXPECT_EQ((std::vector<int>{minigame.slots[0].assignedId, minigame.slots[1].assignedId}), row.assigned);
        EXPECT_EQ((std::vector<int>{frameOf("slot1"), frameOf("slot2")}), row.frames);
        // 21 steps of 0.05 come to 1.05 seconds, just past the default delay of one second, so the
        // first row's wrong colouring has been emptied by then and the other rows must stand
        // unchanged.
        for (int i = 0; i < 21; ++i) idle(0.05f);
        EXPECT_EQ((std::vector<int>{minigame.slots[0].assignedId, minigame.slots[1].assignedId}), row.assignedLater);
        EXPECT_EQ((std::vector<int>{frameOf("slot1"), frameOf("slot2")}), row.framesLater);
        EXPECT_FALSE(minigame.finished);
        // The minigame is a local of this pass, so the view must let go of it before it is
        // destroyed and the next row starts another.
        view.extension = nullptr;
        view.unloadContent();
    }
}

TEST_F(ColorTest, PickingLightsTheColourAndPlaysTheSounds) {
    settings(keys());
    ColorMinigameViewExtension minigame;
    start(minigame);
    red();
    // Frame 5 is the lit look; picking blue then puts red back to 0, so the two are not lit
    // together.
    EXPECT_EQ(frameOf("colRed"), 5);
    EXPECT_TRUE(playing("up"));
    EXPECT_FALSE(playing("down"));
    blue();
    EXPECT_EQ(frameOf("colRed"), 0);
    EXPECT_EQ(frameOf("colBlue"), 5);
    slot(1);
    EXPECT_TRUE(playing("down"));
    // Slots are counted from 0 here, so slot(1) selects index 0.
    EXPECT_EQ(minigame.selectedSlot, 0);
}

TEST_F(ColorTest, TheRightColouringFinishesWithTheGameLockedAndIgnoresClicksFromThen) {
    settings(keys());
    ColorMinigameViewExtension minigame;
    start(minigame);
    blue();
    slot(1);
    red();
    slot(2);
    EXPECT_TRUE(minigame.finishStarted);
    EXPECT_TRUE(playing("finish"));
    // The lock lasts as long as the finish, the finishTime of 1 in the settings.
    EXPECT_EQ(lockCalls(), (std::vector<std::string>{"addLockTime 1.000000"}));
    game.time = 0.0f;  // let the click through to see that the minigame ignores it
    press(600, 600);
    // A press beside everything would otherwise take all colours back, as the table's "r1-" row
    // shows, so blue still lying in slot 1 proves the press was ignored.
    EXPECT_EQ(minigame.slots[0].assignedId, 2);
    // 1.5 seconds, past the finish time of 1, with updates to spare in which a second finish call
    // would show.
    for (int i = 0; i < 30; ++i) idle(0.05f);
    EXPECT_TRUE(minigame.finished);
    EXPECT_EQ(finishCalls(), 1u);
    // Shown again, every slot wears its own colour.
    node("slot1")->stop();
    node("slot2")->stop();
    activate();
    // The colour's plain frame, without the ten added for a slot filled in play: slot 1 wants id
    // 2, which is blue with frame 2.
    EXPECT_EQ(frameOf("slot1"), 2);
    EXPECT_EQ(frameOf("slot2"), 1);
}

TEST_F(ColorTest, WithoutSlotsItIsSolvedAtOnceAndEachMinigameHasItsOwnTimer) {
    settings(keys(false));
    ColorMinigameViewExtension empty;
    // Read before start, so these are the defaults and not the finishTime of 1 that the settings
    // hold.
    EXPECT_FLOAT_EQ(empty.finishTime, 3.0f);
    EXPECT_FLOAT_EQ(empty.delay, 1.0f);
    start(empty);
    idle();
    EXPECT_TRUE(empty.finishStarted);

    ColorMinigameViewExtension a, b;
    // A timer shared between instances would show a's 0.9 in b as well.
    a.resetPending = true;
    a.resetTimer = 0.9f;
    EXPECT_FLOAT_EQ(b.resetTimer, 0.0f);
}

TEST_F(ColorTest, AnIdNoColourHasShowsFrameZeroAndIsLogged) {
    settings(keys(false) + "<secondaryButtons><v0><node v=\"slot1\"/><id v=\"7\"/></v0></secondaryButtons>");
    ColorMinigameViewExtension minigame;
    start(minigame);
    // Set by hand, so that coming back shows the slots' own colours as after a real finish,
    // without having to solve a slot no colour fits.
    minigame.finished = true;
    // Capturing begins after start, so the single line counted below comes from the re-entry.
    QXTest::LogCapture log;
    activate();
    EXPECT_EQ(frameOf("slot1"), 0);
    EXPECT_EQ(linesWith(log, "colour id 7"), 1u);
}

TEST_F(ColorTest, TheSolutionRightsAWrongSlot) {
    settings(keys());
    ColorMinigameViewExtension minigame;
    start(minigame);
    red();
    slot(1);
    // Slot 1 wrongly holds red, so after picking blue it is pressed twice, once more than the
    // empty slot 2 needs. The closing wait of 1.2 seconds outlasts the finish time of 1.
    const std::vector<std::string> steps = minigame.solution();
    EXPECT_EQ(steps, (std::vector<std::string>{"press 232 132", "release 232 132", "press 132 332", "release 132 332",
                                               "press 132 332", "release 132 332", "press 132 132", "release 132 132",
                                               "press 232 332", "release 232 332", "wait 1.200000"}));
}

}  // namespace
}  // namespace HOG::Testing
