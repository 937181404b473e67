// Sprite tables for both kinds: defaults, truth values read as numbers, blend modes, frames up to the
// first gap, size and pivot, meshes (sizes, corner entries, refused sizes), the failures of create and
// load, the grid as drawn, and copies between grids of different sizes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sprite/animation.h"
#include "sprite/fast_sprite.h"
#include "writers/png_writer.h"
#include "sprite/sprite.h"
#include "support/image_fixtures.h"
#include "support/test_support.h"
#include "support/texture_fixture.h"

namespace {

using QX::Color;
using QX::FastSprite;
using QX::Rect;
using QX::Sprite;
using QX::Vector2f;
using QXTest::AssertionFailure;

// Writes small Lua tables into an in-memory file system, creates sprites from them and compares
// the resulting fields. Most tables are loaded by both Sprite and FastSprite, which read the same
// keys but keep their corners differently: Sprite as a grid stored row by row with texture
// coordinates in pixels, FastSprite as four finished vertices. Texture reference counts show what
// the sprites hold, two for each Sprite and one for each FastSprite. A script must be registered
// before the create or load that reads it. The later tests render a grid to a recording device and
// copy sprites between grid sizes.
std::string png(uint32_t w, uint32_t h) {
    const auto rgba = QXTest::solidRGBA(w, h, 0xFFFFFFFF);
    return QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), w, h));
}

// Supplies pictures of three different sizes, one of them only in the package "menu", so that a
// size or a count identifies its picture. The world's 1024 x 768 size also becomes the default
// clip rectangle.
class SpriteTableTest : public ::testing::Test {
protected:
    SpriteTableTest() : world({1024, 768}) {
        world.files.addFile("img_png", png(200, 100));
        world.files.addFile("sq_png", png(128, 128));
        world.files.addFile("other_png", png(16, 8), "menu");
    }
    // Registers the source as script "t_lua".
    void script(const std::string& source) { world.files.addFile("t_lua", source); }
    // The count for a picture, or 0 when the texture manager does not find it. The lookup takes no
    // reference itself.
    int references(const std::string& name, const std::string& package = "default") {
        QX::Texture* t = world.manager->findTexture(name, package);
        return t ? t->getRefCount() : 0;
    }
    // Runs f and returns the text of the assertion it raised, or an empty string if none came.
    // Comparing with a message thus also fails when nothing was refused.
    std::string assertionOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const AssertionFailure& e) {
            return e.description;
        }
        return "";
    }

    QXTest::TextureWorld world;
};

TEST_F(SpriteTableTest, ImageOnlyTakesTheDefaults) {
    script("t = { Image0 = 'img_png' }");
    {
        Sprite s;
        s.create("t_lua", "t", "default");
        // One reference for the quad record and one for the grid record.
        EXPECT_EQ(references("img_png"), 2);
        ASSERT_EQ(s.frames.size(), 1u);
        EXPECT_EQ(s.frames[0], Rect(0, 0, 200, 100));
        EXPECT_EQ(s.size, Vector2f(200, 100));
        // Without rotCenter the sprite turns about the middle of its size.
        EXPECT_EQ(s.rotationCenter, Vector2f(100, 50));
        EXPECT_EQ(s.angle, 0.0f);
        EXPECT_EQ(s.position, Vector2f(0, 0));
        EXPECT_EQ(s.quadData->blendMode, 0u);
        EXPECT_EQ(s.clipRect, Rect(0, 0, 1024, 768));
        EXPECT_FALSE(s.clipEnabled);
        EXPECT_FALSE(s.meshLoaded);
        EXPECT_EQ(s.cornerCount(), 4u);
        EXPECT_EQ(s.texCoords[0], Vector2f(0, 0));
        // Corners are numbered row by row, so 3 is the bottom right. Its coordinate is in pixels;
        // multiplied by texelScale, 200 * 1/200, it becomes 1.
        EXPECT_EQ(s.texCoords[3], Vector2f(200, 100));
        EXPECT_EQ(s.texelScale, Vector2f(1.0f / 200, 1.0f / 100));
        for (Color* c : s.vertexColors) EXPECT_EQ(*c, QX::kWhite);
        EXPECT_TRUE(s.transformDirty);

        FastSprite f;
        f.create("t_lua", "t", "default");
        EXPECT_EQ(references("img_png"), 3);
        EXPECT_EQ(f.frames.at(0), Rect(0, 0, 200, 100));
        EXPECT_EQ(f.size, Vector2f(200, 100));
        EXPECT_EQ(f.rotationCenter, Vector2f(100, 50));
        // A fast sprite's vertices go round the quad, which makes 2 the bottom right, and they
        // already hold the scaled coordinates.
        EXPECT_EQ(f.vertex(2).u, 1.0f);
        EXPECT_EQ(f.vertex(2).v, 1.0f);
        EXPECT_EQ(f.vertex(0).color, 0xFFFFFFFFu);
    }
    // Both sprites ended with the block and returned their three references.
    EXPECT_EQ(references("img_png"), 0);
}

TEST_F(SpriteTableTest, KeyTable) {
    // One extra key in each table and the fields it must lead to. A Lua true counts as false here
    // because it is not a number, while the string '2' is read as one. Blend names are
    // case-sensitive, and an unknown one gives 0. A Size with one value is ignored and the
    // picture's size stays. SrcRect0 = {10, 10, 50, 30} gives the size 50 - 10 = 40 by 30 - 10 =
    // 20 and the centre (20, 10).
    struct Case {
        const char* table;
        bool mirrorH, mirrorV;
        uint32_t blend;
        size_t frames;
        Vector2f size, centre;
    } cases[] = {
        {"MirrorH = true, MirrorV = false", false, false, 0, 1, {200, 100}, {100, 50}},
        {"MirrorH = 1, MirrorV = '2'", true, true, 0, 1, {200, 100}, {100, 50}},
        {"MirrorH = 0", false, false, 0, 1, {200, 100}, {100, 50}},
        {"BlendMode = 'Add'", false, false, 0, 1, {200, 100}, {100, 50}},
        {"BlendMode = 'add'", false, false, 2, 1, {200, 100}, {100, 50}},
        {"BlendMode = 'color'", false, false, 1, 1, {200, 100}, {100, 50}},
        {"BlendMode = 'alpha'", false, false, 0, 1, {200, 100}, {100, 50}},
        {"Image2 = 'sq_png'", false, false, 0, 1, {200, 100}, {100, 50}},
        {"Image1 = 'sq_png'", false, false, 0, 2, {200, 100}, {100, 50}},
        {"Size = {64, 32}", false, false, 0, 1, {64, 32}, {32, 16}},
        {"Size = {64}", false, false, 0, 1, {200, 100}, {100, 50}},
        {"Size = {64, 32}, rotCenter = {1, 2}", false, false, 0, 1, {64, 32}, {1, 2}},
        {"SrcRect0 = {10, 10, 50, 30}", false, false, 0, 1, {40, 20}, {20, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // The key follows Image0, so each case starts from the 200 x 100 picture.
        script(std::string("t = { Image0 = 'img_png', ") + c.table + " }");
        Sprite s;
        s.create("t_lua", "t", "default");
        EXPECT_EQ(s.mirrorH, c.mirrorH);
        EXPECT_EQ(s.mirrorV, c.mirrorV);
        EXPECT_EQ(s.quadData->blendMode, c.blend);
        EXPECT_EQ(s.frames.size(), c.frames);
        EXPECT_EQ(s.size, c.size);
        EXPECT_EQ(s.rotationCenter, c.centre);
        FastSprite f;
        f.create("t_lua", "t", "default");
        EXPECT_EQ(f.mirrorH, c.mirrorH);
        EXPECT_EQ(f.renderData->blendMode, c.blend);
        EXPECT_EQ(f.frames.size(), c.frames);
        EXPECT_EQ(f.size, c.size);
        EXPECT_EQ(f.rotationCenter, c.centre);
    }
}

TEST_F(SpriteTableTest, PlacementColourClipAndPackages) {
    script(
        "t = { Image0 = 'img_png', Image1 = 'other_png', Package1 = 'menu', SrcRect1 = {0, 0, 8, 4},"
        "      Pos = {10, '20'}, Angle = 45, ClipRect = {1, 2, 3, 4}, Color = {255, 0, 0, 128} }");
    Sprite s;
    s.create("t_lua", "t", "default");
    // The string '20' is accepted as a number.
    EXPECT_EQ(s.position, Vector2f(10, 20));
    EXPECT_EQ(s.angle, 45.0f);
    EXPECT_EQ(s.clipRect, Rect(1, 2, 3, 4));
    // Giving a clip rectangle does not switch clipping on.
    EXPECT_FALSE(s.clipEnabled);
    EXPECT_EQ(*s.vertexColors[0], Color::fromBytes(255, 0, 0, 128));
    ASSERT_EQ(s.frames.size(), 2u);
    EXPECT_EQ(s.frames[1], Rect(0, 0, 8, 4));
    EXPECT_EQ(s.texCoords[3], Vector2f(8, 4));  // the last frame decides
    // Both records of the Sprite hold the second picture as well, found through Package1.
    EXPECT_EQ(references("other_png", "menu"), 2);
    EXPECT_EQ(s.texelScale, Vector2f(1.0f / 200, 1.0f / 100));  // from the first texture

    FastSprite f;
    f.create("t_lua", "t", "default");
    EXPECT_EQ(f.position, Vector2f(10, 20));
    EXPECT_EQ(f.clipRect, Rect(1, 2, 3, 4));
    EXPECT_EQ(f.vertex(3).color, Color::fromBytes(255, 0, 0, 128).value);
    // The fast sprite adds its single reference to the Sprite's two.
    EXPECT_EQ(references("other_png", "menu"), 3);
}

TEST_F(SpriteTableTest, NoImageGivesNoFramesAndNoTexture) {
    script("t = { }  u = { Size = {30, 40} }");
    Sprite s;
    s.create("t_lua", "t", "default");
    EXPECT_TRUE(s.frames.empty());
    // With neither a picture nor a Size there is nothing to take a size from.
    EXPECT_EQ(s.size, Vector2f(0, 0));
    // Stays zero when there is no texture to divide by.
    EXPECT_EQ(s.texelScale, Vector2f(0, 0));
    EXPECT_TRUE(s.quadData->textures.empty());
    Sprite u;
    u.create("t_lua", "u", "default");
    EXPECT_EQ(u.size, Vector2f(30, 40));
    // The centre comes from the table's Size even when there is no picture.
    EXPECT_EQ(u.rotationCenter, Vector2f(15, 20));
}

TEST_F(SpriteTableTest, MeshCornersAndTheirDefaults) {
    // Two columns by one row make 3 * 2 = 6 corners. An entry's corner is x + y * 3, and entries
    // that are not tables are passed over.
    script(R"(t = { Image0 = 'img_png', SrcRect0 = {0, 0, 200, 100}, Size = {64, 32}, BlendMode = 'add', MirrorH = 1,
                   Mesh = { sizeX = 2, sizeY = 1, Vertecies = {
                       { x = 3, y = 0, Pos = {0, 50}, Color = {255, 0, 0, 255} },
                       { x = 1, y = 1, Pos = {5, 5} },
                       7, 'skipped',
                       { x = 2, y = 0, uv = {9, 9}, Pos = {64, 0}, Color = {0, 0, 255, 255} } } } }
              v = { Mesh = { sizeX = 1, sizeY = 1, Vertecies = { { x = 1, y = 1, uv = {3, 4}, Pos = {1, 1} } } } })");
    Sprite s;
    s.create("t_lua", "t", "default");
    EXPECT_TRUE(s.meshLoaded);
    EXPECT_EQ(s.columns, 2u);
    EXPECT_EQ(s.rows, 1u);
    ASSERT_EQ(s.cornerCount(), 6u);
    EXPECT_EQ(s.gridData->vertices->count(), 6u);
    EXPECT_EQ(s.baseGrid[3], Vector2f(0, 50));  // x = 3 runs into the next row: corner (0, 1)
    EXPECT_EQ(*s.vertexColors[3], Color::fromBytes(255, 0, 0, 255));
    // x = 1, y = 1 gives 1 + 1 * 3 = 4.
    EXPECT_EQ(s.baseGrid[4], Vector2f(5, 5));
    EXPECT_EQ(*s.vertexColors[4], Color(0));      // an entry without colour is transparent black
    // The grid is spread evenly over the Size, so corner 1 of the 2 columns sits at 64 / 2 = 32.
    EXPECT_EQ(s.baseGrid[1], Vector2f(32, 0));    // untouched corners keep the spread grid
    EXPECT_EQ(*s.vertexColors[1], QX::kWhite);    // and the table's colour
    EXPECT_EQ(s.texCoords[2], Vector2f(200, 0));  // the frame pass overwrites a mesh uv
    EXPECT_EQ(s.quadData->blendMode, 2u);
    EXPECT_TRUE(s.mirrorH);
    // Quad and grid record hold one reference each; the number of cells makes no difference.
    EXPECT_EQ(references("img_png"), 2);

    Sprite v;
    v.create("t_lua", "v", "default");
    EXPECT_EQ(v.texCoords[3], Vector2f(3, 4));  // without frames the mesh uv stays

    // Every corner gets its three parameters.
    QX::Animation a;
    // Binding creates the parameters numbered by corner. Six corners end at 5, so p6 must not
    // exist.
    s.bindAnimation(a);
    EXPECT_NE(a.findParameter("p5"), nullptr);
    EXPECT_NE(a.findParameter("c5"), nullptr);
    EXPECT_NE(a.findParameter("uv5"), nullptr);
    EXPECT_EQ(a.findParameter("p6"), nullptr);
}

TEST_F(SpriteTableTest, BadMeshesAreRefused) {
    // The sizes cover zero, missing, negative and far too large. For 4294967295 adding one in 32
    // bits would wrap to 0, so the check must not rely on such a sum. The bad indices lie just
    // outside a grid of 6 corners: y = 2 gives 0 + 2 * 3 = 6, and x = -1 gives -1.
    struct Case {
        const char* mesh;
        const char* assertion;
    } cases[] = {
        {"Mesh = { sizeX = 2, sizeY = 0 }", "Bad mesh size specified"},
        {"Mesh = { sizeX = 2 }", "Bad mesh size specified"},
        {"Mesh = { sizeX = -1, sizeY = 1 }", "Bad mesh size specified"},
        {"Mesh = { sizeX = 100000, sizeY = 100000 }", "Bad mesh size specified"},
        {"Mesh = { sizeX = 4294967295, sizeY = 4294967295 }", "Bad mesh size specified"},
        {"Mesh = { sizeX = 2, sizeY = 1, Vertecies = { { x = 0, y = 2 } } }", "Bad index specified"},
        {"Mesh = { sizeX = 2, sizeY = 1, Vertecies = { { x = -1, y = 0 } } }", "Bad index specified"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mesh);
        script(std::string("t = { Image0 = 'img_png', ") + c.mesh + " }");
        // The sprite is made inside the lambda, so it is also destroyed there when create throws
        // halfway.
        EXPECT_EQ(assertionOf([] {
                      Sprite s;
                      s.create("t_lua", "t", "default");
                  }),
                  c.assertion);
    }
    // The largest grid allowed still loads.
    script("t = { Mesh = { sizeX = 63, sizeY = 63 } }");
    Sprite s;
    s.create("t_lua", "t", "default");
    // 63 cells a side have 64 corners a side, 64 * 64 = 4096 in all, which is exactly the limit.
    EXPECT_EQ(s.cornerCount(), Sprite::kMaxCorners);
}

TEST_F(SpriteTableTest, CreateAssertsWhereLoadLogs) {
    QXTest::LogCapture log;
    script("t = { Image0 = 'img_png' }  bad = { Image0 = 'nothing_png' }");
    // The whole text is compared, including the space at its end.
    EXPECT_EQ(assertionOf([] { Sprite().create("missing_lua", "t", "default"); }),
              "Failed to load script 'missing_lua' from package 'default' ");
    EXPECT_EQ(assertionOf([] { Sprite().create("t_lua", "none", "default"); }),
              "Failed to open table 'none' in script 't_lua' from package 'default' ");
    EXPECT_EQ(assertionOf([] { FastSprite().create("missing_lua", "t", "default"); }),
              "Failed to load script 'missing_lua' from package 'default' ");
    // Only asks that some assertion is raised for the absent picture, whatever its text.
    EXPECT_NE(assertionOf([] { Sprite().create("t_lua", "bad", "default"); }), "");

    Sprite s;
    // load returns 1 on failure and 0 on success, and writes to the log instead of asserting.
    EXPECT_EQ(s.load("missing_lua", "t", "default"), 1);
    EXPECT_TRUE(log.contains("ERROR: Failed to load sprite missing_lua t"));
    EXPECT_EQ(s.load("t_lua", "none", "default"), 1);
    EXPECT_TRUE(log.contains("ERROR: Failed to load sprite t_lua none"));
    // The same sprite loads properly after two failed attempts.
    EXPECT_EQ(s.load("t_lua", "t", "default"), 0);
    EXPECT_EQ(s.size, Vector2f(200, 100));
}

TEST_F(SpriteTableTest, GridDrawsCellByCellRowByRow) {
    script("t = { Image0 = 'sq_png', Size = {30, 20}, Mesh = { sizeX = 3, sizeY = 2 } }");
    Sprite s;
    s.create("t_lua", "t", "default");
    ASSERT_EQ(s.cornerCount(), 12u);
    // Four corners to a row, so (3, 2) is 3 + 2 * 4 = 11, the far end of the 30 x 20 size.
    EXPECT_EQ(s.baseGrid[11], Vector2f(30, 20));  // corner (3, 2)
    s.updateTransform();
    ASSERT_TRUE(world.render.beginScene());
    // Taken before rendering so that only the draws made by this sprite are counted.
    const size_t before = world.device().draws.size();
    s.render();
    EXPECT_EQ(world.render.batchQuadCount(), 6u);
    // Rendering only collects the quads in the batch; the flush sends them to the device, where
    // the draw can be inspected.
    world.render.flush();
    ASSERT_EQ(world.device().draws.size(), before + 1);  // one texture, one draw
    const auto& bytes = world.device().draws.back().vertices;
    // Six cells with four vertices each; neighbouring cells do not share theirs.
    ASSERT_EQ(bytes.size(), 24u * sizeof(QX::Vertex));
    const auto* v = reinterpret_cast<const QX::Vertex*>(bytes.data());
    // Cell (0, 0) first, TL TR BR BL; cell (0, 1) is the fourth.
    EXPECT_EQ(v[0].x, 0.0f);
    // Three columns over a width of 30 and two rows over a height of 20 both make cells of 10.
    EXPECT_EQ(v[1].x, 10.0f);
    EXPECT_EQ(v[2].y, 10.0f);
    EXPECT_EQ(v[12].x, 0.0f);
    EXPECT_EQ(v[12].y, 10.0f);
    // The sixth cell starts at vertex 5 * 4 = 20, and its bottom right is two further on.
    EXPECT_FLOAT_EQ(v[22].u, 1.0f);  // the last cell's bottom-right corner
    EXPECT_FLOAT_EQ(v[22].v, 1.0f);
    world.render.endScene();
}

TEST_F(SpriteTableTest, MeshedSpriteCopiedIntoASingleCell) {
    script(
        "t = { Image0 = 'img_png', Mesh = { sizeX = 4, sizeY = 3, Vertecies = { { x = 2, y = 1, Color = {1, 2, 3, 4} } "
        "} } }");
    // This reference keeps the texture findable and its count readable after the sprites have let
    // go of it.
    QX::Texture* square = world.manager->takeTexture("sq_png", "default");  // kept for the whole test
    Sprite meshed;
    meshed.create("t_lua", "t", "default");
    meshed.position = Vector2f(7, 8);
    meshed.updateTransform();
    {
        Sprite single;
        single.create(square);
        // The test's own reference and the two of the new sprite.
        EXPECT_EQ(square->getRefCount(), 3);
        single.copyFrom(meshed);
        EXPECT_EQ(square->getRefCount(), 1);  // both records now hold the other's first texture
        // Two from meshed and two from the copy.
        EXPECT_EQ(references("img_png"), 4);
        EXPECT_EQ(single.columns, 4u);
        EXPECT_EQ(single.rows, 3u);
        // 4 x 3 cells have 5 * 4 = 20 corners. The positions, the colours and the grid's vertices
        // all have to grow from the 4 of a single cell.
        ASSERT_EQ(single.cornerCount(), 20u);
        ASSERT_EQ(single.gridData->vertices->count(), 20u);
        // Corner (2, 1) with five corners to a row: 2 + 1 * 5 = 7.
        EXPECT_EQ(*single.vertexColors[7], Color::fromBytes(1, 2, 3, 4));
        // The transformed positions are copied too, including the shift by (7, 8), without an
        // updateTransform on the copy.
        EXPECT_EQ(single.cornerPosition(19), meshed.cornerPosition(19));
        EXPECT_TRUE(single.meshLoaded);
        single.position = Vector2f(0, 0);
        // The position is written straight into the field, so the transform is marked as stale
        // before it is rebuilt. At (0, 0) the last corner then lies at the sprite's full size.
        single.invalidateTransform();
        single.updateTransform();
        EXPECT_EQ(single.cornerPosition(19), Vector2f(200, 100));

        // And back into a meshed sprite of another size.
        Sprite plain;
        plain.create(square);
        // Shrinks from 20 corners to 4 and swaps the texture: meshed drops its two references on
        // img_png, leaving the two of single.
        meshed.copyFrom(plain);
        EXPECT_EQ(meshed.cornerCount(), 4u);
        EXPECT_EQ(meshed.vertexPositions.size(), 4u);
        EXPECT_EQ(references("img_png"), 2);
    }
    EXPECT_EQ(references("img_png"), 0);
    // Plain and single are gone; the test's own reference and the two now held by meshed remain.
    EXPECT_EQ(square->getRefCount(), 3);
}

}  // namespace
