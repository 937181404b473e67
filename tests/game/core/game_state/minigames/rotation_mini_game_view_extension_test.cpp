// The rotation-paths minigame through the harness: a press cycles its path, glides take the move time
// (again from where the pieces stand when pressed during a glide), shared places pass pieces between
// paths, both solved tests with their exact and 5-unit rules, the locking finish and re-entry.
#include "game/core/game_state/minigames/rotation_mini_game_view_extension.h"

#include <gtest/gtest.h>

#include "game/core/game_state/minigames/minigame_track_moves.h"

namespace HOG::Testing {
namespace {

// Places x0 .. x4 along a row; piece k belongs on place k ("a" on x0, ...). At frame 5 "b", "c" and
// "a" stand on x0, x1 and x2; "d" and "e" on their own places.
constexpr float kPlaceX[] = {100, 200, 300, 400, 500};
constexpr float kRowY = 100;

class RotationTest : public MovesTest {
protected:
    // offset moves piece "a"'s target off its place; a stuck scene gives "e" a target on no
    // place, so that the right path never passes and presses are taken for as long as a test likes.
    void makeScene(float offset = 0.0f, bool stuck = false) {
        const char* names[] = {"a", "b", "c", "d", "e"};
        const int startOn[] = {2, 0, 1, 3, 4};
        std::string pieces;
        for (int k = 0; k < 5; ++k) {
            const float x = stuck && k == 4 ? 600.0f : kPlaceX[k];
            // Off across the row, so that no glide along it passes nearer.
            const float y = kRowY + (k == 0 ? offset : 0.0f);
            pieces += trackNodeXml(names[k], {{0, x, y}, {5, kPlaceX[startOn[k]], kRowY}, {10, x, y}});
        }
        const std::string buttons =
            nodeXml("btnL", 100, 700, 10) + nodeXml("btnR", 300, 700, 10) + nodeXml("btnOver", 340, 700, 10);
        scene(nodeXml("rotControls", 0, 0, 24, buttons) + nodeXml("rotPieces", 0, 0, 24, pieces) +
              nodeXml("finish", 0, 0, 12) + nodeXml("click", 0, 0, 6) + nodeXml("animL", 0, 0, 12) +
              nodeXml("animR", 0, 0, 12));
    }
    static std::string keys(const std::string& checks = "11", const std::string& extra = "") {
        return "<finish v=\"finish\"/><finishTime v=\"1\"/><controls v=\"rotControls\"/><elements v=\"rotPieces\"/>"
               "<pressedFrame v=\"5\"/><moveCoef v=\"0.5\"/><breakFrame v=\"5\"/><clickSound v=\"click\"/>"
               "<buttonAnimation><v0 v=\"animL\"/><v1 v=\"animR\"/></buttonAnimation>"
               "<pathes><v0 v=\"" +
               checks.substr(0, 1) + "\"><v0 v=\"b\"/><v1 v=\"c\"/><v2 v=\"a\"/></v0><v1 v=\"" + checks.substr(1, 1) +
               "\"><v0 v=\"a\"/><v1 v=\"d\"/><v2 v=\"e\"/></v1></pathes>" + extra;
    }
    // The names of the pieces on x0 .. x4 (the slots are in the order of the pieces' nodes).
    std::string order(const RotationMiniGameViewExtension& m) const {
        std::string out(5, '?');
        for (const auto& slot : m.slots) {
            for (int k = 0; k < 5; ++k)
                if (slot.position.x == kPlaceX[k])
                    out[static_cast<size_t>(k)] = m.elements[slot.element].node->getName()[0];
        }
        return out;
    }
    void left() { press(132, 732); }
    void right() { press(332, 710); }
    void settle() {
        until([&] { return false; }, 0.7f);
    }
};

TEST_F(RotationTest, APressCyclesItsPathOnePlaceForwardAndThreePressesBringItBack) {
    makeScene(0.0f, true);
    settings(keys());
    RotationMiniGameViewExtension minigame;
    start(minigame);
    ASSERT_EQ(minigame.slots.size(), 5u);
    ASSERT_EQ(minigame.controls.size(), 3u);
    EXPECT_EQ(order(minigame), "bcade");
    // The slots follow the pieces' nodes: "a" (slot 0) starts on x2, "b" (slot 1) on x0, "c" on x1.
    EXPECT_EQ(minigame.controls[0].pathSlots, (std::vector<size_t>{1, 2, 0}));
    EXPECT_EQ(minigame.controls[1].pathSlots, (std::vector<size_t>{0, 3, 4}));
    EXPECT_TRUE(minigame.controls[2].pathSlots.empty());
    left();
    EXPECT_EQ(order(minigame), "abcde");  // A, B, C holds C, A, B
    EXPECT_EQ(frameOf("btnL"), 5);
    EXPECT_TRUE(playing("animL"));
    EXPECT_TRUE(playing("click"));
    settle();
    EXPECT_EQ(frameOf("btnL"), 0);  // springs back as the pieces arrive
    EXPECT_FALSE(playing("animL"));
    EXPECT_FLOAT_EQ(positionOf("a").x, 100.0f);
    left();
    settle();
    left();
    settle();
    EXPECT_EQ(order(minigame), "bcade");
    EXPECT_FLOAT_EQ(positionOf("b").x, 100.0f);
    EXPECT_FLOAT_EQ(positionOf("a").x, 300.0f);
}

TEST_F(RotationTest, AGlideTakesTheMoveTimeAndAPressDuringItStartsAgainFromWherePiecesStand) {
    makeScene(0.0f, true);
    settings(keys());
    RotationMiniGameViewExtension minigame;
    start(minigame);
    left();
    // "a" goes from x2 back to x0, 200 units in 0.5 s, in a straight line at constant speed.
    const float first = until([&] { return !minigame.slots[1].moving; });
    EXPECT_NEAR(first + 1.0f / 60.0f, 0.5f, 0.04f);
    left();
    for (int i = 0; i < 15; ++i) idle();  // a quarter of a second: halfway
    const float halfway = positionOf("a").x;
    EXPECT_NEAR(halfway, 150.0f, 4.0f);
    left();  // "a" now heads for x2 from where it stands
    EXPECT_FLOAT_EQ(minigame.elements[0].start.x, halfway);
    const float second = until([&] { return !minigame.slots[0].moving; });
    EXPECT_NEAR(second + 1.0f / 60.0f, 0.5f, 0.04f);
    EXPECT_FLOAT_EQ(positionOf("a").x, 300.0f);
}

TEST_F(RotationTest, ASharedPlaceTakesItsPieceOntoTheOtherPath) {
    makeScene(0.0f, true);
    settings(keys());
    RotationMiniGameViewExtension minigame;
    start(minigame);
    right();  // x2's "a" goes to x3, "d" to x4, and "e" from x4 comes round to x2
    settle();
    EXPECT_EQ(order(minigame), "bcead");
    left();  // "e", now on the left path, goes on to x0
    settle();
    EXPECT_EQ(order(minigame), "ebcad");
    EXPECT_FLOAT_EQ(positionOf("e").x, 100.0f);
}

TEST_F(RotationTest, OnBordersAndOverlapsTheFirstControlWins) {
    makeScene(0.0f, true);
    settings(keys());
    RotationMiniGameViewExtension minigame;
    start(minigame);
    EXPECT_FLOAT_EQ(minigame.controls[1].hitRect.right, 364.0f);
    press(364, 764);  // the right button's far corner, inside the overlapping third
    EXPECT_EQ(minigame.activeControl, 1);
    press(365, 700);  // only the third: its path is empty, so nothing moves
    EXPECT_EQ(minigame.activeControl, 2);
    press(99, 700);
    EXPECT_EQ(minigame.activeControl, 2);
}

TEST_F(RotationTest, SolvedPathsFinishAfterTheFinishTimeWithTheLockAndTakeNoMorePresses) {
    makeScene();
    settings(keys("11"));
    RotationMiniGameViewExtension minigame;
    start(minigame);
    EXPECT_FALSE(minigame.isSolved());
    left();
    EXPECT_FALSE(minigame.solvedLatch);  // gliding pieces are on no place
    until([&] { return minigame.solvedLatch; }, 1.0f);
    ASSERT_TRUE(minigame.solvedLatch);
    EXPECT_TRUE(playing("finish"));
    EXPECT_EQ(lockCalls(), (std::vector<std::string>{"addLockTime 1.000000"}));
    EXPECT_EQ(finishCalls(), 0u);
    game.time = 0.0f;  // the lock is let go at once so that a press reaches the minigame
    left();
    EXPECT_EQ(order(minigame), "abcde");
    until([&] { return minigame.finished; }, 2.0f);
    EXPECT_TRUE(minigame.finished);
    EXPECT_EQ(finishCalls(), 1u);
    EXPECT_EQ(lockCalls().size(), 1u);
}

TEST_F(RotationTest, WithoutAFinishTimeItFinishesInTheFrameItIsSolvedAndThePiecesPlayTheirLastFrames) {
    makeScene();
    std::string xml = keys("11", "<lastFinalAnimFrame v=\"10\"/>");
    xml.replace(xml.find("<finishTime v=\"1\"/>"), 19, "");
    settings(xml);
    RotationMiniGameViewExtension minigame;
    start(minigame);
    EXPECT_FLOAT_EQ(minigame.finishTime, 0.0f);
    left();
    until([&] { return minigame.solvedLatch; }, 1.0f);
    ASSERT_TRUE(minigame.solvedLatch);
    EXPECT_TRUE(minigame.finished);  // in that same frame
    EXPECT_EQ(finishCalls(), 1u);
    EXPECT_TRUE(playing("a"));  // the final animation, frames 0 to 10
    EXPECT_EQ(node("a")->getRangeEnd(), 10);
}

TEST_F(RotationTest, ASceneLoadedAgainWithFewerButtonsLeavesTheirControlsWithoutANode) {
    makeScene(0.0f, true);
    settings(keys());
    RotationMiniGameViewExtension minigame;
    start(minigame);
    right();
    settle();
    view.unloadContent();
    std::string pieces;
    const char* names[] = {"a", "b", "c", "d", "e"};
    for (int k = 0; k < 5; ++k) pieces += trackNodeXml(names[k], {{0, kPlaceX[k], kRowY}, {5, kPlaceX[k], kRowY}});
    scene(nodeXml("rotControls", 0, 0, 24, nodeXml("btnL", 100, 700, 10)) + nodeXml("rotPieces", 0, 0, 24, pieces));
    view.loadContent();
    activate();
    idle();
    EXPECT_NE(minigame.controls[0].node, nullptr);
    EXPECT_EQ(minigame.controls[1].node, nullptr);
    EXPECT_EQ(order(minigame), "bcead");  // the pieces as the player left them, in the new scene
    EXPECT_FLOAT_EQ(positionOf("e").x, 300.0f);
    right();  // its button is gone from the scene, its place on the screen still turns its ring
    settle();
    EXPECT_EQ(order(minigame), "bcdea");
    left();
    settle();
    EXPECT_EQ(order(minigame), "dbcea");
}

TEST_F(RotationTest, WhatCountsAsInPlaceAsATable) {
    // Each row: the check values, the "keys" list (absent when null), how far "a"'s target lies off
    // its place, and whether the puzzle is solved once the left button's glide is over, or at once.
    struct Row {
        const char* label;
        const char* checks;
        const char* keysXml;
        float offset;
        bool pressLeft;
        bool solved;
    };
    const Row rows[] = {
        {"every path holding its own pieces", "11", nullptr, 0.0f, true, true},
        {"a piece a little off its target leaves the place empty", "11", nullptr, 0.5f, true, false},
        {"no path counted is solved at the first update", "02", nullptr, 0.0f, false, true},
        {"an empty keys list passes every path at once", "11", "<keys/>", 0.0f, false, true},
        {"a key piece 5 units off still counts", "11", "<keys><v0 v=\"a\"/></keys>", 5.0f, true, true},
        {"a key piece 5.01 off does not", "11", "<keys><v0 v=\"a\"/></keys>", 5.01f, true, false},
        {"with keys only the key pieces count", "11", "<keys><v0 v=\"d\"/></keys>", 0.0f, false, true},
        {"a key piece away from its target fails", "11", "<keys><v0 v=\"b\"/></keys>", 0.0f, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        game.time = 0.0f;  // the lock of the row before let go
        makeScene(row.offset);
        settings(keys(row.checks, row.keysXml ? row.keysXml : ""));
        RotationMiniGameViewExtension minigame;
        start(minigame);
        if (row.pressLeft) {
            left();
            settle();
        } else {
            idle();
        }
        EXPECT_EQ(minigame.solvedLatch, row.solved);
        view.extension = nullptr;
        view.unloadContent();
    }
}

TEST_F(RotationTest, APathThatPassedFailsAgainWhenItsPiecesLeaveThroughTheSharedPlace) {
    makeScene();
    settings(keys("11"));
    RotationMiniGameViewExtension minigame;
    start(minigame);
    idle();
    // The left path holds its own three pieces (in another order): it passes; the right one does not.
    for (size_t s = 0; s < 3; ++s) EXPECT_TRUE(minigame.slots[s].matched) << s;
    right();  // "a" leaves the left path through x2, "e" comes onto it
    settle();
    for (size_t s = 0; s < 3; ++s) EXPECT_FALSE(minigame.slots[s].matched) << s;
    EXPECT_FALSE(minigame.solvedLatch);
    right();
    settle();
    right();
    settle();
    left();
    settle();
    EXPECT_TRUE(minigame.solvedLatch);
}

TEST_F(RotationTest, MovesOfNoLengthOrNoTimeAreOverAtOnce) {
    for (const char* extra : {"<moveCoef v=\"0\"/>", ""}) {
        SCOPED_TRACE(extra);
        makeScene(0.0f, true);
        // A path of one place, and the left path; with a move time of 0 every move ends at once.
        std::string xml = keys();
        xml.replace(xml.find("</pathes>"), 0, "<v2 v=\"0\"><v0 v=\"d\"/></v2>");
        if (*extra) xml.replace(xml.find("<moveCoef v=\"0.5\"/>"), 19, extra);
        settings(xml);
        RotationMiniGameViewExtension minigame;
        start(minigame);
        press(372, 732);  // the third button: "d" moves onto its own place
        idle();
        EXPECT_FALSE(minigame.slots[3].moving);
        EXPECT_EQ(frameOf("btnOver"), 0);
        left();
        idle();
        EXPECT_EQ(minigame.slots[0].moving, *extra == '\0');
        view.extension = nullptr;
        view.unloadContent();
    }
}

TEST_F(RotationTest, ReentryKeepsThePiecesWhereThePlayerLeftThem) {
    makeScene(0.0f, true);
    settings(keys());
    RotationMiniGameViewExtension minigame;
    start(minigame);
    right();
    settle();
    left();
    for (int i = 0; i < 10; ++i) idle();
    activate();  // a glide under way ends on its place
    EXPECT_EQ(order(minigame), "ebcad");
    EXPECT_FLOAT_EQ(positionOf("e").x, 100.0f);
    EXPECT_FLOAT_EQ(positionOf("a").x, 400.0f);
    idle();
    EXPECT_FLOAT_EQ(positionOf("e").x, 100.0f);
    for (const auto& slot : minigame.slots) EXPECT_FALSE(slot.moving);
}

TEST_F(RotationTest, MissingNodesAndSurplusSettingsAreLoggedAndLeftOut) {
    makeScene();
    settings(
        "<finish v=\"nofinish\"/><controls v=\"rotControls\"/><elements v=\"rotPieces\"/><clickSound v=\"noclick\"/>"
        "<buttonAnimation><v0 v=\"animL\"/><v1 v=\"noanim\"/><v2 v=\"animR\"/><v3 v=\"animR\"/></buttonAnimation>"
        "<pathes><v0 v=\"1\"><v0 v=\"b\"/><v1 v=\"nopiece\"/><v2 v=\"c\"/></v0><v1/><v2/><v3><v0 v=\"a\"/></v3>"
        "</pathes>");
    QXTest::LogCapture log;
    RotationMiniGameViewExtension minigame;
    start(minigame);
    EXPECT_EQ(linesWith(log, "Can't open file nofinish"), 1u);
    EXPECT_EQ(linesWith(log, "Can't open file noclick"), 1u);
    EXPECT_EQ(linesWith(log, "Can't open node noanim"), 1u);
    EXPECT_EQ(linesWith(log, "4 button animations for 3 controls"), 1u);
    EXPECT_EQ(linesWith(log, "4 paths for 3 controls"), 1u);
    EXPECT_EQ(minigame.controls[0].pathSlots, (std::vector<size_t>{1, 2}));
    left();
    EXPECT_EQ(order(minigame), "cbade");
}

TEST_F(RotationTest, TheSolutionSolvesFromWhereThePiecesStand) {
    for (const char* keysXml : {"", "<keys><v0 v=\"a\"/><v1 v=\"e\"/></keys>"}) {
        SCOPED_TRACE(keysXml);
        game.time = 0.0f;
        makeScene();
        settings(keys("11", keysXml));
        RotationMiniGameViewExtension minigame;
        start(minigame);
        right();
        settle();
        right();
        settle();
        left();
        settle();
        const std::vector<std::string> steps = minigame.solution();
        ASSERT_FALSE(steps.empty());
        play(steps);
        EXPECT_TRUE(minigame.finished);
        // Without keys the left path's own pieces may stand in any order, "c" on the shared place;
        // with keys only "a" and "e" must be home.
        const std::string now = order(minigame);
        if (*keysXml)
            EXPECT_TRUE(now[0] == 'a' && now[4] == 'e') << now;
        else
            EXPECT_EQ(now[2], 'c') << now;
        view.extension = nullptr;
        view.unloadContent();
    }
}

}  // namespace
}  // namespace HOG::Testing
