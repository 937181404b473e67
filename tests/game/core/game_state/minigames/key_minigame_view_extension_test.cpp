// The key minigame through the harness: stages played one click at a time and the wrap after the
// last, clicks swallowed while a control turns, hits in depth order and through locked controls, the
// rectangle's and the circle's edges, random starts, settings outside the limits, the finish and the
// minigame's own solution.
#include "game/core/game_state/minigames/key_minigame_view_extension.h"

#include <gtest/gtest.h>

#include "base/random.h"
#include "game/core/game_state/minigames/minigame_solution_test.h"

namespace HOG::Testing {
namespace {

// Turns controls by pressing their areas and checks the stage each one stands on, the frames it
// plays and whether the press was taken. SetUp puts keyC in front of keyA over the same area and
// keyB beside them; rect, circle, stages and controls put together the settings given before
// start. A press moves the control's value on at once while its node plays the frames of that
// step. A control turns, locks or counts as solved by its state after the turn, so tests call
// settle before they look at these.
class KeyTest : public MinigameSolutionTest {
protected:
    void SetUp() override {
        MinigameSolutionTest::SetUp();
        scene(at("keyA", 100, 100, 40, 2) + at("keyB", 300, 100, 40, 1) + at("keyC", 100, 100, 40, 0) +
              nodeXml("finish", 0, 0, 12) + nodeXml("click", 0, 0, 6));
    }
    // A node at a depth: a smaller one is drawn in front.
    static std::string at(const std::string& name, float x, float y, uint32_t last, int depth) {
        std::string xml = nodeXml(name, x, y, last);
        const std::string z = " Z=\"" + std::to_string(depth) + "\" X=\"";
        for (size_t p = xml.find(" X=\""); p != std::string::npos; p = xml.find(" X=\"", p + z.size()))
            xml.replace(p, 4, z);
        return xml;
    }
    // Each stage runs from its own frame to the next one in the list, so n values make n - 1
    // stages.
    static std::string stages(const std::vector<float>& frames) {
        std::string xml = "<stages>";
        for (size_t k = 0; k < frames.size(); ++k)
            xml += "<v" + std::to_string(k) + " v=\"" + std::to_string(frames[k]) + "\"/>";
        return xml + "</stages>";
    }
    // A rectangular control over (100, 100)-(164, 164) or a circle of radius 32 around (332, 132).
    static std::string rect(const char* node, const std::string& extra = "") {
        return std::string("<animNode v=\"") + node +
               "\"/><controlType v=\"rect\"/><actionArea v0=\"100\" v1=\"100\" v2=\"164\" v3=\"164\"/>" + extra;
    }
    // The centre is 32 units inside keyB's corner at (300, 100), so the circle covers the middle
    // of that node.
    static std::string circle(const char* node, const std::string& extra = "") {
        return std::string("<animNode v=\"") + node +
               "\"/><controlType v=\"circle\"/><actionCenter v0=\"332\" v1=\"132\"/><actionRadius v=\"32\"/>" + extra;
    }
    static std::string controls(const std::vector<std::string>& items) {
        std::string xml = "<controls>";
        for (size_t k = 0; k < items.size(); ++k)
            xml += "<v" + std::to_string(k) + ">" + items[k] + "</v" + std::to_string(k) + ">";
        return xml + "</controls>";
    }
    // Ten frames at 24 a second take about 25 updates, so 40 are enough for one turn.
    void settle() {
        for (int k = 0; k < 40; ++k) idle();
    }
};

TEST_F(KeyTest, EachClickPlaysOnToTheNextStageAndTheLastWrapsToTheFirst) {
    // Stage 9 does not exist among keyA's four, so the minigame stays unsolved and keyA can go the
    // whole way round.
    settings("<correct v=\"9,0\"/><clickSound v=\"click\"/>" +
             controls({rect("keyA", "<startValue v=\"0\"/>" + stages({0, 10, 20, 30, 40})),
                       circle("keyB", "<startValue v=\"1\"/>" + stages({0, 10}))}));
    KeyMinigameViewExtension minigame;
    start(minigame);
    // The five values 0 to 40 make four stages; the last value is only the end of the fourth.
    ASSERT_EQ(minigame.controls[0].stages.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(frameOf("keyA"), 10 * k);
        EXPECT_EQ(press(132, 132), IViewExtension::kInputUsed);
        EXPECT_TRUE(playing("click"));
        // The step is played in the update after the click, from the stage's frame.
        EXPECT_TRUE(playing("keyA"));
        EXPECT_EQ(node("keyA")->getRangeStart(), 10 * k);
        EXPECT_EQ(node("keyA")->getRangeEnd(), 10 * k + 10);
        settle();
        EXPECT_FALSE(playing("keyA"));
        // The last step also plays to frame 40, but then the control shows the first stage, frame
        // 0, so that round is checked after the loop.
        if (k < 3) {
            EXPECT_EQ(frameOf("keyA"), 10 * k + 10);
        }
    }
    // After the last stage's step to frame 40 the control rests on the first stage again.
    EXPECT_EQ(minigame.controls[0].value, 0);
    EXPECT_EQ(frameOf("keyA"), 0);
    EXPECT_FALSE(minigame.finished);
}

TEST_F(KeyTest, AStageOfNoFramesStepsWithoutPlayingTheWholeTrack) {
    // The stages are 0 to 0 and 0 to 10. Playing the first as a range would run the whole track,
    // so the control has to step on without playing.
    settings("<correct v=\"9\"/>" + controls({rect("keyA", "<startValue v=\"0\"/>" + stages({0, 0, 10}))}));
    KeyMinigameViewExtension minigame;
    start(minigame);
    press(132, 132);
    EXPECT_FALSE(playing("keyA"));
    // The value moves on although no frame changes, so the next press plays the second stage, up
    // to frame 10.
    EXPECT_EQ(minigame.controls[0].value, 1);
    EXPECT_EQ(frameOf("keyA"), 0);
    press(132, 132);
    EXPECT_TRUE(playing("keyA"));
    EXPECT_EQ(node("keyA")->getRangeEnd(), 10);
}

TEST_F(KeyTest, AClickDuringTheTurnIsTakenButQueuesNothing) {
    settings("<correct v=\"3\"/>" + controls({rect("keyA", "<startValue v=\"0\"/>" + stages({0, 10, 20, 30, 40}))}));
    KeyMinigameViewExtension minigame;
    start(minigame);
    press(132, 132);
    ASSERT_TRUE(playing("keyA"));
    EXPECT_EQ(press(132, 132), IViewExtension::kInputUsed);
    // The press counts as used, so it does not fall through to what lies behind, but no turn is
    // stored for later.
    EXPECT_EQ(minigame.controls[0].pending, 0);
    settle();
    // One stage on and not two: the second press left nothing behind.
    EXPECT_EQ(minigame.controls[0].value, 1);
    EXPECT_EQ(frameOf("keyA"), 10);
}

TEST_F(KeyTest, HitsGoToTheFrontMostControlAndPassThroughLockedOrMissingOnes) {
    // keyA (depth 2) lies behind keyC (depth 0) over the same area; "nokey" has no node.
    struct Row {
        const char* label;
        bool lockFront;
        const char* front;
        const char* turned;  // null: nothing takes the click
    };
    const Row rows[] = {
        {"the front one turns", false, "keyC", "keyC"},
        {"a locked front one lets the click through", true, "keyC", "keyA"},
        {"a control without a node lets it through", false, "nokey", "keyA"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // keyA is listed first although it lies behind, so the order of the settings cannot pass
        // for the order of depth.
        settings("<correct v=\"3,3\"/>" +
                 controls({rect("keyA", "<startValue v=\"0\"/>" + stages({0, 10, 20, 30, 40})),
                           rect(row.front, "<startValue v=\"0\"/>" + stages({0, 10, 20, 30, 40}))}));
        KeyMinigameViewExtension minigame;
        start(minigame);
        // Looked up by name, because start sorts the controls and the index in the settings no
        // longer holds.
        for (auto& control : minigame.controls)
            if (control.nodeName == row.front) control.locked = row.lockFront;
        EXPECT_EQ(press(132, 132), IViewExtension::kInputUsed);
        EXPECT_EQ(playing("keyA"), std::string(row.turned) == "keyA");
        // (A node no control binds plays with its scene.)
        if (std::string(row.front) == "keyC") {
            EXPECT_EQ(playing("keyC"), std::string(row.turned) == "keyC");
        }
        // Front-most first, and a control without a node after every one that has its node.
        EXPECT_EQ(minigame.controls[0].nodeName, row.front == std::string("nokey") ? "keyA" : "keyC");
        view.extension = nullptr;
        view.unloadContent();
    }
    // Both locked: the click goes on to the view's triggers.
    settings("<correct v=\"3,3\"/>" + controls({rect("keyA", stages({0, 10, 20})), rect("keyC", stages({0, 10, 20}))}));
    KeyMinigameViewExtension minigame;
    start(minigame);
    for (auto& control : minigame.controls) control.locked = true;
    // With no control left to take it, the press is not reported as used.
    EXPECT_NE(press(132, 132), IViewExtension::kInputUsed);
    EXPECT_FALSE(playing("keyA") || playing("keyC"));
}

TEST_F(KeyTest, RectanglesIncludeTheirEdgesAndCirclesExcludeTheirs) {
    struct Row {
        const char* label;
        bool circular;
        int x, y;
        bool hit;
    };
    // For the circle the distance has to be below the radius of 32: (363, 132) is 31 from the
    // centre and hits, while (364, 132) and (332, 164) are exactly 32 away and miss. The rectangle
    // still counts x 164.
    const Row rows[] = {
        {"rectangle's top left corner", false, 100, 100, true},
        {"rectangle's bottom right corner", false, 164, 164, true},
        {"just past the right edge", false, 165, 132, false},
        {"just above", false, 132, 99, false},
        {"circle's centre", true, 332, 132, true},
        {"inside the radius", true, 363, 132, true},
        {"on the radius", true, 364, 132, false},
        {"on the radius, below", true, 332, 164, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string start0 = "<startValue v=\"0\"/>";
        const std::string control =
            (row.circular ? circle("keyB", start0) : rect("keyA", start0)) + stages({0, 10, 20});
        settings("<correct v=\"1\"/>" + controls({control}));
        KeyMinigameViewExtension minigame;
        start(minigame);
        // Starts at 0 with two stages, so a hit is seen at once as a change to 1, without waiting
        // for the turn.
        const int32_t before = minigame.controls[0].value;
        EXPECT_EQ(press(row.x, row.y) == IViewExtension::kInputUsed, row.hit);
        EXPECT_EQ(minigame.controls[0].value != before, row.hit);
        view.extension = nullptr;
        view.unloadContent();
    }
}

TEST_F(KeyTest, StartsAreDrawnFromTheProgramsGeneratorUnlessGiven) {
    struct Row {
        const char* label;
        const char* startKey;
        bool random;
        int32_t given;
    };
    // With four stages, 0 to 3 are taken as given. A missing value, -1, a 4 and anything below -1
    // are drawn at random instead.
    const Row rows[] = {
        {"missing", "", true, 0},
        {"-1", "<startValue v=\"-1\"/>", true, 0},
        {"given", "<startValue v=\"2\"/>", false, 2},
        {"0 given", "<startValue v=\"0\"/>", false, 0},
        {"beyond the stages", "<startValue v=\"4\"/>", true, 0},
        {"below -1", "<startValue v=\"-3\"/>", true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        for (uint32_t seed : {1u, 7u, 12345u}) {
            QX::srand(seed);
            // Repeats the draw the minigame is expected to make: a draw of 16384 gives just over 2
            // and so stage 2, while 32767 gives 4, which the remainder brings back to stage 0.
            const int32_t expected =
                row.random ? static_cast<int32_t>(4.0f * static_cast<float>(QX::rand()) / 32767.0f) % 4 : row.given;
            // The same seed again, so that the minigame draws the number used just above. Nothing
            // else may draw between this line and start.
            QX::srand(seed);
            settings("<correct v=\"0\"/>" + controls({rect("keyA", row.startKey + stages({0, 10, 20, 30, 40}))}));
            KeyMinigameViewExtension minigame;
            start(minigame);
            EXPECT_EQ(minigame.startStages(), (std::vector<int32_t>{expected}));
            EXPECT_EQ(minigame.controls[0].value, expected);
            // The start is also what the node shows, ten frames to a stage.
            EXPECT_EQ(frameOf("keyA"), 10 * expected);
            view.extension = nullptr;
            view.unloadContent();
        }
    }
}

TEST_F(KeyTest, ControlsOutsideTheSettingsLimitsAreMadeSafe) {
    QXTest::LogCapture log;
    // keyA has a single stage value (nothing to turn between), keyB lacks its "correct" digit.
    settings("<correct v=\"1\"/>" + controls({rect("keyA", "<startValue v=\"0\"/>" + stages({0})),
                                              circle("keyB", "<startValue v=\"0\"/>" + stages({0, 10, 20}))}));
    KeyMinigameViewExtension minigame;
    start(minigame);
    ASSERT_EQ(minigame.controls.size(), 1u);
    EXPECT_EQ(minigame.controls[0].nodeName, "keyB");
    EXPECT_EQ(linesWith(log, "control keyA has 1 stage values"), 1u);
    // Dropping keyA must not hand its digit to keyB; otherwise stage 1 of keyB would count as
    // right and the presses below would solve the minigame.
    for (const auto& stage : minigame.controls[0].stages) EXPECT_FALSE(stage.correct);
    // The dropped control no longer takes presses, though its node is in the scene.
    EXPECT_NE(press(132, 132), IViewExtension::kInputUsed);
    // keyB has two stages, so four turns show each of them twice without finishing.
    for (int k = 0; k < 4; ++k) {
        press(332, 132);
        settle();
    }
    EXPECT_FALSE(minigame.finished);
    EXPECT_TRUE(minigame.solution().empty());  // only a hint can end it
}

TEST_F(KeyTest, AControlWithoutANodeNameTurnsNoNamelessNode) {
    scene(at("keyA", 100, 100, 40, 2) + nodeXml("", 100, 100, 40));
    settings(
        "<correct v=\"1\"/><controls><v0><controlType v=\"rect\"/>"
        "<actionArea v0=\"100\" v1=\"100\" v2=\"164\" v3=\"164\"/><startValue v=\"0\"/>" +
        stages({0, 10, 20}) + "</v0></controls>");
    KeyMinigameViewExtension minigame;
    start(minigame);
    ASSERT_NE(node(""), nullptr);
    // The scene has a node without a name at the control's place, and the control must not bind to
    // it.
    EXPECT_EQ(minigame.controls[0].node, nullptr);
    EXPECT_NE(press(132, 132), IViewExtension::kInputUsed);
}

TEST_F(KeyTest, SolvedControlsLockAndAFinishedMinigameHoldsItsFinishNodeAtTheEnd) {
    settings("<correct v=\"1\"/><finish v=\"finish\"/><finishTime v=\"0.5\"/>" +
             controls({rect("keyA", "<startValue v=\"0\"/>" + stages({0, 10, 20}))}));
    KeyMinigameViewExtension minigame;
    start(minigame);
    press(132, 132);
    // The value is already on the right stage after the press; the lock has to wait until the node
    // stops.
    idle();
    // Not solved while the control still turns onto its right stage.
    EXPECT_FALSE(minigame.controls[0].locked);
    settle();
    EXPECT_TRUE(minigame.controls[0].locked);
    EXPECT_TRUE(playing("finish"));
    // Once solved, the control lets presses through, just like one locked by hand.
    EXPECT_NE(press(132, 132), IViewExtension::kInputUsed);
    // Half a second more. Part of the finish time of 0.5 has already run during settle, so this is
    // enough to end it.
    for (int k = 0; k < 30; ++k) idle();
    ASSERT_TRUE(minigame.finished);
    EXPECT_EQ(finishCalls(), 1u);
    EXPECT_TRUE(lockCalls().empty());
    activate();
    idle();
    // Coming back shows the finish node on its last frame, 12, and the finish is not reported a
    // second time.
    EXPECT_EQ(frameOf("finish"), 12);
    EXPECT_EQ(finishCalls(), 1u);
}

TEST_F(KeyTest, WithoutControlsOrFinishTimeItFinishesInTheFirstUpdate) {
    settings("<finish v=\"finish\"/>");
    KeyMinigameViewExtension minigame;
    start(minigame);
    // Without the key the finish takes no time, so solving and finishing fall into one update.
    EXPECT_FLOAT_EQ(minigame.finishTime, 0.0f);
    idle();
    EXPECT_TRUE(minigame.finished);
    EXPECT_EQ(finishCalls(), 1u);
}

TEST_F(KeyTest, TheHintSkipFollowsEnableHint) {
    struct Row {
        const char* key;
        bool skips;
    };
    // A missing key counts as 1; only an explicit 0 turns the skip off.
    const Row rows[] = {{"", true}, {"<enableHint v=\"1\"/>", true}, {"<enableHint v=\"0\"/>", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        settings(std::string(row.key) + "<correct v=\"2\"/><finishTime v=\"0.2\"/>" +
                 controls({rect("keyA", "<startValue v=\"0\"/>" + stages({0, 10, 20, 30}))}));
        KeyMinigameViewExtension minigame;
        start(minigame);
        minigame.skipRequested = true;
        // A third of a second, past the finishTime of 0.2, so an unfinished minigame here means
        // that the skip was refused.
        for (int k = 0; k < 20; ++k) idle();
        EXPECT_EQ(minigame.finished, row.skips);
        EXPECT_EQ(minigame.controls[0].value, 0);  // a skip turns nothing
        view.extension = nullptr;
        view.unloadContent();
    }
}

TEST_F(KeyTest, ItsOwnSolutionSolvesEveryRandomStart) {
    // Different seeds give different starts, while the goal stays stage 2 for keyA and stage 1 for
    // keyB. Controls turn only forwards, so keyA starting at 3 needs three presses: 0, 1, 2.
    for (uint32_t seed : {3u, 99u, 2024u, 777u}) {
        SCOPED_TRACE(seed);
        QX::srand(seed);
        settings("<correct v=\"2,1\"/><finishTime v=\"0.5\"/>" +
                 controls({rect("keyA", stages({0, 10, 20, 30, 40})), circle("keyB", stages({0, 6, 12}))}));
        // Declared inside the loop, so each seed gets a minigame that draws its own starts.
        KeyMinigameViewExtension minigame;
        start(minigame);
        // A start that is already right finishes at once.
        if (minigame.startStages() == std::vector<int32_t>{2, 1})
            idle();
        else
            playSolution(minigame.solution());
        EXPECT_TRUE(minigame.isSolved());
        // 30 updates cover the finishTime of 0.5, counted with those already spent in the solution
        // or in the single update above.
        for (int k = 0; k < 30; ++k) idle();
        EXPECT_TRUE(minigame.finished);
        // The list of starts still has one entry for each control after the game is over.
        EXPECT_EQ(minigame.startStages().size(), 2u);
        view.extension = nullptr;
        view.unloadContent();
    }
}

}  // namespace
}  // namespace HOG::Testing
