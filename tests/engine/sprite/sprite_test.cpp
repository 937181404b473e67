// Sprites: creation over a texture, the transform (rotation, scale, matrix, dirty threshold), clipping
// and mirroring as drawn, the grid rules, copies across grid sizes and the animation bindings.
#include "sprite/sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "sprite/animation.h"
#include "sprite/sprite_render_data.h"
#include "support/sprite_fixtures.h"
#include "support/test_support.h"

namespace {

using QX::Color;
using QX::Rect;
using QX::Sprite;
using QX::Vector2f;
using QXTest::SizedTexture;

void expectNear(const Vector2f& a, const Vector2f& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
}

TEST(Sprite, CreateWithoutTextureIsAnUntexturedSquare) {
    QXTest::RecordingFrame frame;
    Sprite s;
    s.create(nullptr);
    EXPECT_EQ(s.size, Vector2f(32, 32));
    EXPECT_EQ(s.frames.at(0), Rect(0, 0, 32, 32));
    EXPECT_EQ(s.rotationCenter, Vector2f(16, 16));
    EXPECT_EQ(s.texelScale, Vector2f(0, 0));
    EXPECT_TRUE(s.quadData->textures.empty());
    s.mirrorH = true;
    s.updateTransform();
    s.render();
    const auto v = frame.takeVertices();
    ASSERT_EQ(v.size(), 4u);
    for (const auto& vertex : v) {
        EXPECT_EQ(vertex.u, 1.0f);  // mirrored 0
        EXPECT_EQ(vertex.v, 0.0f);
        EXPECT_EQ(vertex.color, 0xFFFFFFFFu);
    }
    EXPECT_EQ(v[2].x, 32.0f);
    EXPECT_EQ(v[2].y, 32.0f);
}

TEST(Sprite, CreateOverATextureAndReleaseTheReferences) {
    SizedTexture texture(256, 128);
    {
        Sprite s;
        s.create(&texture);
        EXPECT_EQ(texture.references(), 2);  // one per record
        EXPECT_EQ(s.frames.at(0), Rect(0, 0, 256, 128));
        EXPECT_EQ(s.size, Vector2f(256, 128));
        EXPECT_EQ(s.rotationCenter, Vector2f(128, 64));
        EXPECT_EQ(s.clipRect, Rect(0, 0, 1024, 768));
        EXPECT_EQ(s.columns, 1u);
        EXPECT_EQ(s.rows, 1u);
        ASSERT_EQ(s.texCoords.size(), 4u);
        EXPECT_EQ(s.texCoords[0], Vector2f(0, 0));
        EXPECT_EQ(s.texCoords[1], Vector2f(256, 0));
        EXPECT_EQ(s.texCoords[2], Vector2f(0, 128));
        EXPECT_EQ(s.texCoords[3], Vector2f(256, 128));
        EXPECT_EQ(s.texelScale, Vector2f(1.0f / 256, 1.0f / 128));
        for (Color* c : s.vertexColors) EXPECT_EQ(*c, QX::kWhite);

        // A copy shares the textures: two more references.
        Sprite copy(s);
        EXPECT_EQ(texture.references(), 4);
        EXPECT_EQ(copy.texCoords[3], Vector2f(256, 128));
        EXPECT_NE(copy.vertexPositions[0], s.vertexPositions[0]);

        // Creating again replaces both records.
        s.create(&texture);
        EXPECT_EQ(texture.references(), 4);
    }
    EXPECT_EQ(texture.references(), 0);
}

TEST(Sprite, TransformTable) {
    struct Case {
        const char* name;
        float angle;
        Vector2f position, rotationCenter, scale;
        uint32_t corner;  // of the 10 x 10 single cell
        Vector2f expected;
    } cases[] = {
        {"angle 90 turns clockwise", 90, {0, 0}, {0, 0}, {1, 1}, 1, {0, 10}},
        {"angle 0 still places", 0, {3, 4}, {5, 5}, {1, 1}, 3, {13, 14}},
        {"scale acts about position", 0, {10, 10}, {5, 5}, {2, 2}, 3, {30, 30}},
        {"pivot is position + unscaled centre", 90, {0, 0}, {5, 5}, {2, 2}, 1, {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite s;
        s.create(nullptr);
        s.setSize(Vector2f(10, 10));
        s.angle = c.angle;
        s.setPosition(c.position);
        s.rotationCenter = c.rotationCenter;
        s.setScale(c.scale);
        s.invalidateTransform();
        s.updateTransform();
        EXPECT_FALSE(s.transformDirty);
        expectNear(s.cornerPosition(c.corner), c.expected);
    }
}

TEST(Sprite, DirtyThresholdAndMatrix) {
    Sprite s;
    s.create(nullptr);
    s.updateTransform();
    s.setPosition(0.0005f, 0);
    EXPECT_EQ(s.position, Vector2f(0.0005f, 0));
    EXPECT_FALSE(s.transformDirty);
    s.setPosition(0.002f, 0);
    EXPECT_TRUE(s.transformDirty);
    s.updateTransform();

    // The matrix writes positions from the grid and leaves the transform dirty for the next update.
    const float m[9] = {2, 0, 0, 0, 3, 0, 100, 200, 1};
    s.applyMatrix(m);
    expectNear(s.cornerPosition(3), Vector2f(164, 296));
    EXPECT_TRUE(s.transformDirty);
    s.updateTransform();
    expectNear(s.cornerPosition(3), Vector2f(32.002f, 32));
}

TEST(Sprite, CreateOnACleanSpriteStillPlacesTheNewGrid) {
    SizedTexture texture(64, 64);
    Sprite s;
    s.create(nullptr);
    s.updateTransform();
    EXPECT_FALSE(s.transformDirty);
    s.create(&texture);  // a new grid record: its positions must not stay at zeros
    s.updateTransform();
    expectNear(s.cornerPosition(3), Vector2f(64, 64));
}

TEST(Sprite, ClippingAndMirroringAsDrawn) {
    QXTest::RecordingFrame frame;
    SizedTexture texture(100, 100);
    struct Case {
        const char* name;
        Rect clip;
        bool mirrorH;
        float x[4], u[4];  // vertices TL, TR, BR, BL
    } cases[] = {
        {"clip at 50 shifts u by half", {50, 0, 1024, 768}, false, {50, 100, 100, 50}, {0.5f, 1, 1, 0.5f}},
        {"reversed clip takes the middle value", {600, 0, 50, 768}, false, {50, 100, 100, 50}, {0.5f, 1, 1, 0.5f}},
        {"mirrored over the whole texture", {50, 0, 1024, 768}, true, {50, 100, 100, 50}, {0.5f, 0, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite s;
        s.create(&texture);
        s.clipRect = c.clip;
        s.clipEnabled = true;
        s.mirrorH = c.mirrorH;
        s.updateTransform();
        s.render();
        const auto v = frame.takeVertices();
        ASSERT_EQ(v.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(v[i].x, c.x[i]) << i;
            EXPECT_FLOAT_EQ(v[i].u, c.u[i]) << i;
        }
    }
}

TEST(Sprite, FramesAndGridIndices) {
    SizedTexture texture(64, 64);
    Sprite s;
    s.create(&texture);
    s.frames.push_back(Rect(32, 0, 64, 32));
    s.updateTexCoords();
    EXPECT_EQ(s.texCoords[0], Vector2f(32, 0));  // the last frame decides
    EXPECT_EQ(s.texCoords[3], Vector2f(64, 32));

    s.setRelativeSourceRect(Rect(0, 0, 0.5f, 0.25f));
    EXPECT_EQ(s.frames[0], Rect(0, 0, 32, 16));

    try {
        s.setVertexPosition(Vector2f(1, 1), 0, 2);
        FAIL();
    } catch (const QXTest::AssertionFailure& e) {
        EXPECT_EQ(e.description, "Bad coordinates specified");
    }
    EXPECT_THROW(s.setVertexUV(Vector2f(1, 1), 0, 2), QXTest::AssertionFailure);
    s.updateTransform();
    s.setVertexPosition(Vector2f(7, 9), 2, 0);  // index 2: corner (0, 1)
    EXPECT_TRUE(s.transformDirty);
    EXPECT_EQ(s.baseGrid[2], Vector2f(7, 9));
    s.setVertexUV(Vector2f(3, 4), 1, 1);
    EXPECT_EQ(s.texCoords[3], Vector2f(3, 4));

    s.setColor(Color(0x80112233));
    for (Color* c : s.vertexColors) EXPECT_EQ(c->value, 0x80112233u);
}

// The single cell's texture coordinates are the grid's sums for one column and one row, to the bit.
TEST(Sprite, SingleCellTextureCoordinatesAreTheGridSums) {
    const Rect rects[] = {Rect(0, 0, 32, 32), Rect(0.1f, 0.7f, 33.3f, 17.9f), Rect(64, 32, 0, -16),
                          Rect(-5.5f, -1e-7f, 1e6f, 3.25f)};
    SizedTexture texture(64, 64);
    for (const Rect& f : rects) {
        SCOPED_TRACE(testing::Message() << f.left << " " << f.top << " " << f.right << " " << f.bottom);
        Sprite s;
        s.create(&texture);
        s.frames.assign(1, f);
        s.updateTexCoords();
        for (uint32_t r = 0; r <= 1; ++r) {
            for (uint32_t c = 0; c <= 1; ++c) {
                const Vector2f expected(static_cast<float>(c) * (f.right - f.left) / 1.0f + f.left,
                                        f.top + static_cast<float>(r) * (f.bottom - f.top) / 1.0f);
                EXPECT_EQ(s.texCoords[2 * r + c], expected) << c << "," << r;
            }
        }
    }
    // Corners missing from the list are refused as before, not written past its end.
    Sprite s;
    s.create(&texture);
    s.texCoords.resize(2);
    EXPECT_THROW(s.updateTexCoords(), QXTest::AssertionFailure);
    s.frames.clear();
    s.updateTexCoords();  // no frame: nothing to write
    EXPECT_EQ(s.texCoords.size(), 2u);
}

// The one-pass single cell gives the batch the bytes, and leaves the sprite in the state, that the
// texture coordinates, the matrix, the colour and the cell's quad written one after another give.
TEST(Sprite, SingleCellDrawIsTheFourStepsInOnePass) {
    QXTest::RecordingFrame frame;
    SizedTexture texture(40, 24);
    struct Case {
        const char* name;
        float matrix[9];
        uint32_t color;
        bool mirrorH, mirrorV;
        Rect lastFrame;
        bool textured;
    };
    const float c = std::cos(0.7f), s = std::sin(0.7f);
    const Case cases[] = {
        {"plain", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0xFFFFFFFFu, false, false, Rect(0, 0, 40, 24), true},
        {"turned and tinted",
         {c, s, 0, -s, c, 0, 10.5f, -3.25f, 1},
         0x80FF8000u,
         false,
         false,
         Rect(0, 0, 40, 24),
         true},
        {"scaled", {-1.5f, 0, 0, 0, 0.25f, 0, 1e5f, 1e-5f, 1}, 0x00000000u, false, true, Rect(8, 4, 32, 20), true},
        {"mirrored", {0, 1, 0, -1, 0, 0, -7, 3, 1}, 0x7F102030u, true, true, Rect(40, 24, 0, 0), true},
        {"sheared",
         {1, 0.5f, 0, -0.25f, 1, 0, 2, 2, 1},
         0xFF00FF00u,
         true,
         false,
         Rect(0.1f, 0.7f, 33.3f, 17.9f),
         true},
        {"untextured", {c, -s, 0, s, c, 0, 0, 0, 1}, 0xC0C0C0C0u, false, false, Rect(0, 0, 32, 32), false},
    };
    for (const Case& k : cases) {
        for (uint32_t mode = 0; mode <= 3; ++mode) {
            SCOPED_TRACE(testing::Message() << k.name << ", blend mode " << mode);
            Sprite steps;
            steps.create(k.textured ? &texture : nullptr);
            steps.frames = std::vector<Rect>{Rect(1, 2, 3, 4), k.lastFrame};  // the last frame's coordinates stay
            steps.mirrorH = k.mirrorH;
            steps.mirrorV = k.mirrorV;
            steps.quadData->blendMode = mode;
            steps.updateTransform();
            Sprite onePass(steps);
            const std::vector<QX::Vertex> quadBefore(onePass.quadData->vertices->vertices(),
                                                     onePass.quadData->vertices->vertices() + 4);

            steps.updateTexCoords();
            steps.applyMatrix(k.matrix);
            steps.setColor(Color(k.color));
            QX::Vertex* to = reinterpret_cast<QX::Vertex*>(frame.renderSystem().batchSpace(steps.quadData.get(), 4));
            ASSERT_NE(to, nullptr);
            steps.writeCellQuad(to);
            const std::vector<QX::Vertex> expected = frame.takeVertices();

            ASSERT_TRUE(onePass.drawSingleCell(k.matrix, Color(k.color)));
            const std::vector<QX::Vertex> drawn = frame.takeVertices();
            ASSERT_EQ(expected.size(), 4u);
            if (QX::quadShowsNothing(k.color, mode)) {
                EXPECT_TRUE(drawn.empty()) << "a quad that shows nothing is left out";
                continue;
            }
            ASSERT_EQ(drawn.size(), 4u);
            EXPECT_EQ(std::memcmp(drawn.data(), expected.data(), 4 * sizeof(QX::Vertex)), 0);
            EXPECT_EQ(onePass.transformDirty, steps.transformDirty);
            for (uint32_t i = 0; i < 4; ++i) {
                EXPECT_EQ(std::memcmp(onePass.vertexPositions[i], steps.vertexPositions[i], sizeof(QX::Vertex)), 0)
                    << i;
                EXPECT_EQ(std::memcmp(&onePass.texCoords[i], &steps.texCoords[i], sizeof(Vector2f)), 0) << i;
            }
            EXPECT_EQ(std::memcmp(onePass.quadData->vertices->vertices(), quadBefore.data(), 4 * sizeof(QX::Vertex)),
                      0);
        }
    }
}

// A sprite the one pass cannot draw is left as it was, for the caller's own steps.
TEST(Sprite, SingleCellDrawRefusesClippedAndShortCells) {
    QXTest::RecordingFrame frame;
    SizedTexture texture(40, 24);
    const float matrix[9] = {2, 0, 0, 0, 2, 0, 5, 5, 1};
    Sprite clipped;
    clipped.create(&texture);
    clipped.clipEnabled = true;
    Sprite shortCorners;
    shortCorners.create(&texture);
    shortCorners.texCoords.resize(3);
    for (Sprite* s : {&clipped, &shortCorners}) {
        s->updateTransform();
        const Vector2f corner = s->cornerPosition(3);
        const uint32_t colour = s->vertexColors[0]->value;
        const Vector2f uv = s->texCoords[1];
        EXPECT_FALSE(s->drawSingleCell(matrix, Color(0x12345678u)));
        EXPECT_EQ(s->cornerPosition(3), corner);
        EXPECT_EQ(s->vertexColors[0]->value, colour);
        EXPECT_EQ(s->texCoords[1], uv);
        EXPECT_FALSE(s->transformDirty);
    }
    EXPECT_TRUE(frame.takeVertices().empty());
}

TEST(Sprite, AnimationDrivesPositionColourAndSourceRectangle) {
    SizedTexture texture(64, 32);
    Sprite s;
    s.create(&texture);
    QX::Animation a;
    s.bindAnimation(a);
    a.addFrame(1);
    a.addFrame(1);
    a.getParameterKey<Vector2f>("pos", 1) = Vector2f(100, 0);
    a.getParameterKey<Vector2f>("scale", 0) = Vector2f(1, 1);
    a.getParameterKey<Vector2f>("scale", 1) = Vector2f(1, 1);
    a.getParameterKey<Color>("color", 0) = Color(0xFF000000);
    a.getParameterKey<Color>("color", 1) = Color(0xFFFFFFFF);
    a.getParameterKey<Rect>("SrcRect0", 0) = Rect(0, 0, 32, 32);
    a.getParameterKey<Rect>("SrcRect0", 1) = Rect(32, 0, 64, 32);
    s.updateTransform();
    a.update(0.5f);
    EXPECT_TRUE(s.transformDirty);
    s.updateTransform();
    expectNear(s.cornerPosition(0), Vector2f(50, 0));
    EXPECT_EQ(*s.vertexColors[3], Color::fromBytes(127, 127, 127, 254));
    EXPECT_EQ(s.texCoords[1], Vector2f(32, 0));
    a.update(1.0f);
    EXPECT_EQ(s.texCoords[0], Vector2f(32, 0));  // the source rectangle stepped to frame 1
    // Single-cell sprites have no per-corner parameters.
    EXPECT_EQ(a.findParameter("p0"), nullptr);
}

TEST(SpriteRenderData, CopiesShareTexturesAndVertices) {
    SizedTexture t(8, 8);
    auto a = QX::makeSpriteRenderData(4);
    a->addTexture(&t);
    a->blendMode = 2;
    a->vertices->vertices()[3].x = 5;
    auto b = QX::copyRenderData(*a);
    EXPECT_EQ(t.references(), 2);
    EXPECT_EQ(b->blendMode, 2u);
    EXPECT_EQ(b->vertices->vertices()[3].x, 5.0f);
    QX::addTextures(*b, *a);
    EXPECT_EQ(t.references(), 3);
    EXPECT_EQ(QX::texelScaleOf(b.get()), Vector2f(0.125f, 0.125f));
    b.reset();
    a.reset();
    EXPECT_EQ(t.references(), 0);
}

// A record's vertices, inside it for a quad or on the heap for a grid, start zero, copy whole and stay
// apart from the copy's.
TEST(SpriteRenderData, RecordsOfAnySizeCopyTheirVerticesApart) {
    for (const uint32_t count : {1u, 4u, 5u, 20u}) {
        auto a = QX::makeSpriteRenderData(count);
        ASSERT_EQ(a->vertices->count(), count);
        QX::Vertex* va = a->vertices->vertices();
        for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(va[i].x, 0.0f) << count;
        for (uint32_t i = 0; i < count; ++i) va[i].u = float(i + 1);
        auto b = QX::copyRenderData(*a);
        ASSERT_EQ(b->vertices->count(), count);
        QX::Vertex* vb = b->vertices->vertices();
        for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(vb[i].u, float(i + 1)) << count;
        vb[count - 1].u = -1.0f;
        EXPECT_EQ(va[count - 1].u, float(count)) << count;
    }
}

// A record whose array lives inside it may still be given a heap array: its own is not freed on its
// own, the given one is freed with the record (the sanitizers see a wrong free or a leak).
TEST(SpriteRenderData, ARecordGivenAnotherArrayFreesOnlyThatOne) {
    auto record = QX::makeSpriteRenderData(4);
    EXPECT_TRUE(record->vertices->partOfRecord());
    record->vertices = std::make_unique<QX::VertexArray>(8);
    ASSERT_EQ(record->vertices->count(), 8u);
    EXPECT_FALSE(record->vertices->partOfRecord());
    record->vertices->vertices()[7].x = 3.0f;
    record->vertices.reset();
    record.reset();
}

bool insideOf(const void* p, const Sprite& s) {
    const auto* at = static_cast<const char*>(p);
    const auto* begin = reinterpret_cast<const char*>(&s);
    return at >= begin && at < begin + sizeof(Sprite);
}

// A plain sprite's records lie in its own block; a record a caller gives it is drawn, held and freed as
// before, and making the sprite again puts its own back (the sanitizers see a wrong free or a leak, the
// texture's count a lost reference).
TEST(Sprite, OwnRecordsLieInTheSpriteAndACallersRecordStillWorks) {
    QXTest::RecordingFrame frame;
    SizedTexture texture(16, 16);
    {
        Sprite s;
        s.create(&texture);
        EXPECT_TRUE(insideOf(s.quadData.get(), s));
        EXPECT_TRUE(insideOf(s.gridData.get(), s));
        EXPECT_TRUE(insideOf(s.quadData->vertices->data(), s));

        auto given = QX::makeSpriteRenderData(4);
        given->addTexture(&texture);
        given->blendMode = 2;
        s.quadData = std::move(given);
        EXPECT_FALSE(insideOf(s.quadData.get(), s));
        EXPECT_EQ(texture.references(), 2);  // the sprite's own quad gave its reference back
        s.setPosition(5, 6);
        s.updateTransform();
        s.render();
        const auto v = frame.takeVertices();
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(v[0].x, 5.0f);
        EXPECT_EQ(v[2].y, 22.0f);
        EXPECT_EQ(s.quadData->vertices->vertices()[2].y, 22.0f);

        s.create(&texture);
        EXPECT_TRUE(insideOf(s.quadData.get(), s));
        EXPECT_EQ(texture.references(), 2);

        // A copy makes its own records in its own block.
        Sprite copy(s);
        EXPECT_TRUE(insideOf(copy.quadData.get(), copy));
        EXPECT_TRUE(insideOf(copy.gridData.get(), copy));
        EXPECT_EQ(texture.references(), 4);
    }
    EXPECT_EQ(texture.references(), 0);
}

// The first source rectangle stays where a bound animation writes it, whatever the sprite is given:
// a copy of a sprite with more rectangles must not leave the animation writing into freed memory.
TEST(Sprite, ABoundAnimationKeepsWritingTheFirstRectangleAfterACopyWithMoreFrames) {
    SizedTexture texture(64, 32);
    Sprite s;
    s.create(&texture);
    QX::Animation a;
    s.bindAnimation(a);
    a.addFrame(1);
    a.getParameterKey<Vector2f>("scale", 0) = Vector2f(1, 1);
    a.getParameterKey<Rect>("SrcRect0", 0) = Rect(8, 0, 40, 32);
    const Rect* bound = &s.frames[0];

    Sprite other;
    other.create(&texture);
    for (int i = 1; i <= 8; ++i) other.frames.push_back(Rect(float(i), 0, float(i) + 4, 4));
    s.copyFrom(other);
    ASSERT_EQ(s.frames.size(), 9u);
    EXPECT_EQ(&s.frames[0], bound);
    EXPECT_EQ(s.frames[8], Rect(8, 0, 12, 4));

    a.update(0.25f);
    EXPECT_EQ(s.frames[0], Rect(8, 0, 40, 32));
    // Texture coordinates follow the last rectangle, as for any sprite.
    EXPECT_EQ(s.texCoords[1], Vector2f(12, 0));

    s.frames = other.frames;
    s.frames.clear();
    s.frames.emplace_back() = Rect(1, 1, 2, 2);
    EXPECT_EQ(&s.frames[0], bound);
    a.update(0.25f);
    EXPECT_EQ(s.frames[0], Rect(8, 0, 40, 32));
    EXPECT_EQ(s.texCoords[0], Vector2f(8, 0));
}

}  // namespace
