// Particle quads written straight into the batch against the sprite posed and drawn for each: the
// same vertices to the bit, the sprite left posed for the last particle, and other shapes refused.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "particles/particle.h"
#include "particles/particle_drawing.h"
#include "particles/particle_emitter.h"
#include "platform/recording_render_device.h"
#include "render/render_data.h"
#include "render/render_system_dx8.h"
#include "render/texture_base.h"
#include "sprite/sprite.h"
#include "support/scene_world.h"

namespace {

using QX::ParticlePose;
using QX::Vector2f;

struct Case {
    const char* name;
    Vector2f position, rotationCenter, scale;
    float angle;
    uint32_t color;
    int blendMode;
};

// Poses in a row: a turn kept from the one before, zero of either sign, small steps under the
// sprite's own dirty threshold, large and fractional turns.
const Case kCases[] = {
    {"plain", {10, 20}, {4, 4}, {1, 1}, 0.0f, 0xFFFFFFFFu, 2},
    {"scaled", {-3.25f, 7.5f}, {8, 2}, {2, 0.5f}, 0.0f, 0x80102030u, 2},
    {"turned", {100.125f, 50.75f}, {4, 4}, {1, 1}, 30.0f, 0x11FFFFFFu, 0},
    {"same turn", {101.125f, 49.75f}, {3, 5}, {0.75f, 1.25f}, 30.0f, 0xFF000000u, 0},
    {"a hair away", {101.1254f, 49.7504f}, {3, 5}, {0.75f, 1.25f}, 30.0004f, 0xFF0000FFu, 1},
    {"minus zero", {1e-3f, -1e-3f}, {0, 0}, {1, 1}, -0.0f, 0xFFFFFFFFu, 2},
    {"far and fractional", {12345.678f, -9876.5f}, {16.5f, 0.25f}, {3.5f, 3.5f}, 179.9f, 0x7F7F7F7Fu, 2},
    {"negative turn", {0.1f, 0.2f}, {4, 4}, {-1, 1}, -90.0f, 0xFFFFFFFFu, 2},
};

class ParticleQuadWriterTest : public ::testing::Test {
protected:
    ParticleQuadWriterTest() {
        posed.create(&texture);
        written.create(&texture);
    }
    static ParticlePose poseOf(const Case& c) {
        ParticlePose p;
        p.position = c.position;
        p.rotationCenter = c.rotationCenter;
        p.scale = c.scale;
        p.angle = c.angle;
        p.color = QX::Color(c.color);
        p.blendMode = c.blendMode;
        return p;
    }
    // The four vertices the sprite's record last handed to the batch.
    static const QX::Vertex* quad(const QX::Sprite& s) { return s.quadData->vertices->vertices(); }
    // Two runs handed the device the same batches: counts, blending and vertex bytes.
    static void expectSameDraws(const std::vector<QX::Platform::RecordingRenderDevice::Draw>& once,
                                const std::vector<QX::Platform::RecordingRenderDevice::Draw>& each) {
        ASSERT_FALSE(each.empty());
        ASSERT_EQ(once.size(), each.size());
        for (size_t i = 0; i < each.size(); ++i) {
            EXPECT_EQ(once[i].primitiveCount, each[i].primitiveCount) << i;
            EXPECT_EQ(once[i].destBlend, each[i].destBlend) << i;
            EXPECT_EQ(once[i].vertices, each[i].vertices) << i;
        }
    }

    QXTest::SceneWorld world;
    QX::TextureBase texture{16, 8};
    QX::Sprite posed;
    QX::Sprite written;
};

TEST_F(ParticleQuadWriterTest, WritesTheVerticesOfTheSpritePosedForEachParticle) {
    for (bool mirrored : {false, true}) {
        posed.mirrorH = written.mirrorH = mirrored;
        posed.mirrorV = written.mirrorV = !mirrored;
        QX::ParticleQuadWriter writer(written);
        ASSERT_TRUE(writer.usable());
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + (mirrored ? " mirrored" : ""));
            // The reference sprite is made to transform every time, so that it shows each pose exactly.
            posed.invalidateTransform();
            QX::poseParticleSprite(posed, poseOf(c), true);
            writer.pose() = poseOf(c);
            writer.draw();
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(std::memcmp(&quad(posed)[k], &quad(written)[k], sizeof(QX::Vertex)), 0)
                    << "vertex " << k << ": " << quad(posed)[k].x << "," << quad(posed)[k].y << " against "
                    << quad(written)[k].x << "," << quad(written)[k].y;
            }
            EXPECT_EQ(written.quadData->blendMode, uint32_t(c.blendMode));
        }
    }
}

TEST_F(ParticleQuadWriterTest, LeavesTheSpritePosedForTheLastParticle) {
    {
        QX::ParticleQuadWriter writer(written);
        for (const Case& c : kCases) {
            writer.pose() = poseOf(c);
            writer.draw();
        }
    }
    const Case& last = kCases[std::size(kCases) - 1];
    posed.invalidateTransform();
    QX::poseParticleSprite(posed, poseOf(last), true);
    EXPECT_EQ(written.position, posed.position);
    EXPECT_EQ(written.rotationCenter, posed.rotationCenter);
    EXPECT_EQ(written.scale, posed.scale);
    EXPECT_EQ(written.angle, posed.angle);
    EXPECT_EQ(*written.vertexColors[0], *posed.vertexColors[0]);
    for (uint32_t i = 0; i < written.cornerCount(); ++i) EXPECT_EQ(written.cornerPosition(i), posed.cornerPosition(i));
    EXPECT_EQ(world.renderSystem().batchVertexCount() % 4, 0u);
}

TEST_F(ParticleQuadWriterTest, QuadsPastAFullBatchAndAWrongGuessMatchTheSpriteDrawnForEach) {
    // 1,200 quads (the batch holds 1,000), once posed and drawn one by one and once written with a
    // guess of 700, then one of 5,000: the batches the device gets are the same, byte for byte.
    auto* device = &world.device();
    auto drawAll = [&](int guess) {
        QX::RenderSystem& rs = world.renderSystem();
        rs.flush();
        const size_t start = device->draws.size();
        {
            std::optional<QX::ParticleQuadWriter> writer;
            if (guess > 0) writer.emplace(written, guess);
            for (int i = 0; i < 1200; ++i) {
                Case c = kCases[size_t(i) % std::size(kCases)];
                c.position.x += float(i);
                c.blendMode = i < 1100 ? 2 : 0;  // the last ones in a batch of their own
                // Every quad shows, so that the batch fills (black added is left out).
                if (QX::quadShowsNothing(c.color, uint32_t(c.blendMode))) c.color |= 0x00010101u;
                if (writer) {
                    writer->pose() = poseOf(c);
                    writer->draw();
                } else {
                    posed.invalidateTransform();
                    QX::poseParticleSprite(posed, poseOf(c), true);
                }
            }
        }
        rs.flush();
        return std::vector<QX::Platform::RecordingRenderDevice::Draw>(device->draws.begin() + long(start),
                                                                      device->draws.end());
    };
    const auto one = drawAll(0);
    ASSERT_EQ(one.size(), 3u);
    for (int guess : {700, 5000}) {
        SCOPED_TRACE(guess);
        const auto run = drawAll(guess);
        ASSERT_EQ(run.size(), one.size());
        for (size_t i = 0; i < one.size(); ++i) {
            EXPECT_EQ(run[i].primitiveCount, one[i].primitiveCount) << i;
            EXPECT_EQ(run[i].destBlend, one[i].destBlend) << i;
            EXPECT_EQ(run[i].vertices, one[i].vertices) << i;
        }
    }
}

TEST_F(ParticleQuadWriterTest, RefusesClippedSpritesAndWritesNothingThen) {
    written.clipEnabled = true;
    QX::ParticleQuadWriter writer(written);
    EXPECT_FALSE(writer.usable());
    const uint32_t before = world.renderSystem().batchVertexCount();
    writer.pose() = poseOf(kCases[0]);
    writer.draw();
    EXPECT_EQ(world.renderSystem().batchVertexCount(), before);
}

TEST_F(ParticleQuadWriterTest, ARecordKeptOnlyAtTheEndGetsTheSameBatchesAndLastQuad) {
    // The same poses through a writer that copies every quad into the sprite's record and one that
    // writes the record once at the end: the device gets the same batches and the records agree.
    auto* device = &world.device();
    QX::Sprite other;
    other.create(&texture);
    auto drawAll = [&](QX::Sprite& sprite, bool recordEach) {
        QX::RenderSystem& rs = world.renderSystem();
        rs.flush();
        const size_t start = device->draws.size();
        {
            QX::ParticleQuadWriter writer(sprite, 300, recordEach);
            EXPECT_TRUE(writer.usable());
            for (int i = 0; i < 1300; ++i) {
                Case c = kCases[size_t(i) % std::size(kCases)];
                c.position.y -= float(i);
                writer.pose() = poseOf(c);
                writer.draw();
            }
        }
        rs.flush();
        return std::vector<QX::Platform::RecordingRenderDevice::Draw>(device->draws.begin() + long(start),
                                                                      device->draws.end());
    };
    const auto each = drawAll(written, true);
    const auto once = drawAll(other, false);
    expectSameDraws(once, each);
    EXPECT_EQ(std::memcmp(quad(other), quad(written), 4 * sizeof(QX::Vertex)), 0);
    EXPECT_EQ(other.quadData->blendMode, written.quadData->blendMode);
    for (uint32_t i = 0; i < written.cornerCount(); ++i) EXPECT_EQ(other.cornerPosition(i), written.cornerPosition(i));
}

// A pool drawn at once against each live record's pose built by hand and drawn one by one: the same
// batches to the byte, the same record and the same final pose of the sprite.
struct PoolCase {
    const char* name;
    int records;
    bool global;
    float alpha;
    int blendMode;
    bool recordEach;
    int guess;
};

const PoolCase kPoolCases[] = {
    {"a few local records", 12, false, 1.0f, 2, false, 12},
    {"global, faded", 40, true, 0.5f, 0, false, 40},
    {"past a full batch", 1300, false, 0.75f, 2, false, 1300},
    {"past a full batch, each recorded", 1300, true, 1.0f, 1, true, 200},
    {"a wrong guess", 900, false, 1.0f, 2, false, 3},
};

// Records with dead ones among them, turns that repeat and change (zero of either sign, fractions),
// alphas that repeat and change, and scales of either sign.
std::vector<QX::Particle> poolOf(int count) {
    std::vector<QX::Particle> pool(static_cast<size_t>(count));
    const float turns[] = {0.0f, 0.0f, 0.0f, -0.0f, 30.0f, 30.0f, 179.9f, -90.0f, 0.0f};
    const uint32_t colors[] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0x80102030u, 0x80FFFFFFu, 0x00FFFFFFu, 0x7F7F7F7Fu};
    for (int i = 0; i < count; ++i) {
        QX::Particle& p = pool[size_t(i)];
        p.dead = (i % 7 == 3 || i % 11 == 0) ? 1 : 0;
        p.position = {float(i) * 1.375f - 300.0f, 1e-3f * float(i % 13) + float(i % 5) * 100.125f};
        p.angle = turns[size_t(i / 3) % std::size(turns)];
        p.color = QX::Color(colors[size_t(i / 4) % std::size(colors)]);
        p.scaleX = i % 9 == 0 ? -1.0f : 0.5f + 0.125f * float(i % 6);
        p.scaleY = 1.0f + 0.0625f * float(i % 4);
    }
    return pool;
}

TEST_F(ParticleQuadWriterTest, APoolDrawnAtOnceMatchesEachRecordPosedAndDrawn) {
    auto* device = &world.device();
    const Vector2f origin(12.5f, -7.25f), offset(300.0f, 200.0f);
    for (const PoolCase& c : kPoolCases) {
        SCOPED_TRACE(c.name);
        const std::vector<QX::Particle> pool = poolOf(c.records);
        QX::Sprite one, all;
        one.create(&texture);
        all.create(&texture);
        const Vector2f size = QX::particleSpriteSize(all);
        QX::RenderSystem& rs = world.renderSystem();
        auto run = [&](auto draw) {
            rs.flush();
            const size_t start = device->draws.size();
            draw();
            rs.flush();
            return std::vector<QX::Platform::RecordingRenderDevice::Draw>(device->draws.begin() + long(start),
                                                                          device->draws.end());
        };
        const auto each = run([&] {
            QX::ParticleQuadWriter writer(one, c.guess, c.recordEach);
            ASSERT_TRUE(writer.usable());
            for (const QX::Particle& p : pool) {
                if (p.dead) continue;
                const Vector2f where = c.global ? p.position : p.position + origin + offset;
                const Vector2f half(size.x * p.scaleX * 0.5f, size.y * p.scaleY * 0.5f);
                ParticlePose& pose = writer.pose();
                const uint32_t alpha = uint32_t(QX::ParticleEmitter::drawAlpha(p.color.a(), c.alpha)) << 24;
                pose.color = QX::Color((p.color.value & 0x00FFFFFFu) | alpha);
                pose.blendMode = c.blendMode;
                pose.rotationCenter = half;
                pose.position = where - half;
                pose.scale = Vector2f(p.scaleX, p.scaleY);
                pose.angle = p.angle;
                writer.draw();
            }
        });
        const auto once = run([&] {
            QX::ParticleQuadWriter writer(all, c.guess, c.recordEach);
            ASSERT_TRUE(writer.usable());
            QX::ParticlePoolLook look;
            look.global = c.global;
            look.origin = origin;
            look.offset = offset;
            look.size = size;
            look.alpha = c.alpha;
            look.blendMode = c.blendMode;
            writer.drawPool(pool.data(), int(pool.size()), look);
        });
        expectSameDraws(once, each);
        EXPECT_EQ(std::memcmp(quad(all), quad(one), 4 * sizeof(QX::Vertex)), 0);
        EXPECT_EQ(all.quadData->blendMode, one.quadData->blendMode);
        EXPECT_EQ(all.position, one.position);
        EXPECT_EQ(all.rotationCenter, one.rotationCenter);
        EXPECT_EQ(all.scale, one.scale);
        EXPECT_EQ(all.angle, one.angle);
        EXPECT_EQ(*all.vertexColors[0], *one.vertexColors[0]);
        for (uint32_t i = 0; i < all.cornerCount(); ++i) EXPECT_EQ(all.cornerPosition(i), one.cornerPosition(i));
    }
}

TEST_F(ParticleQuadWriterTest, APoolOfDeadRecordsOrNoneDrawsNothingAndLeavesTheSpriteAlone) {
    std::vector<QX::Particle> pool(5);  // records start dead
    const Vector2f before = written.position;
    const uint32_t vertices = world.renderSystem().batchVertexCount();
    {
        QX::ParticleQuadWriter writer(written, 5, false);
        QX::ParticlePoolLook look;
        look.size = {16, 8};
        writer.drawPool(pool.data(), int(pool.size()), look);
        writer.drawPool(nullptr, 3, look);
        writer.drawPool(pool.data(), -1, look);
    }
    EXPECT_EQ(world.renderSystem().batchVertexCount(), vertices);
    EXPECT_EQ(written.position, before);
}

}  // namespace
