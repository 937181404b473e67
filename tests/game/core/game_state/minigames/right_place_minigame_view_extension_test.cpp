// The right-place minigame through the harness: quarter turns of the controls, drops that fit and
// drops that swing home on their bent path, locked controls, and what re-entry keeps.
#include "game/core/game_state/minigames/right_place_minigame_view_extension.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "game/core/game_state/minigames/minigame_harness.h"
#include "sprite/animation.h"

namespace HOG::Testing {
namespace {

// Builds a small scene and settings text, then drives the minigame only through presses, moves,
// releases and elapsed frames, and checks its fields, the scene nodes and the recorded calls. A
// test calls settings() before start(), because start() is where the minigame picks the settings
// up. The helpers turn() and dragTo() work in screen points and let the frames pass that a turn
// needs. A control's angleId counts quarter turns, and a zone compares two of these counts and the
// element's name when an element is dropped on its rect.
class RightPlaceTest : public MinigameTest {
protected:
    // Controls A at (100, 100), B at (200, 100) and C at (300, 100); elements gem at (400, 400) and
    // key at (500, 400), each a node with a 48-unit child. Zone 0 (600..660, 300..360) takes the gem
    // when A shows 1 and B shows 2; zone 1 (700..760, 300..360) the key when B shows 2 and C shows 0.
    void SetUp() override {
        MinigameTest::SetUp();
        const std::string controls =
            nodeXml("ctlA", 100, 100, 0) + nodeXml("ctlB", 200, 100, 0) + nodeXml("ctlC", 300, 100, 0);
        const std::string elements = nodeXml("gem", 400, 400, 24, nodeXml("gem_face", 0, 0, 24, "", 0.75f)) +
                                     nodeXml("key", 500, 400, 24, nodeXml("key_face", 0, 0, 24, "", 0.75f));
        scene(nodeXml("controls", 0, 0, 0, controls) + nodeXml("elements", 0, 0, 0, elements) +
              nodeXml("finish", 0, 0, 12) + nodeXml("put", 0, 0, 12));
    }
    // The rect is written top, left, bottom, right, not x before y, while the parameters come left
    // first. For left 600 and top 300 it gives v0=300, v1=600, v2=360, v3=660; swapping them would
    // move the zone off the points the tests drop on.
    static std::string zone(int i, const char* a, const char* b, int fa, int sa, const char* element, int left,
                            int top) {
        const std::string v = "v" + std::to_string(i);
        return "<" + v + "><firstControl v=\"" + a + "\"/><secondControl v=\"" + b + "\"/><fControlAngleID v=\"" +
               std::to_string(fa) + "\"/><sControlAngleID v=\"" + std::to_string(sa) + "\"/><elementName v=\"" +
               element + "\"/><rect v0=\"" + std::to_string(top) + "\" v1=\"" + std::to_string(left) + "\" v2=\"" +
               std::to_string(top + 60) + "\" v3=\"" + std::to_string(left + 60) + "\"/></" + v + ">";
    }
    // Only the extra argument carries finishTime, so a test that passes its own extra text must
    // repeat the key or the setting is absent. The speed is in degrees a second: at 360 a quarter
    // turn lasts 0.25 s, which the frame counts in the tests rely on.
    static std::string keys(const std::string& extra = "<finishTime v=\"1\"/>",
                            const std::string& zones = zone(0, "ctlA", "ctlB", 1, 2, "gem", 600, 300) +
                                                       zone(1, "ctlB", "ctlC", 2, 0, "key", 700, 300),
                            const char* speed = "360") {
        return "<controls v=\"controls\"/><elements v=\"elements\"/><controlsW v=\"" + std::string(speed) +
               "\"/><blockFrame v=\"20\"/>"
               "<putSound v=\"put\"/><finish v=\"finish\"/><activeZones>" +
               zones + "</activeZones>" + extra;
    }
    // A click on the control and the quarter second its turn takes.
    void turn(int32_t x) {
        press(x + 32, 132);
        // A quarter turn at 360 degrees a second needs 15 frames of 1/60 s. The sixteenth absorbs
        // rounding, so the control is at rest and takes the next press.
        for (int i = 0; i < 16; ++i) idle();
    }
    // The element pressed at (x, y), dragged and let go at the point.
    void dragTo(int32_t x, int32_t y, int32_t toX, int32_t toY) {
        // The tests press an element at its centre, 24 units in from its corner, so its corner
        // ends 24 units left of and above the drop point. It is the pointer's point that must lie
        // in a zone.
        press(x, y);
        move((x + toX) / 2, (y + toY) / 2);
        move(toX, toY);
        release(toX, toY);
    }
};

TEST_F(RightPlaceTest, FourQuarterTurnsComeBackToZeroAndAClickWhileTurningIsIgnored) {
    settings(keys());
    RightPlaceMinigameViewExtension minigame;
    start(minigame);
    ASSERT_EQ(minigame.controls.size(), 3u);
    press(132, 132);
    EXPECT_TRUE(minigame.controls[0].rotating);
    press(132, 132);  // ignored: still turning
    EXPECT_EQ(minigame.controls[0].angleId, 1);
    for (int i = 0; i < 16; ++i) idle();
    EXPECT_FALSE(minigame.controls[0].rotating);
    EXPECT_EQ(node("ctlA")->getRotation(), 90.0f);
    turn(100);
    turn(100);
    EXPECT_EQ(minigame.controls[0].angleId, 3);
    // The turn from 270 runs up to 360, then shows 0.
    press(132, 132);
    // Eight frames add 8 * 6 = 48 degrees, so the control stands near 318, well inside the turn.
    for (int i = 0; i < 8; ++i) idle();
    EXPECT_GT(node("ctlA")->getRotation(), 270.0f);
    // The count stays at 4 while the turn runs, giving it 360 as its target. It becomes 0 only on
    // arrival; wrapping at the press would send the control back from 270 towards 0.
    EXPECT_EQ(minigame.controls[0].angleId, 4);
    for (int i = 0; i < 10; ++i) idle();
    EXPECT_EQ(minigame.controls[0].angleId, 0);
    EXPECT_EQ(node("ctlA")->getRotation(), 0.0f);
}

// At speed 0 no frame adds any angle, so a turn that waited to reach its target would stay locked
// in rotation. The first update must jump to the full 90 degrees instead.
TEST_F(RightPlaceTest, AControlWithoutASpeedEndsItsTurnAtOnce) {
    settings(keys("", zone(0, "ctlA", "ctlB", 1, 2, "gem", 600, 300), "0"));
    RightPlaceMinigameViewExtension minigame;
    start(minigame);
    press(132, 132);
    idle();
    EXPECT_FALSE(minigame.controls[0].rotating);
    EXPECT_EQ(node("ctlA")->getRotation(), 90.0f);
}

TEST_F(RightPlaceTest, ADropThatFitsPlacesTheElementLocksItsControlsAndSolves) {
    settings(keys());
    RightPlaceMinigameViewExtension minigame;
    start(minigame);
    // One turn of A and two of B give the 1 and 2 that zone 0 asks for; C is left at 0 for zone 1.
    turn(100);
    turn(200);
    turn(200);
    dragTo(424, 424, 630, 330);
    EXPECT_TRUE(minigame.elements[0].placed);
    EXPECT_TRUE(minigame.zones[0].filled);
    EXPECT_TRUE(playing("put"));
    // The drop sets the element's state at once, but the node is checked only after an update has
    // carried the position over. The gem's corner lands on the zone's corner (600, 300), not where
    // it was let go at (606, 306).
    idle();
    EXPECT_EQ(node("gem")->getPosition().x, 600.0f);
    EXPECT_EQ(node("gem")->getPosition().y, 300.0f);
    EXPECT_EQ(frameOf("gem_face"), 20);
    // B also gates the key's zone, and is locked all the same; so is A.
    press(232, 132);
    press(132, 132);
    EXPECT_FALSE(minigame.controls[1].rotating);
    EXPECT_FALSE(minigame.controls[0].rotating);
    EXPECT_FALSE(minigame.isSolved());
    // The key's zone wants C at 0, which it shows: it is placed too, and the puzzle solved.
    dragTo(524, 424, 730, 330);
    EXPECT_TRUE(minigame.isSolved());
    EXPECT_TRUE(playing("finish"));
    // The finish time is 1 s, or 60 frames; one more covers rounding. Solved is true from the drop
    // on, finished only after this wait, and the wait makes no lock call.
    for (int i = 0; i < 61; ++i) idle();
    EXPECT_TRUE(minigame.finished);
    EXPECT_EQ(finishCalls(), 1u);
    EXPECT_TRUE(lockCalls().empty());
}

TEST_F(RightPlaceTest, DropsThatDoNotFitSwingHomeInFourTenthsOfASecond) {
    struct Case {
        const char* what;
        int turnsA;
        int32_t toX, toY;
        int32_t element;  // 0 gem, 1 key
    };
    // B is turned to 2 in each case, and A to 1 in all but the first, so there the angle alone is
    // wrong. In the second and fourth the angles suit the zone under the pointer and only the
    // element's name is wrong.
    for (const Case& c : {Case{"one control wrong", 0, 630, 330, 0}, Case{"another element's zone", 1, 730, 330, 0},
                          Case{"no zone", 1, 900, 600, 0}, Case{"the zone of the other element", 1, 630, 330, 1}}) {
        SCOPED_TRACE(c.what);
        settings(keys());
        RightPlaceMinigameViewExtension minigame;
        start(minigame);
        for (int i = 0; i < c.turnsA; ++i) turn(100);
        turn(200);
        turn(200);
        const int32_t from = c.element == 0 ? 424 : 524;
        dragTo(from, 424, c.toX, c.toY);
        RightPlaceMinigameViewExtension::Element& e = minigame.elements[static_cast<size_t>(c.element)];
        EXPECT_FALSE(e.placed);
        ASSERT_TRUE(e.moveAnimation);
        EXPECT_TRUE(e.moveAnimation->isPlaying());
        // Drawn in front of everything on the way.
        EXPECT_EQ(node(c.element == 0 ? "gem_face" : "key_face")->getPosZ(), -100000.0f);
        // Halfway, 150 units beside the middle of the straight way.
        const QX::Vector2f start{static_cast<float>(c.toX) - 24, static_cast<float>(c.toY) - 24};
        const QX::Vector2f home = e.home;
        const float dx = home.x - start.x, dy = home.y - start.y, length = std::sqrt(dx * dx + dy * dy);
        // The offset is the way's direction turned a quarter, (-dy, dx), scaled to 150. For the
        // first case the way runs from (606, 306) to (400, 400): dx = -206, dy = 94, length about
        // 226.4, middle (503, 353), so the bend is near (440.7, 216.5).
        const QX::Vector2f bend{start.x + dx / 2 - 150 * dy / length, start.y + dy / 2 + 150 * dx / length};
        const QX::Vector2f middle = e.moveAnimation->getParameterKey<QX::Vector2f>("Position", 1);
        EXPECT_NEAR(middle.x, bend.x, 1e-3f);
        EXPECT_NEAR(middle.y, bend.y, 1e-3f);
        EXPECT_FLOAT_EQ(e.moveAnimation->getTotalDuration(), 0.4f);
        // The two steps of 0.2 s land on the middle key and on the end, so the animation must
        // still play after the first and have stopped after the second.
        idle(0.2f);
        EXPECT_TRUE(e.moveAnimation->isPlaying());
        idle(0.2f);
        EXPECT_FALSE(e.moveAnimation->isPlaying());
        EXPECT_NEAR(e.pos.x, home.x, 1e-3f);
        EXPECT_NEAR(e.pos.y, home.y, 1e-3f);
        // The minigame is local to this pass of the loop while the view lives on, so the view must
        // drop its pointer before the object goes. Unloading then clears the scene for the next
        // case.
        view.extension = nullptr;
        view.unloadContent();
    }
}

// The drop point (640, 340) lies in both rects, 600..660 by 300..360 and 620..680 by 320..380, and
// both zones' angles fit at 0. Zone 0 wants the key, so the gem is refused there, and zone 1,
// which would take it, is not tried.
TEST_F(RightPlaceTest, OverlappingZonesTestOnlyTheFirst) {
    settings(keys("<finishTime v=\"1\"/>",
                  zone(0, "ctlA", "ctlB", 0, 0, "key", 600, 300) + zone(1, "ctlA", "ctlB", 0, 0, "gem", 620, 320)));
    RightPlaceMinigameViewExtension minigame;
    start(minigame);
    dragTo(424, 424, 640, 340);
    EXPECT_FALSE(minigame.elements[0].placed);
    EXPECT_FALSE(minigame.zones[1].filled);
}

TEST_F(RightPlaceTest, AnElementGrabbedOnItsWayHomeStopsAndFollowsThePointer) {
    settings(keys());
    RightPlaceMinigameViewExtension minigame;
    start(minigame);
    dragTo(424, 424, 900, 600);
    // A quarter of the 0.4 s way home, so the element is between the drop point and its home; its
    // rect has to follow the animation for the press below to hit it.
    idle(0.1f);
    const QX::Rect at = minigame.elements[0].rect;
    const int32_t x = static_cast<int32_t>((at.left + at.right) / 2),
                  y = static_cast<int32_t>((at.top + at.bottom) / 2);
    press(x, y);
    EXPECT_TRUE(minigame.elements[0].dragging);
    EXPECT_FALSE(minigame.elements[0].moveAnimation->isPlaying());
    move(1000, 700);
    // The pointer at (1000, 700) less half the 48-unit size gives (976, 676).
    EXPECT_EQ(minigame.elements[0].pos.x, 976.0f);
    EXPECT_EQ(minigame.elements[0].pos.y, 676.0f);
}

TEST_F(RightPlaceTest, ReentryKeepsTheAnglesAndThePlacedFrame) {
    settings(keys());
    RightPlaceMinigameViewExtension minigame;
    start(minigame);
    turn(100);
    turn(200);
    turn(200);
    dragTo(424, 424, 630, 330);
    // The scene's nodes are replaced but the minigame object survives, so what is kept must come
    // from its own fields. Rotation and frame are right as soon as it is activated, while the
    // position is checked after an update.
    view.deactivate();
    view.unloadContent();
    view.loadContent();
    activate();
    EXPECT_EQ(node("ctlB")->getRotation(), 180.0f);
    EXPECT_EQ(frameOf("gem_face"), 20);
    idle();
    EXPECT_EQ(node("gem")->getPosition().x, 600.0f);
    // Activation resolves the control names again; index 0 is ctlA, as before.
    EXPECT_EQ(minigame.zones[0].firstControlRef, 0);
}

TEST_F(RightPlaceTest, OnAViewAwayFromTheOriginTheElementsStayWhereTheyAreDrawn) {
    settings(keys());
    RightPlaceMinigameViewExtension minigame;
    start(minigame, kSettingsFile, {100, 50});
    // Several updates, because a view offset added to the node on each of them would show as
    // drift.
    for (int i = 0; i < 3; ++i) idle();
    EXPECT_EQ(node("gem")->getPosition().x, 400.0f);
    EXPECT_EQ(node("gem")->getPosition().y, 400.0f);
    // The rect is in screen units, 400 + 100, while the node keeps its position within the view.
    // The press and drag below therefore move the node by the pointer's own (100, 100).
    EXPECT_EQ(minigame.elements[0].rect.left, 500.0f);
    // Pressed where it is seen, it follows the pointer there.
    press(524, 474);
    EXPECT_TRUE(minigame.elements[0].dragging);
    move(624, 574);
    idle();
    EXPECT_EQ(node("gem")->getPosition().x, 500.0f);
    EXPECT_EQ(node("gem")->getPosition().y, 500.0f);
}

TEST_F(RightPlaceTest, MissingNodesAndControlsAreLoggedAndTheDefaultsHold) {
    settings("<controls v=\"dials\"/><elements v=\"elements\"/><activeZones>" +
             zone(0, "ctlA", "ctlQ", 0, 0, "gem", 600, 300) + "</activeZones>");
    QXTest::LogCapture log;
    RightPlaceMinigameViewExtension minigame;
    start(minigame);
    EXPECT_EQ(linesWith(log, "MINIGAME: Can't find node dials in "), 1u);
    EXPECT_EQ(linesWith(log, "Can't find control ctlQ"), 1u);
    EXPECT_FLOAT_EQ(minigame.finishTime, 5.0f);
    EXPECT_FLOAT_EQ(minigame.controlsW, 5.0f);
    EXPECT_EQ(minigame.blockFrame, 10);
    // Both angles asked for are 0, the count a control starts with, and the point is inside the
    // zone, yet a zone whose controls were not found must refuse the element.
    dragTo(424, 424, 630, 330);
    EXPECT_FALSE(minigame.elements[0].placed);
    // A second activation looks the controls up again and logs again, whereas the missing dials
    // node is not reported a second time.
    activate();
    EXPECT_EQ(linesWith(log, "Can't find control ctlQ"), 2u);
    EXPECT_EQ(linesWith(log, "MINIGAME: Can't find node dials in "), 1u);
}

TEST_F(RightPlaceTest, TheSolutionTurnsTheControlsAndCarriesEachElement) {
    settings(keys("<finishTime v=\"0\"/>"));
    RightPlaceMinigameViewExtension minigame;
    start(minigame);
    const std::vector<std::string> steps = minigame.solution();
    ASSERT_FALSE(steps.empty());
    // A has to show 1, so the solution opens with a press on its centre.
    EXPECT_EQ(steps[0], "press 132 132");
    // Played here as the scripted player would: one frame a step, a wait as idle frames.
    for (const std::string& s : steps) {
        std::istringstream words(s);
        std::string verb;
        words >> verb;
        if (verb == "wait") {
            float seconds = 0;
            words >> seconds;
            // The wait is rounded up to whole frames, so a turn or glide is never cut short before
            // the next step.
            for (float t = 0; t < seconds; t += 1.0f / 60.0f) idle();
            continue;
        }
        int32_t x = 0, y = 0;
        words >> x >> y;
        if (verb == "press") press(x, y);
        if (verb == "release") release(x, y);
        if (verb == "move") move(x, y);
    }
    // With a finish time of 0 no frames are needed after the last step.
    EXPECT_TRUE(minigame.finished);
}

}  // namespace
}  // namespace HOG::Testing
