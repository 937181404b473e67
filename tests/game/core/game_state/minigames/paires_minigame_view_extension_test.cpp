// The pairs minigame through the harness: matching and missed pairs, the third card, the skip, the
// locking finish and re-entry.
#include "game/core/game_state/minigames/paires_minigame_view_extension.h"

#include <gtest/gtest.h>

#include "game/core/game_state/minigames/minigame_harness.h"

namespace HOG::Testing {
namespace {

// Plays pairs of cards on a row of five and checks the game's own fields against what the scene
// shows. Each test writes its settings, starts the minigame on them and presses cards; a press
// runs a frame, so its effects can be checked straight after it. State is read from three sides:
// the minigame's cards and picks, the frames and playing state of the nodes, and the calls and log
// lines left behind. Finishing is followed by idling past the finish time, and re-entry by
// activating the same minigame again.
class PairsTest : public MinigameTest {
protected:
    void SetUp() override {
        MinigameTest::SetUp();
        std::string objects;
        for (int i = 0; i < 5; ++i)
            objects += nodeXml("card" + std::to_string(i), 100.0f + 150.0f * i, 100, 24,
                               nodeXml("face" + std::to_string(i), 0, 0, 24));
        scene(objects + nodeXml("finish", 0, 0, 12) + nodeXml("click", 0, 0, 12));
    }
    // The first argument replaces the finish keys as a whole, so a test that passes its own must
    // name the finish node again. The second goes inside the elements list, after the five cards.
    static std::string keys(const std::string& extra = "<finish v=\"finish\"/><finishTime v=\"1\"/>",
                            const std::string& extraCard = "") {
        std::string xml =
            "<openFrame v=\"10\"/><blockedFrame v=\"24\"/><visibleTime v=\"0.5\"/>"
            "<clickSound v=\"click\"/><elements>";
        // Equal ids make a pair: cards 0 and 1, then 2 and 3. Card 4, with -1, has no partner and
        // is shown only once the pairs are found.
        const int ids[] = {1, 1, 2, 2, -1};
        for (int i = 0; i < 5; ++i)
            xml += "<v" + std::to_string(i) + "><id v=\"" + std::to_string(ids[i]) + "\"/><name v=\"card" +
                   std::to_string(i) + "\"/></v" + std::to_string(i) + ">";
        return xml + extraCard + "</elements>" + extra;
    }
    // The centre of a 64-unit card: card 3 starts at x 550 and is pressed at (582, 132).
    void card(int i) { press(100 + 150 * i + 32, 132); }
};

TEST_F(PairsTest, APairStaysOpenAndTheLastOddCardIsShownWhenAllPairsAreFound) {
    settings(keys());
    PairesMinigameViewExtension minigame;
    start(minigame);
    card(0);
    EXPECT_TRUE(minigame.cards[0].open);
    EXPECT_TRUE(playing("card0"));
    EXPECT_TRUE(playing("click"));
    card(1);
    EXPECT_TRUE(minigame.cards[0].matched);
    EXPECT_TRUE(minigame.cards[1].matched);
    EXPECT_EQ(minigame.first, -1);
    EXPECT_FALSE(minigame.isSolved());
    card(2);
    card(3);
    EXPECT_TRUE(minigame.isSolved());
    EXPECT_TRUE(minigame.cards[4].matched);
    EXPECT_EQ(frameOf("card4"), 2);
    EXPECT_EQ(frameOf("face4"), 2);
    EXPECT_TRUE(playing("finish"));
    EXPECT_EQ(lockCalls(), (std::vector<std::string>{"addLockTime 1.000000"}));
    idle();
    EXPECT_FALSE(enabled("card0"));  // hidden from the second finishing update on
    // 80 frames of 1/60 s are about 1.33 s, past the finish time of 1 s.
    for (int i = 0; i < 80; ++i) idle();
    EXPECT_TRUE(minigame.finished);
    EXPECT_EQ(finishCalls(), 1u);
}

TEST_F(PairsTest, AMissedPairStaysOpenForTheVisibleTimePlusTheTrackThenCloses) {
    settings(keys());
    PairesMinigameViewExtension minigame;
    start(minigame);
    card(0);
    card(2);  // the pair timer starts with this frame's update
    const float track = node("card2")->getTrack().getDuration();
    EXPECT_GT(track, 0.0f);
    // The press of the second card has already run one frame of the timer, so the count starts
    // there and not at zero.
    float open = 1.0f / 60.0f;
    // The 5 s limit ends the loop if the cards never close, and the check below then fails.
    while (minigame.cards[0].open && open < 5.0f) {
        idle(0.05f);
        open += 0.05f;
    }
    // Time is sampled in steps of 0.05 s, so the measured value can be late by up to a step; 0.06
    // allows for that.
    EXPECT_NEAR(open, 0.5f + track, 0.06f);
    EXPECT_FALSE(minigame.cards[2].open);
    EXPECT_TRUE(playing("card0"));
    EXPECT_TRUE(node("card0")->isReverse());
    for (int i = 0; i < 20; ++i) idle(0.05f);
    EXPECT_EQ(frameOf("card0"), 0);
}

TEST_F(PairsTest, NoThirdCardWhileTwoAreOpenAndOpenCardsOnlyLog) {
    settings(keys());
    PairesMinigameViewExtension minigame;
    start(minigame);
    card(0);
    // Captured only after the first press, so the single lines counted below come from the second
    // press on the same card.
    QXTest::LogCapture log;
    card(0);
    EXPECT_EQ(linesWith(log, "opened: 1, intersect 1"), 1u);
    EXPECT_EQ(linesWith(log, "FPS 24, currTime"), 1u);
    EXPECT_EQ(minigame.second, -1);
    card(2);
    // Cards 0 and 2 do not match and are still open, so this press must change nothing.
    card(4);
    EXPECT_FALSE(minigame.cards[4].open);
    EXPECT_EQ(minigame.second, 2);
}

TEST_F(PairsTest, AHintSkipOpensEveryCardLocksAndFinishes) {
    settings(keys());
    PairesMinigameViewExtension minigame;
    start(minigame);
    minigame.skipRequested = true;
    idle();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(playing("card" + std::to_string(i)));
    EXPECT_EQ(frameOf("card4"), 2);
    EXPECT_EQ(lockCalls(), (std::vector<std::string>{"addLockTime 1.000000"}));
    for (int i = 0; i < 80; ++i) idle();
    EXPECT_TRUE(minigame.finished);
}

TEST_F(PairsTest, WithoutAFinishTimeItFinishesAtOnceWithoutALock) {
    // The finish time is left out and reads as 0, so the frame of the fourth press both solves and
    // finishes the game.
    settings(keys("<finish v=\"finish\"/>"));
    PairesMinigameViewExtension minigame;
    start(minigame);
    EXPECT_FLOAT_EQ(minigame.finishTime, 0.0f);
    card(0);
    card(1);
    card(2);
    card(3);
    EXPECT_TRUE(minigame.finished);
    EXPECT_TRUE(lockCalls().empty());
    EXPECT_EQ(finishCalls(), 1u);
}

TEST_F(PairsTest, ReentryShowsAnOpenCardOpenAndAFinishedGameHidden) {
    settings(keys());
    PairesMinigameViewExtension minigame;
    start(minigame);
    card(0);
    card(1);
    card(2);
    activate();
    EXPECT_EQ(frameOf("card2"), 10);  // still counted open, so shown open
    EXPECT_EQ(frameOf("card0"), 24);  // matched: at the blocked frame
    EXPECT_EQ(frameOf("card3"), 0);
    // Completes the pair with card 2, which was opened before the re-entry: the pending pick has
    // to survive activation.
    card(3);
    for (int i = 0; i < 80; ++i) idle();
    ASSERT_TRUE(minigame.finished);
    // Drops the calls of the first finish, so the zero below counts only what the re-entry does.
    game.calls.clear();
    activate();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(enabled("card" + std::to_string(i)));
    idle();
    EXPECT_EQ(frameOf("finish"), 12);
    EXPECT_EQ(finishCalls(), 0u);
}

TEST_F(PairsTest, MissingCardsAreLoggedAndTheSolutionPairsTheRest) {
    // Adds a sixth card whose node is not in the scene.
    settings(keys("<finish v=\"finish\"/><finishTime v=\"1\"/>", "<v5><id v=\"3\"/><name v=\"nocard\"/></v5>"));
    PairesMinigameViewExtension minigame;
    QXTest::LogCapture log;
    start(minigame);
    EXPECT_EQ(linesWith(log, std::string("MINIGAME ") + kSceneFile + ". Can't find node nocard"), 1u);
    card(2);
    const std::vector<std::string> steps = minigame.solution();
    ASSERT_GE(steps.size(), 5u);
    EXPECT_EQ(steps[0], "press 582 132");  // the open card's partner first
}

}  // namespace
}  // namespace HOG::Testing
