// The scroll area: finding its bar, measuring and clipping, shifting children by the bar or by its
// own scroll, the kinetic glide (the same end at 30 and 144 frames a second), the wheel and its keys.
#include "ui/ui_scroll_area.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/scrolling_world.h"
#include "engine/ui/ui_probe.h"
#include "ui/ui_progress_bar.h"

namespace {

using uitest::Probe;
using uitest::ScrollingWorld;

// A root panel at (10, 20) holding a vertical area of visible size 100 x 200 at (0, 30) whose one child
// is `content` high, and a progress bar "scroller" beside it.
struct Panel {
    // The root belongs to the UI manager and the children hang under it, so the pointers kept here
    // own nothing. A Panel going out of scope leaves its widgets registered until removeWidget is
    // called on the root.
    Panel(ScrollingWorld& world, float content, bool withBar) {
        auto made = std::make_unique<QX::UIWidget>("panel", nullptr);
        root = made.get();
        world.ui.registerRoot(made.release());
        root->position = {10, 20};
        area = uitest::addChild(root, std::make_unique<QX::UIScrollArea>("area", root));
        // A new area starts with orientation 1, so a vertical one has to be switched to 0 before
        // its first update.
        area->orientation = 0;
        area->position = {0, 30};
        area->visibleSize = {100, 200};
        // The bar widget is made in either case. Without the name the area does not link to it and
        // uses its own scroll instead.
        if (withBar) area->barName = "scroller";
        item = uitest::addProbe(area, "item");
        item->size = {100, content};
        bar = uitest::addChild(root, std::make_unique<QX::UIProgressBar>("scroller", root));
    }
    QX::UIWidget* root = nullptr;
    QX::UIScrollArea* area = nullptr;
    Probe* item = nullptr;
    QX::UIProgressBar* bar = nullptr;
};

TEST(UIScrollAreaTest, FirstLayoutFindsTheBarMeasuresAndClips) {
    ScrollingWorld world;
    Panel p(world, 500, true);
    // The first layout links the bar and sets it back to 0, so a leftover value cannot shift the
    // content before the user has scrolled.
    p.bar->value = 0.7f;
    p.area->update(0.0f);
    EXPECT_EQ(p.area->layoutDone, 1);
    EXPECT_EQ(p.area->bar, p.bar);
    EXPECT_FLOAT_EQ(p.bar->value, 0.0f);
    EXPECT_FLOAT_EQ(p.area->contentHeight, 500.0f);
    EXPECT_FLOAT_EQ(p.area->contentWidth, 100.0f);
    // The clip is in screen coordinates: left 10 + 0, top 20 + 30 = 50, then the visible 100 x 200
    // gives right 110 and bottom 250. The area passes the same rectangle on to its child.
    const QX::UIClipRect expected{10, 50, 110, 250};
    for (QX::UIWidget* w : {static_cast<QX::UIWidget*>(p.area), static_cast<QX::UIWidget*>(p.item)}) {
        EXPECT_EQ(w->clipEnabled, 1);
        EXPECT_FLOAT_EQ(w->clipRect.left, expected.left);
        EXPECT_FLOAT_EQ(w->clipRect.top, expected.top);
        EXPECT_FLOAT_EQ(w->clipRect.right, expected.right);
        EXPECT_FLOAT_EQ(w->clipRect.bottom, expected.bottom);
    }
}

TEST(UIScrollAreaTest, BarIsSearchedInParentThenGrandparentThenRoots) {
    ScrollingWorld world;
    // In the grandparent's subtree only.
    {
        Panel p(world, 500, true);
        // The parent of this inner area is the outer area, which has no scroller below it. The
        // search has to go one level up, to the panel, where the bar is a sibling of the outer
        // area.
        auto* inner = uitest::addChild(p.area, std::make_unique<QX::UIScrollArea>("inner", p.area));
        inner->barName = "scroller";
        inner->update(0.0f);
        EXPECT_EQ(inner->bar, p.bar);
    }
    // An area without a parent looks through every root.
    {
        // The panel from the block above is still registered, and its scroller is what this search
        // finds. Removing that panel first would leave nothing to link to.
        auto made = std::make_unique<QX::UIScrollArea>("loose", nullptr);
        QX::UIScrollArea* loose = made.get();
        loose->barName = "scroller";
        world.ui.registerRoot(made.release());
        loose->update(0.0f);
        ASSERT_NE(loose->bar, nullptr);
        EXPECT_EQ(loose->bar->name, "scroller");
    }
    // A widget of that name that is no progress bar counts as none.
    {
        Panel p(world, 500, false);
        // The name matches the probe, which is a widget but not a progress bar, so the link stays
        // null. The wheel message must then cope with having no bar.
        p.area->barName = "item";
        p.area->update(0.0f);
        EXPECT_EQ(p.area->bar, nullptr);
        EXPECT_EQ(p.area->processMessage(8), 1);
    }
}

TEST(UIScrollAreaTest, BarValueShiftsEveryChildOverTheExtent) {
    ScrollingWorld world;
    Panel p(world, 500, true);
    auto* second = uitest::addProbe(p.area, "second");
    second->position = {0, 40};
    p.area->update(0.0f);
    // The hidden extent is 500 - 200 = 300, so the value 0.5 shifts every child up by 150. The
    // second child keeps its own 40 px start and ends at -110.
    p.bar->value = 0.5f;
    p.area->update(0.0f);
    EXPECT_FLOAT_EQ(p.item->position.y, -150.0f);
    EXPECT_FLOAT_EQ(second->position.y, 40.0f - 150.0f);
    EXPECT_FLOAT_EQ(p.item->position.x, 0.0f);
    // The bar's value is not written by the area.
    EXPECT_FLOAT_EQ(p.bar->value, 0.5f);
    // Going back to 0.25 must land on 300 x 0.25 = 75. The shift follows from the bar's value and
    // does not add up from frame to frame.
    p.bar->value = 0.25f;
    p.area->update(0.0f);
    EXPECT_FLOAT_EQ(p.item->position.y, -75.0f);
}

TEST(UIScrollAreaTest, ContentThatFitsNeverMovesAndResetsItsBar) {
    ScrollingWorld world;
    // The content is 50 px shorter than the view. An unchecked extent of -50 would push the child
    // down by 25 at half progress.
    Panel p(world, 150, true);
    p.area->update(0.0f);
    for (int frame = 0; frame < 3; ++frame) {
        // The bar is moved again in each frame, because the reset has to happen in every update
        // and not just in the first layout.
        p.bar->value = 0.5f;
        p.area->update(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(p.item->position.y, 0.0f);
        EXPECT_FLOAT_EQ(p.bar->value, 0.0f);
    }
}

TEST(UIScrollAreaTest, OwnScrollIsInPixelsAndClampedToTheContent) {
    ScrollingWorld world;
    struct Case {
        float scroll;
        float expected;
    };
    // Without a bar the limit is the whole content height of 500, not the extent of 300 that a bar
    // covers, so 900 ends at 500. Negative values and NaN end at 0.
    const Case cases[] = {{120, -120}, {-5, 0}, {900, -500}, {std::nanf(""), 0}};
    for (const Case& c : cases) {
        Panel p(world, 500, false);
        // The first update measures the content, and the clamp needs that height.
        p.area->update(0.0f);
        p.area->setScroll(c.scroll);
        p.area->update(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(p.item->position.y, c.expected) << c.scroll;
        world.ui.removeWidget(p.root);
    }
}

TEST(UIScrollAreaTest, HorizontalAreaShiftsAlongX) {
    ScrollingWorld world;
    Panel p(world, 50, false);
    // The orientation and the wide child are set before the first update, so the layout already
    // measures along x. The shift must then leave y alone.
    p.area->orientation = 1;
    p.item->size = {400, 50};
    p.area->update(0.0f);
    p.area->setScroll(60);
    p.area->update(0.0f);
    EXPECT_FLOAT_EQ(p.item->position.x, -60.0f);
    EXPECT_FLOAT_EQ(p.item->position.y, 0.0f);
}

// Runs a kinetic area toward its target for `seconds` at `fps`, returning the child's y per frame.
std::vector<float> glide(ScrollingWorld& world, float fps, float seconds, float target, bool fast = false) {
    // Each run gets a fresh panel, since positions and scroll left by an earlier run would spoil
    // the comparison.
    Panel p(world, 1000, false);
    p.area->kinetic = 1;
    p.area->kineticSpeed = 200;
    p.area->update(0.0f);
    p.area->setScroll(target);
    p.area->fastScroll = fast ? 1 : 0;
    std::vector<float> ys;
    // Rounded and not truncated, because a product that falls just under a whole number would lose
    // a frame, and the speed test reads the first entry of a run one frame long.
    const int frames = static_cast<int>(std::lround(fps * seconds));
    for (int i = 0; i < frames; ++i) {
        p.area->update(1.0f / fps);
        ys.push_back(p.item->position.y);
    }
    world.ui.removeWidget(p.root);
    return ys;
}

TEST(UIScrollAreaTest, KineticScrollEndsAtTheSamePlaceAt30And144FramesASecond) {
    ScrollingWorld world;
    // The two targets cover both parts of the glide: 300 starts at full speed and slows down over
    // the last 200 px, while 7.5 lies in the slow part from the start. The far one needs about 2.5
    // seconds, so 4 are enough.
    for (const float target : {300.0f, 7.5f}) {
        const std::vector<float> slow = glide(world, 30, 4, target);
        const std::vector<float> quick = glide(world, 144, 4, target);
        // The end is compared for equality, so the glide has to land on its target and not merely
        // come close to it.
        EXPECT_FLOAT_EQ(slow.back(), -target);
        EXPECT_FLOAT_EQ(quick.back(), -target);
        for (const std::vector<float>* run : {&slow, &quick}) {
            float last = 0.0f;
            for (float y : *run) {
                ASSERT_LE(y, last);     // never back
                ASSERT_GE(y, -target);  // never past
                last = y;
            }
        }
    }
}

TEST(UIScrollAreaTest, GlideSpeedGrowsWithTheRemainingDistance) {
    // A run of 0.1 s at 10 frames a second is a single frame, so the first entry is the starting
    // speed times 0.1: full speed gives 200 x 0.1 = 20 px.
    ScrollingWorld world;
    // Far away: the full speed, 200 px/s; fast scroll triples it.
    EXPECT_NEAR(glide(world, 10, 0.1f, 500)[0], -20.0f, 1e-3f);
    EXPECT_NEAR(glide(world, 10, 0.1f, 500, true)[0], -60.0f, 1e-3f);
    // 50 px off: sqrt(50 / 200) x 200 = 100 px/s.
    EXPECT_NEAR(glide(world, 10, 0.1f, 50)[0], -10.0f, 1e-3f);
}

TEST(UIScrollAreaTest, FastScrollEndsWhenAFrameMovesLessThanATenth) {
    ScrollingWorld world;
    Panel p(world, 1000, false);
    p.area->kinetic = 1;
    p.area->kineticSpeed = 200;
    p.area->update(0.0f);
    p.area->setScroll(30);
    p.area->fastScroll = 1;
    int frames = 0;
    // The area clears the flag by itself once its steps are small enough. The frame limit makes a
    // flag that never clears fail the test instead of hanging it.
    while (p.area->fastScroll && frames < 1000) {
        p.area->update(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_EQ(p.area->fastScroll, 0);
    EXPECT_FLOAT_EQ(p.item->position.y, -30.0f);
    EXPECT_FALSE(p.area->isMoving());
}

TEST(UIScrollAreaTest, IsMovingOnlyWhileKineticAndAway) {
    ScrollingWorld world;
    Panel p(world, 1000, false);
    p.area->update(0.0f);
    // The target is written directly, without setScroll. A distance of 400 px alone does not count
    // as moving while kinetic is off.
    p.area->targetScroll = 400;
    EXPECT_FALSE(p.area->isMoving());
    p.area->kinetic = 1;
    p.area->kineticSpeed = 100;
    EXPECT_TRUE(p.area->isMoving());
    // Only 0.05 px are left, which counts as having arrived. Without such a margin a tiny
    // remainder could keep the area moving.
    p.area->scroll = 399.95f;
    EXPECT_FALSE(p.area->isMoving());
}

TEST(UIScrollAreaTest, KineticWithoutSpeedSnapsToTheTarget) {
    ScrollingWorld world;
    // Neither speed can drive a glide: the slowing rule takes the root of distance over speed,
    // which is infinite for 0 and NaN for a negative speed. The area has to go straight to its
    // target on the next update.
    for (const float speed : {0.0f, -3.0f}) {
        Panel p(world, 1000, false);
        p.area->kinetic = 1;
        p.area->kineticSpeed = speed;
        p.area->update(0.0f);
        p.area->setScroll(250);
        p.area->update(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(p.area->scroll, 250.0f);
        EXPECT_FLOAT_EQ(p.item->position.y, -250.0f);
        world.ui.removeWidget(p.root);
    }
}

TEST(UIScrollAreaTest, LinkedBarDrivesAKineticAreaWithOneWarning) {
    ScrollingWorld world;
    Panel p(world, 500, true);
    p.area->kinetic = 1;
    p.area->kineticSpeed = 100;
    p.area->targetScroll = 0;
    p.area->update(0.0f);
    // The bar asks for 300 x 0.5 = 150 px at once. A glide at 100 px/s would cover less than 2 px
    // in one of these frames, so the two cannot be confused.
    p.bar->value = 0.5f;
    p.area->update(1.0f / 60.0f);
    p.area->update(1.0f / 60.0f);
    // The children follow the bar at once, not the area's own glide.
    EXPECT_FLOAT_EQ(p.item->position.y, -150.0f);
    EXPECT_FALSE(p.area->isMoving());
    int warnings = 0;
    for (const std::string& line : world.log.lines())
        warnings += line.find("kinetic flag is ignored") != std::string::npos;
    // Two updates ran with the bar moved, so a count of one shows that the warning is not repeated
    // every frame.
    EXPECT_EQ(warnings, 1);
}

TEST(UIScrollAreaTest, WheelStepsTheBar) {
    ScrollingWorld world;
    Panel p(world, 500, true);
    p.area->update(0.0f);
    // Message 8 steps the bar forward and 7 steps it back, by the bar's own default step: 0, 0.15,
    // 0.30, 0.15. Message 2, which starts a drag on a bar, changes nothing here, and the area
    // returns 1 for all of them.
    EXPECT_EQ(p.area->processMessage(8), 1);
    EXPECT_FLOAT_EQ(p.bar->value, 0.15f);
    EXPECT_EQ(p.area->processMessage(8), 1);
    EXPECT_EQ(p.area->processMessage(7), 1);
    EXPECT_FLOAT_EQ(p.bar->value, 0.15f);
    EXPECT_EQ(p.area->processMessage(2), 1);
    EXPECT_FLOAT_EQ(p.bar->value, 0.15f);
}

TEST(UIScrollAreaTest, UpdateContentSizeResetsTheScrollButLeavesChildren) {
    ScrollingWorld world;
    Panel p(world, 500, false);
    p.area->update(0.0f);
    p.area->setScroll(100);
    p.area->update(0.0f);
    // A target that differs from the scroll shows that the reset covers scroll and lastScroll but
    // leaves the target as it was.
    p.area->targetScroll = 42;
    p.item->size.y = 800;
    // The child still stands at -100 from the earlier scroll and is now 800 high, so the measured
    // height is 800 - 100 = 700. Measuring while scrolled therefore gives less than the child's
    // full size.
    p.area->updateContentSize();
    EXPECT_FLOAT_EQ(p.area->scroll, 0.0f);
    EXPECT_FLOAT_EQ(p.area->lastScroll, 0.0f);
    EXPECT_FLOAT_EQ(p.area->targetScroll, 42.0f);
    EXPECT_FLOAT_EQ(p.item->position.y, -100.0f);
    // Measured from the area's position: the child now reaches 700 below it.
    EXPECT_FLOAT_EQ(p.area->contentHeight, 700.0f);
}

TEST(UIScrollAreaTest, ReadsItsKeysFromTheTable) {
    ScrollingWorld world;
    world.addTable("ui.lua", "area", R"({
        id = "area", class = "UIScrollArea", progressBar = "bar", size = {120, 80}, orientation = "hor",
        kinetic = 1, kineticSpeed = 300,
    })");
    world.addTable("ui.lua", "other", R"({ id = "other", class = "UIScrollArea", orientation = "horizontal" })");
    auto* a = dynamic_cast<QX::UIScrollArea*>(world.load("ui.lua", "area"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getType(), 0);
    EXPECT_EQ(a->barName, "bar");
    // The size key fills visibleSize here, while the widget's own size stays at zero.
    EXPECT_EQ(a->visibleSize, (QX::Vector2f{120, 80}));
    EXPECT_EQ(a->size, (QX::Vector2f{0, 0}));
    EXPECT_EQ(a->orientation, 1);
    EXPECT_EQ(a->kinetic, 1);
    EXPECT_FLOAT_EQ(a->kineticSpeed, 300.0f);
    auto* b = dynamic_cast<QX::UIScrollArea*>(world.load("ui.lua", "other"));
    ASSERT_NE(b, nullptr);
    // Only the exact word "hor" selects the horizontal direction; "horizontal" falls back to 0, as
    // any mismatch would go unnoticed.
    EXPECT_EQ(b->orientation, 0);
    EXPECT_EQ(b->kinetic, 0);
    EXPECT_FLOAT_EQ(b->kineticSpeed, 0.0f);
    // An area made in code starts horizontal, unlike one read from a table whose orientation is
    // not "hor".
    EXPECT_EQ(QX::UIScrollArea("made", nullptr).orientation, 1);
}

}  // namespace
