// The sprite scene node: images, sprite-sheet frames by a stepped index, texture offsets, blend modes,
// stencil masks, hits, its keys, records, snapshots and copies.
#include "animationeditor/sprite_scene_node.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <tuple>

#include "platform/render_device.h"
#include "sprite/sprite.h"
#include "support/scene_builder.h"
#include "support/scene_world.h"
#include "support/test_support.h"

namespace {

using AE::SpriteSceneNode;
using QX::Rect;

class SpriteSceneNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The size matters to the tests below: 256 x 128 holds three 64 x 64 frames side by side,
        // and the 20 x 10 image gives quads whose width and height cannot be confused.
        world.addImage("wide_png", 256, 128);
        world.addImage("small_png", 20, 10);
        // Two sprite tables in one script: one with three frames, the other with its own source
        // rectangle and an empty frame list.
        world.files().addFile("sheet_lua",
                              "sheet = { Image0 = 'wide_png', Animation = { Frames = {"
                              " { SrcRect0 = {0, 0, 64, 64} }, { SrcRect0 = {64, 0, 128, 64} },"
                              " { SrcRect0 = {128, 0, 192, 64} } } } }\n"
                              "bare = { Image0 = 'wide_png', SrcRect0 = {0, 0, 32, 32}, Animation = { Frames = {} } }\n");
    }
    // Gives the node three sprite-sheet frames of 64 x 64 side by side.
    static void giveThreeFrames(SpriteSceneNode& node) {
        AE::SpriteSceneNodeData sheet;
        // Saving first fills the snapshot with the node's present values, so that setting it back
        // changes the frames and nothing else. The frame list is built from the rectangles;
        // frameCount need not be set by hand.
        node.saveState(sheet, false);
        sheet.frameRects = {Rect(0, 0, 64, 64), Rect(64, 0, 128, 64), Rect(128, 0, 192, 64)};
        node.setState(sheet);
    }
    static void key(SpriteSceneNode& node, uint32_t frame, int32_t frameIndex, QX::Vector2f texPos = {0, 0}) {
        // The frame number is the last argument. Frame index and texture position are the values
        // the tests vary; the scale has to be 1, because evaluating the key writes it into the
        // node.
        node.setKeyFrame(0, 0, 0, 0, 1, 1, QX::kWhite, 0, {0, 0}, frameIndex, texPos, AE::Matrix3(), frame);
    }
    QXTest::SceneWorld world;
};

TEST_F(SpriteSceneNodeTest, PlainImage) {
    SpriteSceneNode node;
    node.setImage("wide_png");
    // A plain image is used whole: the source rectangle covers all of it and there is no frame
    // list.
    EXPECT_EQ(node.getSrcRect().right, 256.0f);
    EXPECT_EQ(node.getSrcRect().bottom, 128.0f);
    EXPECT_TRUE(node.getFrameList().empty());
    EXPECT_EQ(node.getSize(), (QX::Vector2f{256, 128}));
    EXPECT_EQ(node.getTableName(), "default");
    EXPECT_EQ(node.getFileName(), "wide_png");
    EXPECT_EQ(node.kind(), AE::NodeKind::Sprite);
    // A failed load does not keep the earlier sprite, so this check has to follow those on the
    // loaded image.
    EXPECT_FALSE(node.loadSprite("missing_table", "missing_script"));
    EXPECT_EQ(node.getSprite(), nullptr);
    node.render();  // without a sprite nothing is drawn
}

TEST_F(SpriteSceneNodeTest, SheetFramesComeFromTheSpriteTable) {
    SpriteSceneNode node;
    // The table's name comes first, then the script that defines it.
    ASSERT_TRUE(node.loadSprite("sheet", "sheet_lua"));
    EXPECT_EQ(node.getTableName(), "sheet");
    EXPECT_EQ(node.getFileName(), "sheet_lua");
    node.buildFrameList("sheet");
    EXPECT_EQ(node.getFrameList(), (std::vector<int32_t>{0, 1, 2}));
    // Frames are addressed by their place in the table, counted from 0, so index 1 is the
    // rectangle starting at x 64.
    EXPECT_EQ(node.frameRect(1).left, 64.0f);
    EXPECT_EQ(node.getSrcRect().right, 64.0f);

    SpriteSceneNode bare;
    ASSERT_TRUE(bare.loadSprite("bare", "sheet_lua"));
    EXPECT_EQ(bare.getSrcRect().right, 32.0f);
    bare.buildFrameList("bare");  // an empty list changes nothing
    // A table that does not exist is treated like an empty list: the source rectangle of the
    // loaded table stays.
    bare.buildFrameList("missing");
    EXPECT_TRUE(bare.getFrameList().empty());
    EXPECT_EQ(bare.getSrcRect().right, 32.0f);
}

TEST_F(SpriteSceneNodeTest, SteppedFrameIndexPicksTheSheetFrame) {
    SpriteSceneNode node;
    giveThreeFrames(node);
    EXPECT_EQ(node.getFrameList(), (std::vector<int32_t>{0, 1, 2}));
    node.setFrameIndex(1);
    // The frame index reaches the source rectangle through the keys' evaluation, so setting it on
    // a node without keys does not change the picture.
    node.updateDerived(0);  // no key frames: the rectangle stays as it was
    EXPECT_EQ(node.getSrcRect().left, 0.0f);

    key(node, 0, 0);
    // The index jumps from 0 to 2 so that a blend would show: around frame 5 it would pass through
    // 1 and pick the rectangle at 64.
    key(node, 10, 2);
    for (uint32_t f = 0; f <= 12; ++f) {
        // Setting the frame evaluates the keys into the frame index; updateDerived then turns the
        // index into a rectangle. Both steps are needed, in this order.
        node.setFrame(f);
        node.updateDerived(0);
        // The old index holds up to frame 9, the new one applies from frame 10 itself and stays in
        // force after the last key.
        EXPECT_EQ(node.getSrcRect().left, f < 10 ? 0.0f : 128.0f) << f;
    }
}

TEST_F(SpriteSceneNodeTest, TexturePositionShiftsTheDrawnRectangle) {
    SpriteSceneNode node;
    node.setSrcRect(Rect(0, 0, 64, 64));
    node.setTexPos({10, 5});
    // The drawn rectangle is worked out here, not in setTexPos. Both edges of an axis move by the
    // same amount, 64 + 10 = 74 and 64 + 5 = 69, so the size stays.
    node.updateDerived(0);
    const Rect& r = node.getDrawnRect();
    EXPECT_EQ(r.left, 10.0f);
    EXPECT_EQ(r.top, 5.0f);
    EXPECT_EQ(r.right, 74.0f);
    EXPECT_EQ(r.bottom, 69.0f);
}

TEST_F(SpriteSceneNodeTest, BlendModesOutsideTheRangeKeepTheSpriteOne) {
    SpriteSceneNode node;
    node.setImage("small_png");
    node.setBlendMode(2);
    // The mode is handed to the sprite's quad while drawing, so it has to be drawn before the quad
    // is looked at.
    node.render();
    EXPECT_EQ(node.getSprite()->quadData->blendMode, 2u);
    node.setBlendMode(7);
    node.render();
    // 7 is no known mode, so the quad keeps the 2 from the draw before.
    EXPECT_EQ(node.getSprite()->quadData->blendMode, 2u);
}

TEST_F(SpriteSceneNodeTest, DrawnWhereTheWorldMatrixPutsIt) {
    // The placement sits on the root and the sprite has none of its own, so the vertices are right
    // only if the parent's matrix reaches it.
    auto root = QXTest::makeRoot("root", {.position = {100, 50}, .rotation = 90});
    auto& node = QXTest::addNode<SpriteSceneNode>(*root, "sprite");
    node.setImage("small_png");
    root->update(0);
    // Taking the vertices also empties the record, so what is read after drawing belongs to this
    // tree alone.
    world.frame().takeVertices();
    AE::renderSceneTree(root.get());
    const auto vertices = world.frame().takeVertices();
    ASSERT_EQ(vertices.size(), 4u);
    // The quad (0,0)-(20,10) turned a quarter: (20, 0) lands at (100, 70), (0, 10) at (90, 50).
    EXPECT_NEAR(vertices[0].x, 100, 1e-3f);
    EXPECT_NEAR(vertices[0].y, 50, 1e-3f);
    EXPECT_NEAR(vertices[1].x, 100, 1e-3f);
    EXPECT_NEAR(vertices[1].y, 70, 1e-3f);
    EXPECT_NEAR(vertices[3].x, 90, 1e-3f);
    EXPECT_NEAR(vertices[3].y, 50, 1e-3f);
    EXPECT_EQ(vertices[0].color, 0xFFFFFFFFu);

    root->setEnabled(false);
    // No update lies between disabling and drawing: the flag is read while drawing, and the root's
    // covers its child.
    AE::renderSceneTree(root.get());
    EXPECT_TRUE(world.frame().takeVertices().empty());
}

// A single cell drawn by the node gives, byte for byte, the vertices the sprite's own placing and
// drawing give from the state the node left, and leaves the sprite's corners where it drew them.
TEST_F(SpriteSceneNodeTest, SingleCellsDrawWhatTheSpritesOwnPathDraws) {
    // One placement and sprite state to draw. The mirror flags are set on the sprite itself, the
    // other values on the node.
    struct Case {
        const char* name;
        QXTest::NodePlacement placement;
        QX::Vector2f texPos;
        bool mirrorH, mirrorV;
        int32_t blendMode;
    };
    AE::Matrix3 shear;
    shear.m[0][1] = 0.5f;
    shear.m[1][0] = -0.25f;
    const QX::Color tint(0x80FF8000u);
    // The values are picked for their rounding and signs: odd angles, a negative scale, very large
    // and very small positions, and a -0 that equals 0 but differs from it in its bytes.
    const Case cases[] = {
        {"plain", {}, {0, 0}, false, false, 0},
        {"turned and tinted", {.position = {10.5f, -3.25f}, .rotation = 33.3f, .color = tint}, {0, 0}, false, false, 1},
        {"scaled, pivoted", {.rotation = -170, .scale = {-1.5f, 0.25f}, .pivot = {7, 3}}, {2.5f, -1}, false, false, 2},
        {"mirrored", {.position = {1e5f, 1e-5f}, .rotation = 90}, {-0.0f, 0.5f}, true, true, 0},
        {"sheared", {.shear = shear}, {0, 0}, true, false, 3},
    };
    // The inner loop adds 0 to 3 modulo 4, so each placement is drawn in all four modes; from mode
    // 3 the order is 3, 0, 1, 2. The tree is built anew each time, so no state carries over.
    for (const Case& c : cases) {
        // The case's own blend mode first, then every other one.
        for (const int32_t blendMode :
             {c.blendMode, (c.blendMode + 1) % 4, (c.blendMode + 2) % 4, (c.blendMode + 3) % 4}) {
            SCOPED_TRACE(testing::Message() << c.name << ", blend mode " << blendMode);
            auto root = QXTest::makeRoot("root", {.position = {100, 50}, .rotation = 15});
            auto& node = QXTest::addNode<SpriteSceneNode>(*root, "sprite", c.placement);
            node.setImage("small_png");
            node.setTexPos(c.texPos);
            node.setBlendMode(blendMode);
            node.getSprite()->mirrorH = c.mirrorH;
            node.getSprite()->mirrorV = c.mirrorV;
            root->update(0);
            // Empties the record before drawing, so that the four vertices taken next are the
            // node's own.
            world.frame().takeVertices();
            AE::renderSceneTree(root.get());
            const std::vector<QX::Vertex> drawn = world.frame().takeVertices();
            QX::Sprite& sprite = *node.getSprite();
            QX::Vector2f corners[4];
            // Copied before the reference drawing below, which places the same sprite again and
            // would overwrite what the node left.
            for (uint32_t i = 0; i < 4; ++i) corners[i] = sprite.cornerPosition(i);
            // The texture coordinates and colours are those the sprite's own steps give.
            QX::Vector2f uv[4];
            QX::Color colours[4];
            for (uint32_t i = 0; i < 4; ++i) {
                uv[i] = sprite.texCoords[i];
                // vertexColors is read through a dereference, so the colour itself is copied;
                // keeping the pointer would compare the later value with itself.
                colours[i] = *sprite.vertexColors[i];
            }
            // Runs the sprite's own steps on the state the node left. If the node had already
            // stored the same results, the bytes do not change.
            sprite.updateTexCoords();
            sprite.setColor(node.getDerivedColor());
            for (uint32_t i = 0; i < 4; ++i) {
                EXPECT_EQ(std::memcmp(&uv[i], &sprite.texCoords[i], sizeof uv[i]), 0) << i;
                EXPECT_EQ(colours[i].value, sprite.vertexColors[i]->value) << i;
            }
            EXPECT_TRUE(sprite.transformDirty);
            // The reference is placed by the world matrix the node was drawn with, so a difference
            // can come only from the way of drawing.
            sprite.applyMatrix(node.getWorldMatrix().data());
            sprite.render();
            const std::vector<QX::Vertex> reference = world.frame().takeVertices();
            ASSERT_EQ(drawn.size(), 4u);
            ASSERT_EQ(reference.size(), 4u);
            // Covers whole vertices at once: position, colour and texture coordinates must agree
            // to the last bit.
            EXPECT_EQ(std::memcmp(drawn.data(), reference.data(), 4 * sizeof(QX::Vertex)), 0);
            for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(corners[i], sprite.cornerPosition(i)) << i;
            EXPECT_EQ(sprite.quadData->blendMode, static_cast<uint32_t>(blendMode));
        }
    }
}

TEST_F(SpriteSceneNodeTest, MasksDrawIntoTheStencilForMaskedChildrenOnly) {
    auto root = QXTest::makeRoot();
    auto& mask = QXTest::addNode<SpriteSceneNode>(*root, "mask");
    mask.setImage("small_png");
    mask.setStencilUse(SpriteSceneNode::kMask);
    // Depths 0, -1 and -2 fix the drawing order as mask, masked child, free child; the indices
    // into the recorded draws below rely on it.
    auto& masked = QXTest::addNode<SpriteSceneNode>(mask, "masked", {.z = -1});
    masked.setImage("small_png");
    masked.setStencilUse(SpriteSceneNode::kMasked);
    auto& free = QXTest::addNode<SpriteSceneNode>(mask, "free", {.z = -2});
    free.setImage("small_png");
    root->update(0);
    // Sends out what is still batched before counting, so that earlier work is not taken for part
    // of this tree. The second flush brings the tree's last batch to the device.
    world.renderSystem().flush();
    const size_t before = world.device().draws.size();
    AE::renderSceneTree(root.get());
    world.renderSystem().flush();
    const auto& draws = world.device().draws;
    ASSERT_EQ(draws.size() - before, 3u);  // the mask into the stencil, the masked child, the free one
    const auto& maskDraw = draws[before];
    EXPECT_TRUE(maskDraw.stencilEnable);
    // The mask passes everywhere and writes no colour, so it leaves its mark in the stencil
    // without being visible itself.
    EXPECT_EQ(maskDraw.stencilFunc, static_cast<uint32_t>(QX::Platform::Compare::Always));
    EXPECT_EQ(maskDraw.colorWriteMask, 0u);
    const auto& maskedDraw = draws[before + 1];
    EXPECT_TRUE(maskedDraw.stencilEnable);
    // The masked child is drawn with colour, but only where the stencil equals the reference
    // value.
    EXPECT_EQ(maskedDraw.stencilFunc, static_cast<uint32_t>(QX::Platform::Compare::Equal));
    EXPECT_NE(maskedDraw.colorWriteMask, 0u);
    // Being a child of the mask is not enough: without kMasked the node is drawn with the stencil
    // off.
    EXPECT_FALSE(draws[before + 2].stencilEnable);
}

TEST_F(SpriteSceneNodeTest, HitsTheQuadWhereverThePivotIs) {
    auto root = QXTest::makeRoot();
    // With no turn or scale the pivot must not shift the quad, which still covers x 100 to 120 and
    // y 50 to 60.
    auto& node = QXTest::addNode<SpriteSceneNode>(*root, "sprite", {.position = {100, 50}, .pivot = {7, 3}});
    node.setImage("small_png");
    // A child far away from its parent, at (600, 550) in the world, so that taking its translation
    // for the parent's would show.
    auto& child = QXTest::addNode(node, "child", {.position = {500, 500}});
    root->update(0);
    EXPECT_TRUE(node.hitTest(100, 50));
    // The far corner itself counts as a hit; one unit further, at x 121, does not.
    EXPECT_TRUE(node.hitTest(120, 60));
    EXPECT_FALSE(node.hitTest(121, 55));
    EXPECT_FALSE(node.hitTest(99, 55));
    // Its own translation, not its first child's.
    EXPECT_EQ(node.getWorldTranslation(), (QX::Vector2f{100, 50}));
    (void)child;
}

TEST_F(SpriteSceneNodeTest, QuarterTurnedQuadsHitWhereTheyAreDrawn) {
    auto root = QXTest::makeRoot();
    auto& node = QXTest::addNode<SpriteSceneNode>(*root, "sprite", {.position = {100, 50}, .rotation = 90});
    node.setImage("small_png");
    root->update(0);
    // The 20 x 10 quad turned a quarter covers x 90..100 and y 50..70.
    const std::tuple<int, int, bool> cases[] = {{95, 60, true},   {91, 51, true},  {99, 69, true},
                                                {101, 60, false}, {95, 71, false}, {89, 60, false}};
    // The points lie at least one unit off the edges, where the rounding of the turned matrix
    // cannot decide. An unturned quad would cover x 100 to 120, so (95, 60) also tells the two
    // apart.
    for (auto [x, y, hit] : cases) EXPECT_EQ(node.hitTest(x, y), hit) << x << "," << y;
    node.setScaleX(0);  // a flat quad hits nothing
    // The hit test works with the world matrix, so the new scale counts after an update. The
    // tested point is the quad's own corner, and even that misses.
    root->update(0);
    EXPECT_FALSE(node.hitTest(100, 50));
}

TEST_F(SpriteSceneNodeTest, BaseRecordsTakeCurrentValuesThenRepeatTheKeyBefore) {
    SpriteSceneNode node;
    node.setBlendMode(3);
    node.setFrameIndex(1);
    node.setTexPos({4, 4});
    // A plain record carries no blend mode, frame index or texture position, so the node has to
    // supply them when it stores the key.
    AE::IFrameData base;
    base.scaleX = base.scaleY = 1;
    node.setParametersAtFrame(0, base);
    // A reference, so the checks further down see the keys added later. Indices follow the frame
    // order and shift when a key is inserted before them.
    auto& t = node.getTrack();
    EXPECT_EQ(t.getKey<int>("blendMode", 0), 3);
    EXPECT_EQ(t.getKey<int>("frameIndex", 0), 1);
    EXPECT_EQ(t.getKey<QX::Vector2f>("texPos", 0), (QX::Vector2f{4, 4}));

    AE::SpriteFrameData own;
    own.blendMode = 1;
    own.frameIndex = 2;
    own.texPos = {8, 9};
    node.setParametersAtFrame(10, own);
    // Makes the two possible sources differ: the node now says 0, the key at frame 10 says 1.
    node.setBlendMode(0);
    node.setParametersAtFrame(20, base);
    EXPECT_EQ(t.getKey<int>("blendMode", 2), 1);  // the key before, not the node's value
    EXPECT_EQ(t.getKey<QX::Vector2f>("texPos", 2), (QX::Vector2f{8, 9}));

    // The record is returned through the base type; the cast proves that a sprite node makes the
    // sprite kind, with the extra fields filled from the key at frame 10.
    const auto record = node.createFrameData(10, false);
    const auto* sprite = dynamic_cast<const AE::SpriteFrameData*>(record.get());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->frameIndex, 2);
    EXPECT_EQ(sprite->texPos, (QX::Vector2f{8, 9}));
    EXPECT_EQ(sprite->getDataSize(), 140);

    node.copyKeyFrame(0, 10);  // onto a key frame: nothing
    EXPECT_EQ(t.getKey<int>("blendMode", 1), 1);
    node.copyKeyFrame(0, 5);
    // The new key at frame 5 has taken index 1 and pushed the one at frame 10 to index 2. Its
    // value 3 is that of frame 0.
    EXPECT_EQ(t.getKey<int>("blendMode", 1), 3);
    EXPECT_EQ(node.getKeyFrames(), (std::vector<uint32_t>{0, 5, 10, 20}));

    // Frame 12 lies between the keys at 10 and 20. The inserted key at 15 then becomes index 3 of
    // 0, 5, 10, 15, 20.
    node.getTrack().setTime(12.0f / 24.0f);
    node.insertKeyFrame(15);  // the key in force at frame 12 is the one at 10, not a blend
    EXPECT_EQ(t.getKey<int>("frameIndex", 3), 2);
}

TEST_F(SpriteSceneNodeTest, SnapshotsCarryTheFramesAndOnlyFitSprites) {
    SpriteSceneNode node;
    AE::SpriteSceneNodeData five;
    node.saveState(five, false);
    // More frames than the next snapshot holds, so that a list merely overwritten at its front
    // would keep two stale entries.
    five.frameRects.assign(5, Rect(1, 1, 2, 2));
    node.setState(five);
    ASSERT_EQ(node.getFrameList().size(), 5u);

    SpriteSceneNode other;
    giveThreeFrames(other);
    other.setStencilUse(SpriteSceneNode::kMasked);
    auto three = other.createNodeData(false);
    node.setState(*three);
    EXPECT_EQ(node.getFrameList(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(node.frameRect(2).left, 128.0f);
    EXPECT_EQ(node.getStencilUse(), SpriteSceneNode::kMasked);

    // A snapshot of another kind sets the base fields only.
    AE::ISceneNode plain;
    plain.setPosition({9, 9});
    // The position is taken over, while the three frames remain because a plain snapshot has none
    // to offer.
    node.setState(*plain.createNodeData(false));
    EXPECT_EQ(node.getPosition(), (QX::Vector2f{9, 9}));
    EXPECT_EQ(node.getFrameList().size(), 3u);
}

TEST_F(SpriteSceneNodeTest, ANodeWithoutASheetHasNoFramesUntilOneIsGiven) {
    SpriteSceneNode node;
    node.setSrcRect(Rect(2, 4, 6, 8));
    AE::SpriteSceneNodeData empty;
    node.saveState(empty, false);
    EXPECT_EQ(empty.frameCount, 0);
    EXPECT_TRUE(empty.frameRects.empty());
    // With keys but no sheet the source rectangle stays the node's own.
    node.storeKeyFrame(0);
    node.update(0);
    EXPECT_EQ(node.getSrcRect(), Rect(2, 4, 6, 8));
    // Asking for a frame by index needs a sheet. Without one an assertion fires, which the test
    // support turns into an exception.
    EXPECT_THROW(node.frameRect(0), QXTest::AssertionFailure);

    // Frames given later (here through a snapshot) are found by index, in copies too.
    AE::SpriteSceneNodeData two;
    node.saveState(two, false);
    // The snapshot's frameCount is still the 0 saved above. The node goes by the rectangles, as
    // the 2 it saves afterwards shows.
    two.frameRects = {Rect(0, 0, 10, 10), Rect(10, 0, 20, 10)};
    node.setState(two);
    node.setFrameIndex(1);
    // Replaces the key stored at frame 0 earlier, whose index 0 would otherwise undo the line
    // above on the next update.
    node.storeKeyFrame(0);  // the key holds the index the update then steps to
    node.update(0);
    EXPECT_EQ(node.getSrcRect(), Rect(10, 0, 20, 10));
    AE::SpriteSceneNodeData again;
    node.saveState(again, false);
    EXPECT_EQ(again.frameCount, 2);
    EXPECT_EQ(again.frameRects, two.frameRects);
    // Cloned without a parent, so nothing else deletes the copy and the test has to own it.
    std::unique_ptr<AE::ISceneNode> copy(node.clone(nullptr));
    EXPECT_EQ(static_cast<SpriteSceneNode&>(*copy).frameRect(1), Rect(10, 0, 20, 10));
}

TEST_F(SpriteSceneNodeTest, CopiesMakeTheirOwnSprite) {
    auto root = QXTest::makeRoot();
    auto& node = QXTest::addNode<SpriteSceneNode>(*root, "sprite", {.position = {30, 40}});
    node.setImage("wide_png");
    giveThreeFrames(node);
    node.setBlendMode(1);
    node.setFrameIndex(2);
    // Gives the key values the node itself does not show yet: its own texture position stays (0,
    // 0) because it is not updated.
    key(node, 0, 2, {3, 3});
    AE::ISceneNode* copy = node.clone(root.get());
    auto* sprite = dynamic_cast<SpriteSceneNode*>(copy);
    ASSERT_NE(sprite, nullptr);
    // A shared sprite would let one node's rectangle, colour or blend mode appear in the other.
    EXPECT_NE(sprite->getSprite(), node.getSprite());
    EXPECT_EQ(sprite->getSize(), (QX::Vector2f{256, 128}));
    EXPECT_EQ(sprite->getBlendMode(), 1);
    // The current frame index is not carried over: the original stands at 2, and the copy starts
    // from 0 until its keys are evaluated.
    EXPECT_EQ(sprite->getFrameIndex(), 0);
    EXPECT_EQ(sprite->getFrameList(), node.getFrameList());
    // Its parameters drive the copy.
    copy->update(0);
    EXPECT_EQ(sprite->getFrameIndex(), 2);
    EXPECT_EQ(sprite->getTexPos(), (QX::Vector2f{3, 3}));
    // Index 2 picks the third rectangle, which starts at x 128, so the copy has the frames as well
    // as the keys.
    EXPECT_EQ(sprite->getSrcRect().left, 128.0f);
    // Updating the copy must not write back into the node it was made from.
    EXPECT_EQ(node.getTexPos(), (QX::Vector2f{0, 0}));
}

}  // namespace
