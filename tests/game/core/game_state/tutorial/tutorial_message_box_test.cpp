// The tutorial box: loading its window and arrow, the layout beside the target, the button row, the
// view-change lock it holds once, the click filter and the hint press, the three actions, and a box
// without a window.
#include "game/core/game_state/tutorial/tutorial_message_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/function.h"
#include "tutorial_world.h"
#include "ui/ui_label.h"

using HOG::TutorialMessageBox;

namespace {

// Takes a tutorial box through its life in a fake world: load builds the window and arrow, show
// lays them out and takes the view-change lock, and a button action records its result, calls the
// callback and hides the box. The lock counter, the table of named actions and the list of window
// roots are shared with other users, so several tests check that the box gives back exactly what
// it took. This callback counts its calls, which tells one press from a repeated one.
class CountingCallback : public QX::IFunction {
public:
    void call() override { ++calls; }
    int calls = 0;
};

class TutorialMessageBoxTest : public HOG::Testing::TutorialWorld {};

TEST_F(TutorialMessageBoxTest, LoadsItsWindowWidgetsAndArrowAndStartsHidden) {
    auto box = makeBox();
    ASSERT_NE(box->window, nullptr);
    EXPECT_NE(box->buttonOk, nullptr);
    EXPECT_NE(box->buttonNext, nullptr);
    EXPECT_NE(box->buttonSkip, nullptr);
    EXPECT_NE(box->textLabel, nullptr);
    EXPECT_EQ(box->boxSize, QX::Vector2f(400, 200));
    EXPECT_FLOAT_EQ(box->arrowHeight, 30.0f);
    EXPECT_FLOAT_EQ(box->arrowWidth, 60.0f);
    ASSERT_NE(box->arrowSceneNode(), nullptr);
    // The pivot is the middle of the arrow: 15 is half of the 30 and 30 is half of the 60 checked
    // above.
    EXPECT_EQ(box->arrowSceneNode()->getPivot(), QX::Vector2f(15, 30));
    EXPECT_TRUE(box->arrowSceneNode()->isPlaying());
    // The box's diagonal is atan2(200, 400), about 26.57 degrees, and the side limit is what two
    // of these leave of 180, about 126.87. The layout depends on the box's proportions through
    // these angles.
    EXPECT_NEAR(box->diagonalAngle, std::atan2(200.0, 400.0) * 180.0 / 3.14159265358979, 1e-3);
    EXPECT_NEAR(box->sideLimitAngle, 180.0f - 2.0f * box->diagonalAngle, 1e-3);
    EXPECT_FALSE(box->window->visible && box->window->shown);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->lockMode, TutorialMessageBox::kLockNothing);
}

TEST_F(TutorialMessageBoxTest, MissingSettingsOrPiecesLeaveAnEmptyButSafeBox) {
    TutorialMessageBox none(links);
    EXPECT_FALSE(none.load("nowhere_xml"));
    EXPECT_EQ(none.window, nullptr);

    // A window without buttons, and an arrow scene without a node.
    files.addFile("bare_ui", "TutorialMessageBox = { id = 'bare', class = 'UIWidget' }");
    files.addFile("bare_xml", "<root><uiFile v='bare_ui'/><arrowScene v='empty'/></root>");
    TutorialMessageBox bare(links);
    // release() gives up ownership of the new root, so whoever calls the maker has to take it
    // over.
    bare.sceneMaker = [](const std::string&) { return QXTest::makeRoot("empty").release(); };
    ASSERT_TRUE(bare.load("bare_xml"));
    ASSERT_NE(bare.window, nullptr);
    EXPECT_EQ(bare.buttonOk, nullptr);
    EXPECT_EQ(bare.boxSize, QX::Vector2f(0, 0));
    EXPECT_EQ(bare.arrowHeight, 0.0f);
    // The worst case for the layout: a box of size zero, an arrow that was never found and buttons
    // the window does not have. The position must still be finite, as a division by the size could
    // make it infinite or not a number.
    bare.arrow = true;
    bare.targetPoint = {100, 100};
    bare.show(TutorialMessageBox::kButtonOk | TutorialMessageBox::kButtonSkip, nullptr);
    EXPECT_TRUE(std::isfinite(bare.window->position.x));
    EXPECT_TRUE(std::isfinite(bare.window->position.y));
    bare.btnOkClicked();
    EXPECT_FALSE(bare.isVisible());
}

// Without a window the box shows nothing, so it takes no lock, filters no click and presses no hint:
// a part waiting for its buttons would otherwise keep the player in the view for good.
TEST_F(TutorialMessageBoxTest, ABoxWithoutAWindowShowsNothingAndSaysSoOnce) {
    TutorialMessageBox box(links);
    box.targetTrigger = 3;
    box.targetItem = "key";
    box.show(TutorialMessageBox::kButtonSkip, nullptr);
    // The second show makes the count below meaningful: the missing window is logged once for the
    // box, not once per show.
    box.show(TutorialMessageBox::kButtonSkip, nullptr);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(services.viewChangeLock(), 0);
    EXPECT_TRUE(calls.empty());
    size_t told = 0;
    for (const std::string& line : log.lines()) told += line.find("the box has no window") != std::string::npos ? 1 : 0;
    EXPECT_EQ(told, 1u);
}

// Where the window and the arrow go: C = (800, 500), the box 400 x 200, the arrow 30 long.
TEST_F(TutorialMessageBoxTest, LaysTheBoxOutBetweenTheTargetAndTheScreensCentre) {
    struct Case {
        const char* what;
        std::optional<QX::Vector2f> trigger;  // the target trigger's centre
        QX::Vector2f point;
        bool arrow;
        QX::Vector2f window;
        QX::Vector2f arrowAt;
        float arrowAngle;
    };
    // To trace the second case: the box's centre lies 225 from the target towards the screen's
    // centre, at 1400 - 225 = 1175, and taking off half the box gives (975, 400). In the third,
    // 300 puts the centre at 1100 and the window at 900, while the arrow stands at 1400 - 80 - 15
    // = 1305. The first case has a point but neither trigger nor arrow, and such a point is
    // ignored.
    const Case cases[] = {
        {"centred without a target", std::nullopt, {1400, 500}, false, {600, 400}, {}, 0},
        // R = 200 + 25 to the left of the target.
        {"a trigger straight right", QX::Vector2f{1400, 500}, {}, false, {975, 400}, {}, 0},
        // R = 200 + 25 + 30 + 45; the arrow 80 from the target, its pivot's offset taken off.
        {"a point straight right with the arrow", std::nullopt, {1400, 500}, true, {900, 400}, {1305, 470}, 0},
        // half = 100: R = 125 + 75 above the target, the arrow turned down.
        {"a point straight below with the arrow", std::nullopt, {800, 900}, true, {600, 600}, {785, 790}, 90},
        {"a point straight left with the arrow", std::nullopt, {200, 500}, true, {300, 400}, {265, 470}, 180},
        // The direction from the centre to itself is 0: the box to its right, all finite.
        {"the target at the centre", QX::Vector2f{800, 500}, {}, false, {825, 400}, {}, 0},
    };
    auto box = makeBox();
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box->targetTrigger = -1;
        // -1 means no target trigger, and the id grows with each case so that the view never holds
        // two triggers with the same one.
        if (c.trigger) box->targetTrigger = addTrigger(HOG::TriggerType::Transition, ++id, *c.trigger).triggerId;
        box->targetPoint = c.point;
        box->arrow = c.arrow;
        box->show(TutorialMessageBox::kButtonSkip, nullptr);
        EXPECT_FLOAT_EQ(box->window->position.x, c.window.x);
        EXPECT_FLOAT_EQ(box->window->position.y, c.window.y);
        if (c.arrow) {
            EXPECT_NEAR(box->arrowSceneNode()->getPosition().x, c.arrowAt.x, 1e-3);
            EXPECT_NEAR(box->arrowSceneNode()->getPosition().y, c.arrowAt.y, 1e-3);
            EXPECT_NEAR(box->arrowSceneNode()->getRotation(), c.arrowAngle, 1e-3);
        }
        // The same box serves all the cases, so an arrow shown for one of them has to be switched
        // off again for the next.
        EXPECT_EQ(box->arrowSceneNode()->isEnabled(), c.arrow);
        box->hide();
    }
}

// Along a slant the box keeps off the target as well: 30 degrees below the right, the distance is
// measured to the box's lower edge, so the target stays outside it.
TEST_F(TutorialMessageBoxTest, ASlantingTargetStaysOutsideTheBox) {
    auto box = makeBox();
    for (const float degrees : {10.0f, 30.0f, 40.0f, 60.0f, 140.0f, 200.0f, 300.0f}) {
        SCOPED_TRACE(degrees);
        const float r = degrees / 180.0f * 3.14159265f;
        // The targets lie on an ellipse round the screen's centre, 500 wide and 400 high to each
        // side, with y growing downwards. At 40 degrees the point is about (1183, 757), below and
        // to the right.
        box->targetPoint = {800.0f + 500.0f * std::cos(r), 500.0f + 400.0f * std::sin(r)};
        box->arrow = true;
        box->show(TutorialMessageBox::kButtonSkip, nullptr);
        const QX::Vector2f at = box->window->position;
        const QX::Vector2f p = box->targetPoint;
        // The edges count as inside, so a box that just touches its target fails too.
        const bool inside = p.x >= at.x && p.x <= at.x + 400.0f && p.y >= at.y && p.y <= at.y + 200.0f;
        EXPECT_FALSE(inside) << "window at " << at.x << "," << at.y << " target " << p.x << "," << p.y;
        box->hide();
    }
}

// The row starts at half of what the button widths leave free, without counting the gaps: with
// buttons 100 wide in a window of 400, that is 150 for one, 100 for two and 50 for three. Each
// further button stands 115 to the right, its width plus the gap of 15. The top at 141 is 200 - 19
// - 40, the 40 being the button's height.
TEST_F(TutorialMessageBoxTest, PlacesTheButtonsOfTheMaskInARowAboveTheBottom) {
    struct Case {
        int32_t mask;
        QX::Vector2f ok, next, skip;  // (-1, -1): hidden
    };
    const QX::Vector2f hidden{-1, -1};
    const Case cases[] = {
        // Skip alone: centred, 19 above the window's lower edge.
        {TutorialMessageBox::kButtonSkip, hidden, hidden, {150, 141}},
        {TutorialMessageBox::kButtonOk | TutorialMessageBox::kButtonSkip, {100, 141}, hidden, {215, 141}},
        {TutorialMessageBox::kButtonNext | TutorialMessageBox::kButtonSkip, hidden, {100, 141}, {215, 141}},
        // OK, Next, Skip, 15 between.
        {TutorialMessageBox::kButtonOk | TutorialMessageBox::kButtonNext | TutorialMessageBox::kButtonSkip,
         {50, 141},
         {165, 141},
         {280, 141}},
    };
    auto box = makeBox();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        box->show(c.mask, nullptr);
        const std::pair<QX::UIWidget*, QX::Vector2f> buttons[] = {
            {box->buttonOk, c.ok}, {box->buttonNext, c.next}, {box->buttonSkip, c.skip}};
        for (const auto& [button, at] : buttons) {
            SCOPED_TRACE(button->name);
            EXPECT_EQ(button->visible != 0, at != hidden);
            // A hidden button has no place in the row, so its position is left unchecked.
            if (at != hidden) {
                EXPECT_EQ(button->position, at);
            }
        }
        box->hide();
    }
}

TEST_F(TutorialMessageBoxTest, ShowsItsTextAndSendsTheHintForItsItem) {
    auto box = makeBox();
    box->text = "Look around";
    box->show(TutorialMessageBox::kButtonSkip, nullptr);
    // The box holds its label as a general widget, so the text can be read only after a cast.
    auto* label = dynamic_cast<QX::UILabel*>(box->textLabel);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QX::toWideString("Look around"));
    EXPECT_TRUE(box->window->visible && box->window->shown);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"fill -1"}));  // no trigger takes clicks
    box->hide();

    box->targetItem = "demo_key";
    box->targetTrigger = 4;
    box->show(TutorialMessageBox::kButtonSkip, nullptr);
    // The record was last emptied before the hide above, so this list covers that hide as well as
    // the second show. The click filter is filled with the target trigger before the hint is
    // pressed.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"clear", "fill 4", "hint"}));
}

// The view-change lock is shared with the menu and the script: the box gives back only its own.
TEST_F(TutorialMessageBoxTest, HoldsOneViewChangeLockWhileUpAndNeverReleasesAnothers) {
    auto box = makeBox();
    box->show(TutorialMessageBox::kButtonOk, nullptr);
    // Showing a box that is already up must not raise the counter again, since a single hide could
    // then not bring it back to zero.
    box->show(TutorialMessageBox::kButtonOk, nullptr);
    EXPECT_EQ(services.viewChangeLock(), 1);
    EXPECT_TRUE(box->holdsViewLock());
    box->btnOkClicked();
    box->btnOkClicked();  // pressed again after the box hid
    EXPECT_EQ(services.viewChangeLock(), 0);

    services.raiseViewChangeLock();  // a script's lock
    box->show(TutorialMessageBox::kButtonOk, nullptr);
    EXPECT_EQ(services.viewChangeLock(), 2);
    box->btnOkClicked();
    // The button has already hidden the box, so this hide has nothing to give back. Lowering the
    // counter again would take away the script's lock and leave 0 instead of 1.
    box->hide();
    EXPECT_EQ(services.viewChangeLock(), 1);
    EXPECT_FALSE(box->holdsViewLock());
}

TEST_F(TutorialMessageBoxTest, EachButtonRecordsItselfCallsThePartAndHidesTheBox) {
    auto box = makeBox();
    CountingCallback callback;
    struct Case {
        const char* action;
        int32_t result;
    };
    const Case cases[] = {{"btnOkClicked", TutorialMessageBox::kButtonOk},
                          {"btnNextClicked", TutorialMessageBox::kButtonNext},
                          {"btnSkipClicked", TutorialMessageBox::kButtonSkip}};
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // The mask leaves out Next, yet its action is tried as well: the actions are found by name
        // and work whether or not their button is shown.
        box->show(TutorialMessageBox::kButtonOk | TutorialMessageBox::kButtonSkip, &callback);
        QX::ILexBinder* binder = actions.findFunction(c.action);
        ASSERT_NE(binder, nullptr);
        binder->invoke();
        EXPECT_EQ(box->result, c.result);
        EXPECT_EQ(callback.calls, ++expected);
        EXPECT_FALSE(box->isVisible());
        EXPECT_FALSE(box->window->visible && box->window->shown);
        EXPECT_EQ(services.viewChangeLock(), 0);
    }
}

// The names of the actions are shared, so a second box gets its own window but must not take them
// over. When it goes, the first box's actions have to stay in place, and they vanish only with the
// first box itself.
TEST_F(TutorialMessageBoxTest, OnlyTheFirstBoxOwnsTheActionsAndGivesThemBackWithItsWindow) {
    const size_t roots = ui.roots().size();
    auto first = makeBox();
    {
        auto second = makeBox();
        EXPECT_EQ(ui.roots().size(), roots + 2);
    }
    EXPECT_EQ(ui.roots().size(), roots + 1);
    ASSERT_NE(actions.findFunction("btnOkClicked"), nullptr);
    first->show(TutorialMessageBox::kButtonOk, nullptr);
    actions.findFunction("btnOkClicked")->invoke();
    EXPECT_EQ(first->result, TutorialMessageBox::kButtonOk);
    first.reset();
    EXPECT_EQ(ui.roots().size(), roots);
    EXPECT_EQ(actions.findFunction("btnOkClicked"), nullptr);
}

// The lock mode is separate from the box being visible: hiding keeps the notebook locked, and it
// is freed when another mode is set.
TEST_F(TutorialMessageBoxTest, TheNotebookLockFollowsTheLockMode) {
    auto box = makeBox();
    box->setLockMode(TutorialMessageBox::kLockNotebook);
    EXPECT_TRUE(notebookLocked);
    box->hide();
    EXPECT_TRUE(notebookLocked) << "hiding leaves the lock mode";
    box->setLockMode(TutorialMessageBox::kLockInGameUI);
    EXPECT_FALSE(notebookLocked);
}

TEST_F(TutorialMessageBoxTest, WorksWithoutTheGame) {
    // Built without links, the box has no services, window or actions to reach, so each call has
    // to cope with their absence.
    TutorialMessageBox box;
    box.show(TutorialMessageBox::kButtonOk, nullptr);
    box.btnOkClicked();
    box.setLockMode(TutorialMessageBox::kLockNotebook);
    EXPECT_FALSE(box.isVisible());
}

// Since y grows downwards, 90 degrees points below, which matches the arrow angle in the layout
// test. Negative angles are turned into the range from 0 up to 360, so (10, -10) gives 315 and not
// -45. Two equal points have no direction and give 0.
TEST(TutorialDirectionAngleTest, GivesDegreesFromZeroToBelow360) {
    struct Case {
        QX::Vector2f to;
        float degrees;
    };
    const Case cases[] = {{{10, 0}, 0},   {{0, 10}, 90},    {{-10, 0}, 180}, {{0, -10}, 270},
                          {{10, 10}, 45}, {{10, -10}, 315}, {{0, 0}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.to.x) + "," + std::to_string(c.to.y));
        EXPECT_NEAR(HOG::tutorialDirectionAngle({0, 0}, c.to), c.degrees, 1e-4);
    }
}

}  // namespace
