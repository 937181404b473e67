// Drawing a scene tree: depth order, equal depths, the active camera's view with parallax, and the
// view restored afterwards; and the choice of the active camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "animationeditor/movie_camera.h"
#include "animationeditor/scene_node.h"
#include "support/scene_builder.h"
#include "support/sprite_fixtures.h"

namespace {

using AE::ISceneNode;
using QXTest::addKey;
using QXTest::addNode;
using QXTest::makeRoot;

// Notes its name and the view it was drawn with.
struct Drawn {
    std::string name;
    // Held by value, because the render system's view changes from node to node and is put back
    // after the tree is drawn.
    QX::ViewTransform view;
};
// Global because render() takes no arguments. It outlives a single test, so the fixture empties
// it, and a test that draws twice clears it in between.
std::vector<Drawn> gDrawn;

struct Painter : ISceneNode {
    void render() override {
        // Must come before the view is read: it sets the view for this node, which depends on the
        // node's depth. Without it the note would hold whatever view was set before.
        applyCameraView();
        gDrawn.push_back({getName(), QX::RenderSystem::instance().getView()});
    }
};

// The root is a Painter too, so it takes its place in the recorded order instead of being missing
// from it.
std::unique_ptr<ISceneNode> painterRoot(const std::string& name = "root") {
    auto root = std::make_unique<Painter>();
    root->setName(name);
    return root;
}

std::vector<std::string> drawnNames() {
    std::vector<std::string> names;
    for (const Drawn& d : gDrawn) names.push_back(d.name);
    return names;
}

class SceneRender : public ::testing::Test {
protected:
    void SetUp() override { gDrawn.clear(); }
    QXTest::RecordingFrame frame;
};

TEST_F(SceneRender, EqualDepthsDrawInReversePreOrderAtAnySize) {
    auto root = painterRoot();
    ISceneNode& a = addNode<Painter>(*root, "a");
    addNode<Painter>(a, "a1");
    addNode<Painter>(*root, "b");
    AE::renderSceneTree(root.get());
    // Pre-order is root, a, a1, b; with all depths equal the drawing runs through it backwards, so
    // a parent is drawn after its children.
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"b", "a1", "a", "root"}));

    // Past 32 nodes the order is the same rule, not whatever the sort leaves.
    gDrawn.clear();
    auto big = painterRoot();
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) addNode<Painter>(*big, "n" + std::to_string(i));
    for (int i = 39; i >= 0; --i) expected.push_back("n" + std::to_string(i));
    expected.push_back("root");
    AE::renderSceneTree(big.get());
    EXPECT_EQ(drawnNames(), expected);
}

// A wide and deep tree of mixed depths (ties, signed zeros, a NaN): drawn back to front by depth and,
// on a tie, in reverse pre-order, the order a stable sort of the pre-order list gives.
TEST_F(SceneRender, LargeMixedTreesDrawInDepthThenReversePreOrder) {
    // 0 and -0 compare equal and therefore tie, as do the two entries of 3. The NaN is in the
    // table to show that it cannot upset the sort.
    const float depths[] = {0.0f, 3.0f, -0.0f, -2.5f, 3.0f, 0.0f, 1e6f, std::numeric_limits<float>::quiet_NaN()};
    auto root = painterRoot();
    int made = 0;
    // One counter serves the whole tree, so children and grandchildren take the eight depths in
    // turn and ties occur across levels.
    const auto depth = [&] { return depths[made++ % 8]; };
    for (int i = 0; i < 150; ++i) {
        ISceneNode& child = addNode<Painter>(*root, "c" + std::to_string(i), {.z = depth()});
        if (i % 7 != 0) continue;
        for (int j = 0; j < 5; ++j) {
            ISceneNode& grandchild = addNode<Painter>(child, child.getName() + "." + std::to_string(j), {.z = depth()});
            if (j == 2) addNode<Painter>(grandchild, grandchild.getName() + ".x", {.z = depth()});
        }
    }
    std::vector<ISceneNode*> preOrder;
    root->collectTree(preOrder);
    // NaN must be mapped before sorting: it compares false with every number, which breaks the
    // strict weak ordering std::stable_sort requires.
    const auto key = [](const ISceneNode* n) { return std::isnan(n->getPosZ()) ? 0.0f : n->getPosZ(); };
    std::stable_sort(preOrder.begin(), preOrder.end(),
                     [&](const ISceneNode* a, const ISceneNode* b) { return key(a) < key(b); });
    std::vector<std::string> expected;
    // The sort is ascending and keeps ties in pre-order. Read from the back it gives the largest
    // depth first and ties in reverse pre-order.
    for (auto it = preOrder.rbegin(); it != preOrder.rend(); ++it) expected.push_back((*it)->getName());
    AE::renderSceneTree(root.get());
    EXPECT_EQ(drawnNames(), expected);
}

TEST_F(SceneRender, DeeperNodesDrawFirstAndNaNDepthCountsAsZero) {
    auto root = painterRoot();
    addNode<Painter>(*root, "front", {.z = -5});
    addNode<Painter>(*root, "back", {.z = 10});
    addNode<Painter>(*root, "odd", {.z = std::numeric_limits<float>::quiet_NaN()});
    addNode<Painter>(*root, "level");
    AE::renderSceneTree(root.get());
    // The nodes at depth 0 are root, odd and level in pre-order, with the NaN counted among them,
    // so they come out reversed between 10 and -5.
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"back", "level", "odd", "root", "front"}));
}

TEST_F(SceneRender, CameraViewWithParallaxAndTheViewRestored) {
    QX::RenderSystem& rs = frame.renderSystem();
    // A view unlike the identity, so that a view left unrestored after drawing would show in the
    // checks.
    QX::ViewTransform before;
    before.offsetX = 3;
    before.scaleX = 2;
    rs.setView(before);

    auto root = painterRoot();
    addNode<Painter>(*root, "near", {.z = -5});
    addNode<Painter>(*root, "flat");
    AE::renderSceneTree(root.get());  // no camera: the identity view
    for (const Drawn& d : gDrawn) {
        EXPECT_EQ(d.view.offsetX, 0.0f);
        EXPECT_EQ(d.view.scaleX, 1.0f);
    }
    EXPECT_EQ(rs.getView().offsetX, 3.0f);
    EXPECT_EQ(rs.getView().scaleX, 2.0f);

    auto& camera = addNode<AE::MovieCamera>(*root, "camera", {.position = {-100, -50}});
    // The camera's position enters the view negated: (-100, -50) gives an offset of (100, 50)
    // before parallax.
    camera.setParallaxEnabled(true);
    camera.setParallaxCoef(2);
    // The active camera is chosen during the update, so the tree needs one before it is drawn with
    // the new camera.
    root->update(0);
    ASSERT_EQ(root->getActiveCamera(), &camera);  // weight 0 is enough
    gDrawn.clear();
    AE::renderSceneTree(root.get());
    for (const Drawn& d : gDrawn) {
        if (d.name == "near") {
            // The offset is divided by the coefficient times the size of the depth: 100 / (2 * 5)
            // = 10 and 50 / (2 * 5) = 5.
            EXPECT_FLOAT_EQ(d.view.offsetX, 10);
            EXPECT_FLOAT_EQ(d.view.offsetY, 5);
        } else {
            // Depth 0 counts as 1 in the divisor, so the root and the flat node get 100 / 2 = 50
            // and 50 / 2 = 25.
            EXPECT_FLOAT_EQ(d.view.offsetX, 50);
            EXPECT_FLOAT_EQ(d.view.offsetY, 25);
        }
    }
    EXPECT_EQ(rs.getView().offsetX, 3.0f);

    camera.setParallaxCoef(0);  // no parallax rather than a division by zero
    gDrawn.clear();
    AE::renderSceneTree(root.get());
    // With the coefficient at 0 the depth drops out as well: the near node gets the same undivided
    // 100 as the others.
    for (const Drawn& d : gDrawn) EXPECT_FLOAT_EQ(d.view.offsetX, 100) << d.name;
}

TEST_F(SceneRender, CameraOffsetMovesTheDrawnQuads) {
    auto root = painterRoot();
    auto& camera = addNode<AE::MovieCamera>(*root, "camera", {.position = {100, 0}});
    camera.setParallaxEnabled(true);
    camera.setParallaxCoef(1);
    addNode<Painter>(*root, "deep", {.z = 2});
    addNode<Painter>(*root, "one", {.z = 1});
    root->update(0);
    AE::renderSceneTree(root.get());
    for (const Drawn& d : gDrawn) {
        if (d.name == "deep") {
            // Depth 2 halves the offset of -100. Depth 1 and the root's depth 0 both leave it
            // whole.
            EXPECT_FLOAT_EQ(d.view.offsetX, -50);
        } else {
            EXPECT_FLOAT_EQ(d.view.offsetX, -100) << d.name;
        }
    }
}

TEST(ActiveCamera, TheLargestWeightWinsAndTheLaterOnATie) {
    auto root = makeRoot();
    auto& a = addNode<AE::MovieCamera>(*root, "a");
    addKey(a, 0, {});
    addKey(a, 12, {});
    // Once its activation frame has passed, a camera's weight is that frame's time in seconds: 12
    // / 24 = 0.5 here and 48 / 24 = 2 for the other camera.
    a.addActivationFrame(12);
    auto& b = addNode<AE::MovieCamera>(*root, "b");
    addKey(b, 0, {});
    addKey(b, 48, {});
    b.addActivationFrame(48);
    root->play();
    root->update(0.25f);
    EXPECT_EQ(root->getActiveCamera(), &b);  // both weights 0
    // Now at 0.75 seconds: frame 12 has passed and frame 48 has not, so 0.5 beats 0.
    for (int i = 0; i < 2; ++i) root->update(0.25f);
    EXPECT_EQ(a.getWeight(), 0.5f);
    EXPECT_EQ(root->getActiveCamera(), &a);
    // Six more steps lead to 2.25 seconds, past frame 48, and the later activation takes over with
    // weight 2.
    for (int i = 0; i < 6; ++i) root->update(0.25f);
    EXPECT_EQ(b.getWeight(), 2.0f);
    EXPECT_EQ(root->getActiveCamera(), &b);

    // With the selection off nothing activates and the choice stays.
    auto other = makeRoot();
    // Has to be switched off before the first update, since one update is enough to select a
    // camera even at weight 0.
    other->setCameraSelection(false);
    auto& c = addNode<AE::MovieCamera>(*other, "c");
    other->update(0.1f);
    EXPECT_EQ(other->getActiveCamera(), nullptr);
    (void)c;
}

}  // namespace
