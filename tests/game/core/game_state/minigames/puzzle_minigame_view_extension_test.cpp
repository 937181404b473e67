// The picture puzzle through the harness: drag mode's pick-up, quarter turns, snapping within the
// accuracy at the solved angle and the front-most pick; swap mode's picks, glides and locks; the
// locking finish, hidden pieces and the layout kept on re-entry.
#include "game/core/game_state/minigames/puzzle_minigame_view_extension.h"

#include <gtest/gtest.h>

#include "game/core/game_state/minigames/minigame_harness.h"

namespace HOG::Testing {
namespace {

struct PieceAt {
    float tx, ty, trot;  // the solved place (frame 0)
    float bx, by, brot;  // the scattered place (frame 10)
};

class PuzzleTest : public MinigameTest {
protected:
    // Four 64-unit pieces solved in a row at y 100, each with a face child (frames 0 to 24).
    void puzzleScene(const std::vector<PieceAt>& at) {
        std::string pieces;
        for (size_t i = 0; i < at.size(); ++i) pieces += pieceXml("p" + std::to_string(i), at[i]);
        scene(
            "<Object name=\"puzzle\"><Parameters X=\"0\" Y=\"0\" scaleX=\"1\" scaleY=\"1\" Enable=\"1\"/>"
            "<frames><frame StartFrame=\"0\"><Attributes X=\"0\" Y=\"0\" scaleX=\"1\" scaleY=\"1\"/></frame>"
            "</frames><Childs>" +
            pieces + "</Childs></Object>" + nodeXml("finish", 0, 0, 12) + nodeXml("click", 0, 0, 12));
    }
    static std::string key(uint32_t frame, float x, float y, float angle) {
        return "<frame StartFrame=\"" + std::to_string(frame) + "\"><Attributes X=\"" + std::to_string(x) + "\" Y=\"" +
               std::to_string(y) + "\" angle=\"" + std::to_string(angle) +
               "\" scaleX=\"1\" scaleY=\"1\" A=\"1\" B=\"1\" G=\"1\" R=\"1\" shear00=\"1\" shear11=\"1\"/></frame>";
    }
    static std::string pieceXml(const std::string& name, const PieceAt& a) {
        return "<Object name=\"" + name + "\"><Parameters X=\"" + std::to_string(a.bx) + "\" Y=\"" +
               std::to_string(a.by) +
               "\" scaleX=\"1\" scaleY=\"1\" A=\"1\" B=\"1\" G=\"1\" R=\"1\" shear00=\"1\" shear11=\"1\" "
               "PivotPointX=\"32\" PivotPointY=\"32\" Enable=\"1\"/><frames>" +
               key(0, a.tx, a.ty, a.trot) + key(10, a.bx, a.by, a.brot) + "</frames><Childs>" +
               nodeXml("face_" + name, 0, 0, 24) + "</Childs></Object>";
    }
    static std::vector<PieceAt> row() {
        return {{100, 100, 0, 500, 500, 0},
                {164, 100, 0, 700, 500, 90},
                {228, 100, 90, 900, 500, 0},
                {292, 100, 0, 1100, 500, 270}};
    }
    // Drag mode: the break played out, then the moves.
    void startDrag(PuzzleMinigameViewExtension& minigame, const std::string& extra = "") {
        puzzleScene(row());
        settings(
            "<type v=\"puzzle\"/><puzzleName v=\"puzzle\"/><breakFrame v=\"10\"/><accuracy v=\"10\"/>"
            "<finish v=\"finish\"/><blockFrame v=\"20\"/>" +
            extra);
        start(minigame);
        for (int i = 0; i < 40; ++i) idle();
    }
    void rightRelease(int32_t x, int32_t y) {
        InputSnapshot input = pointer(x, y, false, false);
        input.rightReleased = true;
        frame(input, 1.0f / 60.0f);
    }
    // Picks the piece up at a point of it, takes it to the place where its corner is (x, y), turns it.
    void carry(int32_t fromX, int32_t fromY, int32_t x, int32_t y, int turns = 0) {
        press(fromX, fromY);
        release(fromX, fromY);
        move(x + 32, y + 32, false);
        for (int i = 0; i < turns; ++i) rightRelease(x + 32, y + 32);
        press(x + 32, y + 32);
        release(x + 32, y + 32);
    }
    QX::Vector2f at(const std::string& name) { return node(name)->getPosition(); }
};

TEST_F(PuzzleTest, DragModeBreaksThePictureAndSnapsAPieceOnlyAtItsAngle) {
    PuzzleMinigameViewExtension minigame;
    startDrag(minigame);
    ASSERT_EQ(minigame.pieces.size(), 4u);
    EXPECT_EQ(at("p1").x, 700.0f);
    EXPECT_EQ(node("p1")->getRotation(), 90.0f);
    EXPECT_EQ(minigame.pieces[2].targetRotation, 90.0f);

    // Within the accuracy but at 90 degrees where 0 is wanted: put down where it was left.
    carry(732, 532, 168, 96);
    EXPECT_FALSE(minigame.pieces[1].placed);
    EXPECT_EQ(at("p1").x, 168.0f);
    EXPECT_EQ(at("p1").y, 96.0f);
    // Three turns more (450 reduces to 90, then 360 to 0): picked up again and put down, it snaps.
    press(200, 128);
    release(200, 128);
    EXPECT_TRUE(minigame.pieces[1].held);
    for (int i = 0; i < 3; ++i) rightRelease(200, 128);
    press(200, 128);
    EXPECT_TRUE(minigame.pieces[1].placed);
    EXPECT_EQ(at("p1").x, 164.0f);
    EXPECT_EQ(at("p1").y, 100.0f);
    EXPECT_EQ(node("p1")->getRotation(), 0.0f);
    EXPECT_EQ(node("p1")->getColor(), QX::Color::fromFloats(0.8f, 0.8f, 0.8f, 1.0f));
    // A placed piece is not picked up again.
    release(200, 128);
    press(196, 132);
    EXPECT_FALSE(minigame.holding);
}

TEST_F(PuzzleTest, DragModeFourQuarterTurnsComeBackToTheSolvedAngle) {
    PuzzleMinigameViewExtension minigame;
    startDrag(minigame);
    carry(532, 532, 100, 100, 4);
    EXPECT_EQ(node("p0")->getRotation(), 0.0f);
    EXPECT_TRUE(minigame.pieces[0].placed);
    EXPECT_EQ(PuzzleMinigameViewExtension::reducedRotation(360.0f), 0.0f);
    EXPECT_EQ(PuzzleMinigameViewExtension::reducedRotation(-450.0f), -90.0f);
    EXPECT_EQ(PuzzleMinigameViewExtension::reducedRotation(810.0f), 90.0f);
}

TEST_F(PuzzleTest, DragModeAccuracyBoundsThePlacePerAxis) {
    struct Case {
        int32_t accuracy;
        int32_t dx, dy;
        bool snaps;
    };
    for (const Case& c : {Case{0, 0, 0, true}, Case{0, 1, 0, false}, Case{10, 10, -10, true}, Case{10, 11, 0, false},
                          Case{10, 0, -11, false}}) {
        SCOPED_TRACE(std::to_string(c.accuracy) + " " + std::to_string(c.dx) + " " + std::to_string(c.dy));
        PuzzleMinigameViewExtension minigame;
        puzzleScene(row());
        settings("<type v=\"puzzle\"/><puzzleName v=\"puzzle\"/><breakFrame v=\"10\"/><accuracy v=\"" +
                 std::to_string(c.accuracy) + "\"/>");
        start(minigame);
        for (int i = 0; i < 40; ++i) idle();
        carry(532, 532, 100 + c.dx, 100 + c.dy);
        EXPECT_EQ(minigame.pieces[0].placed, c.snaps);
        EXPECT_EQ(at("p0").x, c.snaps ? 100.0f : 100.0f + static_cast<float>(c.dx));
        view.extension = nullptr;
        view.unloadContent();
    }
}

TEST_F(PuzzleTest, DragModePicksTheFrontPieceAndThePutDownPicksNothingElse) {
    PuzzleMinigameViewExtension minigame;
    // p1 scattered over p0, half across it: p1 was made later, so it lies behind (larger depth).
    puzzleScene({{100, 100, 0, 500, 500, 0}, {164, 100, 0, 532, 500, 0}});
    settings("<type v=\"puzzle\"/><puzzleName v=\"puzzle\"/><breakFrame v=\"10\"/>");
    start(minigame);
    for (int i = 0; i < 40; ++i) idle();
    EXPECT_LT(node("p0")->getPosZ(), node("p1")->getPosZ());
    press(550, 530);
    EXPECT_TRUE(minigame.pieces[0].held);
    EXPECT_FALSE(minigame.pieces[1].held);
    release(550, 530);
    // Put down over p1: p1 stays where it is, and p0 lies in front of every piece.
    press(570, 530);
    EXPECT_FALSE(minigame.holding);
    EXPECT_FALSE(minigame.pieces[1].held);
    EXPECT_EQ(at("p1").x, 532.0f);
    EXPECT_LT(node("p0")->getPosZ(), node("p1")->getPosZ());
    // Now p1 is under p0 where they overlap; picking it up brings it to the front.
    release(570, 530);
    press(590, 530);
    EXPECT_TRUE(minigame.pieces[1].held);
    EXPECT_LT(node("p1")->getPosZ(), node("p0")->getPosZ());
}

TEST_F(PuzzleTest, DragModeWithoutLockingTintsAFittingPieceAndCountsPiecesOnTheirPlaces) {
    PuzzleMinigameViewExtension minigame;
    startDrag(minigame, "<block v=\"0\"/>");
    carry(532, 532, 100, 100);
    EXPECT_FALSE(minigame.pieces[0].placed);
    EXPECT_EQ(node("p0")->getColor(), QX::Color::fromFloats(0.8f, 0.8f, 0.8f, 1.0f));
    carry(732, 532, 164, 100, 3);
    carry(932, 532, 228, 100, 1);
    EXPECT_FALSE(minigame.isSolved());
    carry(1132, 532, 292, 100, 1);
    EXPECT_TRUE(minigame.isSolved());
    idle();
    EXPECT_TRUE(minigame.finished);
}

TEST_F(PuzzleTest, DragModeFinishLocksTheGameHidesThePiecesAndKeepsThemHiddenOnReentry) {
    PuzzleMinigameViewExtension minigame;
    startDrag(minigame, "<hideElements v=\"1\"/><finishTime v=\"1\"/>");
    carry(532, 532, 100, 100);
    carry(732, 532, 164, 100, 3);
    carry(932, 532, 228, 100, 1);
    carry(1132, 532, 292, 100, 1);
    EXPECT_TRUE(playing("finish"));
    EXPECT_EQ(lockCalls(), (std::vector<std::string>{"addLockTime 1.000000"}));
    // Hidden once more than two frames of the finish (1/12 s) have passed.
    EXPECT_GT(node("face_p0")->getColor().a(), 200);
    for (int i = 0; i < 5; ++i) idle();
    EXPECT_EQ(node("face_p0")->getColor().a(), 0);
    for (int i = 0; i < 70; ++i) idle();
    EXPECT_TRUE(minigame.finished);
    EXPECT_EQ(finishCalls(), 1u);
    activate();
    EXPECT_FALSE(enabled("p0"));
    EXPECT_EQ(lockCalls().size(), 1u);
}

TEST_F(PuzzleTest, EachPuzzleCountsItsOwnHideTime) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        PuzzleMinigameViewExtension minigame;
        puzzleScene(row());
        settings("<type v=\"puzzle\"/><puzzleName v=\"puzzle\"/><hideElements v=\"1\"/><finishTime v=\"1\"/>");
        start(minigame);
        minigame.skipRequested = true;
        idle();
        // The second puzzle's first finishing frame does not hide its pieces either.
        EXPECT_GT(node("face_p0")->getColor().a(), 200);
        for (int i = 0; i < 70; ++i) idle();
        EXPECT_EQ(node("face_p0")->getColor().a(), 0);
        view.extension = nullptr;
        view.unloadContent();
    }
}

TEST_F(PuzzleTest, DragModeReentryShowsEachPieceWhereAndHowItWasLeft) {
    PuzzleMinigameViewExtension minigame;
    startDrag(minigame);
    carry(732, 532, 400, 300, 1);  // p1: turned to 180 and left at (400, 300)
    carry(532, 532, 100, 100);     // p0 placed
    press(932, 532);               // p2 held as the view is left
    move(640, 640, false);
    view.deactivate();
    EXPECT_FALSE(minigame.holding);
    view.unloadContent();
    EXPECT_EQ(minigame.pieces[0].node, nullptr);
    view.loadContent();
    activate();
    EXPECT_EQ(at("p1").x, 400.0f);
    EXPECT_EQ(node("p1")->getRotation(), 180.0f);
    EXPECT_EQ(at("p0").x, 100.0f);
    EXPECT_TRUE(minigame.pieces[0].placed);
    EXPECT_EQ(at("p2").x, 608.0f);
    EXPECT_EQ(at("p2").y, 608.0f);
    idle();
    EXPECT_EQ(at("p1").x, 400.0f);
}

TEST_F(PuzzleTest, AMissingPuzzleNodeIsLoggedAtEachActivationUntilFound) {
    PuzzleMinigameViewExtension minigame;
    puzzleScene(row());
    settings("<type v=\"swap\"/><puzzleName v=\"board\"/><finishTime v=\"1\"/>");
    QXTest::LogCapture log;
    start(minigame);
    activate();
    EXPECT_EQ(linesWith(log, "MINIGAME minigame_scene_xml. Can't find node board"), 2u);
    EXPECT_FALSE(minigame.piecesBuilt);
    EXPECT_TRUE(minigame.isSolved());  // no pieces
}

class SwapTest : public PuzzleTest {
protected:
    // Four pieces in a row, scattered as an exchange of p0 with p1 and of p2 with p3.
    void startSwap(PuzzleMinigameViewExtension& minigame, const std::string& extra = "", const char* time = "0.5") {
        puzzleScene({{100, 100, 0, 164, 100, 0},
                     {164, 100, 0, 100, 100, 0},
                     {228, 100, 0, 292, 100, 0},
                     {292, 100, 0, 228, 100, 0}});
        settings("<type v=\"swap\"/><puzzleName v=\"puzzle\"/><breakFrame v=\"10\"/><time v=\"" + std::string(time) +
                 "\"/>"
                 "<selectFrame v=\"5\"/><blockFrame v=\"20\"/><clickSound v=\"click\"/><finish v=\"finish\"/>"
                 "<finishTime v=\"1\"/>" +
                 extra);
        start(minigame);
    }
};

TEST_F(SwapTest, TwoPicksGlideIntoEachOthersPlacesInTheMoveTimeAndLock) {
    PuzzleMinigameViewExtension minigame;
    startSwap(minigame);
    EXPECT_EQ(at("p0").x, 164.0f);
    press(196, 132);  // p0
    EXPECT_EQ(minigame.firstPick, 0);
    EXPECT_EQ(frameOf("face_p0"), 5);
    EXPECT_TRUE(playing("click"));
    EXPECT_LT(node("face_p0")->getPosZ(), node("p3")->getPosZ());
    press(132, 132);  // p1: the glide starts in this frame's update
    EXPECT_EQ(minigame.secondPick, 1);
    EXPECT_TRUE(minigame.pieces[0].moving);
    // A third pick during the move is ignored, and so is a right click.
    press(260, 132);
    rightClick(196, 132);
    EXPECT_EQ(minigame.firstPick, 0);
    EXPECT_EQ(minigame.secondPick, 1);
    int frames = 3;
    while (minigame.pieces[0].moving && frames < 100) {
        idle();
        ++frames;
    }
    // 0.5 s at 60 frames a second: both arrive together, within a frame of the move time.
    EXPECT_GE(frames, 29);
    EXPECT_LE(frames, 31);
    EXPECT_FALSE(minigame.pieces[1].moving);
    EXPECT_EQ(at("p0").x, 100.0f);
    EXPECT_EQ(at("p1").x, 164.0f);
    EXPECT_EQ(minigame.firstPick, -1);
    EXPECT_EQ(minigame.secondPick, -1);
    idle();
    EXPECT_TRUE(minigame.pieces[0].placed);
    EXPECT_EQ(frameOf("face_p0"), 20);
    // A locked piece is not picked.
    press(132, 132);
    EXPECT_EQ(minigame.firstPick, -1);
}

TEST_F(SwapTest, ASecondPressOnTheSamePieceOrOnNothingClearsThePicksAndARightClickTheFirst) {
    PuzzleMinigameViewExtension minigame;
    startSwap(minigame);
    press(196, 132);
    press(196, 132);
    EXPECT_EQ(minigame.firstPick, -1);
    EXPECT_EQ(frameOf("face_p0"), 0);
    press(196, 132);
    press(800, 800);
    EXPECT_EQ(minigame.firstPick, -1);
    press(196, 132);
    rightClick(900, 900);
    EXPECT_EQ(minigame.firstPick, -1);
    EXPECT_EQ(frameOf("face_p0"), 0);
}

TEST_F(SwapTest, WithoutLockingPiecesOnTheirPlacesStillSolveIt) {
    PuzzleMinigameViewExtension minigame;
    startSwap(minigame, "<block v=\"0\"/>");
    press(196, 132);
    press(132, 132);
    for (int i = 0; i < 40; ++i) idle();
    EXPECT_EQ(at("p0").x, 100.0f);
    EXPECT_FALSE(minigame.pieces[0].placed);
    EXPECT_EQ(frameOf("face_p0"), 0);
    // Not locked: it can still be picked.
    press(132, 132);
    EXPECT_EQ(minigame.firstPick, 0);
    press(132, 132);
    press(324, 132);
    press(260, 132);
    for (int i = 0; i < 40; ++i) idle();
    EXPECT_TRUE(minigame.finishStarted);
    for (int i = 0; i < 70; ++i) idle();
    EXPECT_TRUE(minigame.finished);
}

TEST_F(SwapTest, AZeroMoveTimeArrivesAtOnce) {
    PuzzleMinigameViewExtension minigame;
    startSwap(minigame, "", "0");
    press(196, 132);
    press(132, 132);
    EXPECT_EQ(at("p0").x, 100.0f);
    EXPECT_FALSE(minigame.pieces[0].moving);
    EXPECT_FALSE(std::isnan(at("p1").x));
    EXPECT_EQ(at("p1").x, 164.0f);
}

TEST_F(SwapTest, AHintSkipLeavesThePiecesWhereTheyStandInTheirPlacedFrame) {
    PuzzleMinigameViewExtension minigame;
    startSwap(minigame);
    minigame.skipRequested = true;
    idle();
    EXPECT_EQ(at("p0").x, 164.0f);
    EXPECT_TRUE(minigame.pieces[3].placed);
    EXPECT_EQ(frameOf("face_p3"), 20);
    EXPECT_EQ(lockCalls(), (std::vector<std::string>{"addLockTime 1.000000"}));
    for (int i = 0; i < 70; ++i) idle();
    EXPECT_EQ(finishCalls(), 1u);
}

TEST_F(SwapTest, TheLayoutOfFinishedMovesSurvivesAnUnloadAndTheSolutionSolvesIt) {
    PuzzleMinigameViewExtension minigame;
    startSwap(minigame);
    press(196, 132);
    press(132, 132);
    for (int i = 0; i < 40; ++i) idle();
    view.deactivate();
    view.unloadContent();
    view.loadContent();
    activate();
    EXPECT_EQ(at("p0").x, 100.0f);
    EXPECT_EQ(at("p2").x, 292.0f);
    const std::vector<std::string> steps = minigame.solution();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps[0], "press 324 132");  // p2, at (292, 100)
    EXPECT_EQ(steps[2], "press 260 132");  // p3, on p2's place
    press(324, 132);
    press(260, 132);
    for (int i = 0; i < 100; ++i) idle();
    EXPECT_TRUE(minigame.finished);
}

TEST_F(PuzzleTest, MissingFinishTimeFinishesInTheFirstFinishingUpdate) {
    PuzzleMinigameViewExtension minigame;
    puzzleScene(row());
    settings("<type v=\"puzzle\"/><puzzleName v=\"puzzle\"/><finish v=\"finish\"/>");
    start(minigame);
    EXPECT_FLOAT_EQ(minigame.finishTime, 0.0f);
    minigame.skipRequested = true;
    idle();
    EXPECT_TRUE(minigame.finished);
    EXPECT_EQ(finishCalls(), 1u);
}

}  // namespace
}  // namespace HOG::Testing
