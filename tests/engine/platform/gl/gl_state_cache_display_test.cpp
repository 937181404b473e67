// The GL calls of a frame traced: state goes out only when it changes, what GL drops on its own (a
// deleted object's bindings, a reset) is sent again, and a big frame is handed over half way.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/config_manager.h"
#include "render/render_system_dx8.h"
#include "support/gl_window_host.h"
#include "support/test_support.h"

namespace {

std::vector<std::string> gTrace;

// Stands in for one of epoxy's entry points: notes the call's name, then passes it on.
template <auto* Entry, const char* Name, typename F = std::remove_pointer_t<decltype(Entry)>>
struct Tap;

template <auto* Entry, const char* Name, typename R, typename... A>
struct Tap<Entry, Name, R (*)(A...)> {
    static inline R (*original)(A...) = nullptr;
    static R call(A... a) {
        gTrace.push_back(Name);
        return original(a...);
    }
    static void install() {
        original = *Entry;
        *Entry = &call;
    }
    static void remove() { *Entry = original; }
};

constexpr char kBindFramebuffer[] = "glBindFramebuffer", kViewport[] = "glViewport", kEnable[] = "glEnable",
               kDisable[] = "glDisable", kBlendFunc[] = "glBlendFunc", kDepthFunc[] = "glDepthFunc",
               kDepthMask[] = "glDepthMask", kColorMask[] = "glColorMask", kStencilMask[] = "glStencilMask",
               kStencilFunc[] = "glStencilFunc", kStencilOp[] = "glStencilOp", kPolygonMode[] = "glPolygonMode",
               kFrontFace[] = "glFrontFace", kCullFace[] = "glCullFace", kClearColor[] = "glClearColor",
               kClearDepth[] = "glClearDepth", kClearStencil[] = "glClearStencil", kClear[] = "glClear",
               kUseProgram[] = "glUseProgram", kActiveTexture[] = "glActiveTexture", kBindTexture[] = "glBindTexture",
               kBindBuffer[] = "glBindBuffer", kBufferData[] = "glBufferData", kBufferSubData[] = "glBufferSubData",
               kSamplerParameteri[] = "glSamplerParameteri", kEnableAttrib[] = "glEnableVertexAttribArray",
               kAttribPointer[] = "glVertexAttribPointer", kUniformMatrix[] = "glUniformMatrix4fv",
               kUniform2f[] = "glUniform2f", kUniform1i[] = "glUniform1i", kUniform1f[] = "glUniform1f",
               kDrawElements[] = "glDrawElementsBaseVertex", kDrawArrays[] = "glDrawArrays",
               kBlit[] = "glBlitFramebuffer", kReadPixels[] = "glReadPixels", kReadBuffer[] = "glReadBuffer",
               kDrawBuffer[] = "glDrawBuffer", kFramebufferTexture[] = "glFramebufferTexture2D",
               kTexSubImage[] = "glTexSubImage2D", kFinish[] = "glFinish", kFlush[] = "glFlush";

template <typename... Taps>
struct TapSet {
    TapSet() { (Taps::install(), ...); }
    ~TapSet() { (Taps::remove(), ...); }
    TapSet(const TapSet&) = delete;
    TapSet& operator=(const TapSet&) = delete;
};

// Every call the render device makes in a frame (the swap is the window's own).
using FrameTrace = TapSet<
    Tap<&epoxy_glBindFramebuffer, kBindFramebuffer>, Tap<&epoxy_glViewport, kViewport>, Tap<&epoxy_glEnable, kEnable>,
    Tap<&epoxy_glDisable, kDisable>, Tap<&epoxy_glBlendFunc, kBlendFunc>, Tap<&epoxy_glDepthFunc, kDepthFunc>,
    Tap<&epoxy_glDepthMask, kDepthMask>, Tap<&epoxy_glColorMask, kColorMask>, Tap<&epoxy_glStencilMask, kStencilMask>,
    Tap<&epoxy_glStencilFunc, kStencilFunc>, Tap<&epoxy_glStencilOp, kStencilOp>,
    Tap<&epoxy_glPolygonMode, kPolygonMode>, Tap<&epoxy_glFrontFace, kFrontFace>, Tap<&epoxy_glCullFace, kCullFace>,
    Tap<&epoxy_glClearColor, kClearColor>, Tap<&epoxy_glClearDepth, kClearDepth>,
    Tap<&epoxy_glClearStencil, kClearStencil>, Tap<&epoxy_glClear, kClear>, Tap<&epoxy_glUseProgram, kUseProgram>,
    Tap<&epoxy_glActiveTexture, kActiveTexture>, Tap<&epoxy_glBindTexture, kBindTexture>,
    Tap<&epoxy_glBindBuffer, kBindBuffer>, Tap<&epoxy_glBufferData, kBufferData>,
    Tap<&epoxy_glBufferSubData, kBufferSubData>, Tap<&epoxy_glSamplerParameteri, kSamplerParameteri>,
    Tap<&epoxy_glEnableVertexAttribArray, kEnableAttrib>, Tap<&epoxy_glVertexAttribPointer, kAttribPointer>,
    Tap<&epoxy_glUniformMatrix4fv, kUniformMatrix>, Tap<&epoxy_glUniform2f, kUniform2f>,
    Tap<&epoxy_glUniform1i, kUniform1i>, Tap<&epoxy_glUniform1f, kUniform1f>,
    Tap<&epoxy_glDrawElementsBaseVertex, kDrawElements>, Tap<&epoxy_glDrawArrays, kDrawArrays>,
    Tap<&epoxy_glBlitFramebuffer, kBlit>, Tap<&epoxy_glReadPixels, kReadPixels>, Tap<&epoxy_glReadBuffer, kReadBuffer>,
    Tap<&epoxy_glDrawBuffer, kDrawBuffer>, Tap<&epoxy_glFramebufferTexture2D, kFramebufferTexture>,
    Tap<&epoxy_glTexSubImage2D, kTexSubImage>, Tap<&epoxy_glFinish, kFinish>, Tap<&epoxy_glFlush, kFlush>>;

struct Frame {
    Frame(int w, int h) : config(QXTest::platformOfSize({w, h}, 0), "en"), host("state test", w, h) {}
    bool start() {
        rs = host.createRenderSystem();
        return rs != nullptr;
    }
    // One frame with the records, shown; the calls it made, where asked.
    std::vector<std::string> draw(const std::vector<QX::RenderData*>& records, bool traced = false) {
        gTrace.clear();
        {
            std::unique_ptr<FrameTrace> trace = traced ? std::make_unique<FrameTrace>() : nullptr;
            EXPECT_TRUE(rs->beginScene());
            for (QX::RenderData* r : records) rs->addToBatch(r);
            rs->endScene();
            EXPECT_EQ(rs->getDevice()->present(), QX::Platform::DeviceResult::Ok);
        }
        return gTrace;
    }
    // The same frame, not shown, to read back.
    uint32_t pixelOf(const std::vector<QX::RenderData*>& records, int x, int y) {
        EXPECT_TRUE(rs->beginScene());
        for (QX::RenderData* r : records) rs->addToBatch(r);
        rs->endScene();
        return QXTest::readWindow(*rs, x, y, 1, 1)[0] & 0xFFFFFF;
    }

    QXTest::LogCapture log;
    QX::ConfigManager config;
    QXTest::GLWindowHost host;
    std::unique_ptr<QX::RenderSystem> rs;
};

using QXTest::quadRecord;

std::unique_ptr<QX::TextureBase> plainTexture(QX::Platform::RenderDevice& device, uint32_t argb) {
    auto t = std::make_unique<QX::TextureBase>(2, 2);
    t->setDeviceTexture(
        device.createTexture(2, 2, false, QX::Platform::TextureFormat::A8R8G8B8, QX::Platform::Pool::Managed));
    QX::Platform::LockedRect lr = t->deviceTexture()->lock(true);
    for (int y = 0; y < 2; ++y) {
        const uint32_t row[2] = {argb, argb};
        std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch, row, sizeof row);
    }
    t->deviceTexture()->unlock();
    return t;
}

using GLStateCacheDisplayTest = QXTest::DisplayTest;

// Once the frames before have set it all, a frame sends what its work needs and no state at all: the
// empty frame one clear, a frame of a box also the vertices and the draw.
TEST_F(GLStateCacheDisplayTest, AFrameLikeTheOneBeforeSendsNoState) {
    Frame f(48, 32);
    ASSERT_TRUE(f.start());
    auto box = quadRecord(4, 6, 10, 8, 0xFF20C040u);
    for (int i = 0; i < 3; ++i) {
        f.draw({});
        f.draw({box.get()});
    }
    const std::vector<std::string> empty = {"glClear"};
    const std::vector<std::string> withBox = {"glClear", "glBufferData", "glBufferSubData", "glDrawElementsBaseVertex"};
    struct Case {
        bool withBox;
        const std::vector<std::string>& calls;
    };
    for (const Case& c : {Case{false, empty}, Case{true, withBox}, Case{false, empty}, Case{true, withBox}}) {
        SCOPED_TRACE(c.withBox ? "a box" : "empty");
        EXPECT_EQ(f.draw(c.withBox ? std::vector<QX::RenderData*>{box.get()} : std::vector<QX::RenderData*>{}, true),
                  c.calls);
    }
}

// A deleted texture leaves its unit empty and its name free: a new texture given that name is bound
// again, not taken for the one already there.
TEST_F(GLStateCacheDisplayTest, ATextureMadeAfterOneDeletedIsBoundAgain) {
    Frame f(8, 8);
    ASSERT_TRUE(f.start());
    QX::Platform::RenderDevice& device = *f.rs->getDevice();
    struct Case {
        uint32_t argb;
    };
    std::unique_ptr<QX::TextureBase> texture;
    std::unique_ptr<QX::RenderData> record;
    for (const Case c : {Case{0xFFFF0000u}, Case{0xFF00FF00u}, Case{0xFF0000FFu}}) {
        record.reset();
        texture.reset();
        texture = plainTexture(device, c.argb);
        record = quadRecord(0, 0, 8, 8, 0xFFFFFFFFu, texture.get());
        f.draw({record.get()});
        EXPECT_EQ(f.pixelOf({record.get()}, 3, 3), c.argb & 0xFFFFFF);
        f.draw({});
    }
}

// A reset sends the state again from the start: the frame after it draws as before, and is lean again
// from the next frame like it.
TEST_F(GLStateCacheDisplayTest, AResetSendsTheStateAgain) {
    Frame f(16, 16);
    ASSERT_TRUE(f.start());
    auto box = quadRecord(2, 2, 6, 6, 0xFF3080F0u);
    for (int i = 0; i < 2; ++i) f.draw({box.get()});
    f.rs->reset();
    EXPECT_EQ(f.pixelOf({box.get()}, 4, 4), 0x3080F0u);
    EXPECT_EQ(f.pixelOf({box.get()}, 12, 12), 0u);
    for (int i = 0; i < 2; ++i) f.draw({box.get()});
    EXPECT_EQ(f.draw({}, true), std::vector<std::string>{"glClear"});
}

// Many overlapping, half-transparent quads of one texture: the picture depends on the order they are
// drawn in. 4,400 quads: five batches, 8,800 triangles.
struct BigFrame {
    explicit BigFrame(QX::Platform::RenderDevice& device, int quads = 4400)
        : texture(plainTexture(device, 0xFFFFFFFFu)) {
        for (int i = 0; i < quads; ++i) {
            const uint32_t rgb = uint32_t(i) * 2654435761u & 0xFFFFFFu;
            records.push_back(
                quadRecord(float(i % 57), float(i / 57 * 7 % 41), 8, 8, 0x80000000u | rgb, texture.get()));
        }
        for (auto& r : records) pointers.push_back(r.get());
    }
    std::unique_ptr<QX::TextureBase> texture;
    std::vector<std::unique_ptr<QX::RenderData>> records;
    std::vector<QX::RenderData*> pointers;
};

std::vector<std::string> drawsAndFlushes(const std::vector<std::string>& calls) {
    std::vector<std::string> kept;
    for (const std::string& c : calls) {
        if (c == kDrawElements || c == kFlush) kept.push_back(c);
    }
    return kept;
}

// A frame as big as the one before is flushed once, when half as many triangles as that one had are
// drawn (a draw across that point goes out in two); a frame after a small one, or smaller than half the
// one before, is not.
TEST_F(GLStateCacheDisplayTest, ABigFrameAfterOneLikeItIsHandedOverHalfWay) {
    Frame f(64, 48);
    ASSERT_TRUE(f.start());
    BigFrame big(*f.rs->getDevice());
    BigFrame small(*f.rs->getDevice(), 1500);
    // Every call the frames make made once untraced: epoxy resolves an entry point at its first call.
    for (int i = 0; i < 2; ++i) f.draw(big.pointers);
    const std::string D = kDrawElements, F = kFlush;
    struct Case {
        const char* name;
        std::vector<const BigFrame*> before;
        const BigFrame* traced;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> bigPlain = {D, D, D, D, D};
    // Half of 8,800 is 4,400: 400 triangles into the third batch.
    const std::vector<std::string> bigHandedOver = {D, D, D, F, D, D, D};
    const std::vector<std::string> smallPlain = {D, D};
    for (const Case& c :
         {Case{"after nothing", {}, &big, bigPlain}, Case{"after a small frame", {&small}, &big, bigPlain},
          Case{"after a big frame", {&big}, &big, bigHandedOver},
          Case{"after two big frames", {&big, &big}, &big, bigHandedOver},
          Case{"small after a big frame", {&big}, &small, smallPlain},
          Case{"big after big and small", {&big, &small}, &big, bigPlain}}) {
        SCOPED_TRACE(c.name);
        f.draw({});
        for (const BigFrame* b : c.before) f.draw(b->pointers);
        EXPECT_EQ(drawsAndFlushes(f.draw(c.traced->pointers, true)), c.calls);
    }
}

// The frame handed over half way shows the same picture as the one drawn in one go.
TEST_F(GLStateCacheDisplayTest, AFrameHandedOverShowsTheSamePicture) {
    Frame f(64, 48);
    ASSERT_TRUE(f.start());
    BigFrame big(*f.rs->getDevice());
    for (int i = 0; i < 2; ++i) f.draw(big.pointers);  // every call made once untraced
    auto picture = [&] {
        EXPECT_TRUE(f.rs->beginScene());
        for (QX::RenderData* r : big.pointers) f.rs->addToBatch(r);
        f.rs->endScene();
        return QXTest::readWindow(*f.rs, 0, 0, 64, 48);
    };
    f.draw({});
    const std::vector<uint32_t> inOneGo = picture();
    gTrace.clear();
    std::vector<uint32_t> handedOver;
    {
        FrameTrace trace;
        handedOver = picture();
    }
    ASSERT_EQ(std::count(gTrace.begin(), gTrace.end(), std::string(kFlush)), 1);
    EXPECT_EQ(handedOver, inOneGo);
    // Not a blank window that would match anyway.
    int black = 0;
    for (uint32_t p : inOneGo) black += (p & 0xFFFFFF) == 0 ? 1 : 0;
    EXPECT_LT(black, 64 * 48 / 2) << inOneGo[20 * 64 + 20];
}

}  // namespace
