// Scene nodes: defaults, the tree, world matrices, sizes, re-parenting that keeps the screen place,
// copies, lookups and snapshots.
#include "animationeditor/scene_node.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/scene_builder.h"

namespace {

using AE::ISceneNode;
using AE::Matrix3;
using QXTest::addKey;
using QXTest::addNode;
using QXTest::makeRoot;
using QXTest::NodePlacement;

// The tolerance is absolute and applies to each component on its own. It is needed because
// rotations go through sine and cosine, so exact comparison would fail on rounding.
void expectNear(QX::Vector2f a, QX::Vector2f b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

// Compares all nine entries, so shear and scale are checked along with the translation. A failure
// prints the row and column that differ.
void expectNear(const Matrix3& a, const Matrix3& b, float tolerance = 1e-3f) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << r << "," << c;
    }
}

// Answers hits like a text node and counts its deletion.
struct Leaf : ISceneNode {
    // One list shared by all leaves and kept between tests, so a test that reads it has to clear
    // it first.
    static inline std::vector<std::string> deleted;
    // A derived destructor body runs before the base destructor, so a leaf records its name while
    // its own children still exist. That puts a parent ahead of its children in the list.
    ~Leaf() override { deleted.push_back(getName()); }
    // Misses at every point, unlike a childless plain node, which reports a hit.
    bool hitTest(int32_t, int32_t) override { return false; }
};

TEST(SceneNode, NewNodeDefaults) {
    ISceneNode node;
    EXPECT_EQ(node.getName(), "default");
    EXPECT_EQ(node.getTableName(), "default");
    EXPECT_EQ(node.getScale(), (QX::Vector2f{1, 1}));
    EXPECT_EQ(node.getColor(), QX::kWhite);
    EXPECT_EQ(node.getDerivedColor(), QX::kWhite);
    EXPECT_TRUE(node.isEnabled());
    EXPECT_TRUE(node.getCameraSelection());
    EXPECT_FALSE(node.isPlaying());
    // With no keys the play range is empty: start and end are both 0.
    EXPECT_EQ(node.getRangeStart(), 0);
    EXPECT_EQ(node.getRangeEnd(), 0);
    EXPECT_EQ(node.getActiveCamera(), nullptr);
    EXPECT_EQ(node.getWorldMatrix(), Matrix3::identity());
    // The tracks exist before any key is set. Their order is part of the check: posX comes first,
    // at index 0, and shear11 last, at index 11.
    EXPECT_EQ(node.getTrack().getContainers().size(), 12u);
    EXPECT_EQ(node.getTrack().getContainers()[0]->name, "posX");
    EXPECT_EQ(node.getTrack().getContainers()[11]->name, "shear11");
    EXPECT_EQ(node.kind(), AE::NodeKind::Plain);
}

// The last argument of addChild, removeChild and setParent, when true, keeps the local numbers and
// lets the place on screen change. ReparentingKeepsTheScreenPlaceAtEveryKeyFrame covers false.
TEST(SceneNode, TreeKeepsOneEntryPerChildAndKeepLocalMovesKeepTheNumbers) {
    auto a = makeRoot("a", {.position = {100, 0}});
    auto b = makeRoot("b", {.position = {0, 50}, .rotation = 90});
    ISceneNode& child = addNode(*a, "child", {.position = {10, 20}, .rotation = 15, .scale = {2, 2}});
    // The child already belongs to a, so adding it again must leave a single entry. A second entry
    // would have the tree handle the same node twice.
    ISceneNode::addChild(a.get(), &child, true);
    EXPECT_EQ(a->getChildren().size(), 1u);

    child.setParent(b.get(), true);
    EXPECT_TRUE(a->getChildren().empty());
    ASSERT_EQ(b->getChildren().size(), 1u);
    EXPECT_EQ(child.getParent(), b.get());
    // Exact equality is right here, because the local values are kept and not worked out again
    // from matrices.
    EXPECT_EQ(child.getPosition(), (QX::Vector2f{10, 20}));
    EXPECT_EQ(child.getRotation(), 15.0f);
    EXPECT_EQ(child.getScale(), (QX::Vector2f{2, 2}));
    // Taken after the move to b: with local numbers kept, setParent leaves the old world matrix in
    // place until updateWorldTransform runs.
    const Matrix3 before = child.getWorldMatrix();
    child.updateWorldTransform();  // its world placement now follows b
    EXPECT_NE(child.getWorldMatrix(), before);

    ISceneNode::removeChild(a.get(), &child, true);  // not a's child: nothing
    EXPECT_EQ(child.getParent(), b.get());
    ISceneNode::removeChild(b.get(), &child, true);
    EXPECT_EQ(child.getParent(), nullptr);
    // Once detached, the node belongs to no tree, so the test has to delete it.
    delete &child;
}

TEST(SceneNode, WorldMatricesOfNestedRotatedScaledPivotedNodes) {
    auto root = makeRoot("root", {.position = {100, 50}, .rotation = 90});
    ISceneNode& child = addNode(*root, "child", {.position = {10, 0}, .scale = {2, 2}, .pivot = {5, 5}});
    ISceneNode& grandchild = addNode(child, "grandchild", {.position = {1, 1}, .rotation = -90});
    // The child's origin: (-5,-5) scaled to (-10,-10), moved by (15, 5) to (5,-5), turned a quarter
    // about the root's origin to (5, 5) and moved by (100, 50).
    expectNear(child.getWorldMatrix().transform({0, 0}), {105, 55});
    // This is the local position taken through the root's matrix, without the child's own pivot or
    // scale: (10, 0) turned a quarter is (0, 10), plus (100, 50) gives (100, 60). It therefore
    // differs from the image of the child's origin, (105, 55).
    expectNear(child.getGlobalPosition(), {100, 60});
    // The pivot is the point that scaling and turning leave in place: (5, 5) goes to (15, 5), is
    // turned to (-5, 15) and moved to (95, 65).
    expectNear(child.getGlobalPivot(), child.getWorldMatrix().transform({5, 5}));
    // The angles add up along the chain: 90 + 0 - 90 = 0.
    EXPECT_FLOAT_EQ(grandchild.getGlobalRotation(), 0.0f);
    // Points are row vectors, so the node's own matrix stands leftmost and the root's rightmost.
    // Swapping the factors would apply the root's turn first and give another place.
    const Matrix3 expected = Matrix3::compose({0, 0}, {1, 1}, Matrix3::identity(), -90, {1, 1}) *
                             Matrix3::compose({5, 5}, {2, 2}, Matrix3::identity(), 0, {10, 0}) *
                             Matrix3::compose({0, 0}, {1, 1}, Matrix3::identity(), 90, {100, 50});
    expectNear(grandchild.getWorldMatrix(), expected);
    // For the root the expected value is its child's translation, (105, 55), and not its own (100,
    // 50). The grandchild has no children and gives its own.
    expectNear(root->getWorldTranslation(), child.getWorldMatrix().translationRow());
    expectNear(grandchild.getWorldTranslation(), grandchild.getWorldMatrix().translationRow());

    // setPosition leaves the world matrix as it was; setRotation refreshes it.
    const Matrix3 stale = child.getWorldMatrix();
    child.setPosition({0, 0});
    EXPECT_EQ(child.getWorldMatrix(), stale);
    child.setRotation(0);
    EXPECT_NE(child.getWorldMatrix(), stale);
}

TEST(SceneNode, SizesBoundsAndHits) {
    auto root = makeRoot();
    EXPECT_EQ(root->getSize(), (QX::Vector2f{0, 0}));
    EXPECT_TRUE(root->hitTest(0, 0));  // a plain node without children
    ISceneNode& child = addNode(*root, "child", {.position = {10, 20}, .scale = {2, 0.5f}});
    // The size is 64 times the scale on each axis: 64 * 2 = 128 and 64 * 0.5 = 32.
    EXPECT_EQ(child.getSize(), (QX::Vector2f{128, 32}));
    // The box always holds the origin: from (0, 0) to (10 + 128, 20 + 32).
    EXPECT_EQ(root->getBoundingSize(), (QX::Vector2f{138, 52}));

    auto group = makeRoot("group");
    addNode<Leaf>(*group, "text");
    // With children present the answer comes from them, and the only child misses.
    EXPECT_FALSE(group->hitTest(0, 0));
    addNode(*group, "plain");
    // One child that hits is enough: the new plain node has no children, so it reports a hit
    // although the leaf still misses.
    EXPECT_TRUE(group->hitTest(0, 0));
}

TEST(SceneNode, DeletingARootDeletesTheTreeDeepestAndLastFirst) {
    // Leaves destroyed in earlier tests, such as "text" above, may still be in the shared list.
    Leaf::deleted.clear();
    {
        auto root = makeRoot();
        ISceneNode& a = addNode<Leaf>(*root, "a");
        addNode<Leaf>(a, "a1");
        addNode<Leaf>(a, "a2");
        ISceneNode& b = addNode<Leaf>(*root, "b");
        addNode<Leaf>(b, "b1");
    }
    // Each node starts going before its children do: the last child first, then its own children.
    EXPECT_EQ(Leaf::deleted, (std::vector<std::string>{"b", "b1", "a", "a2", "a1"}));
}

TEST(SceneNode, SetEnabledAndDerivedColours) {
    auto root = makeRoot("root", {.color = QX::Color(0xFF808080u)});
    ISceneNode& child = addNode(*root, "child", {.color = QX::Color(0x80FFFFFFu)});
    root->setEnabled(false);
    EXPECT_FALSE(child.isEnabled());
    root->setEnabled(true);
    // Derived colours are worked out by this pass, from the root down, so it has to run before
    // they are read.
    root->updateDerivedRecursive(0);
    EXPECT_EQ(root->getDerivedColor().value, 0xFF808080u);
    // Each byte is multiplied by the parent's and divided by 255: 0x80 * 0xFF / 255 = 0x80 for the
    // top byte, and 0xFF * 0x80 / 255 = 0x80 for the other three.
    EXPECT_EQ(child.getDerivedColor().value, 0x80808080u);
}

// The world matrix of the node at each of its key frames.
std::vector<Matrix3> placesAtKeys(const ISceneNode& node) {
    // Entry i belongs to the node's i-th key frame, so two lists can be compared only while the
    // key frames stay the same.
    std::vector<Matrix3> places;
    for (uint32_t f : node.getKeyFrames()) places.push_back(node.getWorldMatrixAtFrame(static_cast<int32_t>(f)));
    return places;
}

TEST(SceneNode, ReparentingKeepsTheScreenPlaceAtEveryKeyFrame) {
    auto a = makeRoot("a", {.position = {100, 0}, .rotation = 45, .scale = {2, 2}});
    addKey(*a, 0, {.position = {100, 0}, .rotation = 45, .scale = {2, 2}});
    // The old parent moves too: of the node's keys at 0, 12 and 30, frame 12 falls halfway between
    // the parent's keys and frame 30 lies past the last one. One fixed correction for all keys
    // would not do.
    addKey(*a, 24, {.position = {200, 10}, .rotation = 60, .scale = {1.5f, 2}});
    // Uneven scale combined with rotation produces shear, so position, rotation and scale alone
    // could not hold the new local placement.
    auto b = makeRoot("b", {.position = {-30, 20}, .rotation = -30, .scale = {1, 0.5f}});
    ISceneNode& node = addNode(*a, "node", {.position = {10, 5}, .rotation = 10, .pivot = {3, 4}});
    addKey(node, 0, {.position = {10, 5}, .rotation = 10, .pivot = {3, 4}});
    addKey(node, 12, {.position = {-4, 8}, .rotation = 80, .scale = {1, 3}, .pivot = {3, 4}});
    addKey(node, 30, {.position = {0, 0}, .rotation = -20, .scale = {0.5f, 0.5f}, .pivot = {3, 4}});
    const Matrix3 world = node.getWorldMatrix();
    const std::vector<Matrix3> before = placesAtKeys(node);

    // With false the local values and keys are rewritten for the new parent, so that the world
    // placement stays.
    node.setParent(b.get(), false);
    EXPECT_EQ(node.getParent(), b.get());
    expectNear(node.getWorldMatrix(), world);
    // The first check could pass on a matrix that was merely left alone. Recomputing it from the
    // new local values shows that those are right as well.
    node.updateWorldTransform();
    expectNear(node.getWorldMatrix(), world);
    const std::vector<Matrix3> after = placesAtKeys(node);
    // Stops the test if keys were lost or added, since the loop below indexes both lists by the
    // same number.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) expectNear(after[i], before[i]);

    // Detached, it holds world values and stays put too.
    node.setParent(nullptr, false);
    expectNear(node.getWorldMatrix(), world);
    node.updateWorldTransform();
    expectNear(node.getWorldMatrix(), world);
    const std::vector<Matrix3> detached = placesAtKeys(node);
    for (size_t i = 0; i < before.size(); ++i) expectNear(detached[i], before[i]);
    delete &node;
}

TEST(SceneNode, DetachedNodeForgetsTheCameraOfItsOldTree) {
    auto root = makeRoot();
    ISceneNode& child = addNode(*root, "child");
    int stand_in = 0;  // a camera address of the old tree; never dereferenced
    child.setActiveCamera(reinterpret_cast<AE::MovieCamera*>(&stand_in));
    child.setParent(nullptr, true);
    // The child was detached first, so it survives the root. Its camera is checked once the old
    // tree is gone, when a kept pointer would refer to nothing that lives.
    root.reset();
    EXPECT_EQ(child.getActiveCamera(), nullptr);
    delete &child;
}

TEST(SceneNode, CopyUnderTheSameParentKeepsValuesAndSharesNothing) {
    auto root = makeRoot("root", {.position = {50, 50}, .rotation = 30});
    ISceneNode& source = addNode(*root, "source", {.position = {10, 0}, .rotation = 20, .pivot = {2, 2}});
    source.setLoop(true);
    addKey(source, 0, {.position = {10, 0}, .rotation = 20, .pivot = {2, 2}});
    addKey(source, 24, {.position = {30, 0}, .rotation = 40, .pivot = {2, 2}});
    ISceneNode& leaf = addNode(source, "leaf", {.position = {5, 5}});
    auto marker = std::make_unique<AE::SceneNodeMarker>();
    marker->owner = &source;
    marker->name = "spots";
    // The leaf is listed twice on purpose: the copied marker must hold it once, and as the copied
    // leaf, not the source's.
    marker->nodes = {&leaf, &leaf};
    source.getMarkers().push_back(std::move(marker));

    ISceneNode* copy = source.clone(root.get());
    EXPECT_EQ(copy->getParent(), root.get());
    EXPECT_EQ(root->getChildren().size(), 2u);
    EXPECT_EQ(copy->getName(), "source");
    EXPECT_EQ(copy->getPosition(), source.getPosition());
    EXPECT_EQ(copy->getRotation(), source.getRotation());
    EXPECT_TRUE(copy->getLoop());
    EXPECT_FALSE(copy->isPlaying());
    EXPECT_EQ(copy->getKeyFrames(), source.getKeyFrames());
    // Keys are addressed by index, not by frame: index 1 is the second key, at frame 24.
    EXPECT_EQ(copy->getTrack().getKey<float>("posX", 1), 30.0f);
    ASSERT_EQ(copy->getChildren().size(), 1u);
    ISceneNode* copiedLeaf = copy->getChildren()[0];
    expectNear(copiedLeaf->getPosition(), {5, 5});
    ASSERT_EQ(copy->getMarkers().size(), 1u);
    EXPECT_EQ(copy->getMarkers()[0]->owner, copy);
    EXPECT_EQ(copy->getMarkers()[0]->nodes, (std::vector<ISceneNode*>{copiedLeaf}));

    // The copy's keys and fields are its own; its parameters drive the copy's fields.
    copy->getTrack().getKey<float>("posX", 1) = -1;
    EXPECT_EQ(source.getTrack().getKey<float>("posX", 1), 30.0f);
    // One second lands on the key at frame 24, which was just set to -1. If the copy's track still
    // drove the source's fields, the source's x would move from 10.
    copy->setTime(1.0f);
    EXPECT_EQ(copy->getPosition().x, -1.0f);
    EXPECT_EQ(source.getPosition().x, 10.0f);
    // It outlives its source.
    delete &source;
    // Would touch freed memory if the copy still pointed into the deleted source.
    copy->update(0.1f);
    // The deleted source took itself out of the root's list, which leaves only the copy.
    EXPECT_EQ(root->getChildren().size(), 1u);
}

TEST(SceneNode, CopyForAnotherParentShowsWhereTheSourceWas) {
    auto a = makeRoot("a", {.position = {100, 40}, .rotation = 45, .scale = {2, 1}});
    auto b = makeRoot("b", {.position = {-20, 0}, .rotation = -60});
    ISceneNode& source = addNode(*a, "source", {.position = {8, 3}, .rotation = 5, .pivot = {1, 1}});
    addKey(source, 0, {.position = {8, 3}, .rotation = 5, .pivot = {1, 1}});
    addKey(source, 10, {.position = {0, 9}, .rotation = 50, .pivot = {1, 1}});
    ISceneNode& leaf = addNode(source, "leaf", {.position = {4, 0}, .rotation = 10});

    ISceneNode* copy = source.clone(b.get());
    EXPECT_EQ(copy->getParent(), b.get());
    // Recomputes the copy's matrices from its local values, so the comparisons below test those
    // values and not matrices carried over from the source.
    copy->updateWorldTransform();
    expectNear(copy->getWorldMatrix(), source.getWorldMatrix());
    // The leaf's place depends on its parent's, so it matches only if the copied parent has the
    // right place, shear included.
    expectNear(copy->getChildren()[0]->getWorldMatrix(), leaf.getWorldMatrix());
    const std::vector<Matrix3> want = placesAtKeys(source);
    const std::vector<Matrix3> got = placesAtKeys(*copy);
    for (size_t i = 0; i < want.size(); ++i) expectNear(got[i], want[i]);

    ISceneNode* loose = source.clone(nullptr);  // a root of its own, in world values
    EXPECT_EQ(loose->getParent(), nullptr);
    loose->updateWorldTransform();
    expectNear(loose->getWorldMatrix(), source.getWorldMatrix());
    delete loose;
}

TEST(SceneNode, GlobalPlacement) {
    auto root = makeRoot("root", {.position = {100, 100}, .rotation = 30, .scale = {2, 2}});
    ISceneNode& node = addNode(*root, "node", {.position = {5, 5}, .rotation = 40, .scale = {3, 0.5f}, .pivot = {7, -3}});
    // The point is taken back through the root's matrix: (10, 20) less (100, 100) is (-90, -80),
    // which turned back by 30 degrees and halved gives a local position of about (-58.97, -12.14).
    node.setGlobalPosition({10, 20});
    expectNear(node.getGlobalPosition(), {10, 20});
    // Setting x then y restores a place even on a pivoted, scaled, turned node.
    node.setGlobalX(-40);
    // Under a turned parent, a step along one global axis changes both local coordinates. Each
    // setter must therefore hold the other global coordinate, or this call would spoil the x of
    // -40 set just before.
    node.setGlobalY(75);
    expectNear(node.getGlobalPosition(), {-40, 75});
    EXPECT_FLOAT_EQ(node.getGlobalRotation(), 70.0f);
}

TEST(SceneNode, PathsAndLookups) {
    auto menu = makeRoot("menu");
    ISceneNode& b = addNode(*menu, "b");
    ISceneNode& c = addNode(b, "c");
    ISceneNode& a2 = addNode(*menu, "a");
    addNode(c, "a");

    // The path leaves out the top node's name and starts with a slash. A null root means climbing
    // to the top of the tree, with the same result here; only for the top node itself do the two
    // differ, "/" against its bare name.
    EXPECT_EQ(ISceneNode::buildPath(&c, menu.get()), "/b/c");
    EXPECT_EQ(ISceneNode::buildPath(&c, nullptr), "/b/c");
    EXPECT_EQ(ISceneNode::buildPath(menu.get(), menu.get()), "/");
    EXPECT_EQ(ISceneNode::buildPath(menu.get(), nullptr), "menu");

    struct Case {
        const char* path;
        ISceneNode* expected;
    };
    // Without a slash the path must be the root's whole name, so "men" and "menus" find nothing.
    // With one, the part before it may be empty or just "me", and the search goes on among the
    // root's children.
    const Case cases[] = {{"menu", menu.get()}, {"menu/", menu.get()}, {"/b/c", &c}, {"me/b", &b},
                          {"menus", nullptr},   {"men", nullptr},      {"/b/x", nullptr}, {"", nullptr}};
    for (const Case& k : cases) EXPECT_EQ(menu->findByPath(k.path), k.expected) << k.path;

    // The other "a" sits under c, in the branch that was added first, so a depth-first search
    // would return that one instead.
    EXPECT_EQ(AE::findSceneNode("a", menu.get()), &a2);  // breadth first
    // The two overloads take their arguments in opposite order. The search includes the starting
    // node.
    EXPECT_EQ(AE::findSceneNode(menu.get(), "menu"), menu.get());
    EXPECT_EQ(AE::findSceneNode("nothing", menu.get()), nullptr);
    EXPECT_EQ(AE::findSceneNode("a", nullptr), nullptr);
}

TEST(SceneNode, SnapshotsSaveBakeAndRestore) {
    auto root = makeRoot("root", {.position = {10, 0}, .rotation = 90});
    ISceneNode& node = addNode(*root, "node", {.position = {3, 4}, .rotation = 15, .scale = {2, 3}, .z = 7});
    node.setLoop(true);
    auto plain = node.createNodeData(false);
    EXPECT_EQ(plain->kind, AE::NodeKind::Plain);
    EXPECT_EQ(plain->posX, 3.0f);
    EXPECT_EQ(plain->rotation, 15.0f);
    EXPECT_EQ(plain->posZ, 7.0f);
    EXPECT_TRUE(plain->loop);

    // The result is relative to the parent: in world terms the node is at (6, 3) with a rotation
    // of 105, yet 3, 4 and 15 come back. Going through matrices rounds, hence the tolerances.
    auto baked = node.createNodeData(true);  // the same placement, read back from the matrices
    EXPECT_NEAR(baked->posX, 3, 1e-4f);
    EXPECT_NEAR(baked->posY, 4, 1e-4f);
    EXPECT_NEAR(baked->rotation, 15, 1e-3f);
    EXPECT_NEAR(baked->scaleX, 2, 1e-4f);
    EXPECT_NEAR(baked->scaleY, 3, 1e-4f);

    // Moves the node away from the snapshot, so the checks below can pass only if setState writes
    // the values back.
    node.setPosition({0, 0});
    node.setRotation(0);
    node.setLoop(false);
    node.setState(*plain);
    EXPECT_EQ(node.getPosition(), (QX::Vector2f{3, 4}));
    EXPECT_EQ(node.getRotation(), 15.0f);
    EXPECT_TRUE(node.getLoop());
    // setState brings back the world matrix too, with no updateWorldTransform call in between.
    EXPECT_EQ(node.getWorldMatrix(), plain->worldMatrix);
}

}  // namespace
