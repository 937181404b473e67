// Fast sprites: the rotation threshold, the quad corners, the clip shift in texels at any scale,
// mirroring of clipped draws, source rectangles, copies and the texture reference.
#include "sprite/fast_sprite.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/sprite_fixtures.h"
#include "support/test_support.h"

namespace {

using QX::Color;
using QX::FastSprite;
using QX::Rect;
using QX::Vector2f;
using QXTest::SizedTexture;

// Creating over a texture takes one reference, and the inner scope ends the sprite's life so that
// its release can be seen. With no texture the size falls back to 32 by 32 and the texel scale to
// zero, which keeps texture coordinates at 0 instead of dividing by a missing size.
TEST(FastSprite, CreateOverATexture) {
    SizedTexture texture(64, 32);
    {
        FastSprite f;
        f.create(&texture);
        EXPECT_EQ(texture.references(), 1);
        EXPECT_EQ(f.frames.at(0), Rect(0, 0, 64, 32));
        EXPECT_EQ(f.size, Vector2f(64, 32));
        EXPECT_EQ(f.rotationCenter, Vector2f(32, 16));
        EXPECT_EQ(f.clipRect, Rect(0, 0, 1024, 768));
        // Corners run top left, top right, bottom right, bottom left; the other tests index
        // vertices in this order.
        const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(f.vertex(i).u, u[i]) << i;
            EXPECT_EQ(f.vertex(i).v, v[i]) << i;
            EXPECT_EQ(f.vertex(i).color, 0xFFFFFFFFu);
        }
    }
    EXPECT_EQ(texture.references(), 0);

    FastSprite untextured;
    untextured.create(nullptr);
    EXPECT_EQ(untextured.size, Vector2f(32, 32));
    EXPECT_EQ(untextured.texelScale, Vector2f(0, 0));
    EXPECT_EQ(untextured.vertex(2).u, 0.0f);
}

// The threshold is strict and applies to both directions: -1.0 still draws unrotated, -1.5 does
// not.
TEST(FastSprite, RotationOnlyBeyondOneDegree) {
    struct Case {
        float angle;
        bool rotated;
    } cases[] = {{0.9f, false}, {1.1f, true}, {-1.0f, false}, {-1.5f, true}, {90, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        FastSprite f;
        f.create(nullptr);
        f.size = Vector2f(10, 10);
        // Turning about the top left corner leaves the top right one at (10 cos a, 10 sin a), so
        // 90 degrees puts it at about (0, 10).
        f.rotationCenter = Vector2f(0, 0);
        f.angle = c.angle;
        f.draw();
        const QX::Vertex& tr = f.vertex(1);
        if (!c.rotated) {
            EXPECT_EQ(tr.x, 10.0f);
            EXPECT_EQ(tr.y, 0.0f);
        } else {
            const float a = c.angle * 0.017453292f;
            EXPECT_NEAR(tr.x, 10 * std::cos(a), 1e-4f);
            EXPECT_NEAR(tr.y, 10 * std::sin(a), 1e-4f);
        }
    }
}

TEST(FastSprite, QuadCornersAndTheMatrixForm) {
    FastSprite f;
    f.create(nullptr);
    f.position = Vector2f(10, 20);
    f.size = Vector2f(100, 50);
    f.scale = Vector2f(2, 1);
    f.draw();
    // Scale stretches the size but not the position: the right edge is 10 + 100 * 2 = 210.
    const Vector2f expected[4] = {{10, 20}, {210, 20}, {210, 70}, {10, 70}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.vertex(i).x, expected[i].x) << i;
        EXPECT_EQ(f.vertex(i).y, expected[i].y) << i;
    }
    // The translation sits in the last three elements, so corner 2 moves from (210, 70) to (215,
    // 65).
    const float m[9] = {1, 0, 0, 0, 1, 0, 5, -5, 1};
    f.angle = 45;  // not used by the matrix form
    f.drawTransformed(m);
    EXPECT_EQ(f.vertex(2).x, 215.0f);
    EXPECT_EQ(f.vertex(2).y, 65.0f);
}

// The clip's left edge at 50 cuts 50 pixels from the quad, and u moves by 50 texels whether the
// quad is 100 or 200 pixels wide; the right edge keeps its own coordinate.
TEST(FastSprite, ClipShiftsInTexelsAtAnyScale) {
    QXTest::RecordingFrame frame;
    SizedTexture texture(128, 128);
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        FastSprite f;
        f.create(&texture);
        f.setSourceRect(0, Rect(0, 0, 100, 100));
        f.size = Vector2f(100, 100);
        f.scale = Vector2f(scale, scale);
        f.clipRect = Rect(50, 0, 1024, 768);
        f.clipEnabled = true;
        f.draw();
        EXPECT_EQ(f.vertex(0).x, 50.0f);
        EXPECT_EQ(f.vertex(3).x, 50.0f);
        EXPECT_FLOAT_EQ(f.vertex(0).u, 50.0f / 128);
        EXPECT_FLOAT_EQ(f.vertex(3).u, 50.0f / 128);
        EXPECT_EQ(f.vertex(1).x, 100 * scale);
        EXPECT_FLOAT_EQ(f.vertex(1).u, 100.0f / 128);
        EXPECT_EQ(frame.takeVertices().size(), 4u);

        // Turning the clip off keeps the clipped coordinates until updateTexCoords.
        f.clipEnabled = false;
        f.draw();
        // Takes the second draw's vertices out, so that the next scale counts only its own four.
        frame.takeVertices();
        EXPECT_FLOAT_EQ(f.vertex(0).u, 50.0f / 128);
        f.updateTexCoords();
        EXPECT_EQ(f.vertex(0).u, 0.0f);
    }
}

TEST(FastSprite, MirroringAppliesToClippedDrawsOnly) {
    SizedTexture texture(100, 100);
    FastSprite f;
    f.create(&texture);
    f.mirrorH = true;
    f.draw();
    EXPECT_EQ(f.vertex(0).u, 0.0f);
    // The default clip rectangle cuts nothing from this quad, so the swapped u values come from
    // mirroring alone.
    f.clipEnabled = true;
    f.draw();
    EXPECT_EQ(f.vertex(0).u, 1.0f);
    EXPECT_EQ(f.vertex(1).u, 0.0f);
}

TEST(FastSprite, SourceRectanglesColoursAndCopies) {
    SizedTexture texture(100, 100);
    FastSprite f;
    // Before create there are no frames, and the result is an empty rectangle.
    EXPECT_EQ(f.getSourceRect(), Rect());
    f.create(&texture);
    f.setSourceRect(5, Rect(10, 20, 30, 40));  // appended as frame 1, and the last frame decides
    ASSERT_EQ(f.frames.size(), 2u);
    EXPECT_EQ(f.frames[1], Rect(10, 20, 30, 40));
    // The getter without an index still reads frame 0, while the vertices follow the frame set
    // last: 10 / 100 = 0.1 for the left edge and 40 / 100 = 0.4 for the bottom.
    EXPECT_EQ(f.getSourceRect(), Rect(0, 0, 100, 100));
    EXPECT_FLOAT_EQ(f.vertex(0).u, 0.1f);
    EXPECT_FLOAT_EQ(f.vertex(2).v, 0.4f);

    f.setColor(Color(0x80FF0000));
    EXPECT_EQ(f.vertex(3).color, 0x80FF0000u);
    f.position = Vector2f(3, 4);
    // A copy shares the texture under a second reference but owns its render data. Position,
    // frames and texture coordinates carry over; the vertex colours start again at white.
    FastSprite copy(f);
    EXPECT_EQ(texture.references(), 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(copy.vertex(i).color, 0xFFFFFFFFu);
    EXPECT_EQ(copy.position, Vector2f(3, 4));
    EXPECT_EQ(copy.frames.size(), 2u);
    EXPECT_FLOAT_EQ(copy.vertex(0).u, 0.1f);
    EXPECT_NE(copy.renderData.get(), f.renderData.get());
}

}  // namespace
