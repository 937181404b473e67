// The chains minigame through the harness: picking, swapping at constant speed, the add nodes playing
// to the frames of the elements on them, the locking finish, the checks of the settings, and the moves
// its solution gives.
#include "game/core/game_state/minigames/chains_minigame_view_extension.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/core/game_state/minigames/minigame_moves.h"

namespace HOG::Testing {
namespace {

// Plays the chains minigame with presses on element pictures and checks the swap from pick to
// landing. A first press selects an element, a press on another sends both to each other's target,
// and once they have landed the add nodes play to the frames listed for their new elements; a
// right arrangement then starts the finish, which locks the game for its duration. The fixture
// supplies three targets, three elements and their settings, and the tests advance time with idle
// or seconds. Selections are element numbers while pick takes a target number, so the two differ
// whenever an element stands elsewhere.
class ChainsTest : public MinigameMovesTest {
protected:
    // The elements are created at (0, 500), away from every target, so finding one at a target's
    // position shows that the minigame put it there. Each has its picture as a child node.
    void SetUp() override {
        MinigameMovesTest::SetUp();
        std::string objects;
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i);
            const float x = 100.0f + 200.0f * static_cast<float>(i);
            objects += nodeXml("t" + n, x, 100) + nodeXml("a" + n, x, 300, 100);
            objects += nodeXml("e" + n, 0, 500, 24, nodeXml("e" + n + "pic", 0, 0));
        }
        scene(objects + nodeXml("finish", 0, 0, 12) + nodeXml("click", 0, 0, 6) + nodeXml("landed", 0, 0, 6));
    }
    // Three targets whose add nodes show 100 for the element that belongs there; the elements stand
    // on the targets given.
    static std::string keys(int on0, int on1, int on2, const std::string& more = "<moveTime v=\"0.3\"/>") {
        // The frame list of a target is indexed by element. With keys(1, 0, 2), e1 on t0 gives a0
        // frame 20, e0 on t1 gives a1 frame 10, and e2 on t2 gives a2 frame 100.
        return "<targetNodes>"
               "<v0><node v=\"t0\"/><addnode v=\"a0\"/><elementsFrame><v0 v=\"100\"/><v1 v=\"20\"/><v2 v=\"30\"/>"
               "</elementsFrame></v0>"
               "<v1><node v=\"t1\"/><addnode v=\"a1\"/><elementsFrame><v0 v=\"10\"/><v1 v=\"100\"/><v2 v=\"30\"/>"
               "</elementsFrame></v1>"
               "<v2><node v=\"t2\"/><addnode v=\"a2\"/><elementsFrame><v0 v=\"10\"/><v1 v=\"20\"/><v2 v=\"100\"/>"
               "</elementsFrame></v2></targetNodes>"
               "<elements><v0><node v=\"e0\"/><target v=\"" +
               std::to_string(on0) + "\"/></v0><v1><node v=\"e1\"/><target v=\"" + std::to_string(on1) +
               "\"/></v1><v2><node v=\"e2\"/><target v=\"" + std::to_string(on2) +
               "\"/></v2></elements>"
               "<finish v=\"finish\"/><clickSound v=\"click\"/><endMoveSound v=\"landed\"/>" +
               more;
    }
    // The centre of the picture of the element standing on target t.
    void pick(int t) { press(132 + 200 * t, 132); }
    QX::Vector2f at(const std::string& name) const { return node(name)->getGlobalPosition(); }
};

// The settings add neither a move time nor a finish time, so the expected 1 and 3 seconds are the
// defaults. The two waits of 2.9 and 0.2 seconds enclose the end of the finish from both sides.
TEST_F(ChainsTest, ARightStartIsSolvedInTheFirstUpdateWithTheGameLockedForTheFinish) {
    settings(keys(0, 1, 2, ""));
    ChainsMinigameViewExtension minigame;
    EXPECT_FLOAT_EQ(minigame.moveTime, 1.0f);
    start(minigame);
    EXPECT_FLOAT_EQ(minigame.finishTime, 3.0f);
    EXPECT_EQ(frameOf("a1"), 100);
    idle();
    EXPECT_TRUE(minigame.finishStarted);
    EXPECT_TRUE(playing("finish"));
    EXPECT_EQ(lockCalls(), (std::vector<std::string>{"addLockTime 3.000000"}));
    seconds(2.9f);
    EXPECT_FALSE(minigame.finished);
    seconds(0.2f);
    EXPECT_TRUE(minigame.finished);
    EXPECT_EQ(finishCalls(), 1u);
}

TEST_F(ChainsTest, PickingTheSameElementTwiceKeepsItPickedAndAnotherSwapsThem) {
    settings(keys(1, 0, 2));
    ChainsMinigameViewExtension minigame;
    start(minigame);
    idle();
    // e0 stands on t1, e1 on t0; their add nodes show them there.
    EXPECT_EQ(at("e0"), (QX::Vector2f{300, 100}));
    EXPECT_EQ(frameOf("a0"), 20);
    EXPECT_EQ(frameOf("a1"), 10);
    pick(1);
    pick(1);
    // Element 0 stands on target 1, so picking target 1 selects 0. The second press on it must
    // neither fill secondSelected nor start a move.
    EXPECT_EQ(minigame.firstSelected, 0);
    EXPECT_EQ(minigame.secondSelected, -1);
    EXPECT_EQ(frameOf("e0"), 10);
    EXPECT_TRUE(playing("click"));
    EXPECT_FALSE(minigame.elements[0].moving);
    pick(0);
    EXPECT_TRUE(minigame.elements[0].moving);
    EXPECT_TRUE(minigame.elements[1].moving);
    // The new target is recorded as soon as the flight starts, not on landing, so targetIndex runs
    // ahead of the position while moving is true.
    EXPECT_EQ(minigame.elements[0].targetIndex, 0);
    // Halfway there after half the move time, both at the same speed.
    seconds(0.15f);
    EXPECT_NEAR(at("e0").x, 200.0f, 15.0f);
    EXPECT_NEAR(at("e1").x, 200.0f, 15.0f);
    // What e0 still has to go equals what e1 still has to go, because both cover 200 units in the
    // same time.
    EXPECT_FLOAT_EQ(at("e0").x - 100.0f, 300.0f - at("e1").x);
    // Brings the flight to 0.35 seconds in all, just past the move time of 0.3.
    seconds(0.2f);
    EXPECT_FALSE(minigame.elements[0].moving);
    EXPECT_FALSE(minigame.elements[1].moving);
    EXPECT_EQ(at("e0"), (QX::Vector2f{100, 100}));
    EXPECT_EQ(at("e1"), (QX::Vector2f{300, 100}));
    EXPECT_EQ(frameOf("e0"), 0);
    EXPECT_TRUE(playing("landed"));
    EXPECT_EQ(minigame.firstSelected, -1);
    EXPECT_EQ(minigame.secondSelected, -1);
    // The add nodes play to the frames of their new elements, which solves the puzzle.
    EXPECT_TRUE(playing("a0"));
    // The finish starts while a0 is still playing: it waits for the landing, not for the add nodes
    // to reach their frames.
    EXPECT_TRUE(minigame.finishStarted);
    // Long enough for the longest run, a1 from frame 10 to 100, and for the default finish time of
    // 3 seconds.
    seconds(4.0f);
    EXPECT_EQ(frameOf("a0"), 100);
    EXPECT_EQ(frameOf("a1"), 100);
    EXPECT_TRUE(minigame.finished);
}

// The point (900, 700) lies far from every picture. Frame 10 marks a picked element, and frame 0
// shows it is put back.
TEST_F(ChainsTest, AClickBesideEveryElementPutsThePickBack) {
    settings(keys(1, 0, 2));
    ChainsMinigameViewExtension minigame;
    start(minigame);
    idle();
    pick(2);
    EXPECT_EQ(frameOf("e2"), 10);
    press(900, 700);
    EXPECT_EQ(minigame.firstSelected, -1);
    EXPECT_EQ(frameOf("e2"), 0);
}

// Swaps e0 and e2, which leaves the puzzle unsolved, so the finish cannot be what holds the press
// back. While a1 plays, a press on target 0 selects nothing; after the add nodes stand at 30 and
// 10 the same press selects e1, the element on t0.
TEST_F(ChainsTest, ClicksWaitWhileTheAddNodesPlay) {
    settings(keys(1, 0, 2));
    ChainsMinigameViewExtension minigame;
    start(minigame);
    idle();
    pick(1);
    pick(2);
    seconds(0.35f);
    // e2 on t1 shows 30, e0 on t2 shows 10: not solved, and the add nodes play there.
    ASSERT_TRUE(playing("a1"));
    EXPECT_FALSE(minigame.finishStarted);
    pick(0);
    EXPECT_EQ(minigame.firstSelected, -1);
    seconds(4.0f);
    EXPECT_EQ(frameOf("a1"), 30);
    EXPECT_EQ(frameOf("a2"), 10);
    pick(0);
    EXPECT_EQ(minigame.firstSelected, 1);
}

TEST_F(ChainsTest, AnAddNodeWhoseFrameStaysAfterASwapDoesNotPlayAndKeepsNoClickWaiting) {
    // e0 and e1 both show frame 0 on t0 and on t1: their swap changes neither add node's frame.
    settings(
        "<targetNodes><v0><node v=\"t0\"/><addnode v=\"a0\"/><elementsFrame><v0 v=\"0\"/><v1 v=\"0\"/>"
        "<v2 v=\"30\"/></elementsFrame></v0><v1><node v=\"t1\"/><addnode v=\"a1\"/><elementsFrame><v0 v=\"0\"/>"
        "<v1 v=\"0\"/><v2 v=\"30\"/></elementsFrame></v1><v2><node v=\"t2\"/><addnode v=\"a2\"/><elementsFrame>"
        "<v0 v=\"10\"/><v1 v=\"20\"/><v2 v=\"100\"/></elementsFrame></v2></targetNodes><elements>"
        "<v0><node v=\"e0\"/><target v=\"0\"/></v0><v1><node v=\"e1\"/><target v=\"1\"/></v1>"
        "<v2><node v=\"e2\"/><target v=\"2\"/></v2></elements><moveTime v=\"0.2\"/>");
    ChainsMinigameViewExtension minigame;
    start(minigame);
    idle();
    pick(0);
    pick(1);
    seconds(0.4f);
    EXPECT_FALSE(minigame.elements[0].moving);
    EXPECT_FALSE(playing("a0"));
    EXPECT_FALSE(playing("a1"));
    // A press counts again at once here, since no add node had to move. If the minigame waited for
    // an animation that never starts, this pick would be lost.
    pick(2);
    EXPECT_EQ(minigame.firstSelected, 2);
}

TEST_F(ChainsTest, TheHintsSkipFinishesItAsItStandsWithTheGameLocked) {
    settings(keys(1, 0, 2, "<finishTime v=\"0.5\"/>"));
    ChainsMinigameViewExtension minigame;
    start(minigame);
    idle();
    minigame.skipRequested = true;
    idle();
    EXPECT_TRUE(minigame.finishStarted);
    EXPECT_EQ(lockCalls(), (std::vector<std::string>{"addLockTime 0.500000"}));
    // Element 0 is still on target 1: a skip ends the puzzle without putting the elements in their
    // right places.
    EXPECT_EQ(minigame.elements[0].targetIndex, 1);
    seconds(0.6f);
    EXPECT_TRUE(minigame.finished);
    EXPECT_EQ(finishCalls(), 1u);
}

// Element 2 stands on t2 at (500, 100) and its picture is 64 units square, so 564 and 164 still
// hit while 565 and 99 miss by one unit.
TEST_F(ChainsTest, AnElementsPictureIsHitUpToItsEdgesInclusive) {
    settings(keys(1, 0, 2));
    ChainsMinigameViewExtension minigame;
    start(minigame);
    idle();
    const struct {
        int x, y;
        bool hit;
    } rows[] = {{500, 100, true}, {564, 164, true}, {565, 132, false}, {532, 99, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
        press(row.x, row.y);
        EXPECT_EQ(minigame.firstSelected, row.hit ? 2 : -1);
        // A press beside everything clears the selection, so that a hit in one row cannot pass for
        // a hit in the next.
        press(900, 700);
    }
}

TEST_F(ChainsTest, BothElementsOfASwapArriveAtSixtyFramesASecond) {
    // Each element flies until it is there, even when the other arrived an update earlier.
    settings(keys(1, 0, 2, "<moveTime v=\"0.5\"/>"));
    ChainsMinigameViewExtension minigame;
    start(minigame);
    idle();
    pick(1);
    pick(0);
    int updates = 0;
    // The limit of 60 updates is twice what the flight needs and keeps a minigame whose elements
    // never land from looping forever.
    while ((minigame.elements[0].moving || minigame.elements[1].moving) && updates < 60) {
        idle(1.0f / 60.0f);
        ++updates;
    }
    // Half a second at 60 updates a second is 30; one either way allows for rounding in the summed
    // times.
    EXPECT_GE(updates, 29);
    EXPECT_LE(updates, 31);
    EXPECT_EQ(at("e0"), (QX::Vector2f{100, 100}));
    EXPECT_EQ(at("e1"), (QX::Vector2f{300, 100}));
}

// A speed worked out as distance over a move time of 0 is infinite, and infinity times a frame of
// length 0 is NaN. Neither that nor a negative time may reach the positions, so both elements must
// land in the very next update, even one of length 0.
TEST_F(ChainsTest, NoMoveTimeOrAStillFrameArrivesAtOnceAndNeverAtNaN) {
    for (const char* time : {"0", "-1"}) {
        SCOPED_TRACE(time);
        settings(keys(1, 0, 2, std::string("<moveTime v=\"") + time + "\"/>"));
        ChainsMinigameViewExtension minigame;
        start(minigame);
        idle();
        pick(1);
        pick(0);
        idle(0.0f);
        EXPECT_FALSE(minigame.elements[0].moving);
        EXPECT_EQ(at("e0"), (QX::Vector2f{100, 100}));
        EXPECT_FALSE(std::isnan(at("e1").x));
        // The swap solved it: the finish's lock ends with the row.
        game.time = 0.0f;
        view.extension = nullptr;
        view.unloadContent();
    }
}

// In each row one bad entry costs one element, and two targets with two elements remain. In the
// first, element 1 names target 7 of 2. In the second, target 1 lists 1 frame for 3 elements and
// goes together with element 1. In the third, elements 0 and 1 both claim target 0, so element 1
// goes and target 1, left empty, goes too.
TEST_F(ChainsTest, SettingsTheUpdateCouldNotWorkWithAreLeftOutWithALogLine) {
    const std::string frames3 = "<elementsFrame><v0 v=\"100\"/><v1 v=\"100\"/><v2 v=\"100\"/></elementsFrame>";
    const std::string frames1 = "<elementsFrame><v0 v=\"100\"/></elementsFrame>";
    auto target = [](int i, const std::string& frames) {
        const std::string n = std::to_string(i);
        return "<v" + n + "><node v=\"t" + n + "\"/><addnode v=\"a" + n + "\"/>" + frames + "</v" + n + ">";
    };
    auto element = [](int i, int on) {
        const std::string n = std::to_string(i);
        return "<v" + n + "><node v=\"e" + n + "\"/><target v=\"" + std::to_string(on) + "\"/></v" + n + ">";
    };
    const struct {
        const char* label;
        std::string keys;
        size_t targets, elements;
        const char* line;
    } rows[] = {
        {"a target index out of range",
         "<targetNodes>" + target(0, frames3) + target(1, frames3) + "</targetNodes><elements>" + element(0, 0) +
             element(1, 7) + element(2, 1) + "</elements>",
         2, 2, "stands on no usable target (7)"},
        {"frames for fewer elements than there are",
         "<targetNodes>" + target(0, frames3) + target(1, frames1) + target(2, frames3) + "</targetNodes><elements>" +
             element(0, 0) + element(1, 1) + element(2, 2) + "</elements>",
         2, 2, "gives 1 frames for 3 elements"},
        {"two elements on one target",
         "<targetNodes>" + target(0, frames3) + target(1, frames3) + target(2, frames3) + "</targetNodes><elements>" +
             element(0, 0) + element(1, 0) + element(2, 2) + "</elements>",
         2, 2, "which another element holds"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        settings(row.keys);
        // A new capture for each row, made before start, because the settings are checked there
        // and the line must appear exactly once.
        QXTest::LogCapture log;
        ChainsMinigameViewExtension minigame;
        start(minigame);
        EXPECT_EQ(minigame.targets.size(), row.targets);
        EXPECT_EQ(minigame.elements.size(), row.elements);
        EXPECT_EQ(linesWith(log, row.line), 1u);
        // Every target left has its element, and each element's target holds it.
        for (size_t e = 0; e < minigame.elements.size(); ++e)
            EXPECT_EQ(minigame.targets[static_cast<size_t>(minigame.elements[e].targetIndex)].element,
                      static_cast<int32_t>(e));
        // One update on what is left, to show it can work with the reduced lists.
        idle();
        view.extension = nullptr;
        view.unloadContent();
    }
}

TEST_F(ChainsTest, TheArrangementSurvivesLeavingAndTheAddNodesShowItAgain) {
    settings(keys(1, 0, 2));
    ChainsMinigameViewExtension minigame;
    start(minigame);
    idle();
    pick(2);
    pick(1);
    // Outlasts the flight of 0.3 seconds, so the swap has landed before the minigame is activated
    // again.
    seconds(0.5f);
    node("a1")->stop();
    node("a2")->stop();
    // The second activation has to take the frames from the arrangement reached by the swap; the
    // settings alone would give 10 and 100.
    activate();
    // e2 now stands on t1, e0 on t2.
    EXPECT_EQ(frameOf("a1"), 30);
    EXPECT_EQ(frameOf("a2"), 10);
}

// The first row needs one swap, the next two move all three elements round and need two. In the
// last two rows the element picked beforehand already stands on its own target, so a solution that
// ignored the pick would swap it away with its first press.
TEST_F(ChainsTest, ItsSolutionSolvesItFromAnyArrangementAndFromAPickMade) {
    const struct {
        int on0, on1, on2;
        int picked;  // target of an element picked first, or -1
    } rows[] = {{1, 0, 2, -1}, {2, 0, 1, -1}, {1, 2, 0, -1}, {2, 1, 0, 1}, {0, 2, 1, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.on0) + std::to_string(row.on1) + std::to_string(row.on2));
        settings(keys(row.on0, row.on1, row.on2, "<moveTime v=\"0.3\"/><finishTime v=\"0.5\"/>"));
        ChainsMinigameViewExtension minigame;
        start(minigame);
        idle();
        if (row.picked >= 0) pick(row.picked);
        ASSERT_TRUE(play(minigame.solution()));
        // Checked without a further wait, so the moves must carry the game through the finish time
        // of 0.5 seconds as well.
        EXPECT_TRUE(minigame.finished);
        EXPECT_EQ(finishCalls(), 1u);
        // Calls and time are reset so that the next row counts its one finish from zero and does
        // not start under this row's lock.
        game.calls.clear();
        game.time = 0.0f;
        view.extension = nullptr;
        view.unloadContent();
    }
}

}  // namespace
}  // namespace HOG::Testing
