// The scene widget: a scene loaded for it or a node borrowed from an enclosing scene widget, the
// "@parent" lookup, the missing scene, hit tests by the node, hiding that disables the node, and a
// borrowed node advanced by its own scene alone.
#include "ui/ui_scene_node.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "animationeditor/scene_node.h"
#include "engine/ui/ui_kinds_world.h"
#include "support/scene_builder.h"

namespace {

using AE::ISceneNode;
using QX::UISceneNode;
using uitest::KindsWorld;

std::string scene(const std::string& body) { return "<?xml version=\"1.0\"?>\n<Scene>" + body + "</Scene>"; }

class UISceneNodeTest : public ::testing::Test {
protected:
    UISceneNodeTest() {
        world.fonts.files.addFile("menu_xml", scene("<Object name=\"menu\"><Childs><Object name=\"glow\"/></Childs></Object>"));
    }
    UISceneNode* sceneChild(QX::UIWidget* w, const char* name) {
        return dynamic_cast<UISceneNode*>(w->findChild(name));
    }
    KindsWorld world;
};

TEST_F(UISceneNodeTest, BorrowsANodeFromTheEnclosingScene) {
    world.addTable("ui.lua", "panel", R"({
        id = "outer", class = "UISceneNode", scene = "menu_xml",
        childs = {
            { id = "frame", class = "UIWidget", childs = {
                { id = "borrower", class = "UISceneNode", scene = "@parent/menu/glow" },
                { id = "unknownPath", class = "UISceneNode", scene = "@parent/menu/nothing" },
            } },
        },
    })");
    world.addTable("ui.lua", "alone", R"({ id = "alone", class = "UISceneNode", scene = "@parent/menu/glow" })");
    QX::UIWidget* panel = world.load("ui.lua", "panel");
    ASSERT_NE(panel, nullptr);
    UISceneNode* outer = sceneChild(panel, "outer");
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(outer->node(), nullptr);
    EXPECT_TRUE(outer->ownsNode());
    ISceneNode* glow = outer->node()->findByPath("/menu/glow");
    ASSERT_NE(glow, nullptr);

    UISceneNode* borrower = sceneChild(panel, "borrower");
    ASSERT_NE(borrower, nullptr);
    EXPECT_EQ(borrower->node(), glow);
    EXPECT_FALSE(borrower->ownsNode());
    EXPECT_TRUE(glow->isPlaying());
    EXPECT_EQ(sceneChild(panel, "unknownPath")->node(), nullptr);

    auto* alone = dynamic_cast<UISceneNode*>(world.load("ui.lua", "alone"));
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->node(), nullptr);
    EXPECT_TRUE(world.log.lines().empty());

    // Hiding the borrower disables the node inside its own scene.
    borrower->setVisible(false);
    EXPECT_FALSE(glow->isEnabled());
    EXPECT_EQ(borrower->visible, 0);
    borrower->setVisible(true);
    EXPECT_TRUE(glow->isEnabled());

    // The borrowed node is the scene's: it goes with the outer widget, not the borrower.
    world.ui.removeWidget(panel);
    world.ui.update();
}

TEST_F(UISceneNodeTest, AMissingSceneIsLoggedAndNeverHit) {
    world.addTable("ui.lua", "panel", R"({ id = "broken", class = "UISceneNode", scene = "nothere_xml" })");
    auto* w = dynamic_cast<UISceneNode*>(world.load("ui.lua", "panel"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->node(), nullptr);
    EXPECT_EQ(w->size, (QX::Vector2f{0, 0}));
    const auto lines = world.log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ERROR: Can't load scene node from nothere_xml!"), 1);
    w->size = {100, 100};
    EXPECT_FALSE(w->isPointInside({10, 10}));
    w->update(0.1f);
    w->render();
    w->setVisible(false);
    EXPECT_EQ(w->visible, 0);
}

TEST_F(UISceneNodeTest, IsHitByItsNodesHitTest) {
    auto root = QXTest::makeRoot("plain");
    UISceneNode w("scene", nullptr, root.release(), true);
    w.position = {500, 500};
    // A plain node without children answers every point.
    EXPECT_TRUE(w.isPointInside({1, 1}));
    EXPECT_TRUE(w.isPointInside({-1000, 3000}));
    EXPECT_EQ(w.getType(), 7);
}

TEST_F(UISceneNodeTest, AnOwnedSceneFollowsTheWidgetAndItsAlpha) {
    auto root = QXTest::makeRoot("menu", {.color = QX::Color::fromBytes(10, 20, 30, 255)});
    ISceneNode* node = root.get();
    QX::UIWidget parent("parent", nullptr);
    parent.position = {100, 50};
    auto* w = new UISceneNode("scene", &parent, root.release(), true);
    parent.insertChild(0, w);
    w->position = {1, 2};
    w->offset = {3, 4};
    w->alpha = 0.5f;
    w->update(0.1f);
    EXPECT_EQ(node->getPosition(), (QX::Vector2f{104, 56}));
    EXPECT_EQ(node->getColor(), QX::Color::fromBytes(10, 20, 30, 127));
    EXPECT_EQ(node->getDerivedColor(), node->getColor());
}

// The borrowed node's scene advances it once a frame; the widget's own pass only adds its offset.
TEST_F(UISceneNodeTest, ABorrowedNodeAdvancesOnceAFrame) {
    auto root = QXTest::makeRoot("menu");
    ISceneNode& glow = QXTest::addNode(*root, "glow", {.position = {10, 20}});
    QXTest::addKey(glow, 0, {.position = {10, 20}});
    QXTest::addKey(glow, 100, {.position = {110, 20}});
    auto* outer = new UISceneNode("outer", nullptr, root.release(), true);
    world.ui.registerRoot(outer);
    auto* borrower = new UISceneNode("borrower", outer, &glow, false);
    outer->insertChild(0, borrower);
    ASSERT_TRUE(glow.isPlaying());
    const float before = glow.getTrack().time;
    for (int frame = 0; frame < 4; ++frame) {
        outer->update(0.25f);     // the scene's own pass
        borrower->update(0.25f);  // the widget's pass
    }
    EXPECT_FLOAT_EQ(glow.getTrack().time - before, 1.0f);
}

TEST_F(UISceneNodeTest, ABorrowedNodeIsPlacedWithTheWidgetsOffset) {
    auto root = QXTest::makeRoot("menu");
    ISceneNode& glow = QXTest::addNode(*root, "glow", {.position = {10, 20}});
    auto* outer = new UISceneNode("outer", nullptr, root.release(), true);
    world.ui.registerRoot(outer);
    auto* borrower = new UISceneNode("borrower", outer, &glow, false);
    outer->insertChild(0, borrower);
    borrower->position = {500, 500};  // the position plays no part, only the offset
    borrower->offset = {3, 7};
    outer->update(0.1f);
    borrower->update(0.1f);
    EXPECT_FLOAT_EQ(glow.getWorldTranslation().x, 13.0f);
    EXPECT_FLOAT_EQ(glow.getWorldTranslation().y, 27.0f);
    EXPECT_EQ(glow.getPosition(), (QX::Vector2f{10, 20}));  // put back
}

}  // namespace
