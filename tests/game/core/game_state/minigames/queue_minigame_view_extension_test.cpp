// The symbol-queue minigame through the harness: chains of neighbours, the glowing prefix, chains cut
// back or started anew, combinations found (and found again), the delayed locking finish, and the
// symbol lists made anew on re-entry.
#include "game/core/game_state/minigames/queue_minigame_view_extension.h"

#include <gtest/gtest.h>

#include "game/core/game_state/minigames/minigame_harness.h"

namespace HOG::Testing {
namespace {

// Spells a combination of symbols on a small board and checks how the chain grows, is cut and is
// cleared. The scene groups symbols under one node per type, and the settings name those nodes in
// order, so a combination is a list of type indices. Tests press cells, each press running a
// frame, then compare the selection and its chain length with the glow nodes and the symbols'
// frames. Timing tests idle frame by frame through the finish, while others activate or unload the
// view to see the symbol lists emptied and built again.
class QueueTest : public MinigameTest {
protected:
    // A 3 x 3 board of 64-unit symbols at (100, 100), one cell apart:
    //   A B C
    //   C A B
    //   B C A
    void SetUp() override {
        MinigameTest::SetUp();
        const char* board[3][3] = {{"A", "B", "C"}, {"C", "A", "B"}, {"B", "C", "A"}};
        std::string types;
        // Symbols are named by type, row and column, so sB12 is the B in row 1, column 2. Each
        // becomes a child of its type's node, which is how the minigame is given the members of a
        // type.
        for (const char* type : {"A", "B", "C"}) {
            std::string symbols;
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col)
                    if (std::string(board[row][col]) == type)
                        symbols += nodeXml(std::string("s") + type + std::to_string(row) + std::to_string(col),
                                           100.0f + 64.0f * col, 100.0f + 64.0f * row, 24);
            types += nodeXml(std::string("type") + type, 0, 0, 0, symbols);
        }
        scene(types + nodeXml("glow0", 0, 0, 0) + nodeXml("glow1", 0, 0, 0) + nodeXml("glow2", 0, 0, 0) +
              nodeXml("comb", 0, 0, 12) + nodeXml("finish", 0, 0, 12) + nodeXml("click", 0, 0, 12));
    }
    // Type indices follow the order of the list: A is 0, B is 1 and C is 2, so the combination 0,
    // 1, 2 is A B C, the board's top row. Extra keys are added at the end, and a repeated element
    // there does not override the earlier one.
    static std::string keys(const std::string& extra = "") {
        return "<types><v0 v=\"typeA\"/><v1 v=\"typeB\"/><v2 v=\"typeC\"/></types>"
               "<combinations><v0><v0 v=\"0\"/><v1 v=\"1\"/><v2 v=\"2\"/></v0></combinations>"
               "<symbolsGlow><v0><v0 v=\"glow0\"/><v1 v=\"glow1\"/><v2 v=\"glow2\"/></v0></symbolsGlow>"
               "<combinationAnim><v0 v=\"comb\"/></combinationAnim><clickSound v=\"click\"/>"
               "<finish v=\"finish\"/><selectFrame v=\"10\"/>" +
               extra;
    }
    // A press on the board's cell.
    void cell(int row, int col) { press(100 + 64 * col + 32, 100 + 64 * row + 32); }
    // In the order of the combination's symbols, so a chain that spells its first two reads true,
    // true, false.
    std::vector<bool> glows() { return {enabled("glow0"), enabled("glow1"), enabled("glow2")}; }
};

TEST_F(QueueTest, TheSettingsReadListsOfLists) {
    // The second combinations element is there to be passed over, as the size of 1 below shows.
    settings(keys("<combinations><v0><v0 v=\"2\"/><v1/><v2 v=\"1\"/></v0><v1><v0 v=\"1\"/></v1></combinations>"));
    QueueMinigameViewExtension minigame;
    start(minigame);
    // The first "combinations" element is the one read.
    ASSERT_EQ(minigame.combinations.size(), 1u);
    EXPECT_EQ(minigame.combinations[0].value, (std::vector<int32_t>{0, 1, 2}));
    ASSERT_EQ(minigame.combinations[0].glows.size(), 3u);
    EXPECT_EQ(minigame.combinations[0].glows[2].name, "glow2");
    EXPECT_EQ(minigame.types, (std::vector<std::string>{"typeA", "typeB", "typeC"}));

    settings(
        "<combinations><v0><v0 v=\"2\"/><v1/><v2 v=\"1\"/></v0><v1><v0 v=\"1\"/></v1></combinations>"
        "<finishDelay v=\"0\"/>");
    QueueMinigameViewExtension other;
    // Only the settings are read here; the scene is not needed to check lists and defaults.
    other.loadConfig(kSettingsFile);
    ASSERT_EQ(other.combinations.size(), 2u);
    EXPECT_EQ(other.combinations[0].value, (std::vector<int32_t>{2, 0, 1}));  // an item without "v" reads 0
    EXPECT_EQ(other.combinations[1].value, (std::vector<int32_t>{1}));
    // Neither key is given in these settings, so these are the defaults.
    EXPECT_FLOAT_EQ(other.finishTime, 2.0f);
    EXPECT_EQ(other.selectCount, 5);
}

TEST_F(QueueTest, AChainOfNeighboursLightsItsGlowsOneByOneAndFindsTheCombination) {
    settings(keys());
    QueueMinigameViewExtension minigame;
    start(minigame);
    EXPECT_EQ(glows(), (std::vector<bool>{false, false, false}));
    cell(0, 0);
    EXPECT_EQ(glows(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(frameOf("sA00"), 10);
    EXPECT_TRUE(playing("click"));
    cell(0, 1);
    EXPECT_EQ(glows(), (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(minigame.combinations[0].found);
    cell(0, 2);
    EXPECT_TRUE(minigame.combinations[0].found);
    EXPECT_EQ(glows(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(playing("comb"));
    // The chain stays selected until the next click that ends it.
    EXPECT_EQ(minigame.selection.size(), 3u);
    EXPECT_EQ(frameOf("sC02"), 10);
}

TEST_F(QueueTest, ChainsEndOnEmptySpaceOnAStrangerAndOnOneSymbolTooMany) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> cells;  // (-1, -1) presses beside the board
        size_t selected;
        int32_t chainLength;
    };
    // The rows tell apart a chain that ends empty from one that restarts with the pressed symbol.
    // In the fourth, B then C are neighbours, but no combination begins with B C, so only C is
    // kept. In the fifth, the limit of three is already reached, so B12 starts a new chain
    // although it lies next to C02.
    const std::vector<Case> cases = {
        {"empty space clears the chain", {{0, 0}, {0, 1}, {-1, -1}}, 0, 0},
        {"a symbol not next to the last starts anew", {{0, 0}, {2, 0}}, 1, 1},
        {"a selected symbol is not hit again", {{0, 0}, {0, 1}, {0, 1}}, 0, 0},
        {"a chain beginning nothing is cut to its newest", {{1, 2}, {0, 2}}, 1, 1},
        {"the fourth of three starts anew", {{0, 0}, {0, 1}, {0, 2}, {1, 2}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings(keys("<selectCount v=\"3\"/>"));
        QueueMinigameViewExtension minigame;
        start(minigame);
        for (auto [row, col] : c.cells) {
            // The board covers 100 to 292 on both axes, so (800, 600) hits no symbol.
            if (row < 0)
                press(800, 600);
            else
                cell(row, col);
        }
        EXPECT_EQ(minigame.selection.size(), c.selected);
        EXPECT_EQ(minigame.chainLength, c.chainLength);
        // The first symbol pressed is left behind in every case.
        EXPECT_EQ(frameOf("s" + std::string(c.cells[0].first == 1 ? "B12" : "A00")), 0);
        if (c.chainLength == 0) {
            EXPECT_EQ(glows(), (std::vector<bool>{false, false, false}));
        }
        // The minigame ends with this round while the view lives on, so the view lets go of it
        // before its content is unloaded for the next case.
        view.extension = nullptr;
        view.unloadContent();
    }
}

TEST_F(QueueTest, ACutChainLightsTheGlowsOfWhatItsNewestSymbolBegins) {
    settings(keys());
    QueueMinigameViewExtension minigame;
    start(minigame);
    cell(1, 0);  // C: begins nothing
    cell(1, 1);  // A, next to it: [C, A] begins nothing either, cut to [A]
    EXPECT_EQ(minigame.selection.size(), 1u);
    EXPECT_EQ(frameOf("sC10"), 0);
    // A begins the combination, so the first glow is lit by the cut itself, without another press.
    EXPECT_EQ(glows(), (std::vector<bool>{true, false, false}));
}

TEST_F(QueueTest, ACombinationFoundAgainPlaysItsAnimationAgain) {
    // The delay of 10 s keeps the finish from starting before the fourth press.
    settings(
        keys("<finishDelay v=\"10\"/><finishTime v=\"10\"/>"
             "<combinations><v0><v0 v=\"0\"/><v1 v=\"1\"/><v2 v=\"2\"/></v0><v1><v0 v=\"1\"/><v1 v=\"1\"/></v1>"
             "</combinations>"));
    QueueMinigameViewExtension minigame;
    start(minigame);
    cell(0, 0);
    cell(0, 1);
    cell(0, 2);
    EXPECT_TRUE(minigame.combinations[0].found);
    node("comb")->stop();
    // B12 lies under C02, and with the default limit of five the chain may grow to four symbols.
    cell(1, 2);  // [A, B, C, B]: still spells the combination at its start
    EXPECT_TRUE(playing("comb"));
}

TEST_F(QueueTest, TheLastCombinationStartsTheDelayedLockingFinish) {
    settings(keys("<finishDelay v=\"0.5\"/><finishTime v=\"1.5\"/>"));
    QueueMinigameViewExtension minigame;
    start(minigame);
    cell(0, 0);
    cell(0, 1);
    cell(0, 2);
    EXPECT_TRUE(minigame.isSolved());
    // 29 frames are about 0.483 s, just short of the 0.5 s delay. The two frames further down
    // bring it to about 0.517 s, leaving room for rounding.
    for (int i = 0; i < 29; ++i) idle();
    EXPECT_FALSE(playing("finish"));
    EXPECT_TRUE(lockCalls().empty());
    idle();
    idle();
    EXPECT_TRUE(playing("finish"));
    EXPECT_EQ(lockCalls(), (std::vector<std::string>{"addLockTime 1.500000"}));
    // The finish time runs from the solving and not from the start of the finish node: 29 + 2 + 60
    // frames are about 1.517 s, past 1.5 s, although the node has played for only about a second.
    for (int i = 0; i < 60; ++i) idle();
    EXPECT_TRUE(minigame.finished);
    EXPECT_EQ(finishCalls(), 1u);
}

TEST_F(QueueTest, WithTheDefaultTimesItFinishesBeforeTheFinishNodeAndShowsItsEnd) {
    settings(keys());
    QueueMinigameViewExtension minigame;
    start(minigame);
    minigame.skipRequested = true;
    // 121 frames are about 2.017 s, one frame past the default finish time of 2 s. No lock has
    // been made by then, so the finish node has not been started.
    for (int i = 0; i < 121; ++i) idle();
    EXPECT_TRUE(minigame.finished);
    EXPECT_TRUE(lockCalls().empty());
    idle();
    EXPECT_EQ(frameOf("finish"), 12);
    EXPECT_TRUE(minigame.combinations[0].found);
}

TEST_F(QueueTest, ReentryAndUnloadingLeaveNoDuplicateSymbolsNorAChain) {
    settings(keys());
    QueueMinigameViewExtension minigame;
    start(minigame);
    cell(0, 0);
    cell(0, 1);
    activate();
    // Three and not six: activation clears the lists before filling them again.
    EXPECT_EQ(minigame.symbolGroups[0].size(), 3u);
    EXPECT_TRUE(minigame.selection.empty());
    EXPECT_EQ(frameOf("sA00"), 0);
    // Starts a chain again, so that unloading has a selection to clear as well as the lists.
    cell(0, 0);
    view.unloadContent();
    EXPECT_TRUE(minigame.symbolGroups[0].empty());
    EXPECT_TRUE(minigame.selection.empty());
    view.loadContent();
    activate();
    // Spelling the whole combination shows that the rebuilt lists point at the nodes of the newly
    // loaded scene.
    for (auto [row, col] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{0, 2}}) cell(row, col);
    EXPECT_TRUE(minigame.combinations[0].found);
}

TEST_F(QueueTest, ListsLongerOrShorterThanTheCombinationsAndMissingNodesAreBorne) {
    settings(
        "<types><v0 v=\"typeA\"/><v1 v=\"typeX\"/><v2 v=\"typeC\"/></types>"
        "<combinations><v0><v0 v=\"0\"/><v1 v=\"1\"/><v2 v=\"2\"/></v0></combinations>"
        "<symbolsGlow><v0><v0 v=\"glow0\"/></v0><v1><v0 v=\"glow1\"/></v1></symbolsGlow><combinationAnim/>");
    QXTest::LogCapture log;
    QueueMinigameViewExtension minigame;
    start(minigame);
    EXPECT_EQ(linesWith(log, "symbolsGlow gives 2 glow lists for 1 combinations"), 1u);
    EXPECT_EQ(linesWith(log, "Can't find node typeX"), 1u);
    cell(0, 0);
    // The symbol sB01 is still in the scene, but its parent typeB is not in the list, so the press
    // finds nothing and ends the chain begun by A.
    cell(0, 1);  // B has no symbols now: empty space
    EXPECT_TRUE(minigame.selection.empty());
}

TEST_F(QueueTest, TheProbeIsBoundedAndMeetsOnlyStraightNeighbours) {
    settings(keys());
    QueueMinigameViewExtension minigame;
    start(minigame);
    // The symbol sA00 covers 100 to 164 on both axes. The first rectangle shares its right edge,
    // the second touches only its corner, and the third lies two cells further on.
    const QX::Rect right(164, 100, 228, 164), diagonal(164, 164, 228, 228), farAway(292, 100, 356, 164);
    EXPECT_TRUE(QueueMinigameViewExtension::nextTo(*node("sA00"), right));
    EXPECT_FALSE(QueueMinigameViewExtension::nextTo(*node("sA00"), diagonal));
    EXPECT_FALSE(QueueMinigameViewExtension::nextTo(*node("sA00"), farAway));
    // Blown up to billions of units, the symbol must still get an answer in bounded time, and a
    // rectangle off its top left corner is no neighbour.
    node("sA00")->setScaleX(1.0e9f);
    node("sA00")->setScaleY(1.0e9f);
    EXPECT_FALSE(QueueMinigameViewExtension::nextTo(*node("sA00"), QX::Rect(-10, -10, -5, -5)));
}

TEST_F(QueueTest, TheSolutionSpellsEachCombinationFromAClearBoard) {
    settings(keys("<finishDelay v=\"0\"/><finishTime v=\"0\"/>"));
    QueueMinigameViewExtension minigame;
    start(minigame);
    // Leaves a lone A selected, so the solution has to clear the chain before it spells anything.
    cell(2, 2);
    const std::vector<std::string> steps = minigame.solution();
    ASSERT_EQ(steps.size(), 9u);
    // The board ends at x 292, so x 337 is empty space, and pressing there drops the selection.
    // The presses that follow are the centres of A00, B01 and C02.
    EXPECT_EQ(steps[0], "press 337 105");  // beside the board
    EXPECT_EQ(steps[2], "press 132 132");
    EXPECT_EQ(steps[4], "press 196 132");
    EXPECT_EQ(steps[6], "press 260 132");
    press(337, 105);
    cell(0, 0);
    cell(0, 1);
    cell(0, 2);
    // With delay and finish time both 0, the frame of the last press also finishes the game, so no
    // idling is needed.
    EXPECT_TRUE(minigame.finished);
}

}  // namespace
}  // namespace HOG::Testing
