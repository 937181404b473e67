// The combination puzzle through the harness: pieces dragged into zones and flying home, the zones'
// occupancy, the combinations found, the book's pages, the depth of a carried piece, the hold finish,
// and the moves its solution gives.
#include "game/core/game_state/minigames/comb_puzzle_minigame_view_extension.h"

#include <gtest/gtest.h>

#include "game/core/game_state/minigames/minigame_moves.h"

namespace HOG::Testing {
namespace {

// Drags pieces between zones and checks where they come to rest, which zones count as taken and
// which combinations that forms. SetUp builds the scene, keys and combination build the settings,
// and each test starts a minigame on them before it drags. A drop sets a piece's home: a free
// zone's corner, or else the old home, to which the piece then flies for half a second. Tests that
// look at resting places therefore let time pass after the drop. The last test leaves the moves to
// the minigame's own solution.
class CombPuzzleTest : public MinigameMovesTest {
protected:
    void SetUp() override {
        MinigameMovesTest::SetUp();
        const std::string pieces = nodeXml("p0", 100, 600, 24, nodeXml("p0pic", 0, 0)) +
                                   nodeXml("p1", 300, 600, 24, nodeXml("p1pic", 0, 0)) +
                                   nodeXml("p2", 820, 120, 24, nodeXml("p2pic", 0, 0));
        // p2 starts at (820, 120), over the book at (800, 100), so that one press can hit both;
        // (801, 101) hits the book alone.
        scene(nodeXml("pieces", 0, 0, 24, pieces) +
              nodeXml("book", 800, 100, 25, nodeXml("bookpic", 0, 0, 25) + nodeXml("booksound", 0, 0, 6)) +
              nodeXml("comb0", 0, 0, 12) + nodeXml("comb1", 0, 0, 12) + nodeXml("drop", 0, 0, 6) +
              nodeXml("finish", 0, 0, 12));
    }
    // Three zones of 128 units in a row; the combinations as given.
    static std::string keys(const std::string& combinations, const std::string& more = "") {
        // Each rect reads top, left, bottom, right: zone 1 has its left edge at 300 and its top at
        // 100, and a piece dropped there rests at x 300, y 100. No finishTime is given, so tests
        // that want a short finish pass one in more.
        return "<elements v=\"pieces\"/><book v=\"book\"/><dropSound v=\"drop\"/><finish v=\"finish\"/>"
               "<activeZones><v0><rect v0=\"100\" v1=\"100\" v2=\"228\" v3=\"228\"/></v0>"
               "<v1><rect v0=\"100\" v1=\"300\" v2=\"228\" v3=\"428\"/></v1>"
               "<v2><rect v0=\"100\" v1=\"500\" v2=\"228\" v3=\"628\"/></v2></activeZones>"
               "<combinations>" +
               combinations + "</combinations>" + more;
    }
    // The values are indices of zones, not of pieces: {0, 2} asks for zones 0 and 2 to be filled.
    static std::string combination(int index, const std::vector<int>& zones, const char* finish) {
        std::string value;
        for (size_t i = 0; i < zones.size(); ++i)
            value += "<v" + std::to_string(i) + " v=\"" + std::to_string(zones[i]) + "\"/>";
        const std::string n = std::to_string(index);
        return "<v" + n + "><value>" + value + "</value><finish v=\"" + finish + "\"/></v" + n + ">";
    }
    // Both combinations need zone 0 and the second needs zone 1 too, so one piece forms the first
    // and a second piece is needed for the other.
    static std::string demo() { return combination(0, {0}, "comb0") + combination(1, {0, 1}, "comb1"); }
    QX::Vector2f at(const std::string& name) const { return node(name)->getGlobalPosition(); }
};

TEST_F(CombPuzzleTest, WithoutCombinationsItIsSolvedAtOnceAndHoldsItsFinishWithoutALock) {
    settings(keys(""));
    CombPuzzleMinigameViewExtension minigame;
    // The settings give no finishTime, so the default of five seconds holds; 4.9 seconds must fall
    // short of it and 5.1 must pass it.
    EXPECT_FLOAT_EQ(minigame.finishTime, 5.0f);
    start(minigame);
    idle();
    EXPECT_TRUE(minigame.finishStarted);
    EXPECT_TRUE(playing("finish"));
    EXPECT_TRUE(lockCalls().empty());
    seconds(4.9f);
    EXPECT_FALSE(minigame.finished);
    seconds(0.2f);
    EXPECT_TRUE(minigame.finished);
    EXPECT_EQ(finishCalls(), 1u);
}

TEST_F(CombPuzzleTest, ADropInAFreeZoneMakesItsCornerTheHomeAndAnyOtherDropFliesHome) {
    // The release point decides, not the piece's corner: released at x 429 the piece has its
    // corner at 397, well inside zone 1 (300 to 428), yet it flies home. The edge itself, 428,
    // still counts as inside.
    const struct {
        const char* label;
        int x, y;           // where p1 is dropped, once p0 lies in zone 0
        QX::Vector2f home;  // p1's home then
        bool zone1Occupied;
    } rows[] = {
        {"into the free zone 1", 364, 164, {300, 100}, true},
        {"on the bottom right corner of zone 1", 428, 228, {300, 100}, true},
        {"onto zone 0, which p0 holds", 164, 164, {300, 600}, false},
        {"beside every zone", 700, 500, {300, 600}, false},
        {"a unit past zone 1's right edge", 429, 164, {300, 600}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        settings(keys(demo()));
        CombPuzzleMinigameViewExtension minigame;
        start(minigame);
        idle();
        drag(132, 632, 164, 164);
        // Grabbed 32 units inside its corner and released at (164, 164), p0 has its corner at
        // (132, 132); its home still becomes the zone's own corner, (100, 100).
        ASSERT_EQ(minigame.elements[0].home, (QX::Vector2f{100, 100}));
        drag(332, 632, row.x, row.y);
        EXPECT_EQ(minigame.elements[1].home, row.home);
        EXPECT_EQ(minigame.zones[1].occupied, row.zone1Occupied);
        if (!row.zone1Occupied) {
            // Flying home in a straight line for half a second.
            seconds(0.25f);
            const QX::Vector2f p = at("p1");
            EXPECT_NE(p, row.home);
            // Halfway home from zone 0 the piece is near y 366, between its corner's 132 at the
            // drop and 600 at home, so 200 tells a flight under way from a piece that has stayed.
            EXPECT_GT(p.y, 200.0f);
            // Together 0.55 seconds, past the half second of the flight.
            seconds(0.3f);
        }
        idle();
        EXPECT_EQ(at("p1"), row.home);
        EXPECT_EQ(minigame.zones[0].occupied, true);
        // Lets go of this pass's local minigame before it is destroyed, and unloads the scene so
        // that the next row starts with the pieces at their first places.
        view.extension = nullptr;
        view.unloadContent();
    }
}

TEST_F(CombPuzzleTest, APieceTakenFromAZoneAndDroppedOutsideKeepsThatZoneTaken) {
    settings(keys(demo()));
    CombPuzzleMinigameViewExtension minigame;
    start(minigame);
    idle();
    drag(132, 632, 164, 164);
    ASSERT_TRUE(minigame.zones[0].occupied);
    // Held, the piece leaves its zone free; dropped beside the zones it flies back into it.
    press(132, 132);
    // The zone is free from the press on, before the piece has moved at all.
    EXPECT_FALSE(minigame.zones[0].occupied);
    move(700, 500);
    release(700, 500);
    // Taken again at the release, not when the flight ends. Otherwise another piece could land in
    // the zone meanwhile and two would share one home.
    EXPECT_TRUE(minigame.zones[0].occupied);
    // While it flies, no other piece lands there.
    drag(332, 632, 164, 164);
    EXPECT_EQ(minigame.elements[1].home, (QX::Vector2f{300, 600}));
    seconds(0.6f);
    EXPECT_EQ(at("p0"), (QX::Vector2f{100, 100}));
    EXPECT_TRUE(minigame.zones[0].occupied);
    // A press beside every piece frees nothing.
    press(164, 200);
    // The point lies within zone 0 (100 to 228 both ways) but not on p0, so it is the piece and
    // not its zone that a press must hit.
    EXPECT_TRUE(minigame.zones[0].occupied);
}

TEST_F(CombPuzzleTest, APieceGrabbedInFlightFliesOnUntilTheFlightEnds) {
    settings(keys(demo()));
    CombPuzzleMinigameViewExtension minigame;
    start(minigame);
    idle();
    drag(132, 632, 700, 500);
    // A fifth of the flight: from (668, 468) towards (100, 600) the piece is near (554, 494), so
    // the press has to be aimed at where it is now.
    seconds(0.1f);
    const QX::Vector2f p = at("p0");
    press(static_cast<int>(p.x) + 32, static_cast<int>(p.y) + 32);
    EXPECT_TRUE(minigame.elements[0].dragging);
    // Drawn on its way home, not at the pointer, until the flight is over; then it follows.
    move(900, 700);
    const QX::Vector2f flying = at("p0");
    // Further left and further down than before, which is the way home; the pointer at (900, 700)
    // lies to the right.
    EXPECT_LT(flying.x, p.x);
    EXPECT_GT(flying.y, p.y);
    // These moves let time pass too, enough for the rest of the flight to end. The piece then
    // hangs at the pointer less the 32 units at which it was grabbed, (868, 668).
    for (int i = 0; i < 30; ++i) move(900, 700);
    EXPECT_EQ(at("p0"), (QX::Vector2f{868, 668}));
}

TEST_F(CombPuzzleTest, ACarriedPieceIsDrawnInFrontFiveUnitsFromHome) {
    settings(keys(demo()));
    CombPuzzleMinigameViewExtension minigame;
    start(minigame);
    idle();
    press(132, 632);
    // A held piece shows frame 5 on its child picture and goes back to 0 at the release.
    EXPECT_EQ(frameOf("p0pic"), 5);
    move(136, 632);
    // Four units from home the depth is unchanged; the next move makes it five, which is enough to
    // bring the piece to the front.
    EXPECT_FLOAT_EQ(node("p0pic")->getPosZ(), 0.0f);
    move(137, 632);
    EXPECT_FLOAT_EQ(node("p0pic")->getPosZ(), CombPuzzleMinigameViewExtension::kFrontDepth);
    move(700, 500);
    release(700, 500);
    EXPECT_EQ(frameOf("p0pic"), 0);
    seconds(0.6f);
    // Read only after the flight is over, when the piece lies at home again and its depth is back
    // to 0.
    EXPECT_FLOAT_EQ(node("p0pic")->getPosZ(), 0.0f);
}

TEST_F(CombPuzzleTest, TheBookTurnsItsPagesRoundAndAPressOnAPieceOverItTurnsOneToo) {
    const struct {
        int frames;
        // Each press goes to the next page and wraps after the last: with 3 pages, 1, 2, 0, 1. A
        // book of one page stays on page 0.
        std::vector<int> pages;
    } rows[] = {{3, {1, 2, 0, 1}}, {1, {0, 0}}, {5, {1, 2, 3, 4, 0}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.frames);
        settings(keys(demo(), "<frames v=\"" + std::to_string(row.frames) + "\"/>"));
        CombPuzzleMinigameViewExtension minigame;
        start(minigame);
        idle();
        for (const int page : row.pages) {
            press(801, 101);
            release(801, 101);
            EXPECT_EQ(minigame.page, page);
            // A page takes five frames, so page 4 is frame 20; the child picture is set along with
            // the book.
            EXPECT_EQ(frameOf("book"), 5 * page);
            EXPECT_EQ(frameOf("bookpic"), 5 * page);
        }
        EXPECT_TRUE(playing("booksound"));
        view.extension = nullptr;
        view.unloadContent();
    }
    // p2 lies over the book.
    settings(keys(demo()));
    CombPuzzleMinigameViewExtension minigame;
    start(minigame);
    idle();
    // 32 units inside p2 and also over the book: the piece is grabbed and the page still turns, so
    // the piece does not swallow the press.
    press(852, 152);
    EXPECT_TRUE(minigame.elements[2].dragging);
    EXPECT_EQ(minigame.page, 1);
}

TEST_F(CombPuzzleTest, CombinationsAreFoundOnceEachAndTwoCanBeFoundByOneDrop) {
    // The first two combinations ask for the same zone, and the third needs zones 0 and 2
    // together.
    settings(keys(combination(0, {0}, "comb0") + combination(1, {0}, "comb1") + combination(2, {0, 2}, "finish")));
    CombPuzzleMinigameViewExtension minigame;
    start(minigame);
    idle();
    drag(132, 632, 164, 164);
    EXPECT_TRUE(minigame.combinations[0].found);
    EXPECT_TRUE(minigame.combinations[1].found);
    EXPECT_FALSE(minigame.combinations[2].found);
    EXPECT_TRUE(playing("comb0"));
    EXPECT_TRUE(playing("comb1"));
    EXPECT_TRUE(playing("drop"));
    // One combination is still left, so the finish must wait for the second drop.
    EXPECT_FALSE(minigame.finishStarted);
    drag(332, 632, 564, 164);
    EXPECT_TRUE(minigame.combinations[2].found);
    idle();
    EXPECT_TRUE(minigame.finishStarted);
}

// An empty list of combinations is solved at once, but a combination with an empty list of zones
// can never be formed, so here only the skip leads to the finish.
TEST_F(CombPuzzleTest, ACombinationOfNoZonesIsNeverFormedButTheHintsSkipFinishes) {
    settings(keys(combination(0, {}, "comb0"), "<finishTime v=\"0.5\"/>"));
    CombPuzzleMinigameViewExtension minigame;
    start(minigame);
    idle();
    drag(132, 632, 164, 164);
    // Takes p0 out of zone 0 and lets it fly back, so the empty combination is tried with the zone
    // filled, freed and filled again.
    drag(132, 132, 700, 500);
    seconds(0.6f);
    EXPECT_FALSE(minigame.combinations[0].found);
    EXPECT_FALSE(minigame.finishStarted);
    minigame.skipRequested = true;
    // 0.6 seconds, past the finishTime of 0.5 that these settings give.
    seconds(0.6f);
    EXPECT_TRUE(minigame.finished);
}

TEST_F(CombPuzzleTest, LeavingAndComingBackKeepsThePiecesWhereTheyLie) {
    settings(keys(demo()));
    CombPuzzleMinigameViewExtension minigame;
    start(minigame);
    idle();
    drag(132, 632, 364, 164);
    activate();
    idle();
    EXPECT_EQ(at("p0"), (QX::Vector2f{300, 100}));
    EXPECT_TRUE(minigame.zones[1].occupied);
    // The pieces are still three after the second activation, so they are not gathered twice.
    EXPECT_EQ(minigame.elements.size(), 3u);
}

TEST_F(CombPuzzleTest, MissingNodesAreLoggedAndSkipped) {
    // No node in the scene has any of these names. The book's message is worded without "node", so
    // it is counted by a text of its own.
    settings("<elements v=\"nopieces\"/><book v=\"nobook\"/><combinations>" + combination(0, {0}, "nocomb") +
             "</combinations>");
    QXTest::LogCapture log;
    CombPuzzleMinigameViewExtension minigame;
    start(minigame);
    idle();
    EXPECT_TRUE(minigame.elements.empty());
    EXPECT_EQ(linesWith(log, "Can't find node nopieces in "), 1u);
    EXPECT_EQ(linesWith(log, "Can't find node nocomb in "), 1u);
    EXPECT_EQ(linesWith(log, "Can't find nobook in "), 1u);
    // With neither pieces nor a book bound, the press has nothing to hit and must pass without
    // harm.
    press(801, 101);
}

TEST_F(CombPuzzleTest, ItsSolutionFormsEveryCombinationLeft) {
    const struct {
        const char* label;
        // A fromX of 0 stands for no move. The second row puts p0 into zone 2, which neither
        // combination asks for, so the solution has to start from a misplaced piece.
        int fromX, fromY, toX, toY;  // a move made first, or none
    } rows[] = {{"from the start", 0, 0, 0, 0}, {"with a piece in the wrong zone", 132, 632, 564, 164}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        settings(keys(demo(), "<finishTime v=\"0.5\"/>"));
        CombPuzzleMinigameViewExtension minigame;
        start(minigame);
        idle();
        if (row.fromX) drag(row.fromX, row.fromY, row.toX, row.toY);
        ASSERT_TRUE(play(minigame.solution()));
        EXPECT_TRUE(minigame.combinations[0].found);
        EXPECT_TRUE(minigame.combinations[1].found);
        EXPECT_TRUE(minigame.finished);
        // Empties the record of calls, so that the next row does not begin with this row's finish.
        game.calls.clear();
        view.extension = nullptr;
        view.unloadContent();
    }
}

}  // namespace
}  // namespace HOG::Testing
