// The render system and its sprite batch on the recording device: what is drawn, in which state, and
// how creation, reset and the lost device go.
#include "render/render_system_dx8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/string_utils.h"
#include "files/config_manager.h"
#include "platform/recording_render_device.h"
#include "render/texture_manager.h"
#include "support/test_support.h"

namespace {

using namespace QX::Platform;
using Draw = RecordingRenderDevice::Draw;

// Stands in for the application. It hands the render system a recording backend and writes its two
// blit callbacks into the device's own call list, so a test can check where they fall between
// device calls.
class Host : public QX::RenderHost {
public:
    explicit Host(QX::Vector2i size) : size(size) {}
    QX::Vector2i clientSize() const override { return size; }
    std::unique_ptr<RenderBackend> createRenderBackend() override {
        // A null backend is how the "no factory" case of the creation failures is staged.
        if (!backendAvailable) return nullptr;
        auto b = std::make_unique<RecordingRenderBackend>(script);
        // The raw pointer is taken before ownership passes to the caller. It stays good only as
        // long as the caller keeps the backend, and a second creation on the same host overwrites
        // it.
        backend = b.get();
        return b;
    }
    // Both parameters could be changed here, but the host leaves them alone and records them, so
    // the fit computed for the window is what gets drawn and checked.
    void beforeScreenBlit(QX::Vector2f& fittedSize, QX::Vector2f& offset) override {
        before.push_back({fittedSize, offset});
        if (backend && backend->device()) backend->device()->calls.push_back("beforeScreenBlit");
    }
    void afterScreenBlit(float scale) override {
        scales.push_back(scale);
        if (backend && backend->device()) backend->device()->calls.push_back("afterScreenBlit");
    }

    // Read anew through clientSize(), so a test may change it in the middle, as the
    // window-to-virtual test does.
    QX::Vector2i size;
    bool backendAvailable = true;
    // Shared with the backend, so a test can set failures before createDevice() and can still add
    // present or cooperative results after the device exists.
    std::shared_ptr<RecordingScript> script = std::make_shared<RecordingScript>();
    RecordingRenderBackend* backend = nullptr;
    std::vector<std::pair<QX::Vector2f, QX::Vector2f>> before;
    std::vector<float> scales;
};

// The resolution given here is the virtual screen, not the window; the window's size comes from
// Host. The defaults are fit type 0 and a minimal aspect of 1.33, as in the first rows of the fit
// table.
QX::ConfigManager::Platform platform(int w, int h, uint32_t fitType = 0, float minimalAspect = 1.33f) {
    QX::ConfigManager::Platform p;
    p.name = "pc";
    p.resolution = {w, h};
    p.fullscreenFitType = fitType;
    p.fullscreenMinimalAspect = minimalAspect;
    return p;
}

// A managed texture as the texture manager would make one: uploaded or not yet.
std::unique_ptr<QX::TextureBase> texture(RenderDevice& device, bool uploaded = true) {
    auto t = std::make_unique<QX::TextureBase>(4, 4);
    // The managed pool matters: such a texture may stay alive across a device reset, while a live
    // default-pool texture makes the recording device refuse the reset.
    if (uploaded) t->setDeviceTexture(device.createTexture(4, 4, false, TextureFormat::A8R8G8B8, Pool::Managed));
    return t;
}

// Builds what a sprite or line would submit. Blend 0, 1 and 2 select the destination factors
// InvSrcAlpha, InvSrcColor and One, and 3 leaves the factor as it is; type 0 is quads and 1 is
// lines. With textured false the texture list stays empty, which is not the same as adding a null
// texture.
std::unique_ptr<QX::RenderData> record(uint32_t vertices, QX::TextureBase* tex, uint32_t blend = 0, uint32_t type = 0,
                                       bool textured = true) {
    auto r = std::make_unique<QX::RenderData>();
    r->vertices = std::make_unique<QX::VertexArray>(vertices);
    for (uint32_t i = 0; i < vertices; ++i) {
        // The index goes into both position and colour, so a byte comparison notices a vertex
        // copied to the wrong place. Alpha is full and the colour is non-zero from vertex 1 on,
        // which keeps these records from being skipped as invisible, even when added.
        r->vertices->vertices()[i] = {float(i), float(i % 7), 0, 0xFF000000u | i, 0.5f, 0.25f};
    }
    if (textured) r->addTexture(tex);
    r->blendMode = blend;
    r->primitiveType = type;
    return r;
}

// Members are destroyed in reverse order, so the render system goes before the host and the
// configuration it was built on. Keep rs declared after them.
class RenderSystemTest : public ::testing::Test {
protected:
    explicit RenderSystemTest(QX::Vector2i window = {800, 600}, QX::ConfigManager::Platform p = platform(800, 600))
        : config(p, "en"), host(window) {}

    // Tests call this themselves rather than in SetUp, so that they can first arrange the host's
    // script. The calls made during creation are copied because many tests clear or extend the
    // device's list afterwards.
    void start() {
        rs = std::make_unique<QX::RenderSystem>(&host);
        rs->createDevice();
        dev = host.backend->device();
        createCalls = dev->calls;
    }
    // Draws recorded inside the scene texture, after the frame's begin.
    std::vector<Draw> sceneDraws() const {
        std::vector<Draw> out;
        for (const Draw& d : dev->draws) {
            // The test is "not the back buffer", so the final blit is left out, while a draw into
            // the distortion texture would be let through as well.
            if (d.target != dev->backBuffer()) out.push_back(d);
        }
        return out;
    }
    // Compares whole strings, not prefixes. A missing call gives npos, the largest size_t, so in
    // the order checks it counts as later than any real index.
    size_t callIndex(const std::string& call, size_t from = 0) const {
        for (size_t i = from; i < dev->calls.size(); ++i) {
            if (dev->calls[i] == call) return i;
        }
        return std::string::npos;
    }

    QXTest::LogCapture log;
    QX::ConfigManager config;
    Host host;
    std::unique_ptr<QX::RenderSystem> rs;
    // Owned by the backend, not by the fixture: it is set by start() and must not be used once the
    // render system is gone.
    RecordingRenderDevice* dev = nullptr;
    std::vector<std::string> createCalls;
};

// ---- the batch ----

TEST_F(RenderSystemTest, RecordsOfOneTextureShareACallUntilTheBufferIsFull) {
    start();
    auto t = texture(*dev);
    // The batch holds 4000 vertices, so a and b fill it to the last one and c, with only 4, is the
    // first that cannot fit.
    auto a = record(2000, t.get()), b = record(2000, t.get()), c = record(4, t.get());
    ASSERT_TRUE(rs->beginScene());
    rs->addToBatch(a.get());
    rs->addToBatch(b.get());
    // A batch that is exactly full is not drawn yet; the draw waits until something else needs the
    // room or a flush is asked for.
    EXPECT_TRUE(dev->draws.empty());
    EXPECT_EQ(rs->batchQuadCount(), 1000u);
    rs->addToBatch(c.get());  // does not fit: the full batch goes first
    ASSERT_EQ(dev->draws.size(), 1u);
    const Draw& full = dev->draws[0];
    EXPECT_EQ(full.type, PrimitiveType::TriangleList);
    EXPECT_TRUE(full.indexed);
    EXPECT_EQ(full.numVertices, 4000u);
    EXPECT_EQ(full.primitiveCount, 2000u);
    EXPECT_EQ(full.startIndex, 0u);
    EXPECT_EQ(full.texture0, t->deviceTexture());
    // The vertices are the records' bytes, one after the other.
    ASSERT_EQ(full.vertices.size(), 4000u * 24);
    // A vertex is 24 bytes: three floats of position, a 32-bit colour and two floats of texture
    // coordinates. The second record therefore starts at byte 48,000.
    EXPECT_EQ(std::memcmp(full.vertices.data(), a->vertices->data(), 2000 * 24), 0);
    EXPECT_EQ(std::memcmp(full.vertices.data() + 2000 * 24, b->vertices->data(), 2000 * 24), 0);
    rs->flush();
    ASSERT_EQ(dev->draws.size(), 2u);
    EXPECT_EQ(dev->draws[1].primitiveCount, 2u);
    rs->endScene();
}

TEST_F(RenderSystemTest, QuadsThatShowNothingNeverReachTheDevice) {
    start();
    auto t = texture(*dev);
    struct Case {
        const char* what;
        uint32_t color;  // of every corner
        uint32_t blend;
        bool drawn;
    };
    // The reset states turn on an alpha test of "at least 1", so alpha 0 is rejected in any blend
    // mode while alpha 1 still passes. Adding black leaves the target as it was, so it is skipped
    // in mode 2 only; black in modes 0 and 1 is still drawn.
    const Case cases[] = {
        {"alpha 0 over", 0x00FFFFFFu, 0, false},     {"alpha 0 added", 0x00FFFFFFu, 2, false},
        {"alpha 0 inverted", 0x00FFFFFFu, 1, false}, {"black added", 0xFF000000u, 2, false},
        {"black over", 0xFF000000u, 0, true},        {"alpha 1", 0x01000000u, 0, true},
        {"black inverted", 0xFF000000u, 1, true},    {"colour added", 0x80010000u, 2, true},
    };
    for (const Case& c : cases) {
        auto quad = record(8, t.get(), c.blend);
        for (uint32_t i = 0; i < 8; ++i) quad->vertices->vertices()[i].color = c.color;
        ASSERT_TRUE(rs->beginScene());
        // Cleared after the frame has begun, so only what the record itself causes is counted, not
        // the last frame's blit.
        dev->draws.clear();
        // The counter keeps running over the frames of the loop, so the difference is compared.
        const uint64_t skipped = rs->invisibleQuadsSkipped();
        rs->addToBatch(quad.get());
        rs->flush();
        EXPECT_EQ(dev->draws.size(), c.drawn ? 1u : 0u) << c.what;
        // Eight vertices are two quads, so a skipped record adds 2 to the counter, whereas a drawn
        // one still makes a single call.
        EXPECT_EQ(rs->invisibleQuadsSkipped() - skipped, c.drawn ? 0u : 2u) << c.what;
        rs->endScene();
    }
    // One visible corner keeps the whole record, and lines are never left out.
    auto partly = record(4, t.get());
    // Only corner 2 has any alpha. Colours are interpolated across the quad, so one visible corner
    // is enough to show something and the record must stay.
    for (uint32_t i = 0; i < 4; ++i) partly->vertices->vertices()[i].color = i == 2 ? 0x10000000u : 0u;
    auto line = record(2, t.get(), 0, 1);
    for (uint32_t i = 0; i < 2; ++i) line->vertices->vertices()[i].color = 0;
    ASSERT_TRUE(rs->beginScene());
    dev->draws.clear();
    rs->addToBatch(partly.get());
    rs->addToBatch(line.get());
    rs->flush();
    ASSERT_EQ(dev->draws.size(), 2u);
    EXPECT_EQ(dev->draws[0].primitiveCount, 2u);
    EXPECT_EQ(dev->draws[1].type, PrimitiveType::LineList);
    rs->endScene();
}

TEST_F(RenderSystemTest, ARecordingDeviceThatKeepsNoRecordsStillCountsTheDraws) {
    start();
    auto t = texture(*dev);
    auto a = record(2000, t.get()), c = record(4, t.get());
    dev->keepRecords = false;
    dev->draws.clear();
    dev->calls.clear();
    // Totals are read before the frame and compared as differences, because creation may already
    // have counted draws of its own.
    const uint64_t draws = dev->drawsMade, primitives = dev->primitivesDrawn;
    ASSERT_TRUE(rs->beginScene());
    rs->addToBatch(a.get());
    rs->addToBatch(c.get());
    rs->flush();
    rs->endScene();
    EXPECT_TRUE(dev->draws.empty());
    // These calls belong to an ordinary frame with sprites, so finding none of them shows that
    // recording was off and not merely that the frame was empty.
    for (const char* call : {"beginScene", "lock vertices discard", "unlock vertices", "endScene"}) {
        EXPECT_EQ(callIndex(call), std::string::npos) << call;
    }
    EXPECT_GE(dev->drawsMade - draws, 1u);
    EXPECT_GE(dev->primitivesDrawn - primitives, 1002u);  // 500 quads and 1, besides the screen's own
    // Kept again, the next call is recorded as before.
    dev->keepRecords = true;
    // Nothing is waiting here, as the frame's end has passed; the flush must add no draw, or the
    // count of one below would fail.
    rs->flush();
    ASSERT_TRUE(rs->beginScene());
    rs->addToBatch(c.get());
    rs->flush();
    ASSERT_EQ(dev->draws.size(), 1u);
    EXPECT_EQ(dev->draws[0].primitiveCount, 2u);
    EXPECT_NE(callIndex("drawIndexedPrimitive 4 2"), std::string::npos);
    rs->endScene();
}

TEST_F(RenderSystemTest, BatchSplitsOnTextureBlendAndPrimitive) {
    start();
    auto t = texture(*dev), u = texture(*dev);
    auto untextured1 = record(4, nullptr, 0, 0, false), untextured2 = record(4, nullptr, 0, 0, false);
    auto alpha = record(4, t.get(), 0), screen = record(4, t.get(), 1), additive = record(4, t.get(), 2);
    auto keep = record(4, t.get(), 3), other = record(4, u.get(), 2);
    ASSERT_TRUE(rs->beginScene());
    // The frame's draws are taken from this index on, so the call list is left whole for the order
    // check at the end.
    const size_t sceneStart = dev->draws.size();
    for (QX::RenderData* r :
         {untextured1.get(), untextured2.get(), alpha.get(), screen.get(), additive.get(), keep.get(), other.get()}) {
        rs->addToBatch(r);
    }
    rs->flush();
    const std::vector<Draw> d(dev->draws.begin() + sceneStart, dev->draws.end());
    ASSERT_EQ(d.size(), 7u);
    EXPECT_EQ(d[0].texture0, nullptr);
    EXPECT_EQ(d[1].texture0, nullptr);
    // The batch splits on the mode, not on the factor that results: the record with mode 3 gets
    // its own call although it draws with the same One as the additive record before it. The two
    // untextured records also stay apart, although nothing differs between them.
    const uint32_t expectedDest[7] = {value(Blend::InvSrcAlpha), value(Blend::InvSrcAlpha), value(Blend::InvSrcAlpha),
                                      value(Blend::InvSrcColor), value(Blend::One),
                                      value(Blend::One),  // mode 3 keeps the factor in force
                                      value(Blend::One)};
    for (size_t i = 0; i < d.size(); ++i) {
        EXPECT_EQ(d[i].destBlend, expectedDest[i]) << i;
        EXPECT_EQ(d[i].srcBlend, value(Blend::SrcAlpha)) << i;
        EXPECT_TRUE(d[i].alphaBlend);
        EXPECT_EQ(d[i].primitiveCount, 2u);
    }
    EXPECT_EQ(d[2].texture0, t->deviceTexture());
    EXPECT_EQ(d[6].texture0, u->deviceTexture());
    // Between the two draws of one texture the factor changes, and the texture is not set again.
    const size_t first = callIndex("drawIndexedPrimitive 4 2", callIndex("setTexture 0 texture"));
    const size_t change =
        callIndex(QX::formatString("renderState %d %u", int(RenderState::DestBlend), value(Blend::InvSrcColor)), first);
    EXPECT_LT(first, change);
    // Both searches must find the same next binding. A texture set again between the draw and the
    // change of factor would be found by the first search and missed by the second.
    EXPECT_EQ(callIndex("setTexture 0 texture", first + 1), callIndex("setTexture 0 texture", change));
    rs->endScene();
}

TEST_F(RenderSystemTest, BatchSpaceDrawsWhatTheSameRecordsAddedOneByOneDraw) {
    start();
    auto t = texture(*dev);
    auto quad = record(4, t.get(), 2);
    auto bare = record(4, nullptr, 0, 0, false);
    // 1,500 quads through addToBatch, then through runs of room written in place, with some room
    // given back and taken again: the same draws and the same bytes.
    auto drawAll = [&](bool inPlace) {
        // Both runs go through this one lambda, so any difference between the two lists of draws
        // comes from the way the vertices were put in.
        const size_t start = dev->draws.size();
        EXPECT_TRUE(rs->beginScene());
        const size_t sceneStart = dev->draws.size();
        int left = 1500;
        while (left > 0) {
            if (!inPlace) {
                rs->addToBatch(quad.get());
                --left;
                continue;
            }
            uint32_t taken = 0;
            // Asks for 40 vertices more than needed, so that the last round has something to give
            // back. With 1500 quads the first round asks for 6040 and gets 4000; the second asks
            // for 2040, uses 2000 and returns 40.
            uint8_t* to = rs->batchSpace(quad.get(), 4, uint32_t(left) * 4 + 40, taken);
            EXPECT_NE(to, nullptr);
            // Without room the count left would never fall and the loop would not end; the
            // expectation above does not stop the test by itself.
            if (!to) break;
            EXPECT_EQ(taken % 4, 0u);
            const uint32_t used = std::min(taken, uint32_t(left) * 4);
            for (uint32_t v = 0; v < used; v += 4) std::memcpy(to + v * 24, quad->vertices->data(), 4 * 24);
            // Counted in vertices, not bytes. The room was counted as part of the batch when it
            // was taken, so whatever was not written must be returned before the flush, or
            // leftover buffer contents would be drawn.
            rs->returnBatchSpace(taken - used);
            left -= int(used / 4);
        }
        rs->flush();
        std::vector<Draw> d(dev->draws.begin() + sceneStart, dev->draws.end());
        rs->endScene();
        (void)start;
        return d;
    };
    const std::vector<Draw> one = drawAll(false), run = drawAll(true);
    ASSERT_EQ(one.size(), run.size());
    ASSERT_EQ(one.size(), 2u);  // 1,000 quads fill the batch
    for (size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(one[i].primitiveCount, run[i].primitiveCount) << i;
        EXPECT_EQ(one[i].numVertices, run[i].numVertices) << i;
        EXPECT_EQ(one[i].destBlend, run[i].destBlend) << i;
        EXPECT_EQ(one[i].vertices, run[i].vertices) << i;
    }

    ASSERT_TRUE(rs->beginScene());
    // Starts at a value that no answer here gives, so a call that forgets to set it is noticed.
    uint32_t taken = 99;
    // A record without a texture never joins: room for itself only.
    EXPECT_NE(rs->batchSpace(bare.get(), 4, 400, taken), nullptr);
    EXPECT_EQ(taken, 4u);
    // Room is never more than the batch holds, nor more than asked.
    EXPECT_NE(rs->batchSpace(quad.get(), 4, 40000, taken), nullptr);
    // All 4000 are free although the untextured record was just given room: the two cannot share a
    // call, so its batch is finished first.
    EXPECT_EQ(taken, 4000u);
    EXPECT_EQ(rs->batchQuadCount(), 1000u);
    // Leaves 4000 - 3996 = 4 vertices, which is one quad.
    rs->returnBatchSpace(3996);
    EXPECT_EQ(rs->batchVertexCount(), 4u);
    EXPECT_EQ(rs->batchQuadCount(), 1u);
    EXPECT_NE(rs->batchSpace(quad.get(), 4, 10, taken), nullptr);
    // Ten is rounded down to a multiple of the step of 4, so a caller never gets part of a quad.
    EXPECT_EQ(taken, 8u);
    rs->returnBatchSpace(100000);  // never more than there is
    EXPECT_EQ(rs->batchVertexCount(), 0u);
    EXPECT_EQ(rs->batchQuadCount(), 0u);
    // A null record gives no room, and the count is still written, so a caller that looks only at
    // the count writes nothing.
    EXPECT_EQ(rs->batchSpace(nullptr, 4, 40, taken), nullptr);
    EXPECT_EQ(taken, 0u);
    rs->endScene();
    // Outside a frame: nothing, with the line addToBatch logs.
    EXPECT_EQ(rs->batchSpace(quad.get(), 4, 40, taken), nullptr);
    EXPECT_EQ(taken, 0u);
    EXPECT_TRUE(log.contains("ERROR: render data added outside a frame"));
}

TEST_F(RenderSystemTest, LineBetweenTwoSpritesMakesThreeCalls) {
    start();
    auto t = texture(*dev);
    auto a = record(4, t.get()), b = record(4, t.get());
    ASSERT_TRUE(rs->beginScene());
    const size_t start = dev->draws.size();
    rs->addToBatch(a.get());
    // A line is a different primitive and has no texture, so the waiting sprite must be drawn
    // first; otherwise the line would end up beneath it. Without a colour argument it comes out as
    // opaque green, 0xFF00FF00.
    rs->drawLine({1, 2}, {30, 40});
    rs->addToBatch(b.get());
    rs->drawLine({5, 5}, {6, 6}, QX::Color(0x80112233u));
    rs->flush();
    const std::vector<Draw> d(dev->draws.begin() + start, dev->draws.end());
    // Sprite, line, sprite make three calls; the second, coloured line is the fourth.
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].type, PrimitiveType::TriangleList);
    EXPECT_EQ(d[1].type, PrimitiveType::LineList);
    EXPECT_FALSE(d[1].indexed);
    EXPECT_EQ(d[1].primitiveCount, 1u);
    EXPECT_EQ(d[1].texture0, nullptr);
    EXPECT_EQ(d[1].destBlend, value(Blend::InvSrcAlpha));  // the line keeps the factor in force
    EXPECT_EQ(d[2].texture0, t->deviceTexture());          // bound again after the line
    QX::Vertex v[2];
    ASSERT_EQ(d[1].vertices.size(), sizeof v);
    // The record holds raw bytes, so they are copied into real vertices instead of being read
    // through a cast pointer. The size is checked first so that the copy stays inside the record.
    std::memcpy(v, d[1].vertices.data(), sizeof v);
    EXPECT_EQ(v[0].x, 1);
    EXPECT_EQ(v[0].y, 2);
    EXPECT_EQ(v[1].x, 30);
    EXPECT_EQ(v[1].y, 40);
    EXPECT_EQ(v[0].color, 0xFF00FF00u);
    EXPECT_EQ(v[1].color, 0xFF00FF00u);
    std::memcpy(v, d[3].vertices.data(), sizeof v);
    EXPECT_EQ(v[0].color, 0x80112233u);
    rs->endScene();
}

TEST_F(RenderSystemTest, EmptyFlushNullAndUndrawableRecordsTouchNothing) {
    start();
    auto t = texture(*dev);
    auto strange = record(4, t.get(), 0, 7);
    // One vertex more than the whole batch holds, so flushing first could not make it fit.
    auto huge = record(4001, t.get());
    ASSERT_TRUE(rs->beginScene());
    // Counting device calls, not only draws, shows that an empty flush and a null record do not
    // even set a state.
    const size_t calls = dev->calls.size();
    rs->flush();
    rs->addToBatch(nullptr);
    EXPECT_EQ(dev->calls.size(), calls);
    // Too large for the buffer: refused and logged, never written past the buffer.
    rs->addToBatch(huge.get());
    EXPECT_TRUE(log.contains("ERROR: render data of 4001 vertices does not fit the batch of 4000"));
    EXPECT_EQ(rs->batchVertexCount(), 0u);
    // Unlike the oversized record, this one is accepted into the batch, so the drop shows only
    // after the flush, as a draw count that did not change.
    const size_t draws = dev->draws.size();
    rs->addToBatch(strange.get());  // an unknown primitive type is dropped at the flush
    rs->flush();
    EXPECT_EQ(dev->draws.size(), draws);
    rs->endScene();
}

TEST_F(RenderSystemTest, QuadIndexPatternAndVertexStream) {
    start();
    const std::vector<uint16_t> idx = dev->indexContents();
    ASSERT_EQ(idx.size(), 6000u);
    // Samples the first two quads, one in the middle and the last. Quad q uses vertices 4q to 4q +
    // 3 as two triangles that share the edge from the first corner to the third; for q = 999 that
    // ends at vertex 3999, the last in the buffer.
    for (uint16_t q : {0, 1, 500, 999}) {
        const uint16_t b = uint16_t(4 * q);
        const std::vector<uint16_t> quad(idx.begin() + 6 * q, idx.begin() + 6 * q + 6);
        EXPECT_EQ(quad,
                  (std::vector<uint16_t>{b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 3), b}));
    }
    // Position, diffuse colour and one pair of texture coordinates take 12 + 4 + 8 = 24 bytes,
    // which must agree with the stride below and with the layout of QX::Vertex.
    EXPECT_EQ(dev->vertexShader(), kFvfXyz | kFvfDiffuse | kFvfTex1);
    EXPECT_EQ(dev->streamStride(), 24u);
    EXPECT_EQ(dev->streamSource()->byteSize(), 24u * 4000);
    // 1000 quads of 6 indices at 2 bytes each.
    EXPECT_EQ(dev->indices()->byteSize(), 12000u);
}

TEST_F(RenderSystemTest, ResetSetsTheDrawingStates) {
    start();
    struct Expect {
        RenderState state;
        uint32_t v;
    };
    // No frame has begun yet. createDevice() performs a reset itself, so these are the values that
    // a reset leaves behind and that later code may rely on.
    for (const Expect e :
         {Expect{RenderState::CullMode, value(Cull::None)}, Expect{RenderState::Lighting, 0},
          Expect{RenderState::AlphaBlendEnable, 1}, Expect{RenderState::SrcBlend, value(Blend::SrcAlpha)},
          Expect{RenderState::DestBlend, value(Blend::InvSrcAlpha)}, Expect{RenderState::ZEnable, 0},
          Expect{RenderState::ZWriteEnable, 0}, Expect{RenderState::AlphaTestEnable, 1},
          Expect{RenderState::AlphaRef, 1}, Expect{RenderState::AlphaFunc, value(Compare::GreaterEqual)},
          Expect{RenderState::StencilEnable, 0}}) {
        EXPECT_EQ(dev->renderState(e.state), e.v) << int(e.state);
    }
    EXPECT_EQ(dev->textureStageState(0, TextureStageState::ColorOp), value(TextureOp::Modulate));
    EXPECT_EQ(dev->textureStageState(0, TextureStageState::ColorArg1), value(TextureArg::Texture));
    EXPECT_EQ(dev->textureStageState(0, TextureStageState::ColorArg2), value(TextureArg::Diffuse));
    EXPECT_EQ(dev->textureStageState(0, TextureStageState::AlphaOp), value(TextureOp::Modulate));
    EXPECT_EQ(dev->textureStageState(0, TextureStageState::MinFilter), value(TextureFilter::Linear));
    EXPECT_EQ(dev->textureStageState(1, TextureStageState::MinFilter), 0u);  // stage 1 keeps its default
    EXPECT_EQ(dev->liveDefaultResources(), 5);  // two render textures, the depth-stencil surface, two buffers
}

// A texture drawn before its upload goes without one, and is bound once it exists; after a reset the
// texture used last is bound again; a new texture where a freed one lived is not taken for it.
TEST_F(RenderSystemTest, BoundTextureFollowsUploadsResetsAndIdentity) {
    start();
    auto late = texture(*dev, false);
    auto sprite = record(4, late.get());
    ASSERT_TRUE(rs->beginScene());
    rs->addToBatch(sprite.get());
    rs->endScene();
    EXPECT_EQ(sceneDraws().back().texture0, nullptr);

    late->setDeviceTexture(dev->createTexture(4, 4, false, TextureFormat::A8R8G8B8, Pool::Managed));
    // Cleared so that the last scene draw comes from the coming frame and not from the one that
    // drew without a texture.
    dev->draws.clear();
    ASSERT_TRUE(rs->beginScene());
    rs->addToBatch(sprite.get());
    rs->endScene();
    EXPECT_EQ(sceneDraws().back().texture0, late->deviceTexture());

    // The device may forget its bindings in a reset, so a remembered "already bound" must be
    // forgotten too, or this sprite would be drawn without its texture.
    rs->reset();
    dev->draws.clear();
    ASSERT_TRUE(rs->beginScene());
    rs->addToBatch(sprite.get());
    rs->endScene();
    EXPECT_EQ(sceneDraws().back().texture0, late->deviceTexture());

    // The same address, another texture.
    std::optional<QX::TextureBase> slot;
    // std::optional builds the object inside its own storage, so the texture made below after
    // reset() has the same address as this one. Code that compared only addresses would think it
    // already bound.
    slot.emplace(4, 4);
    slot->setDeviceTexture(dev->createTexture(4, 4, false, TextureFormat::A8R8G8B8, Pool::Managed));
    auto first = record(4, &*slot);
    ASSERT_TRUE(rs->beginScene());
    rs->addToBatch(first.get());
    // Flushed so that the first texture really is the last one bound when it is destroyed.
    rs->flush();
    // The record points to the texture, so it goes first.
    first.reset();
    slot.reset();
    slot.emplace(4, 4);
    slot->setDeviceTexture(dev->createTexture(4, 4, false, TextureFormat::A8R8G8B8, Pool::Managed));
    auto second = record(4, &*slot);
    dev->draws.clear();
    rs->addToBatch(second.get());
    rs->flush();
    ASSERT_EQ(dev->draws.size(), 1u);
    EXPECT_EQ(dev->draws[0].texture0, slot->deviceTexture());
    rs->endScene();
    second.reset();
}

TEST_F(RenderSystemTest, RecordsHoldReferencesAndTheBatchSlotNone) {
    start();
    auto t = texture(*dev);
    {
        auto a = record(4, t.get());
        auto b = record(4, t.get());
        EXPECT_EQ(t->references(), 2);
        ASSERT_TRUE(rs->beginScene());
        rs->addToBatch(a.get());
        rs->endScene();
        // Still only the two references of the records: drawing took none and gave none back.
        EXPECT_EQ(t->references(), 2);
        b->releaseTextures();
        EXPECT_EQ(t->references(), 1);
        EXPECT_TRUE(b->textures.empty());
    }
    // Record b had already released its reference, so destroying it must not release a second
    // time; the count ends at 0 and not below.
    EXPECT_EQ(t->references(), 0);
    ASSERT_TRUE(rs->beginScene());
    rs->drawLine({0, 0}, {1, 1});
    rs->endScene();
    rs->releasePrimitiveBuffers();  // gives back nothing it never took
    EXPECT_EQ(t->references(), 0);
}

// ---- the render system ----

TEST_F(RenderSystemTest, CreationFallsBackThroughTheVertexProcessingModes) {
    // Must be scripted before start(), which creates the device and fails over from one mode to
    // the next.
    host.script->refusedProcessing = {VertexProcessing::Hardware, VertexProcessing::Mixed};
    start();
    EXPECT_EQ(host.backend->attempts,
              (std::vector<VertexProcessing>{VertexProcessing::Hardware, VertexProcessing::Mixed,
                                             VertexProcessing::Software}));
    EXPECT_EQ(dev->processing(), VertexProcessing::Software);
    EXPECT_TRUE(
        log.contains("ERROR: Failed to create d3d device with D3DCREATE_HARDWARE_VERTEXPROCESSING, trying "
                     "D3DCREATE_MIXED_VERTEXPROCESSING"));
    EXPECT_TRUE(
        log.contains("ERROR: Failed to create d3d device with D3DCREATE_MIXED_VERTEXPROCESSING, trying "
                     "D3DCREATE_SOFTWARE_VERTEXPROCESSING"));
    const PresentParameters& p = dev->parameters();
    EXPECT_EQ(p.backBufferWidth, 800);
    EXPECT_EQ(p.backBufferHeight, 600);
    EXPECT_EQ(p.backBufferCount, 1);
    EXPECT_TRUE(p.windowed);
    EXPECT_TRUE(p.autoDepthStencil);
    EXPECT_EQ(p.autoDepthStencilFormat, DepthFormat::D16);
    const std::vector<std::string> expected = {"Device Capabilities...",
                                               "  Pixel Shader 1.4: SUPPORTED",
                                               "  MaxTextureWidth: 4096",
                                               "  MaxTextureHeight: 4096",
                                               "Resetting DirectX device...",
                                               "RenderSystem::reset, mWndWidth 800, mWndHeight 600",
                                               "Resetting done."};
    std::vector<std::string> lines = log.lines();
    // The two lines removed are the fallback errors checked above. The rest must match in full and
    // in order, so a new log line during creation has to be added to the list.
    lines.erase(lines.begin(), lines.begin() + 2);
    EXPECT_EQ(lines, expected);
}

TEST_F(RenderSystemTest, CreationFailuresAreFatal) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since none of the lambdas captures anything.
        void (*arrange)(Host&);
        const char* description;
    };
    const Case cases[] = {
        {"no factory", [](Host& h) { h.backendAvailable = false; }, "Failed to initialize Direct3D8"},
        {"no display mode", [](Host& h) { h.script->displayModeAvailable = false; },
         "ERROR! Failed to create DirectX device."},
        {"every mode refused",
         [](Host& h) {
             h.script->refusedProcessing = {VertexProcessing::Hardware, VertexProcessing::Mixed,
                                            VertexProcessing::Software};
         },
         "ERROR! Failed to create DirectX device."},
        {"vertex buffer", [](Host& h) { h.script->vertexBufferAvailable = false; },
         "Failed to create DirectX Vertex Buffer"},
        {"index buffer", [](Host& h) { h.script->indexBufferAvailable = false; },
         "Failed to create DirectX Index Buffer"},
        {"index lock", [](Host& h) { h.script->indexLockFails = true; }, "Failed to create DirectX Index Buffer"},
    };
    for (const Case& c : cases) {
        // A fresh host and render system for each row, so one staged failure does not carry over
        // into the next. The fixture's own system is not started in this test.
        Host h({800, 600});
        c.arrange(h);
        QX::RenderSystem system(&h);
        try {
            system.createDevice();
            // Reached only when createDevice() returns, so a failure that is no longer fatal is
            // reported instead of passing unnoticed.
            ADD_FAILURE() << c.what << ": no assertion";
        } catch (const QXTest::AssertionFailure& e) {
            EXPECT_EQ(e.name, "QX") << c.what;
            EXPECT_EQ(e.description, c.description) << c.what;
            EXPECT_EQ(e.file, "src/render_system_dx8") << c.what;
        }
    }
}

TEST_F(RenderSystemTest, MissingCapabilitiesAreWarnedAndGoOn) {
    host.script->caps.pixelShaderVersion = pixelShaderVersion(1, 1);
    host.script->depthStencilSupported = false;
    start();
    EXPECT_FALSE(rs->isShaderAvailable());
    EXPECT_TRUE(log.contains("WARNING! Shader Model 1.4 is not supported"));
    EXPECT_TRUE(log.contains("  Pixel Shader 1.4: NOT SUPPORTED"));
    EXPECT_TRUE(log.contains("WARNING! Depth-stencil texture is not supported."));
    // The call list has not been cleared since creation, so this covers the whole start: the
    // shader is not even attempted when the version is too low.
    EXPECT_EQ(callIndex("createDistortionShader"), std::string::npos);
    // The distortion map is drawn, but the scene goes through plainly.
    ASSERT_TRUE(rs->beginScene());
    rs->beginDistortionPass();
    rs->endDistortionPass();
    rs->endScene();
    EXPECT_EQ(dev->draws.back().shader, nullptr);

    // Here the capabilities are fine and only making the shader fails. That must also end in "not
    // available", without an assertion.
    Host h({800, 600});
    h.script->shaderAvailable = false;  // the shader cannot be made
    QX::RenderSystem system(&h);
    system.createDevice();
    EXPECT_FALSE(system.isShaderAvailable());
}

TEST_F(RenderSystemTest, ResetFailureNamesTheErrorAndIsFatal) {
    struct Case {
        DeviceResult result;
        const char* line;
    };
    for (const Case c : {Case{DeviceResult::OutOfVideoMemory, "error code: D3DERR_OUTOFVIDEOMEMORY"},
                         Case{DeviceResult::InvalidCall, "error code: D3DERR_INVALIDCALL"},
                         Case{DeviceResult::OutOfMemory, "error code: E_OUTOFMEMORY"},
                         Case{DeviceResult::DeviceLost, "error code: -2005530520"}}) {
        Host h({800, 600});
        // createDevice() resets the device as its last stage, so a scripted reset result already
        // fails there. DeviceLost has no name in the log and appears as its signed number.
        h.script->resetResults = {c.result};
        QX::RenderSystem system(&h);
        // The log is shared by the rows; without clearing it, a line from an earlier row could
        // satisfy this one.
        log.clear();
        EXPECT_THROW(system.createDevice(), QXTest::AssertionFailure);
        EXPECT_TRUE(log.contains("Failed to reset dx8 device"));
        EXPECT_TRUE(log.contains(c.line)) << c.line;
    }
    // A default-pool resource still alive when the device resets is refused, as a real device does.
    start();
    // Held in a variable so that it is still alive at the reset below; a dropped one would let the
    // reset succeed.
    auto leaked = dev->createTexture(8, 8, true, TextureFormat::X8R8G8B8, Pool::Default);
    log.clear();
    EXPECT_THROW(rs->reset(), QXTest::AssertionFailure);
    EXPECT_TRUE(log.contains("error code: D3DERR_INVALIDCALL"));
}

// Puts the three notifications into one list, so that their order can be compared as well as their
// number.
struct ListenerLog : QX::DeviceListener {
    std::vector<std::string> events;
    void releaseDeviceResources() override { events.push_back("release"); }
    void restoreDeviceResources() override { events.push_back("restore"); }
    void endOfScene() override { events.push_back("end"); }
};

TEST_F(RenderSystemTest, FrameDrawsTheSceneIntoTheWindowBetweenTheOwnersCalls) {
    start();
    ListenerLog listener;
    rs->addDeviceListener(&listener);
    dev->calls.clear();
    ASSERT_TRUE(rs->beginScene());
    EXPECT_EQ(dev->renderTarget(), rs->sceneTexture()->deviceTexture()->surface());
    EXPECT_NE(dev->depthStencil(), nullptr);
    // beginScene() has locked the vertex buffer once already, so records can be written into it
    // straight away.
    EXPECT_EQ(dev->vertexLocks(), 1 + 0);
    rs->endScene();
    const std::vector<std::string> expected = {"setRenderTarget texture+depth", "clear 3 ff000000", "beginScene",
                                               "lock vertices discard"};
    EXPECT_EQ(std::vector<std::string>(dev->calls.begin(), dev->calls.begin() + 4), expected);
    const size_t toWindow = callIndex("setRenderTarget back buffer");
    EXPECT_EQ(dev->calls[toWindow + 1], "clear 1 ff000000");
    const size_t before = callIndex("beforeScreenBlit"), after = callIndex("afterScreenBlit");
    // Searched for only after the first callback, since a quad drawn into the scene texture would
    // give the same text.
    const size_t blit = callIndex("drawIndexedPrimitive 4 2", before);
    EXPECT_LT(toWindow, before);
    EXPECT_LT(before, blit);
    EXPECT_LT(blit, after);
    EXPECT_LT(after, callIndex("endScene"));
    EXPECT_EQ(dev->calls.back(), "endScene");
    const Draw& scene = dev->draws.back();
    EXPECT_EQ(scene.target, dev->backBuffer());
    EXPECT_EQ(scene.texture0, rs->sceneTexture()->deviceTexture());
    EXPECT_EQ(scene.shader, nullptr);  // no distortion node drew
    EXPECT_EQ(listener.events, (std::vector<std::string>{"end"}));
    ASSERT_EQ(host.before.size(), 1u);
    // Window and virtual screen are both 800 x 600, so the picture fills the window with no bars
    // and a scale of 1.
    EXPECT_EQ(host.before[0].first, QX::Vector2f(800, 600));
    EXPECT_EQ(host.before[0].second, QX::Vector2f(0, 0));
    EXPECT_EQ(host.scales, std::vector<float>{1.0f});
    rs->reset();
    EXPECT_EQ(listener.events, (std::vector<std::string>{"end", "release", "restore"}));
    // The listener is a local that dies before the fixture's render system, so it must be taken
    // off the list first.
    rs->removeDeviceListener(&listener);
}

TEST_F(RenderSystemTest, FadeVeilOnlyBelowOne) {
    start();
    struct Case {
        float fade;
        int veils;
        uint32_t alpha;
    };
    // The veil's alpha falls as the fade rises: 0 gives 255, 0.5 gives 127 (127.5 cut down), and
    // at 1 no quad is drawn at all.
    for (const Case c : {Case{1.0f, 0, 0}, Case{0.5f, 1, 127}, Case{0.0f, 1, 255}}) {
        rs->setFade(c.fade);
        dev->draws.clear();
        ASSERT_TRUE(rs->beginScene());
        rs->endScene();
        const std::vector<Draw> inScene = sceneDraws();
        // Nothing else is drawn in this frame, so every draw in the scene is a veil.
        ASSERT_EQ(int(inScene.size()), c.veils) << c.fade;
        if (!c.veils) continue;
        QX::Vertex v[4];
        std::memcpy(v, inScene[0].vertices.data(), sizeof v);
        EXPECT_EQ(inScene[0].texture0, nullptr);
        EXPECT_EQ(v[0].color, c.alpha << 24) << c.fade;
        // Corner 2 lies opposite the first corner, so this shows that the veil reaches the far end
        // of the virtual screen.
        EXPECT_EQ(v[2].x, 800);
        EXPECT_EQ(v[2].y, 600);
    }
}

TEST_F(RenderSystemTest, FadeOutsideZeroToOneIsClamped) {
    start();
    struct Case {
        float fade;
        float kept;
        int veils;
        uint32_t alpha;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares false with everything, so a clamp written as two plain comparisons would let it
    // through. It has to come out as 0, a full veil, like a negative fade.
    for (const Case c : {Case{-0.75f, 0.0f, 1, 255}, Case{1.5f, 1.0f, 0, 0}, Case{nan, 0.0f, 1, 255}}) {
        rs->setFade(c.fade);
        EXPECT_EQ(rs->getFade(), c.kept) << c.fade;
        dev->draws.clear();
        ASSERT_TRUE(rs->beginScene());
        rs->endScene();
        const std::vector<Draw> inScene = sceneDraws();
        ASSERT_EQ(int(inScene.size()), c.veils) << c.fade;
        if (!c.veils) continue;
        QX::Vertex v[4];
        std::memcpy(v, inScene[0].vertices.data(), sizeof v);
        EXPECT_EQ(v[0].color, c.alpha << 24) << c.fade;
    }
}

TEST_F(RenderSystemTest, DistortionPassDrawsTheSceneThroughTheShader) {
    start();
    auto t = texture(*dev);
    auto map = record(4, t.get());
    ASSERT_TRUE(rs->beginScene());
    dev->calls.clear();
    rs->beginDistortionPass();
    EXPECT_EQ(dev->renderTarget(), rs->distortionTexture()->deviceTexture()->surface());
    // The map is drawn without depth or stencil; ending the pass puts the scene texture back as
    // the target.
    EXPECT_EQ(dev->depthStencil(), nullptr);
    rs->addToBatch(map.get());
    rs->endDistortionPass();
    EXPECT_EQ(dev->renderTarget(), rs->sceneTexture()->deviceTexture()->surface());
    rs->beginDistortionPass();  // a second pass of the frame keeps the map
    rs->endDistortionPass();
    rs->endScene();
    // Two passes but a single clear: clearing again would wipe what the first pass had drawn into
    // the map.
    EXPECT_EQ(std::count(dev->calls.begin(), dev->calls.end(), "clear 1 007f7fff"), 1);
    const Draw& scene = dev->draws.back();
    EXPECT_NE(scene.shader, nullptr);
    EXPECT_EQ(scene.texture1, rs->distortionTexture()->deviceTexture());
    // The shader and the second texture are unbound after the blit, so they do not affect the next
    // frame's ordinary sprites.
    EXPECT_EQ(dev->pixelShader(), nullptr);
    EXPECT_EQ(dev->texture(1), nullptr);
    // The next frame without a pass draws plainly.
    ASSERT_TRUE(rs->beginScene());
    rs->endScene();
    EXPECT_EQ(dev->draws.back().shader, nullptr);
}

TEST_F(RenderSystemTest, DistortionSwitchedOffDrawsTheScenePlainlyUntilSwitchedOn) {
    start();
    auto t = texture(*dev);
    auto map = record(4, t.get());
    EXPECT_TRUE(rs->isDistortionEnabled());
    rs->setDistortionEnabled(false);
    // The first round runs with the effect off and the second with it on. The pass is made in
    // both, so callers need not ask about the switch; only the final blit differs.
    for (const bool on : {false, true}) {
        ASSERT_TRUE(rs->beginScene());
        rs->beginDistortionPass();
        rs->addToBatch(map.get());
        rs->endDistortionPass();
        rs->endScene();
        const Draw& scene = dev->draws.back();
        EXPECT_EQ(scene.shader != nullptr, on) << on;
        EXPECT_EQ(dev->pixelShader(), nullptr);
        rs->setDistortionEnabled(true);
    }
}

TEST_F(RenderSystemTest, StencilMaskStatesAndColorWriteMask) {
    start();
    auto t = texture(*dev);
    auto a = record(4, t.get()), b = record(4, t.get());
    ASSERT_TRUE(rs->beginScene());
    rs->addToBatch(a.get());
    // Sprite a is still waiting in the batch here. It is drawn when the mask begins, before the
    // states change, which is why the first draw below has the stencil off.
    rs->clearStencil();  // at once, without drawing what waits
    EXPECT_EQ(dev->calls.back(), "clear 4 00000000");
    rs->beginStencilMask();
    EXPECT_EQ(dev->renderState(RenderState::StencilEnable), 1u);
    EXPECT_EQ(dev->renderState(RenderState::StencilFunc), value(Compare::Always));
    EXPECT_EQ(dev->renderState(RenderState::StencilRef), 1u);
    EXPECT_EQ(dev->renderState(RenderState::StencilMask), 0xFFFFFFFFu);
    EXPECT_EQ(dev->renderState(RenderState::StencilWriteMask), 0xFFFFFFFFu);
    EXPECT_EQ(dev->renderState(RenderState::StencilFail), value(StencilOp::Keep));
    EXPECT_EQ(dev->renderState(RenderState::StencilZFail), value(StencilOp::Keep));
    // With Always, reference 1 and Replace, each pixel that is drawn writes 1 to the stencil.
    // Colour writes are off at the same time, so the mask's shape leaves no trace in the picture.
    EXPECT_EQ(dev->renderState(RenderState::StencilPass), value(StencilOp::Replace));
    EXPECT_EQ(dev->renderState(RenderState::ColorWriteEnable), 0u);
    rs->addToBatch(b.get());
    rs->useStencilMask();
    // From here only pixels whose stencil value is 1 pass, that is, those covered by the mask.
    EXPECT_EQ(dev->renderState(RenderState::StencilFunc), value(Compare::Equal));
    rs->addToBatch(a.get());
    rs->disableStencil();
    rs->restoreColorWriteMask();
    EXPECT_EQ(dev->renderState(RenderState::ColorWriteEnable), 0xFu);
    rs->setColorWriteMask(true, false, true, false);
    // Red, green, blue and alpha are the bits 1, 2, 4 and 8, so red and blue give 5.
    EXPECT_EQ(dev->renderState(RenderState::ColorWriteEnable), 5u);
    rs->restoreColorWriteMask();
    EXPECT_EQ(dev->renderState(RenderState::ColorWriteEnable), 0xFu);
    rs->endScene();
    const std::vector<Draw> d = sceneDraws();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_FALSE(d[0].stencilEnable);
    EXPECT_TRUE(d[1].stencilEnable);
    EXPECT_EQ(d[1].stencilFunc, value(Compare::Always));
    EXPECT_EQ(d[1].colorWriteMask, 0u);
    EXPECT_EQ(d[2].stencilFunc, value(Compare::Equal));
    EXPECT_EQ(d[2].colorWriteMask, 0u);  // the caller restores colour writes
}

// Present reports the loss; while the device cannot be reset frames are skipped (no end, no present);
// then it resets and frames go on.
TEST_F(RenderSystemTest, LostDeviceScriptSkipsFramesThenResets) {
    start();
    // Results are used up one per call: the first present reports the loss. The device reads the
    // script it shares with the host, so this works after creation.
    host.script->presentResults = {DeviceResult::DeviceLost};
    host.script->cooperativeResults = {DeviceResult::DeviceLost, DeviceResult::DeviceLost,
                                       DeviceResult::DeviceNotReset};
    auto frame = [&]() {
        // A refused beginScene() must not be followed by endScene() or a present; the counters
        // below check exactly that.
        if (!rs->beginScene()) return false;
        rs->endScene();
        if (rs->getDevice()->present() == DeviceResult::DeviceLost) rs->markDeviceLost();
        return true;
    };
    EXPECT_TRUE(frame());
    EXPECT_TRUE(rs->isDeviceLost());
    const int begun = dev->scenesBegun, ended = dev->scenesEnded, presents = dev->presents;
    log.clear();
    EXPECT_FALSE(frame());
    EXPECT_FALSE(frame());
    EXPECT_EQ(dev->scenesBegun, begun);
    EXPECT_EQ(dev->scenesEnded, ended);
    EXPECT_EQ(dev->presents, presents);
    // The one reset so far is that of creation; both skipped frames left the device alone.
    EXPECT_EQ(dev->resets, 1);
    // The third answer is DeviceNotReset, so beginScene() resets the device and then goes on to
    // draw this same frame.
    EXPECT_TRUE(frame());
    EXPECT_FALSE(rs->isDeviceLost());
    EXPECT_EQ(dev->resets, 2);
    EXPECT_TRUE(frame());
    EXPECT_EQ(dev->scenesEnded, ended + 2);
    const std::vector<std::string> lines = log.lines();
    // The log was cleared after the loss, so the three lines come from the two skipped frames and
    // from the one that resets.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "DEVICE LOST!"), 3);
    EXPECT_TRUE(log.contains("Resetting done."));
}

// Where a point of the target lands, in pixels with y down.
QX::Vector2f landing(const Matrix4& m, float w, float h, float px, float py) {
    const Vector4 c = transform({px, py, 0, 1}, m);
    // After the division by w, x runs from -1 to 1 across the width and y from 1 at the top to -1
    // at the bottom, hence the swapped sign. Clip position (0, 0) with w = 1 in 800 x 600 lands at
    // (400, 300).
    return {(c.x / c.w + 1) / 2 * w, (1 - c.y / c.w) / 2 * h};
}

TEST_F(RenderSystemTest, ProjectionKeepsPixelCentresAndMovesTheView) {
    start();
    auto near = [](QX::Vector2f a, QX::Vector2f b) {
        return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f;
    };
    rs->setProjection(800, 600);
    // Direct3D 8 places pixel centres on whole coordinates, so the projection shifts everything by
    // half a pixel to make texels fall exactly on pixels. Point (10, 20) therefore lands at (9.5,
    // 19.5).
    EXPECT_TRUE(near(landing(rs->getProjection(), 800, 600, 10, 20), {9.5f, 19.5f}));
    EXPECT_EQ(dev->transform(TransformState::Projection), rs->getProjection());
    EXPECT_EQ(dev->transform(TransformState::View), Matrix4::identity());
    rs->setView({30, 40, 1, 1, 0});
    // The offset is simply added: 10 + 30 - 0.5 and 20 + 40 - 0.5.
    EXPECT_TRUE(near(landing(rs->getProjection(), 800, 600, 10, 20), {39.5f, 59.5f}));
    rs->setView({0, 0, 2, 2, 0});  // about the centre
    // The point is 100 right of the centre at 400, and doubling makes that 200, so 600 less the
    // half pixel; y lies on the centre line and does not move.
    EXPECT_TRUE(near(landing(rs->getProjection(), 800, 600, 500, 300), {599.5f, 299.5f}));
    rs->setView({0, 0, 1, 1, 90});  // counter-clockwise on screen: right of centre goes above it
    EXPECT_TRUE(near(landing(rs->getProjection(), 800, 600, 500, 300), {399.5f, 199.5f}));

    // The view is made neutral before it is locked, so the ignored call after it can be told from
    // a kept one.
    rs->setView({});
    rs->setViewLocked(true);
    rs->setView({5, 5, 1, 1, 0});
    EXPECT_EQ(rs->getView().offsetX, 0);
    const Matrix4 before = rs->getProjection();
    ASSERT_TRUE(rs->beginScene());
    rs->endScene();  // its identity view and its restore are ignored too
    EXPECT_EQ(rs->getView().offsetX, 0);
    EXPECT_EQ(rs->getProjection(), before);
    rs->setViewLocked(false);
    rs->setView({5, 5, 1, 1, 0});
    EXPECT_EQ(rs->getView().offsetX, 5);
}

// A zoomed view with an offset: a point p lands at C + s * (p + offset - C), so the offset moves the
// picture in virtual pixels before the scale about the centre C grows it. The view fades rely on it.
TEST_F(RenderSystemTest, ZoomedViewScalesItsOffsetAboutTheCentre) {
    start();
    struct Case {
        QX::ViewTransform view;
        QX::Vector2f point;
    };
    const Case cases[] = {
        {{0, 0, 1.15f, 1.15f, 0}, {400, 300}},      {{0, 0, 1.15f, 1.15f, 0}, {0, 0}},
        {{-19.2f, 0, 1.15f, 1.15f, 0}, {400, 300}}, {{-19.2f, 14.4f, 1.15f, 1.15f, 0}, {800, 600}},
        {{10, -5, 1.5f, 1.25f, 0}, {120, 480}},     {{10, -5, 1, 1, 0}, {120, 480}},
    };
    for (const Case& c : cases) {
        rs->setView(c.view);
        // For the fourth row x is 400 + 1.15 * (800 - 19.2 - 400) - 0.5 = 837.42, and y is 300 +
        // 1.15 * (600 + 14.4 - 300) - 0.5 = 661.06. Scaling before the offset would give other
        // numbers.
        const QX::Vector2f expected{400 + c.view.scaleX * (c.point.x + c.view.offsetX - 400) - 0.5f,
                                    300 + c.view.scaleY * (c.point.y + c.view.offsetY - 300) - 0.5f};
        const QX::Vector2f got = landing(rs->getProjection(), 800, 600, c.point.x, c.point.y);
        EXPECT_NEAR(got.x, expected.x, 1e-3f) << c.view.offsetX << " " << c.view.scaleX << " " << c.point.x;
        EXPECT_NEAR(got.y, expected.y, 1e-3f) << c.view.offsetY << " " << c.view.scaleY << " " << c.point.y;
        EXPECT_EQ(dev->transform(TransformState::Projection), rs->getProjection());
    }
    rs->setView({});
}

// ---- the scene and distortion targets as render textures of the texture manager ----

// Where each wanted line first appears in the log, searching on from the one before; npos once one is missing.
std::vector<size_t> positionsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    std::vector<size_t> out;
    size_t from = 0;
    for (const std::string& w : wanted) {
        size_t at = std::string::npos;
        for (size_t i = from; i < lines.size(); ++i) {
            // Only the start of a line has to match, because some lines end in handle values that
            // change from run to run.
            if (lines[i].rfind(w, 0) == 0) {
                at = i;
                break;
            }
        }
        out.push_back(at);
        // Stopping here leaves the result shorter than the wanted list, which is why callers check
        // both its size and its last entry.
        if (at == std::string::npos) break;
        // Going on after the hit means that a text wanted twice needs two separate lines in the
        // log.
        from = at + 1;
    }
    return out;
}

class ManagedTargetsTest : public RenderSystemTest {
protected:
    explicit ManagedTargetsTest(QX::Vector2i window = {800, 600}) : RenderSystemTest(window, platform(800, 600)) {}
    // As the application starts: the render system, then the texture manager, then the device.
    void startWithManager() {
        rs = std::make_unique<QX::RenderSystem>(&host);
        manager = std::make_unique<QX::TextureManager>();
        rs->createDevice();
        dev = host.backend->device();
    }
    // A test may already have emptied either pointer, or never have created a device; resetting an
    // empty pointer does nothing.
    void TearDown() override {
        // The application's order: the texture manager goes before the render system.
        manager.reset();
        rs.reset();
    }
    std::unique_ptr<QX::TextureManager> manager;
};

TEST_F(ManagedTargetsTest, TheTargetsAreRegisteredRenderTexturesMadeAtReset) {
    startWithManager();
    QX::Texture* scene = manager->findTexture("rendertexture0", "default");
    QX::Texture* distortion = manager->findTexture("rendertexture1", "default");
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(distortion, nullptr);
    EXPECT_EQ(rs->sceneTexture(), scene);
    EXPECT_EQ(rs->distortionTexture(), distortion);
    for (QX::Texture* t : {scene, distortion}) {
        EXPECT_EQ(t->getUsage(), QX::TU_RENDER_TEXTURE);
        EXPECT_EQ(t->getFormat(), 0u);  // the back buffer's format
        EXPECT_EQ(t->getWidth(), 800u);
        EXPECT_EQ(t->getHeight(), 600u);
        ASSERT_NE(t->deviceTexture(), nullptr);
        EXPECT_TRUE(t->deviceTexture()->isRenderTarget());
        EXPECT_EQ(t->deviceTexture()->format(), TextureFormat::X8R8G8B8);
    }
    const std::vector<std::string> order = {"Resetting DirectX device...",
                                            "RenderSystem::reset, mWndWidth 800, mWndHeight 600",
                                            "Creating render texture... (rendertexture0)",
                                            "Texture::reset() mTextureUsage 1 mTextureFormat 0 mHandle ",
                                            "Create texture TU_RENDER_TEXTURE size (800, 600)",
                                            "mHandle ",
                                            "Creating render texture... (rendertexture1)",
                                            "Texture::reset() mTextureUsage 1 mTextureFormat 0 mHandle ",
                                            "Create texture TU_RENDER_TEXTURE size (800, 600)",
                                            "mHandle ",
                                            "Resetting done."};
    const std::vector<size_t> at = positionsInOrder(log.lines(), order);
    // The size must match before the last entry means anything: a search that stopped early also
    // ends in npos.
    ASSERT_EQ(at.size(), order.size());
    EXPECT_NE(at.back(), std::string::npos);

    // A frame draws into the manager's scene texture and blits it.
    ASSERT_TRUE(rs->beginScene());
    EXPECT_EQ(dev->renderTarget(), scene->deviceTexture()->surface());
    rs->endScene();
    ASSERT_FALSE(dev->draws.empty());
    EXPECT_EQ(dev->draws.back().texture0, scene->deviceTexture());
    // Made already: the end of the frame drops them from the pending list without uploading.
    EXPECT_EQ(manager->pendingCount(), 0u);
}

TEST_F(ManagedTargetsTest, AResetDestroysTheTargetsThroughTheManagerAndMakesNewOnes) {
    startWithManager();
    QX::Texture* other = manager->createRenderTexture();  // someone else's render texture: kept, remade
    // The serial tells a new device texture from the old one even if both happen to live at the
    // same address.
    const uint64_t otherSerial = other->deviceTexture()->serial();
    log.clear();
    rs->reset();
    EXPECT_EQ(dev->resets, 2);  // a device with a target left in the default pool refuses to reset
    EXPECT_EQ(manager->findTexture("rendertexture0", "default"), nullptr);
    EXPECT_EQ(manager->findTexture("rendertexture1", "default"), nullptr);
    EXPECT_EQ(manager->findTexture("rendertexture2", "default"), other);
    // Names are numbered onward and not reused: 0 and 1 were destroyed and 2 belongs to the other
    // texture, so the new targets are 3 and 4.
    EXPECT_EQ(rs->sceneTexture(), manager->findTexture("rendertexture3", "default"));
    EXPECT_EQ(rs->distortionTexture(), manager->findTexture("rendertexture4", "default"));
    EXPECT_EQ(manager->destroyCount(), 0u);  // destroyed at once, not at the end of a frame
    ASSERT_NE(other->deviceTexture(), nullptr);
    EXPECT_NE(other->deviceTexture()->serial(), otherSerial);
    // The old targets go before the device is reset; the other render texture lets go of its
    // device texture then too and gets a new one after, before the new targets are made.
    const std::vector<std::string> order = {"Resetting DirectX device...",
                                            "Texture::destroy() mTextureUsage 1 mTextureFormat 0 mHandle ",
                                            "Texture::destroy() mTextureUsage 1 mTextureFormat 0 mHandle ",
                                            "Texture::destroy() mTextureUsage 1 mTextureFormat 0 mHandle ",
                                            "RenderSystem::reset, mWndWidth 800, mWndHeight 600",
                                            "Texture::reset() mTextureUsage 1 mTextureFormat 0 mHandle ",
                                            "Creating render texture... (rendertexture3)",
                                            "Creating render texture... (rendertexture4)",
                                            "Resetting done."};
    const std::vector<size_t> at = positionsInOrder(log.lines(), order);
    ASSERT_EQ(at.size(), order.size());
    EXPECT_NE(at.back(), std::string::npos);
    ASSERT_TRUE(rs->beginScene());
    rs->endScene();
}

TEST_F(ManagedTargetsTest, ARefusedTargetIsTheTextureManagersFailedAssertion) {
    host.script->maxTextureSize = 512;  // the 800 x 600 target is refused
    // startWithManager() is not used, because createDevice() has to be called inside the try
    // block.
    rs = std::make_unique<QX::RenderSystem>(&host);
    manager = std::make_unique<QX::TextureManager>();
    try {
        rs->createDevice();
        ADD_FAILURE() << "no assertion";
    } catch (const QXTest::AssertionFailure& e) {
        EXPECT_EQ(e.name, "QX");
        EXPECT_EQ(e.description, "Failed to create texture for render target TU_RENDER_TEXTURE");
    }
}

TEST_F(ManagedTargetsTest, EitherManagerMayGoFirst) {
    startWithManager();
    ASSERT_TRUE(rs->beginScene());
    rs->endScene();
    // The texture manager first (the application's order): the render system lets go of the targets
    // without giving anything back to textures that are gone, and a later reset makes its own.
    manager.reset();
    EXPECT_EQ(rs->sceneTexture(), nullptr);
    // With no texture manager alive the render system has to make the targets itself, and this
    // reset takes that path.
    rs->reset();
    ASSERT_NE(rs->sceneTexture(), nullptr);
    ASSERT_TRUE(rs->beginScene());
    rs->endScene();
    // Emptied before the next start: assigning a new system over it would build the second one
    // while the first still existed.
    rs.reset();

    // The render system first: its sprites give the targets back and they are destroyed with it.
    startWithManager();
    EXPECT_EQ(manager->textureCount("default"), 2u);
    rs.reset();
    EXPECT_EQ(manager->textureCount("default"), 0u);
    // Nothing is queued for later destruction, since no further frame would come to carry it out.
    EXPECT_EQ(manager->destroyCount(), 0u);
}

class SmallWindowTest : public RenderSystemTest {
protected:
    SmallWindowTest() : RenderSystemTest({640, 480}, platform(800, 600)) {}
};

class SmallManagedWindowTest : public ManagedTargetsTest {
protected:
    SmallManagedWindowTest() : ManagedTargetsTest({640, 480}) {}
};

TEST_F(SmallManagedWindowTest, RenderTexturesShrinkToTheBackBuffer) {
    startWithManager();
    for (QX::TextureBase* t : {rs->sceneTexture(), rs->distortionTexture()}) {
        EXPECT_EQ(t->width(), 640);
        EXPECT_EQ(t->height(), 480);
    }
    EXPECT_TRUE(log.contains("Create texture TU_RENDER_TEXTURE size (640, 480)"));
}

TEST_F(SmallWindowTest, SceneTextureShrinksToTheWindowWhileTheVirtualScreenStays) {
    start();
    EXPECT_EQ(rs->sceneTexture()->width(), 640);
    EXPECT_EQ(rs->sceneTexture()->height(), 480);
    EXPECT_EQ(rs->distortionTexture()->width(), 640);
    // The depth-stencil surface keeps the virtual size although the textures shrink. Looked up in
    // the copy made at creation.
    EXPECT_NE(std::find(createCalls.begin(), createCalls.end(), "createDepthStencilSurface 800x600"),
              createCalls.end());
    ASSERT_TRUE(rs->beginScene());
    EXPECT_EQ(dev->viewport().width, 640);
    // Virtual coordinates still span 800 x 600: the far corner lands on the far pixel of the texture.
    const QX::Vector2f corner = landing(rs->getProjection(), 640, 480, 800, 600);
    // The half-pixel shift shrinks with the picture: 0.5 * 640 / 800 = 0.4, so the far corner
    // lands at 640 - 0.4 and 480 - 0.4.
    EXPECT_NEAR(corner.x, 639.6f, 1e-3);
    EXPECT_NEAR(corner.y, 479.6f, 1e-3);
    rs->endScene();
    EXPECT_EQ(host.before[0].first, QX::Vector2f(640, 480));
    EXPECT_FLOAT_EQ(host.scales[0], 0.8f);
}

// ---- the virtual screen ----

TEST(ScreenFitTest, FitTable) {
    struct Case {
        const char* what;
        QX::Vector2f window, virt;
        uint32_t type;
        float minimal;
        QX::Vector2f fitted, offset;
        float scale;
    };
    // Type 0 keeps the whole picture inside the window and centres it: 1000 x 600 leaves bars of
    // 100 at the sides. Type 1 may run over the sides, so offsets can be negative: 1024 x 768
    // gives a width of 1365.33 and an offset of -170.67. In the last row the width stops at 1.33 *
    // 1280 = 1702.4 instead of filling the height, which leaves 33.2 above and below.
    const Case cases[] = {
        {"exact", {800, 600}, {800, 600}, 0, 1.33f, {800, 600}, {0, 0}, 1},
        {"wide, type 0", {1000, 600}, {800, 600}, 0, 1.33f, {800, 600}, {100, 0}, 1},
        {"tall, type 0", {800, 800}, {800, 600}, 0, 1.33f, {800, 600}, {0, 100}, 1},
        {"smaller", {400, 300}, {800, 600}, 0, 1.33f, {400, 300}, {0, 0}, 0.5f},
        {"16:9 in 4:3, type 1",
         {1024, 768},
         {1280, 720},
         1,
         1.33f,
         {768 * 16.0f / 9, 768},
         {(1024 - 768 * 16.0f / 9) / 2, 0},
         768 * 16.0f / 9 / 1280},
        {"16:9 in 5:4, type 1",
         {1280, 1024},
         {1280, 720},
         1,
         1.33f,
         {1.33f * 1280, 1.33f * 1280 / (16.0f / 9)},
         {(1280 - 1.33f * 1280) / 2, (1024 - 1.33f * 1280 / (16.0f / 9)) / 2},
         1.33f},
    };
    for (const Case& c : cases) {
        QX::Vector2f fitted, offset;
        float scale = 0;
        // The last three arguments are outputs; the scale is fitted width over virtual width, as
        // the expected values show.
        QX::fitVirtualScreen(c.window, c.virt, c.type, c.minimal, fitted, offset, scale);
        EXPECT_NEAR(fitted.x, c.fitted.x, 0.01f) << c.what;
        EXPECT_NEAR(fitted.y, c.fitted.y, 0.01f) << c.what;
        EXPECT_NEAR(offset.x, c.offset.x, 0.01f) << c.what;
        EXPECT_NEAR(offset.y, c.offset.y, 0.01f) << c.what;
        EXPECT_NEAR(scale, c.scale, 1e-4f) << c.what;
    }
}

TEST(ScreenFitTest, WindowToVirtualFollowsTheFitAndIsNotClamped) {
    QX::ConfigManager config(platform(800, 600), "en");
    Host host({1000, 600});
    // No device is created: the conversion needs only the configuration and the host's window
    // size.
    QX::RenderSystem rs(&host);
    EXPECT_EQ(QX::windowToVirtual({100, 0}), QX::Vector2i(0, 0));
    EXPECT_EQ(QX::windowToVirtual({899, 599}), QX::Vector2i(799, 599));
    // The bar is 100 pixels wide, so x = 98 gives -2. Callers get coordinates outside the screen
    // and have to expect them.
    EXPECT_EQ(QX::windowToVirtual({98, 10}).x, -2);  // inside the left bar
    EXPECT_EQ(QX::windowToVirtual({99, 10}).x, -1);
    // Changed without telling the render system, so the size must be read at each conversion and
    // not kept. The scale is now 0.5, which turns 200 into 400.
    host.size = {400, 300};
    EXPECT_EQ(QX::windowToVirtual({200, 150}), QX::Vector2i(400, 300));
    EXPECT_EQ(QX::windowToVirtual({1, 1}), QX::Vector2i(2, 2));
}

}  // namespace
