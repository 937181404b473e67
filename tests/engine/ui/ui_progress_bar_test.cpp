// The progress bar: clamped values, steps, the cut bar and the thumb, drags, the kinetic glide at any
// frame rate, tracks of no length, and the keys of its table.
#include "ui/ui_progress_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/scrolling_world.h"

namespace {

using uitest::ScrollingWorld;

// A bar widget of 200 x 20 at (100, 50) with a bar picture and, optionally, a 20 x 20 thumb.
struct Slider {
    // Registering hands the bar over to the UI manager, so p is only a borrowed pointer. Tests
    // that build several sliders in one world remove each with removeWidget before making the
    // next.
    explicit Slider(ScrollingWorld& world, bool vertical = false, bool withBar = true) {
        auto made = std::make_unique<QX::UIProgressBar>("slider", nullptr);
        p = made.get();
        world.ui.registerRoot(made.release());
        p->position = {100, 50};
        p->size = vertical ? QX::Vector2f{20, 200} : QX::Vector2f{200, 20};
        p->orientation = vertical ? 1 : 0;
        // The two names must match the pictures added below, because update looks the parts up by
        // name among the children.
        p->barName = "bar";
        p->thumbName = "thumb";
        // The source does not begin at the picture's origin, so a cut that forgot the 8 or the 4
        // would give a wrong edge: a 100 px horizontal cut has to end at 108, not at 100.
        const QX::Rect source = vertical ? QX::Rect(4, 8, 24, 208) : QX::Rect(8, 4, 208, 24);
        bar = world.addPicture(p, "bar", p->size, source, withBar);
        thumb = world.addPicture(p, "thumb", QX::Vector2f{20, 20}, QX::Rect(0, 0, 20, 20));
    }
    QX::UIProgressBar* p = nullptr;
    QX::UISprite* bar = nullptr;
    QX::UISprite* thumb = nullptr;
};

TEST(UIProgressBarTest, SetProgressClampsAndKineticMovesOnlyTheTarget) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float input;
        float expected;
    };
    // NaN has a case of its own because it fails every comparison, so a clamp built on plain
    // less-than tests could let it through. It has to come out as 0.
    const Case cases[] = {{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.3f, 0.3f}, {nan, 0.0f}};
    for (const Case& c : cases) {
        QX::UIProgressBar still("still", nullptr);
        still.setProgress(c.input);
        EXPECT_FLOAT_EQ(still.value, c.expected) << c.input;
        // With kinetic set, setProgress may touch only targetValue and the shown value must stay
        // at 0.4. setProgressNow writes both, so no glide is left over afterwards.
        QX::UIProgressBar gliding("gliding", nullptr);
        gliding.kinetic = 1;
        gliding.value = 0.4f;
        gliding.setProgress(c.input);
        EXPECT_FLOAT_EQ(gliding.value, 0.4f) << c.input;
        EXPECT_FLOAT_EQ(gliding.targetValue, c.expected) << c.input;
        gliding.setProgressNow(c.input);
        EXPECT_FLOAT_EQ(gliding.value, c.expected) << c.input;
        EXPECT_FLOAT_EQ(gliding.targetValue, c.expected) << c.input;
    }
}

TEST(UIProgressBarTest, StepsStartFromTheValueNotTheTarget) {
    QX::UIProgressBar p("p", nullptr);
    p.kinetic = 1;
    p.value = 0.5f;
    p.targetValue = 0.9f;
    p.stepForward();
    EXPECT_FLOAT_EQ(p.targetValue, 0.65f);
    EXPECT_FLOAT_EQ(p.value, 0.5f);
    p.stepBackward();
    EXPECT_FLOAT_EQ(p.targetValue, 0.35f);

    // Without kinetic a step writes the value at once and is clamped: 0.1 - 0.15 becomes 0, and
    // 0.95 + 0.15 becomes 1.
    QX::UIProgressBar q("q", nullptr);
    q.value = 0.1f;
    q.stepBackward();
    EXPECT_FLOAT_EQ(q.value, 0.0f);
    q.value = 0.95f;
    q.stepForward();
    EXPECT_FLOAT_EQ(q.value, 1.0f);
}

TEST(UIProgressBarTest, CutsTheBarFromItsEndSide) {
    ScrollingWorld world;
    for (const bool vertical : {false, true}) {
        Slider s(world, vertical);
        // The offsets take 10 px off each end, so progress covers 200 - 20 = 180 px. The visible
        // length is the start offset plus the covered part: 10 + 180 x 0.5 = 100.
        s.p->lrOffsets = {10, 10};
        s.p->setProgress(0.5f);
        s.p->update(0.0f);
        ASSERT_EQ(s.p->bar, s.bar);
        const QX::Rect cut = s.bar->sprite()->getSourceRect();
        if (!vertical) {
            EXPECT_FLOAT_EQ(s.bar->sprite()->size.x, 100.0f);
            EXPECT_FLOAT_EQ(s.bar->sprite()->size.y, 20.0f);
            // Only the far edge moves: the source's left edge 8 plus the visible 100 gives 108.
            // The picture is cropped at its own scale, not squeezed into the shorter size.
            EXPECT_EQ(cut, QX::Rect(8, 4, 8 + 10 + (200 - 20) * 0.5f, 24));
        } else {
            EXPECT_FLOAT_EQ(s.bar->sprite()->size.x, 20.0f);
            EXPECT_FLOAT_EQ(s.bar->sprite()->size.y, 100.0f);
            EXPECT_EQ(cut, QX::Rect(4, 8, 24, 8 + 10 + (200 - 20) * 0.5f));
        }
        // The widget's own size stays.
        EXPECT_EQ(s.bar->size, vertical ? QX::Vector2f(20, 200) : QX::Vector2f(200, 20));
        // Cut from the source as it was first seen, not from the last cut; the end part never shows.
        s.p->setProgress(1.0f);
        s.p->update(0.0f);
        // Full progress shows 10 + 180 = 190 px, and the source edge is 8 + 190 = 198. Had the
        // second cut started from the 100 px left by the first, it could not grow back to this
        // length.
        EXPECT_FLOAT_EQ(vertical ? s.bar->sprite()->size.y : s.bar->sprite()->size.x, 190.0f);
        EXPECT_FLOAT_EQ(vertical ? s.bar->sprite()->getSourceRect().bottom : s.bar->sprite()->getSourceRect().right,
                        198.0f);
        // At zero the start part stays visible, so the length is 10 and not 0.
        s.p->setProgress(0.0f);
        s.p->update(0.0f);
        EXPECT_FLOAT_EQ(vertical ? s.bar->sprite()->size.y : s.bar->sprite()->size.x, 10.0f);
        world.ui.removeWidget(s.p);
    }
}

TEST(UIProgressBarTest, ThumbStaysOnTheTrack) {
    ScrollingWorld world;
    struct Case {
        float value;
        float start;
        float expected;
    };
    // Track 200 with no offsets; with start 30 and end 10 the track is 160.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 90.0f}, {1.0f, 0.0f, 190.0f}, {0.0f, 30.0f, 30.0f}, {1.0f, 30.0f, 150.0f}};
    // The thumb is 20 long and sits half its length behind the progress point, but never before
    // the start offset. Without offsets 200 x 0.5 - 10 = 90. With them 160 x 1 - 10 = 150, and at
    // value 0 the result -10 is raised to the start, 30.
    for (const bool vertical : {false, true}) {
        for (const Case& c : cases) {
            Slider s(world, vertical);
            s.p->lrOffsets = {c.start, c.start > 0 ? 10.0f : 0.0f};
            // The 7 is a marker on both axes. Along the track it must be overwritten, and across
            // the track it must survive, since the thumb's cross position belongs to the layout.
            s.thumb->position = {7, 7};
            s.p->setProgress(c.value);
            s.p->update(0.0f);
            EXPECT_FLOAT_EQ(vertical ? s.thumb->position.y : s.thumb->position.x, c.expected)
                << c.value << " " << c.start << " " << vertical;
            EXPECT_FLOAT_EQ(vertical ? s.thumb->position.x : s.thumb->position.y, 7.0f);
            world.ui.removeWidget(s.p);
        }
    }
}

TEST(UIProgressBarTest, MissingOrSpritelessPartsAreLeftAlone) {
    ScrollingWorld world;
    // Two different gaps are tested: the bar widget exists but has no sprite, and the thumb name
    // matches no child. The first is still linked, the second stays null, and update must get
    // through both without touching a sprite.
    Slider s(world, false, false);
    s.p->thumbName = "nothing";
    s.p->setProgress(0.5f);
    s.p->update(0.0f);
    EXPECT_EQ(s.p->bar, s.bar);
    EXPECT_EQ(s.bar->sprite(), nullptr);
    EXPECT_EQ(s.p->thumb, nullptr);
    EXPECT_FLOAT_EQ(s.p->value, 0.5f);
}

TEST(UIProgressBarTest, DragSetsTheValueAndHoldsTheCapture) {
    ScrollingWorld world;
    Slider s(world);
    s.p->update(0.0f);  // measures the track: 200
    // The track begins at the widget's x of 100, so the mouse at 150 is 50 px along it and 50 /
    // 200 = 0.25.
    world.moveMouse({100 + 50, 60});
    // Message 2 starts the drag and takes the capture, message 3 ends it. In between, update turns
    // the mouse position into the value.
    EXPECT_EQ(s.p->processMessage(2), 0);
    EXPECT_EQ(world.ui.getCaptured(), s.p);
    s.p->update(0.0f);
    EXPECT_FLOAT_EQ(s.p->value, 0.25f);
    // Past either end the value stays in 0..1.
    world.moveMouse({20, 60});
    s.p->update(0.0f);
    EXPECT_FLOAT_EQ(s.p->value, 0.0f);
    world.moveMouse({900, 60});
    s.p->update(0.0f);
    EXPECT_FLOAT_EQ(s.p->value, 1.0f);
    EXPECT_EQ(s.p->processMessage(3), 0);
    EXPECT_EQ(s.p->dragging, 0);
    EXPECT_EQ(world.ui.getCaptured(), nullptr);
    // A drag still running would read this position as 0.25 again, so the value staying at 1.0
    // shows that the release ended it.
    world.moveMouse({150, 60});
    s.p->update(0.0f);
    EXPECT_FLOAT_EQ(s.p->value, 1.0f);
}

TEST(UIProgressBarTest, DragLeavesAnotherWidgetsCapture) {
    ScrollingWorld world;
    Slider s(world);
    // The capture is already held by another widget. The drag still starts, but it must neither
    // take the capture over nor clear it on release.
    world.ui.setCaptured(s.bar);
    s.p->processMessage(2);
    EXPECT_EQ(s.p->dragging, 1);
    EXPECT_EQ(world.ui.getCaptured(), s.bar);
    s.p->processMessage(3);
    EXPECT_EQ(world.ui.getCaptured(), s.bar);
}

TEST(UIProgressBarTest, LockedBarIgnoresDragsButFollowsSetProgress) {
    ScrollingWorld world;
    Slider s(world);
    s.p->locked = 1;
    s.p->update(0.0f);
    // This position would give 150 / 200 = 0.75 if the drag were accepted, so a value of 0 proves
    // the lock. The lock stops user input only: setProgress from code still works.
    world.moveMouse({250, 60});
    EXPECT_EQ(s.p->processMessage(2), 0);
    EXPECT_EQ(s.p->dragging, 0);
    EXPECT_EQ(world.ui.getCaptured(), nullptr);
    s.p->update(0.0f);
    EXPECT_FLOAT_EQ(s.p->value, 0.0f);
    s.p->setProgress(0.6f);
    s.p->update(0.0f);
    EXPECT_FLOAT_EQ(s.p->value, 0.6f);
}

TEST(UIProgressBarTest, KineticGlideNeverPassesItsTargetAtAnyFrameRate) {
    ScrollingWorld world;
    // The 0.1 s frame is the hard case: with the default kineticSpeed of 10, speed times time
    // reaches 1 there, and an unchecked step could jump past the target. The other steps show that
    // the rule does not depend on the frame rate.
    const float steps[] = {0.1f, 1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 144.0f};
    for (const float dt : steps) {
        for (const float target : {0.8f, 0.1f}) {
            Slider s(world);
            s.p->kinetic = 1;
            s.p->update(dt);  // measures the track
            // This puts value and target both at 0.4, so the setProgress that follows starts a
            // glide from a known place. The targets lie one on each side, to cover rising and
            // falling.
            s.p->setProgressNow(0.4f);
            s.p->setProgress(target);
            float last = s.p->value;
            // Even at 1/144 s a frame, 2000 frames are almost 14 seconds, enough for the glide to
            // settle.
            for (int frame = 0; frame < 2000; ++frame) {
                s.p->update(dt);
                const float v = s.p->value;
                ASSERT_FALSE(std::isnan(v));
                // Monotone toward the target and inside [start, target].
                ASSERT_GE(v, std::min(0.4f, target) - 1e-6f) << dt;
                ASSERT_LE(v, std::max(0.4f, target) + 1e-6f) << dt;
                // The remaining distance and the last move must have the same sign, so their
                // product is negative only for a step away from the target. The tiny allowance
                // covers rounding.
                ASSERT_GE((target - last) * (v - last), -1e-12f) << dt;
                last = v;
            }
            EXPECT_NEAR(s.p->value, target, 1e-4f) << dt;
            world.ui.removeWidget(s.p);
        }
    }
}

TEST(UIProgressBarTest, TrackOfNoLengthGivesNoNaN) {
    ScrollingWorld world;
    // With 10 px off each end, a width of 20 leaves a track of 0 and a width of 10 leaves -10.
    // Dividing the mouse offset by such a length would give infinity, NaN or a reversed value, so
    // the drag must leave 0.3 alone.
    for (const float width : {20.0f, 10.0f}) {
        Slider s(world);
        s.p->size = {width, 20};
        s.bar->size = {width, 20};
        s.bar->sprite()->size = {width, 20};
        s.thumb->size = {0, 0};
        s.p->lrOffsets = {10, 10};
        s.p->value = 0.3f;
        world.moveMouse({130, 60});
        // The drag is started on purpose, so that the updates go through the mouse-to-value step
        // as well as the layout of bar and thumb.
        s.p->processMessage(2);
        for (int frame = 0; frame < 3; ++frame) s.p->update(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(s.p->value, 0.3f) << width;
        EXPECT_FALSE(std::isnan(s.bar->sprite()->size.x));
        EXPECT_FALSE(std::isnan(s.thumb->position.x));
        s.p->processMessage(3);
        world.ui.removeWidget(s.p);
    }
}

TEST(UIProgressBarTest, ReadsItsKeysFromTheTable) {
    ScrollingWorld world;
    world.addTable("ui.lua", "slider", R"({
        id = "slider", class = "UIProgressBar", position = {5, 6}, bar = "fill", thumb = "knob",
        lrOffsets = {3, 4}, orientation = 2.7, kinetic = 1, kineticSpeed = 4, step = 0.25, locked = 1,
    })");
    world.addTable("ui.lua", "plain", R"({ id = "plain", class = "UIProgressBar" })");
    auto* p = dynamic_cast<QX::UIProgressBar*>(world.load("ui.lua", "slider"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getType(), 6);
    EXPECT_EQ(p->position, (QX::Vector2f{5, 6}));
    EXPECT_EQ(p->barName, "fill");
    EXPECT_EQ(p->thumbName, "knob");
    EXPECT_EQ(p->lrOffsets, (QX::Vector2f{3, 4}));
    // A fractional number in the table is cut down to an integer, not rounded: 2.7 reads as 2.
    EXPECT_EQ(p->orientation, 2);
    EXPECT_EQ(p->kinetic, 1);
    EXPECT_FLOAT_EQ(p->kineticSpeed, 4.0f);
    EXPECT_FLOAT_EQ(p->step, 0.25f);
    EXPECT_EQ(p->locked, 1);
    // The second table names no optional key, so the checks below pin the defaults that the step
    // and glide tests rely on.
    auto* q = dynamic_cast<QX::UIProgressBar*>(world.load("ui.lua", "plain"));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->barName, "");
    EXPECT_EQ(q->orientation, 0);
    EXPECT_EQ(q->kinetic, 0);
    EXPECT_FLOAT_EQ(q->kineticSpeed, 10.0f);
    EXPECT_FLOAT_EQ(q->step, 0.15f);
    EXPECT_EQ(q->locked, 0);
    // A length of -1 stands for a track not measured yet; update does the measuring, which is why
    // the drag tests call it before moving the mouse.
    EXPECT_FLOAT_EQ(q->trackLength, -1.0f);
}

}  // namespace
