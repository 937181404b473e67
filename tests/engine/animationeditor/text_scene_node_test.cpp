// The text scene node: its size, the keyed character limit, presets, the clip rectangle that moves
// but does not turn, empty texts, keys, records and snapshots.
#include "animationeditor/text_scene_node.h"

#include <gtest/gtest.h>

#include "support/font_fixtures.h"
#include "support/scene_builder.h"
#include "text/ui_font.h"

namespace {

using AE::TextSceneNode;

// These tests build text scene nodes over a FontWorld holding two monospace fonts and a Lua
// presets table, then check what the nodes report and which vertices they draw. The drawing tests
// hang a node under a root with addText and render the whole tree, while the others use a single
// node on the stack. Keyed values reach a node only when setFrame is called, so tests edit or
// store keys first and read afterwards. Captured vertices pile up in the shared world, so they are
// taken once before a render to clear them and again to count.
class TextSceneNodeTest : public ::testing::Test {
protected:
    TextSceneNodeTest() {
        world.addMonospaceFont("mono_fnt");
        world.addMonospaceFont("other_fnt");
        world.files.addFile("font_presets_lua",
                            "plain = { halign = 1, valign = 2, xcoeff = 0.5, ycoeff = 2, wordWrap = 1 }\n"
                            "tinted = { color = { 255, 0, 0, 128 }, font = 'other_fnt' }\n");
    }
    TextSceneNode& addText(AE::ISceneNode& parent, const std::string& text, const QXTest::NodePlacement& p = {}) {
        auto* node = new TextSceneNode("mono_fnt", QX::toWideString(text));
        node->setName("text");
        AE::ISceneNode::addChild(&parent, node, true);
        QXTest::place(*node, p);
        node->setSize({400, 100});
        return *node;
    }
    // Divides the vertex count by 4 because a glyph is one quad. The first takeVertices throws
    // away what earlier renders left, so the result covers this render alone.
    size_t glyphsDrawn(AE::ISceneNode& root) {
        world.takeVertices();
        AE::renderSceneTree(&root);
        return world.takeVertices().size() / 4;
    }
    QXTest::FontWorld world;
};

TEST_F(TextSceneNodeTest, SizeIsTheTextAreaOrSixtyFour) {
    TextSceneNode node("mono_fnt");
    EXPECT_EQ(node.getSize(), (QX::Vector2f{64, 64}));
    node.setSize({300, 0});
    // A height of 0 comes back as 0, so the 64 stands in for an area that was never set, not for
    // single zero components.
    EXPECT_EQ(node.getSize(), (QX::Vector2f{300, 0}));
    EXPECT_NE(node.getFont(), nullptr);
    EXPECT_EQ(node.getFileName(), "mono_fnt");
    EXPECT_FALSE(node.hitTest(0, 0));
    EXPECT_EQ(node.kind(), AE::NodeKind::Text);

    TextSceneNode missing("no_such_fnt", u"text");
    EXPECT_EQ(missing.getFont(), nullptr);
    missing.render();  // nothing to draw with
}

TEST_F(TextSceneNodeTest, KeyedCharacterLimitCountsUp) {
    auto root = QXTest::makeRoot();
    TextSceneNode& node = addText(*root, "Hello world");
    node.setMaxChar(1);
    node.storeKeyFrame(0);
    node.setMaxChar(11);
    node.storeKeyFrame(10);
    node.setFrame(5);
    // Halfway between the keys the limit is 1 + (11 - 1) * 5 / 10 = 6.
    EXPECT_EQ(node.getMaxChar(), 6);
    EXPECT_EQ(glyphsDrawn(*root), 6u);
    // Both 0 and -1 mean no limit. Both keys get the same value, so interpolation cannot move it,
    // and all 11 characters are drawn, the space included.
    for (int32_t all : {0, -1}) {
        node.getTrack().getKey<int>("maxChar", 0) = all;
        node.getTrack().getKey<int>("maxChar", 1) = all;
        node.setFrame(5);
        EXPECT_EQ(glyphsDrawn(*root), 11u) << all;
    }
}

TEST_F(TextSceneNodeTest, PresetsFixTheLayoutAndMayChangeFontAndColour) {
    TextSceneNode node("mono_fnt");
    node.setSize({100, 20});
    node.storeKeyFrame(0);
    node.setSize({300, 40});
    node.storeKeyFrame(10);
    node.setPresetName("plain");
    node.setUsePreset(true);
    EXPECT_TRUE(node.getUsePreset());
    EXPECT_EQ(node.getHAlign(), 1);
    EXPECT_EQ(node.getVAlign(), 2);
    EXPECT_EQ(node.getXCoeff(), 0.5f);
    EXPECT_TRUE(node.getWordWrap());
    QX::UIFont* kept = node.getFont();
    // The key at frame 0 holds {100, 20}, yet the area keeps {300, 40}, the last size set by hand.
    node.setFrame(0);  // the "textArea" keys drive nothing now
    EXPECT_EQ(node.getTextArea(), (QX::Vector2f{300, 40}));
    EXPECT_EQ(node.getFont(), kept);  // no "font" in the preset

    node.setPresetName("tinted");
    node.setUsePreset(true);
    // The preset lists red, green, blue, alpha, while the packed value has alpha on top: 128
    // becomes 0x80 and 255 becomes 0xFF.
    EXPECT_EQ(node.getColor().value, 0x80FF0000u);
    EXPECT_NE(node.getFont(), kept);
    EXPECT_EQ(node.getFileName(), "other_fnt");
    node.setFrame(0);  // the track's colour keys override the preset's colour again
    EXPECT_EQ(node.getColor(), QX::kWhite);

    node.setPresetName("no_such_preset");
    node.setUsePreset(true);  // silently back to the node's own settings, bound again
    EXPECT_FALSE(node.getUsePreset());
    node.setFrame(0);
    EXPECT_EQ(node.getTextArea(), (QX::Vector2f{100, 20}));
}

// The clip corners are only shifted by the node's position, giving x 200 to 250 and y 100 to 130.
// Had the rectangle turned by 30 degrees, a corner would leave that box by 15 units in x or 25 in
// y, depending on the direction.
TEST_F(TextSceneNodeTest, TheClipMovesWithTheNodeButDoesNotTurn) {
    auto root = QXTest::makeRoot();
    TextSceneNode& node = addText(*root, "WWWWWWWWWWWWWWWWWWWW", {.position = {200, 100}, .rotation = 30});
    node.setClipping(true);
    node.setClipLT({0, 0});
    node.setClipRB({50, 30});
    root->update(0);
    world.takeVertices();
    AE::renderSceneTree(root.get());
    const auto vertices = world.takeVertices();
    // Without this check an empty list would pass the loop unnoticed.
    ASSERT_FALSE(vertices.empty());
    for (const QX::Vertex& v : vertices) {
        EXPECT_GE(v.x, 200 - 1e-3f);
        EXPECT_LE(v.x, 250 + 1e-3f);
        EXPECT_GE(v.y, 100 - 1e-3f);
        EXPECT_LE(v.y, 130 + 1e-3f);
    }
}

TEST_F(TextSceneNodeTest, AnEmptyTextDrawsNothingAndLeavesTheStencilAlone) {
    auto root = QXTest::makeRoot();
    TextSceneNode& node = addText(*root, "");
    node.setStencil(true);
    // Flushing first puts pending work into the baseline, so any draw call added later, even one
    // that only touches the stencil, would show up as a difference.
    world.frame->renderSystem().flush();
    const size_t draws = world.frame->device().draws.size();
    EXPECT_EQ(glyphsDrawn(*root), 0u);
    world.frame->renderSystem().flush();
    EXPECT_EQ(world.frame->device().draws.size(), draws);
}

TEST_F(TextSceneNodeTest, RecordsAndSnapshotsCarryTheTextSettings) {
    TextSceneNode node("mono_fnt", u"first");
    AE::TextFrameData record;
    record.scaleX = record.scaleY = 1;
    record.textArea = {120, 30};
    record.halign = 2;
    record.maxChar = 4;
    node.setParametersAtFrame(0, record);
    auto back = node.createFrameData(0, false);
    auto* text = dynamic_cast<AE::TextFrameData*>(back.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->textArea, (QX::Vector2f{120, 30}));
    EXPECT_EQ(text->halign, 2);
    EXPECT_EQ(text->maxChar, 4);
    EXPECT_EQ(text->getDataSize(), 168);

    node.setPresetName("plain");
    auto snapshot = node.createNodeData(false);
    auto* data = dynamic_cast<AE::TextSceneNodeData*>(snapshot.get());
    ASSERT_NE(data, nullptr);
    // Sizes count the terminator: "first" is 6 UTF-16 units of 2 bytes, so 12, and "plain" is 6
    // bytes.
    EXPECT_EQ(data->textSize, 12);
    EXPECT_EQ(data->presetNameSize, 6);
    // Only the snapshot is changed here, so the node can learn about the preset through setState
    // alone.
    data->usePreset = true;
    node.setText(u"second");
    node.setState(*snapshot);
    EXPECT_EQ(node.getText(), u"second");  // the text stays
    EXPECT_TRUE(node.getUsePreset());
    // The record had set halign to 2, so a 1 shows that setState applied the preset and did not
    // merely store its flag.
    EXPECT_EQ(node.getHAlign(), 1);  // from the preset

    // The caller owns the clone, which is why the test deletes it.
    auto* copy = dynamic_cast<TextSceneNode*>(node.clone(nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getText(), u"second");
    EXPECT_EQ(copy->getFileName(), "mono_fnt");
    EXPECT_TRUE(copy->getUsePreset());
    delete copy;
}

}  // namespace
