// The swap-places minigame through the harness: a swap arriving after its moving time, a third pick
// ignored, cancelling, placed pieces, gliding pieces that cannot be picked, the finish and re-entry.
#include "game/core/game_state/minigames/super_swap_minigame_view_extension.h"

#include <gtest/gtest.h>

#include "game/core/game_state/minigames/minigame_track_moves.h"

namespace HOG::Testing {
namespace {

// Pieces sp0 .. sp3 belong on places 100, 300, 500, 700 (frame 0); at frame 20 sp0 and sp1 stand on
// each other's places, sp2 on its own, and sp3 on the place of sp3's neighbour to be (900).
constexpr float kRight[] = {100, 300, 500, 700};
constexpr float kStart[] = {300, 100, 500, 900};

class SuperSwapTest : public MovesTest {
protected:
    void SetUp() override {
        MovesTest::SetUp();
        std::string objects;
        for (int i = 0; i < 4; ++i) {
            const std::string name = "sp" + std::to_string(i);
            const std::string children = nodeXml(name + "sel", 0, 0, 12) + nodeXml(name + "idle", 0, 0, 12) +
                                         nodeXml(name + "box", 0, 0, 0, "", 1.5f) + nodeXml(name + "pic", 0, 0, 0);
            objects += trackNodeXml(name, {{0, kRight[i], 200}, {20, kStart[i], 200}}, children, 1.0f, 5.0f);
            objects +=
                nodeXml(name + "ok", 0, 0, 12, nodeXml(name + "okA", 0, 0, 12) + nodeXml(name + "okB", 0, 0, 12));
        }
        scene(objects + nodeXml("finish", 0, 0, 12));
    }
    static std::string keys(int pieces = 4, const std::string& extra = "<finishTime v=\"1\"/>") {
        std::string xml = "<finish v=\"finish\"/><breakframe v=\"20\"/><movingTime v=\"1\"/>" + extra + "<elements>";
        for (int i = 0; i < pieces; ++i) {
            const std::string name = "sp" + std::to_string(i);
            xml += "<v" + std::to_string(i) + "><node v=\"" + name + "\"/><rightPlaceAnim v=\"" + name +
                   "ok\"/><selectNode v=\"" + name + "sel\"/><idleAnimNode v=\"" + name + "idle\"/><AABBNode v=\"" +
                   name + "box\"/></v" + std::to_string(i) + ">";
        }
        return xml + "</elements>";
    }
    // A press on the piece standing at that x.
    void at(float x) { press(static_cast<int32_t>(x) + 48, 248); }
};

TEST_F(SuperSwapTest, TwoPiecesOnEachOthersPlacesArriveAfterTheMovingTimeAndArePlaced) {
    settings(keys());
    SuperSwapMinigameViewExtension minigame;
    start(minigame);
    idle();
    EXPECT_TRUE(minigame.elements[2].placed);  // in place from the start
    EXPECT_TRUE(playing("sp2ok"));
    EXPECT_TRUE(playing("sp0idle"));
    EXPECT_FLOAT_EQ(minigame.elements[0].hitSize.x, 96.0f);
    at(300);  // sp0
    EXPECT_EQ(minigame.firstPick, 0);
    EXPECT_EQ(frameOf("sp0sel"), 10);
    at(100);  // sp1
    EXPECT_TRUE(minigame.elements[0].moving);
    EXPECT_FLOAT_EQ(node("sp0pic")->getPosZ(), -100003.0f);  // drawn above everything while gliding
    at(900);                                                 // a third pick while they glide does nothing
    EXPECT_EQ(minigame.firstPick, 0);
    EXPECT_EQ(minigame.secondPick, 1);
    EXPECT_FALSE(minigame.elements[3].moving);
    // Within 5 units of the destination counts as there: the last 5 of 200 units, 1/40 of a second.
    const float t = until([&] { return !minigame.elements[0].moving; });
    EXPECT_NEAR(t, 1.0f, 0.06f);
    EXPECT_FALSE(minigame.elements[1].moving);
    EXPECT_TRUE(minigame.elements[0].placed);
    EXPECT_TRUE(minigame.elements[1].placed);
    EXPECT_TRUE(playing("sp0ok"));
    EXPECT_EQ(minigame.firstPick, -1);
    idle();  // the node is put where its piece stands as the next update begins
    EXPECT_FLOAT_EQ(node("sp0")->getGlobalPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(node("sp0pic")->getPosZ(), 2.0f);
    at(100);  // placed: it cannot be picked
    EXPECT_EQ(minigame.firstPick, -1);
}

TEST_F(SuperSwapTest, APressOnEmptySpaceCancelsTheFirstPick) {
    settings(keys());
    SuperSwapMinigameViewExtension minigame;
    start(minigame);
    at(300);
    ASSERT_EQ(minigame.firstPick, 0);
    press(1000, 700);
    EXPECT_EQ(minigame.firstPick, -1);
    EXPECT_FALSE(playing("sp0sel"));
    EXPECT_EQ(frameOf("sp0sel"), 0);
}

TEST_F(SuperSwapTest, ACancelDuringASwapFreesThePicksButTheGlidingPiecesCannotBePicked) {
    settings(keys());
    SuperSwapMinigameViewExtension minigame;
    start(minigame);
    at(300);
    at(100);
    press(1000, 700);
    EXPECT_EQ(minigame.firstPick, -1);
    EXPECT_EQ(minigame.secondPick, -1);
    for (int i = 0; i < 20; ++i) idle();
    const float x = minigame.elements[0].position.x;
    at(x);  // sp0 in mid-flight
    EXPECT_EQ(minigame.firstPick, -1);
    at(900);  // sp3, resting, starts a new pick while the old swap glides on
    EXPECT_EQ(minigame.firstPick, 3);
    until([&] { return !minigame.elements[0].moving; });
    EXPECT_TRUE(minigame.elements[0].placed);
}

TEST_F(SuperSwapTest, APiecePickedTwiceSwapsWithItselfAndAllPlacedFinishesAfterFiveSeconds) {
    settings(keys(1, ""));
    SuperSwapMinigameViewExtension one;
    start(one);
    at(300);
    at(300);  // the update of the same frame finds it arrived
    EXPECT_FALSE(one.elements[0].moving);
    EXPECT_EQ(one.firstPick, -1);
    EXPECT_FALSE(one.elements[0].placed);
    view.extension = nullptr;
    view.unloadContent();

    settings(keys(3, ""));
    SuperSwapMinigameViewExtension three;
    start(three);
    EXPECT_FLOAT_EQ(three.finishTime, 5.0f);
    at(300);
    at(100);
    until([&] { return three.finishStarted; });
    EXPECT_TRUE(playing("finish"));
    const float t = until([&] { return three.finished; });
    EXPECT_NEAR(t, 5.0f, 0.05f);
    EXPECT_EQ(finishCalls(), 1u);
}

TEST_F(SuperSwapTest, APiecePassingItsPlaceIsPlacedThereAndReentryKeepsTheArrangement) {
    settings(keys());
    SuperSwapMinigameViewExtension minigame;
    start(minigame);
    at(900);  // sp3 glides to 300 over its own place, 700
    at(300);
    until([&] { return minigame.elements[3].placed; });
    EXPECT_TRUE(minigame.elements[3].moving);
    until([&] { return !minigame.elements[3].moving; });
    activate();
    idle();
    EXPECT_FLOAT_EQ(node("sp3")->getGlobalPosition().x, 300.0f);
    EXPECT_FLOAT_EQ(node("sp0")->getGlobalPosition().x, 900.0f);
    EXPECT_TRUE(minigame.elements[3].placed);
    // sp1's place is held by the placed sp3 for good, but sp1 passes it on its way to 900 when it
    // swaps with sp0, and that places it: the solution knows.
    play(minigame.solution());
    EXPECT_TRUE(minigame.finished);
    EXPECT_FLOAT_EQ(minigame.elements[1].position.x, 900.0f);
    view.extension = nullptr;
    view.unloadContent();

    game.time = 0.0f;
    settings(keys(3));
    SuperSwapMinigameViewExtension three;
    start(three);
    const std::vector<std::string> steps = three.solution();
    ASSERT_FALSE(steps.empty());
    play(steps);
    EXPECT_TRUE(three.finished);
}

TEST_F(SuperSwapTest, MissingNodesAreLoggedAndANoTimeGlideArrivesAtOnce) {
    settings(
        "<movingTime v=\"0\"/><elements><v0><node v=\"sp0\"/><AABBNode v=\"sp0box\"/></v0><v1><node "
        "v=\"sp1\"/><AABBNode v=\"sp1box\"/></v1><v2><node v=\"nopiece\"/></v2></elements>");
    QXTest::LogCapture log;
    SuperSwapMinigameViewExtension minigame;
    start(minigame);
    EXPECT_EQ(linesWith(log, "Can't find nopiece in"), 1u);
    EXPECT_EQ(linesWith(log, "Can't find  in"), 6u);  // no select, idle or right-place node for two pieces
    at(300);
    at(100);
    EXPECT_FALSE(minigame.elements[0].moving);
    EXPECT_TRUE(minigame.elements[0].placed);
    EXPECT_TRUE(minigame.elements[1].placed);
}

}  // namespace
}  // namespace HOG::Testing
