// The widget base: the tree, placement, hit tests of nested clipped widgets and the drawing walk.
#include "ui/ui_widget.h"

#include <gtest/gtest.h>

#include "engine/ui/ui_probe.h"
#include "sprite/animation.h"

namespace {

using QX::UIWidget;
using QX::Vector2f;
using uitest::addProbe;
using uitest::Journal;
using uitest::Probe;

std::vector<std::string> names(const UIWidget& w) {
    std::vector<std::string> out;
    for (const UIWidget* c : w.children) out.push_back(c->name);
    return out;
}

TEST(UIWidgetTree, FindChildTestsItselfFirstThenSearchesDepthFirst) {
    UIWidget root("a", nullptr);
    UIWidget* b = addProbe(&root, "b");
    UIWidget* deep = addProbe(b, "x");
    addProbe(&root, "x");
    addProbe(b, "a");
    EXPECT_EQ(root.findChild("a"), &root);  // itself before its same-named grandchild
    EXPECT_EQ(root.findChild("x"), deep);   // depth first beats the shallower later one
    EXPECT_EQ(root.findChild("nobody"), nullptr);
    EXPECT_EQ(root.findChild(""), nullptr);
    EXPECT_TRUE(root.hasChild(deep));
    EXPECT_FALSE(root.hasChild(&root));
    EXPECT_FALSE(b->hasChild(root.children[1]));
}

TEST(UIWidgetTree, InsertChildPlacesRefusesAndMoves) {
    UIWidget root("root", nullptr);
    UIWidget other("other", nullptr);
    addProbe(&root, "a");
    addProbe(&root, "b");
    auto* c = new Probe("c", nullptr);
    EXPECT_EQ(root.insertChild(2, c), 0);  // index = count appends
    EXPECT_EQ(names(root), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(c->parent, &root);

    auto* d = new Probe("d", nullptr);
    EXPECT_EQ(root.insertChild(-1, d), 1);
    EXPECT_EQ(root.insertChild(0, c), 1);  // already a child
    EXPECT_EQ(root.insertChild(0, &root), 1);
    EXPECT_EQ(c->insertChild(0, &root), 1);  // the tree would hang under itself
    EXPECT_EQ(names(root), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(root.insertChild(1, d), 0);
    EXPECT_EQ(root.insertChild(99, new Probe("e", nullptr)), 0);
    EXPECT_EQ(names(root), (std::vector<std::string>{"a", "d", "b", "c", "e"}));

    // A child taken from another parent is listed once, under its new parent only.
    UIWidget* moved = root.children[0];
    EXPECT_EQ(other.insertChild(0, moved), 0);
    EXPECT_EQ(names(root), (std::vector<std::string>{"d", "b", "c", "e"}));
    EXPECT_EQ(names(other), (std::vector<std::string>{"a"}));
    EXPECT_EQ(moved->parent, &other);
}

TEST(UIWidgetTree, RemoveAndDeleteChildren) {
    Journal journal;
    UIWidget root("root", nullptr);
    Probe* a = addProbe(&root, "a", &journal);
    addProbe(a, "a1", &journal);
    addProbe(&root, "b", &journal);
    EXPECT_EQ(root.removeChild(a), 0);
    EXPECT_EQ(root.removeChild(a), 1);
    EXPECT_EQ(a->parent, &root);  // the parent field stays
    root.deleteChildren();
    EXPECT_TRUE(root.children.empty());
    EXPECT_EQ(journal, (Journal{"delete b"}));
    delete a;  // leaves no list of the parent it no longer is in
    EXPECT_EQ(journal, (Journal{"delete b", "delete a", "delete a1"}));

    // A child deleted on its own leaves its parent's list.
    Probe* c = addProbe(&root, "c");
    addProbe(&root, "d");
    delete c;
    EXPECT_EQ(names(root), (std::vector<std::string>{"d"}));
}

TEST(UIWidgetGeometry, AbsolutePositionAndBoundingSize) {
    UIWidget root("root", nullptr);
    root.position = {100, 50};
    root.offset = {10, 0};
    root.size = {20, 20};
    EXPECT_EQ(root.getBoundingSize(), (Vector2f{20, 20}));  // no children: the size field
    Probe* child = addProbe(&root, "child");
    child->position = {-30, -30};
    child->size = {5, 5};
    EXPECT_EQ(child->getAbsolutePosition(), (Vector2f{80, 20}));
    EXPECT_EQ(root.getBoundingSize(), (Vector2f{20, 20}));  // left of and above: no growth
    Probe* far = addProbe(child, "far");
    far->position = {60, 70};
    far->size = {10, 10};
    EXPECT_EQ(far->getAbsolutePosition(), (Vector2f{140, 90}));
    EXPECT_EQ(root.getBoundingSize(), (Vector2f{40, 50}));
    // The size field counts, not what the kind reports.
    const Vector2f big{500, 500};
    far->ownSize = &big;
    EXPECT_EQ(root.getBoundingSize(), (Vector2f{40, 50}));
}

// root (0,0) 100x100 > panel (50,50) 100x20 sticking out > button (120,55) 10x10 further out.
struct HitTree {
    UIWidget root{"root", nullptr};
    Probe* panel;
    Probe* button;
    HitTree() {
        root.size = {100, 100};
        panel = addProbe(&root, "panel");
        panel->position = {50, 50};
        panel->size = {100, 20};
        button = addProbe(panel, "button");
        button->position = {70, 5};
        button->size = {10, 10};
    }
};

TEST(UIWidgetGeometry, HitTestsOfNestedClippedWidgets) {
    struct Case {
        const char* what;
        Vector2f point;
        bool clipPanel;     // panel's subtree clipped to (40,40)-(110,110)
        bool notSelecting;  // set on the panel
        bool root, panel, button;
    };
    const Case cases[] = {
        {"inside the root only", {10, 10}, false, false, true, false, false},
        {"the root's edge is inside", {100, 100}, false, false, true, false, false},
        {"just past the edge", {100.5f, 10}, false, false, false, false, false},
        {"a child sticking out hits its parent", {140, 60}, false, false, true, true, false},
        {"the grandchild far out", {125, 60}, false, false, true, true, true},
        {"the grandchild's far edge", {130, 65}, false, false, true, true, true},
        // The child's own test still answers; the walk through the panel does not reach it.
        {"not selecting: the panel and what lies under it", {125, 60}, false, true, false, false, true},
        {"not selecting leaves the root's own box", {60, 60}, false, true, true, false, false},
        {"clipped: in the panel's box and the clip", {60, 60}, true, false, true, true, false},
        {"clipped: in the box, outside the clip", {140, 60}, true, false, false, false, false},
        {"clipped: the clip's edge", {110, 60}, true, false, true, true, false},
        {"clipped: the button lies outside the clip", {125, 60}, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HitTree t;
        if (c.clipPanel) t.panel->setClipRect({40, 40, 110, 110});
        t.panel->notSelecting = c.notSelecting;
        EXPECT_EQ(t.root.isPointInside(c.point), c.root);
        EXPECT_EQ(t.panel->isPointInside(c.point), c.panel);
        EXPECT_EQ(t.button->isPointInside(c.point), c.button);
    }
}

TEST(UIWidgetGeometry, AClippedParentMissesWhileItsChildStillHits) {
    HitTree t;
    t.panel->setClipRect({40, 40, 200, 200});
    t.button->setClipRect({0, 0, 300, 300});  // the child clips to a wider rectangle of its own
    t.panel->clipRect = {40, 40, 60, 60};
    EXPECT_FALSE(t.panel->isPointInside({100, 60}));  // its own box, outside its clip
    EXPECT_TRUE(t.panel->isPointInside({125, 60}));   // through the child
}

TEST(UIWidgetGeometry, ClipRectReachesTheSubtreeAndTellsEachWidget) {
    Journal journal;
    UIWidget root("root", nullptr);
    Probe* a = addProbe(&root, "a", &journal);
    Probe* b = addProbe(a, "b", &journal);
    a->position = {10, 10};
    a->size = {10, 10};
    b->position = {100, 0};
    b->size = {5, 5};
    a->setClipRect({0, 0, 50, 50});
    EXPECT_EQ(journal, (Journal{"clip b", "clip a"}));
    EXPECT_TRUE(b->clipEnabled);
    EXPECT_FALSE(root.clipEnabled);
    EXPECT_FALSE(a->isOutsideClipRect());  // its bounding box reaches into the clip
    EXPECT_TRUE(b->isOutsideClipRect());
    EXPECT_FALSE(root.isOutsideClipRect());
    b->position = {40, 40};  // touching the corner counts
    EXPECT_FALSE(b->isOutsideClipRect());
}

TEST(UIWidgetDrawing, RenderTreeOrderOnceAFrameOwnerDrawnAndAlpha) {
    Journal journal;
    Probe root("root", nullptr, &journal);
    Probe* a = addProbe(&root, "a", &journal);
    addProbe(a, "a1", &journal);
    Probe* b = addProbe(&root, "b", &journal);
    root.renderTree(false);
    EXPECT_EQ(journal, (Journal{"render root", "render a", "render a1", "overlay a1", "overlay a", "render b",
                                "overlay b", "overlay root"}));

    journal.clear();
    root.renderTree(false);  // already drawn this frame
    a->renderTree(true);
    EXPECT_TRUE(journal.empty());

    root.resetRenderedFlag();
    a->alpha = 0.0f;  // nothing of its own, but its children
    b->visible = 0;   // nothing at all
    root.renderTree(false);
    EXPECT_EQ(journal, (Journal{"render root", "render a1", "overlay a1", "overlay root"}));

    journal.clear();
    root.resetRenderedFlag();
    a->alpha = 1.0f;
    a->ownerDrawn = 1;
    root.renderTree(false);
    EXPECT_EQ(journal, (Journal{"render root", "overlay root"}));
    journal.clear();
    a->renderTree(true);
    EXPECT_EQ(journal, (Journal{"render a", "render a1", "overlay a1", "overlay a"}));
}

TEST(UIWidgetDrawing, UpdateTreeReachesHiddenAndDisabledWidgets) {
    Journal journal;
    Probe root("root", nullptr, &journal);
    Probe* a = addProbe(&root, "a", &journal);
    addProbe(a, "a1", &journal);
    a->visible = 0;
    a->enabled = 0;
    root.updateTree(0.1f);
    EXPECT_EQ(journal, (Journal{"update root", "update a", "update a1"}));
}

TEST(UIWidgetBase, ListenersAreRefusedAndThePositionTrackMovesTheWidget) {
    UIWidget w("w", nullptr);
    int calls = 0;
    struct Counter : QX::IFunction {
        int* calls;
        explicit Counter(int* c) : calls(c) {}
        ~Counter() override { ++*calls; }
        void call() override {}
    };
    w.addEventListener("clicked", new Counter(&calls));
    EXPECT_EQ(calls, 1);  // deleted at once
    EXPECT_EQ(w.getType(), 0);
    w.processMessageReturnValue = 7;
    EXPECT_EQ(w.processMessage(1), 7);

    QX::Animation track;
    w.addPositionTrack(track);
    track.addFrame(1);
    track.addFrame(0);
    track.getParameterKey<Vector2f>("pos", 0) = {0, 0};
    track.getParameterKey<Vector2f>("pos", 1) = {100, 40};
    track.playing = false;
    track.time = 0.5f;
    track.update(0);
    EXPECT_EQ(w.position, (Vector2f{50, 20}));
}

}  // namespace
