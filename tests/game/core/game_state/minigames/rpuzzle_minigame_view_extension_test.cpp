// The rotating-discs minigame through the harness: grabbing by centre and radius, turning with the
// pointer, the snap within 15 degrees and its sound, the angle test over whole turns, the finish.
#include "game/core/game_state/minigames/rpuzzle_minigame_view_extension.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "game/core/game_state/minigames/minigame_harness.h"

namespace HOG::Testing {
namespace {

class DiscsTest : public MinigameTest {
protected:
    void SetUp() override {
        MinigameTest::SetUp();
        scene(nodeXml("disc1", 300, 300, 0) + nodeXml("disc2", 700, 300, 0) + nodeXml("snap", 0, 0, 12) +
              nodeXml("finish", 0, 0, 12));
    }
    static std::string disc(int i, const char* name, int cx, int cy, int radius, float correct, float startAngle) {
        const std::string v = "v" + std::to_string(i);
        return "<" + v + "><node v=\"" + name + "\"/><center v0=\"" + std::to_string(cx) + "\" v1=\"" +
               std::to_string(cy) + "\"/><radius v=\"" + std::to_string(radius) + "\"/><correctAngle v=\"" +
               std::to_string(correct) + "\"/><startAngle v=\"" + std::to_string(startAngle) + "\"/></" + v + ">";
    }
    // Disc 1 at (400, 400) wants 0 and starts at 90; disc 2 at (800, 400) wants 180 and starts at 90.
    static std::string keys(const std::string& discs = disc(0, "disc1", 400, 400, 100, 0, 90) +
                                                       disc(1, "disc2", 800, 400, 100, 180, 90),
                            const std::string& extra = "<finishTime v=\"1\"/>") {
        return "<elements>" + discs + "</elements><rightCheckSound v=\"snap\"/><finish v=\"finish\"/>" + extra;
    }
    // Grabs the disc at a point of its rim and turns the pointer about the centre by the degrees, in
    // steps of at most 10 degrees; released at the end unless held.
    void turnBy(int cx, int cy, float degrees, bool letGo = true) {
        const float r = 80.0f;
        press(cx + static_cast<int32_t>(r), cy);
        const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(degrees) / 10.0f)));
        for (int k = 1; k <= steps; ++k) {
            const float a = degrees * static_cast<float>(k) / static_cast<float>(steps) * 3.14159265f / 180.0f;
            move(cx + static_cast<int32_t>(std::lround(r * std::cos(a))),
                 cy + static_cast<int32_t>(std::lround(r * std::sin(a))));
        }
        if (letGo) {
            const float a = degrees * 3.14159265f / 180.0f;
            release(cx + static_cast<int32_t>(std::lround(r * std::cos(a))),
                    cy + static_cast<int32_t>(std::lround(r * std::sin(a))));
        }
    }
};

TEST_F(DiscsTest, APressGrabsTheFirstDiscWhoseRadiusReachesIt) {
    settings(keys(disc(0, "disc1", 400, 400, 100, 0, 90) + disc(1, "disc2", 450, 400, 100, 0, 90)));
    RPuzzleMinigameViewExtension minigame;
    start(minigame);
    press(500, 400);  // on disc 1's rim, inside disc 2 too
    EXPECT_TRUE(minigame.discs[0].grabbed);
    EXPECT_FALSE(minigame.discs[1].grabbed);
    release(500, 400);
    press(551, 400);  // just outside disc 2
    EXPECT_FALSE(minigame.discs[1].grabbed);
    release(551, 400);
    press(550, 400);  // on disc 2's rim, outside disc 1
    EXPECT_TRUE(minigame.discs[1].grabbed);
}

TEST_F(DiscsTest, TheDiscFollowsThePointerAroundItsCentre) {
    settings(keys());
    RPuzzleMinigameViewExtension minigame;
    start(minigame);
    turnBy(800, 400, 60.0f, false);
    EXPECT_NEAR(minigame.discs[1].angle, 150.0f, 0.5f);
    idle();
    EXPECT_NEAR(node("disc2")->getRotation(), 150.0f, 0.5f);
}

TEST_F(DiscsTest, ReleasedWithinFifteenDegreesItSnapsAndSounds) {
    struct Case {
        float start, correct;
        bool snaps;
    };
    for (const Case& c :
         {Case{14, 0, true}, Case{15, 0, false}, Case{-14, 0, true}, Case{350, 0, true}, Case{-10, 0, true},
          Case{734, 0, true}, Case{200, 180, false}, Case{-166, 180, true}, Case{180, 180, true}}) {
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.correct));
        settings(keys(disc(0, "disc1", 400, 400, 100, c.correct, c.start)));
        RPuzzleMinigameViewExtension minigame;
        start(minigame);
        EXPECT_EQ(RPuzzleMinigameViewExtension::isCorrect(c.start, c.correct), c.snaps);
        // Pressed at the centre: nothing turns (atan2 of two zero vectors is 0), then let go.
        press(400, 400);
        move(400, 400);
        EXPECT_EQ(minigame.discs[0].angle, c.start);
        release(400, 400);
        EXPECT_EQ(minigame.discs[0].angle, c.snaps ? c.correct : c.start);
        EXPECT_EQ(playing("snap"), c.snaps);
        view.extension = nullptr;
        view.unloadContent();
    }
}

TEST_F(DiscsTest, EveryReleaseOfARightDiscPlaysTheSoundAgain) {
    settings(keys(disc(0, "disc1", 400, 400, 100, 0, 0) + disc(1, "disc2", 800, 400, 100, 180, 90)));
    RPuzzleMinigameViewExtension minigame;
    start(minigame);
    press(450, 400);
    release(450, 400);
    EXPECT_TRUE(playing("snap"));
    node("snap")->stop();
    press(450, 400);
    release(450, 400);
    EXPECT_TRUE(playing("snap"));
}

TEST_F(DiscsTest, TurningTheLastDiscIntoRangeFinishesWhileItIsHeld) {
    settings(keys());
    RPuzzleMinigameViewExtension minigame;
    start(minigame);
    turnBy(400, 400, -85.0f);
    EXPECT_EQ(minigame.discs[0].angle, 0.0f);
    EXPECT_FALSE(minigame.isSolved());
    turnBy(800, 400, 80.0f, false);
    EXPECT_TRUE(minigame.discs[1].grabbed);
    EXPECT_TRUE(minigame.isSolved());
    EXPECT_NE(minigame.discs[1].angle, 180.0f);  // no snap without a release
    EXPECT_TRUE(playing("finish"));
    for (int i = 0; i < 61; ++i) idle();
    EXPECT_TRUE(minigame.finished);
    EXPECT_EQ(finishCalls(), 1u);
    EXPECT_TRUE(lockCalls().empty());
}

TEST_F(DiscsTest, DefaultsAndMissingNodes) {
    settings("<elements><v0><node v=\"disc9\"/><center v0=\"400\" v1=\"400\"/></v0></elements><finish v=\"none\"/>");
    QXTest::LogCapture log;
    RPuzzleMinigameViewExtension minigame;
    start(minigame);
    EXPECT_FLOAT_EQ(minigame.finishTime, 3.0f);
    ASSERT_EQ(minigame.discs.size(), 1u);
    EXPECT_EQ(minigame.discs[0].angle, 90.0f);
    EXPECT_EQ(minigame.discs[0].radius, 0.0f);
    EXPECT_EQ(linesWith(log, "MINIGAME minigame_scene_xml. Can't open node disc9"), 1u);
    EXPECT_EQ(linesWith(log, "MINIGAME minigame_scene_xml. Can't open node none"), 1u);
    // With no radius only the exact centre grabs the disc.
    press(401, 400);
    EXPECT_FALSE(minigame.discs[0].grabbed);
    release(401, 400);
    press(400, 400);
    EXPECT_TRUE(minigame.discs[0].grabbed);
}

TEST_F(DiscsTest, WithoutSettingsThereAreNoDiscsAndItFinishesAfterThreeSeconds) {
    RPuzzleMinigameViewExtension minigame;
    start(minigame, "no_such_settings");
    EXPECT_TRUE(minigame.isSolved());
    for (int i = 0; i < 179; ++i) idle();
    EXPECT_FALSE(minigame.finished);
    idle();
    idle();
    EXPECT_TRUE(minigame.finished);
}

TEST_F(DiscsTest, TheSolutionTurnsEachDiscFromAPointOnlyItCovers) {
    // Concentric: the inner disc listed first, the outer ring grabbed outside it.
    settings(keys(disc(0, "disc1", 600, 400, 60, 0, 130) + disc(1, "disc2", 600, 400, 160, 270, 20),
                  "<finishTime v=\"0\"/>"));
    RPuzzleMinigameViewExtension minigame;
    start(minigame);
    for (const std::string& s : minigame.solution()) {
        std::istringstream words(s);
        std::string verb;
        int32_t x = 0, y = 0;
        words >> verb >> x >> y;
        if (verb == "press") press(x, y);
        if (verb == "release") release(x, y);
        if (verb == "move") move(x, y);
    }
    // The first disc snapped on its release; the last finished the puzzle as it came into range,
    // still held.
    EXPECT_TRUE(minigame.finished);
    EXPECT_EQ(minigame.discs[0].angle, 0.0f);
    EXPECT_TRUE(RPuzzleMinigameViewExtension::isCorrect(minigame.discs[1].angle, 270.0f));
}

}  // namespace
}  // namespace HOG::Testing
