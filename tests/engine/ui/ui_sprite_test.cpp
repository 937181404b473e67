// The image widget: its scaled size and hit box, the colour under the tint frame after frame, the
// clip and placement of its draw, the sprite keys of a table and who gives the sprite back.
#include "ui/ui_sprite.h"

#include <gtest/gtest.h>

#include "engine/ui/ui_kinds_world.h"
#include "sprite/fast_sprite.h"
#include "support/font_fixtures.h"

namespace {

using QX::Color;
using QX::FastSprite;
using QX::UISprite;
using QX::Vector2f;
using uitest::KindsWorld;

class UISpriteTest : public ::testing::Test {
protected:
    UISpriteTest() {
        world.fonts.files.addFile("pic_png", QXTest::whitePng(128, 128));
        // The picture is white and the table gives the sprite an uneven colour, so a drawn vertex
        // shows what became of each channel of that base colour.
        world.fonts.files.addFile("pic_lua", "pic = { Image0 = 'pic_png', Color = {200, 100, 50, 255} }");
    }
    // Each call makes a separate sprite that the manager keeps until it is released. A UISprite
    // releases the one passed to its constructor; a sprite that no widget owns has to be released
    // by the test.
    FastSprite* makeSprite() { return world.fonts.fastSprites->createSprite("pic_lua", "pic", "default"); }
    KindsWorld world;
};

TEST_F(UISpriteTest, AScaledSpriteIsHitOverItsScaledBox) {
    FastSprite* sprite = makeSprite();
    // Set before the widget is built, because the widget takes its own size from the sprite at
    // construction.
    sprite->size = {100, 40};
    UISprite w("image", nullptr, sprite);
    w.position = {10, 20};
    w.scale = {2.0f, 0.5f};
    // getSize() applies the scale, 100 * 2 by 40 * 0.5, while the size field stays unscaled.
    EXPECT_EQ(w.getSize(), (Vector2f{200, 20}));
    EXPECT_EQ(w.size, (Vector2f{100, 40}));
    // The box runs from 10 to 210 across and from 20 to 40 down. Both far edges count as inside,
    // so {210, 40} hits and {211, 30} misses.
    const struct {
        Vector2f point;
        bool hit;
    } cases[] = {{{10, 20}, true}, {{210, 40}, true}, {{211, 30}, false}, {{100, 41}, false}, {{9, 30}, false}};
    for (const auto& c : cases) EXPECT_EQ(w.isPointInside(c.point), c.hit) << c.point.x << "," << c.point.y;
    EXPECT_EQ(w.getType(), 9);
    EXPECT_EQ(w.scaleProperty(), &w.scale);
}

struct TintCase {
    const char* what;
    Color tint;
    float alpha;
    Color expected;  // every frame
};

// The tint is applied to the sprite's own colour each frame, not to the last frame's result.
TEST_F(UISpriteTest, TheTintDoesNotCompoundFromFrameToFrame) {
    // Channels are multiplied as fractions of 255 and rounded down: 200 * 128 / 255 gives 100, and
    // 255 at half alpha gives 127.
    const TintCase cases[] = {
        {"white", QX::kWhite, 1.0f, Color::fromBytes(200, 100, 50, 255)},
        {"white at half alpha", QX::kWhite, 0.5f, Color::fromBytes(200, 100, 50, 127)},
        {"red 128", Color::fromBytes(128, 255, 255, 255), 1.0f, Color::fromBytes(100, 100, 50, 255)},
        {"tint alpha 128", Color::fromBytes(255, 255, 255, 128), 1.0f, Color::fromBytes(200, 100, 50, 128)},
    };
    for (const TintCase& c : cases) {
        SCOPED_TRACE(c.what);
        UISprite w("image", nullptr, makeSprite());
        w.tint = c.tint;
        w.alpha = c.alpha;
        // One frame would not show compounding. With red 128, a result fed back as the base would
        // go from 100 to 50 on the second frame.
        for (int frame = 0; frame < 10; ++frame) {
            w.render();
            const auto vertices = world.fonts.takeVertices();
            ASSERT_EQ(vertices.size(), 4u);
            for (const QX::Vertex& v : vertices) ASSERT_EQ(v.color, c.expected.value) << "frame " << frame;
        }
    }
}

TEST_F(UISpriteTest, AColourWrittenByAnOwnerBecomesTheNewBase) {
    UISprite w("image", nullptr, makeSprite());
    w.tint = Color::fromBytes(255, 128, 255, 255);
    // This first draw leaves a tinted colour in the sprite. The widget then has to tell the
    // owner's later write from its own tinting.
    w.render();
    world.fonts.takeVertices();
    w.sprite()->setColor(Color::fromBytes(255, 255, 255, 255));
    for (int frame = 0; frame < 3; ++frame) {
        w.render();
        const auto vertices = world.fonts.takeVertices();
        ASSERT_EQ(vertices.size(), 4u);
        // Green is 255 * 128 / 255 = 128. Had the old base of 100 been kept, it would be 50.
        EXPECT_EQ(vertices[0].color, Color::fromBytes(255, 128, 255, 255).value);
    }
}

TEST_F(UISpriteTest, DrawsAtTheWidgetsPlaceAndPutsTheSpriteBack) {
    FastSprite* sprite = makeSprite();
    // The sprite's own position is not zero, so the test sees whether the draw adds to it or
    // replaces it.
    sprite->position = {3, 4};
    QX::UIWidget parent("parent", nullptr);
    parent.position = {100, 200};
    auto* w = new UISprite("image", &parent, sprite);
    parent.insertChild(0, w);
    w->position = {10, 20};
    w->offset = {1, 2};
    w->scale = {0.5f, 0.5f};
    w->render();
    const auto vertices = world.fonts.takeVertices();
    ASSERT_EQ(vertices.size(), 4u);
    // Parent, widget, offset and sprite positions add up, and the widget's scale touches none of
    // them: 100 + 10 + 1 + 3 = 114 across and 200 + 20 + 2 + 4 = 226 down.
    EXPECT_FLOAT_EQ(vertices[0].x, 114.0f);
    EXPECT_FLOAT_EQ(vertices[0].y, 226.0f);
    // Vertex 2 is the corner opposite vertex 0, so it lies one scaled picture away: 128 * 0.5 =
    // 64.
    EXPECT_FLOAT_EQ(vertices[2].x, 114.0f + 64.0f);
    EXPECT_FLOAT_EQ(vertices[2].y, 226.0f + 64.0f);
    // The position must be restored after the draw. Otherwise the next frame would add the
    // widget's place again and the picture would drift.
    EXPECT_EQ(sprite->position, (Vector2f{3, 4}));
    EXPECT_EQ(sprite->scale, (Vector2f{0.5f, 0.5f}));  // the scale stays
}

TEST_F(UISpriteTest, FollowsTheWidgetsClip) {
    UISprite w("image", nullptr, makeSprite());
    w.setClipRect({0, 0, 64, 128});
    w.render();
    auto vertices = world.fonts.takeVertices();
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_TRUE(w.sprite()->clipEnabled);
    // The clip ends at 64 of the picture's 128 pixels, so the right edge moves to 64 and its
    // texture coordinate to 64 / 128 = 0.5. Cutting both keeps the picture unsqueezed.
    EXPECT_FLOAT_EQ(vertices[1].x, 64.0f);
    EXPECT_FLOAT_EQ(vertices[1].u, 0.5f);

    // Only the widget's flag is cleared here; the sprite's own flag follows at the next render().
    w.clipEnabled = 0;
    w.render();
    vertices = world.fonts.takeVertices();
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_FALSE(w.sprite()->clipEnabled);
    EXPECT_FLOAT_EQ(vertices[1].x, 128.0f);
    EXPECT_FLOAT_EQ(vertices[1].u, 1.0f);  // the texture coordinates are whole again
}

TEST_F(UISpriteTest, WithoutASpriteDrawsNothing) {
    UISprite w("image", nullptr, nullptr);
    EXPECT_EQ(w.getSize(), (Vector2f{0, 0}));
    EXPECT_FALSE(w.ownsSprite());
    w.render();
    EXPECT_TRUE(world.fonts.takeVertices().empty());
}

TEST_F(UISpriteTest, GivesBackOnlyTheSpriteItOwns) {
    FastSprite* owned = makeSprite();
    FastSprite* lent = makeSprite();
    {
        UISprite w("image", nullptr, owned);
        EXPECT_TRUE(w.ownsSprite());
        // Replacing the sprite releases the owned one at once, and the new one is only borrowed:
        // setSprite(), unlike the constructor, does not make the widget its owner.
        w.setSprite(lent);
        EXPECT_FALSE(w.ownsSprite());
        EXPECT_FALSE(world.fonts.fastSprites->contains(owned));
        EXPECT_TRUE(world.fonts.fastSprites->contains(lent));
    }
    // The widget has been destroyed at the end of the block and must have left the borrowed sprite
    // alone, so the test releases it itself.
    EXPECT_TRUE(world.fonts.fastSprites->contains(lent));
    world.fonts.fastSprites->releaseSprite(lent);
}

TEST_F(UISpriteTest, ReadsTheSpriteKeysOfATable) {
    world.addTable("ui.lua", "panel", R"({
        id = "panel", class = "UIWidget",
        childs = {
            { id = "full", class = "UISprite", imagename = "pic_lua", tablename = "pic", size = {30, 10},
              color = {1, 2, 3, 4}, position = {5, 6} },
            { id = "plain", class = "UISprite", imagename = "pic_lua", tablename = "pic" },
            { id = "none", class = "UISprite", imagename = "pic_lua", size = {30, 10} },
        },
    })");
    // Taken before the load, so that the sprites made for the panel can be counted, and counted
    // again as gone after its removal.
    const size_t before = world.fonts.fastSprites->count();
    QX::UIWidget* panel = world.load("ui.lua", "panel");
    ASSERT_NE(panel, nullptr);
    auto sprite = [&](const char* name) { return dynamic_cast<UISprite*>(panel->findChild(name)); };
    ASSERT_NE(sprite("full"), nullptr);
    ASSERT_NE(sprite("full")->sprite(), nullptr);
    EXPECT_EQ(sprite("full")->size, (Vector2f{30, 10}));
    EXPECT_EQ(sprite("full")->sprite()->size, (Vector2f{30, 10}));
    EXPECT_EQ(sprite("full")->sprite()->vertex(3).color, Color::fromBytes(1, 2, 3, 4).value);
    EXPECT_EQ(sprite("full")->position, (Vector2f{5, 6}));
    EXPECT_EQ(sprite("plain")->size, (Vector2f{128, 128}));
    EXPECT_EQ(sprite("plain")->sprite()->vertex(0).color, Color::fromBytes(200, 100, 50, 255).value);
    // An imagename without a tablename makes no sprite, and the size key has no effect then
    // either. Hence only two new sprites for three widgets.
    EXPECT_EQ(sprite("none")->sprite(), nullptr);
    EXPECT_EQ(sprite("none")->size, (Vector2f{0, 0}));
    EXPECT_EQ(world.fonts.fastSprites->count(), before + 2u);

    // "color" from the table is the base the tint applies to.
    sprite("full")->alpha = 1.0f;
    sprite("full")->render();
    const auto vertices = world.fonts.takeVertices();
    ASSERT_EQ(vertices.size(), 4u);
    // The table's alpha of 4 does not reach the screen: the drawn alpha comes from the widget's
    // alpha and tint, here 255.
    EXPECT_EQ(vertices[0].color, Color::fromBytes(1, 2, 3, 255).value);

    world.ui.removeWidget(panel);
    world.ui.update();
    EXPECT_EQ(world.fonts.fastSprites->count(), before);
}

}  // namespace
