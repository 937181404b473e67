// The per-corner pointers worked out from a record's vertices: each reaches its own vertex's field,
// iteration and indexing agree, writes land in the vertices, and a sprite's point into its own grid.
#include "sprite/vertex_field_refs.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "base/color.h"
#include "sprite/sprite.h"
#include "support/sprite_fixtures.h"
#include "support/test_support.h"

namespace {

using QX::Color;
using QX::Vertex;
using Positions = QX::VertexFieldRefs<Vertex, 0>;
using Colors = QX::VertexFieldRefs<Color, offsetof(Vertex, color)>;

// Each count is run against a vector one vertex longer than the range handed over, so a write past
// the last corner would show in the spare vertex. Count 0 covers a range that is pointed but still
// empty.
TEST(VertexFieldRefs, EachCornerReachesItsOwnVertex) {
    for (uint32_t count : {0u, 1u, 4u, 9u}) {
        SCOPED_TRACE(count);
        std::vector<Vertex> vertices(count + 1, Vertex{});
        Positions positions;
        Colors colors;
        // Nothing has been pointed yet, so a default-constructed set must already report itself
        // empty.
        EXPECT_TRUE(positions.empty());
        positions.point(vertices.data(), count);
        colors.point(vertices.data(), count);
        ASSERT_EQ(positions.size(), count);
        ASSERT_EQ(colors.size(), count);
        EXPECT_EQ(positions.empty(), count == 0);
        std::vector<Vertex*> seen;
        for (Vertex* v : positions) seen.push_back(v);
        ASSERT_EQ(seen.size(), count);
        uint32_t i = 0;
        for (Color* c : colors) {
            EXPECT_EQ(positions[i], &vertices[i]);
            EXPECT_EQ(seen[i], &vertices[i]);
            EXPECT_EQ(static_cast<void*>(c), static_cast<void*>(&vertices[i].color));
            EXPECT_EQ(colors[i], c);
            *c = Color(0x10203040u + i);
            // Writes go through the stored pointers and are read back from the vector below. With
            // count 4 the colours run from 0x10203040 to 0x10203043 and x from 0.5 to 3.5, so two
            // corners sharing one vertex would be noticed.
            positions[i]->x = float(i) + 0.5f;
            ++i;
        }
        for (uint32_t k = 0; k < count; ++k) {
            EXPECT_EQ(vertices[k].color, 0x10203040u + k);
            EXPECT_EQ(vertices[k].x, float(k) + 0.5f);
            EXPECT_EQ(vertices[k].y, 0.0f);  // the other fields are left alone
        }
        EXPECT_EQ(vertices[count].color, 0u);  // nothing past the last corner
        // Clearing must bring begin and end together as well as set the size to zero, since the
        // loops above rely on the iterators alone.
        positions.clear();
        EXPECT_TRUE(positions.empty());
        EXPECT_TRUE(positions.begin() == positions.end());
    }
}

TEST(VertexFieldRefs, ASpritesCornersLieInItsOwnGridRecord) {
    QXTest::RecordingFrame frame;
    QX::Sprite s;
    s.create(nullptr);
    // The sizes are checked before the loop, so the grid is never indexed beyond its count. A
    // failed ASSERT here leaves only the lambda; the test itself goes on.
    auto expectInGrid = [](QX::Sprite& sprite) {
        ASSERT_TRUE(sprite.gridData);
        Vertex* grid = sprite.gridData->vertices->vertices();
        ASSERT_EQ(sprite.vertexPositions.size(), sprite.gridData->vertices->count());
        ASSERT_EQ(sprite.vertexColors.size(), sprite.gridData->vertices->count());
        for (size_t i = 0; i < sprite.vertexPositions.size(); ++i) {
            EXPECT_EQ(sprite.vertexPositions[i], &grid[i]);
            EXPECT_EQ(static_cast<void*>(sprite.vertexColors[i]), static_cast<void*>(&grid[i].color));
        }
    };
    expectInGrid(s);
    s.setColor(Color(0x80112233u));
    // The copy needs pointers into its own grid. If the source's pointers were copied as they
    // stand, colouring the copy would recolour s, which the loop further down rules out.
    QX::Sprite copy(s);
    expectInGrid(copy);
    copy.setColor(Color(0xFF000000u));
    for (Color* c : s.vertexColors) EXPECT_EQ(c->value, 0x80112233u) << "the copy's colours are its own";
    s.create(nullptr);  // a new grid record: the corners follow it
    expectInGrid(s);
}

}  // namespace
