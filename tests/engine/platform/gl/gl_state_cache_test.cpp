// The state cache on its own: epoxy's entry points are swapped for recorders, so no context is needed
// and each case sees exactly the calls the cache lets through.
#include "platform/gl/gl_state_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using QX::Platform::GLStateCache;

// Feeds GLStateCache short sequences of state calls and compares the GL calls that come out, by
// name and in order, with a written list. While a Recorder lives, each Sink in it stands in one of
// epoxy's function pointers and adds its name to the shared gCalls. Each case gets a fresh cache
// and its own Recorder, and gCalls is emptied just before the steps that count. The first test
// covers repeated and changed state, the second what happens after a deletion or an invalidate.
// Arguments are not recorded, so a case tells calls apart by name and number only.
std::vector<std::string> gCalls;

// Takes the place of one entry point and notes its name; the call goes nowhere.
template <auto* Entry, const char* Name, typename F = std::remove_pointer_t<decltype(Entry)>>
struct Sink;

// F is the type of the pointer that Entry points at, and this specialization matches it only for
// functions returning void. The primary template has no body, so an entry point that returns a
// value fails to compile here.
template <auto* Entry, const char* Name, typename... A>
struct Sink<Entry, Name, void (*)(A...)> {
    // Each Entry and Name pair is a class of its own, so every sink keeps its own saved pointer.
    static inline void (*original)(A...) = nullptr;
    static void call(A...) { gCalls.push_back(Name); }
    static void install() {
        // The real pointer must be saved before it is overwritten. A second install without a
        // remove between would save call itself, and remove could no longer bring back the real
        // entry point.
        original = *Entry;
        *Entry = &call;
    }
    // epoxy's pointers are global to the process, so whatever runs later would still reach the
    // sink if this were left out.
    static void remove() { *Entry = original; }
};

// Named arrays, because a string literal cannot be a template argument. The expected lists repeat
// the same text, and the comparison is by content.
constexpr char kBindFramebuffer[] = "BindFramebuffer", kViewport[] = "Viewport", kEnable[] = "Enable",
               kDisable[] = "Disable", kColorMask[] = "ColorMask", kStencilMask[] = "StencilMask",
               kClearColor[] = "ClearColor", kUseProgram[] = "UseProgram", kActiveTexture[] = "ActiveTexture",
               kBindTexture[] = "BindTexture", kBindBuffer[] = "BindBuffer", kSampler[] = "SamplerParameteri",
               kEnableAttrib[] = "EnableVertexAttribArray", kAttribPointer[] = "VertexAttribPointer",
               kPolygonMode[] = "PolygonMode", kScissor[] = "Scissor";

template <typename... Sinks>
struct Recorder {
    // The comma fold installs the sinks from left to right.
    Recorder() { (Sinks::install(), ...); }
    ~Recorder() { (Sinks::remove(), ...); }
    // A copy would run remove a second time, and could put the real entry points back while the
    // other recorder is still in use.
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
};

using AllCalls =
    Recorder<Sink<&epoxy_glBindFramebuffer, kBindFramebuffer>, Sink<&epoxy_glViewport, kViewport>,
             Sink<&epoxy_glEnable, kEnable>, Sink<&epoxy_glDisable, kDisable>, Sink<&epoxy_glColorMask, kColorMask>,
             Sink<&epoxy_glStencilMask, kStencilMask>, Sink<&epoxy_glClearColor, kClearColor>,
             Sink<&epoxy_glUseProgram, kUseProgram>, Sink<&epoxy_glActiveTexture, kActiveTexture>,
             Sink<&epoxy_glBindTexture, kBindTexture>, Sink<&epoxy_glBindBuffer, kBindBuffer>,
             Sink<&epoxy_glSamplerParameteri, kSampler>, Sink<&epoxy_glEnableVertexAttribArray, kEnableAttrib>,
             Sink<&epoxy_glVertexAttribPointer, kAttribPointer>, Sink<&epoxy_glPolygonMode, kPolygonMode>,
             Sink<&epoxy_glScissor, kScissor>>;

using Cap = GLStateCache::Cap;
using Calls = std::vector<std::string>;
// One buffer bind, then an enable and a pointer call for each of three attributes: seven names.
const Calls kVertexFormat = {
    "BindBuffer",          "EnableVertexAttribArray", "VertexAttribPointer", "EnableVertexAttribArray",
    "VertexAttribPointer", "EnableVertexAttribArray", "VertexAttribPointer"};

// The left list is taken by value, so kVertexFormat itself is not changed when a case appends to
// it.
Calls operator+(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(GLStateCacheTest, SendsAPieceOfStateOnlyWhenItChanges) {
    struct Case {
        const char* name;
        std::function<void(GLStateCache&)> steps;
        // The whole trace in order, so an extra call fails the case just as a missing one does.
        Calls calls;
    };
    const Case cases[] = {
        {"a capability set twice, then switched",
         [](GLStateCache& gl) {
             // The second call repeats the first and sends nothing. DepthTest is tracked apart
             // from Blend, so it sends its own Enable.
             gl.enable(Cap::Blend, true);
             gl.enable(Cap::Blend, true);
             gl.enable(Cap::DepthTest, true);
             gl.enable(Cap::Blend, false);
         },
         {"Enable", "Enable", "Disable"}},
        {"the same viewport, scissor box, mask, clear colour, fill mode and program again",
         [](GLStateCache& gl) {
             // Seven calls in three rounds, of which only the first round goes out: seven names.
             for (int i = 0; i < 3; ++i) {
                 gl.viewport(0, 0, 640, 480);
                 gl.scissor(0, 0, 640, 480);
                 gl.colorMask(true, true, true, false);
                 gl.stencilMask(0xFF);
                 gl.clearColor(0xFF102030u);
                 gl.polygonMode(GL_FILL);
                 gl.useProgram(4);
             }
             // One changed argument is enough to send the call again: the height here, x for the
             // second scissor, the last byte of the colour. The scissor box between them is
             // unchanged and silent, so three more names make ten.
             gl.viewport(0, 0, 640, 481);
             gl.scissor(0, 0, 640, 480);
             gl.scissor(8, 0, 640, 480);
             gl.clearColor(0xFF102031u);
         },
         {"Viewport", "Scissor", "ColorMask", "StencilMask", "ClearColor", "PolygonMode", "UseProgram", "Viewport",
          "Scissor", "ClearColor"}},
        {"both framebuffers bound, then the read one apart",
         [](GLStateCache& gl) {
             // GL_FRAMEBUFFER sets the draw and the read binding together, so the draw bind after
             // it is silent. Once the read binding is 3, binding both to 0 must go out again
             // although the draw side already has 0; the last repeat is silent.
             gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
             gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
             gl.bindFramebuffer(GL_READ_FRAMEBUFFER, 3);
             gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
             gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
         },
         {"BindFramebuffer", "BindFramebuffer", "BindFramebuffer"}},
        {"textures on their units; a bound one needs no unit switch",
         [](GLStateCache& gl) {
             // The first bind also sends ActiveTexture: a new cache does not take unit 0 for the
             // active one. The third and fourth calls find their textures in place and send
             // nothing, which leaves unit 1 active, so the last bind has to switch back to unit 0.
             gl.bindTexture(0, 1);
             gl.bindTexture(1, 2);
             gl.bindTexture(0, 1);
             gl.bindTexture(1, 2);
             gl.bindTexture(0, 3);
         },
         {"ActiveTexture", "BindTexture", "ActiveTexture", "BindTexture", "ActiveTexture", "BindTexture"}},
        {"a texture edited while another unit is active makes its unit active",
         [](GLStateCache& gl) {
             // Editing uses a unit other than 0, as the bind after it has to switch units. Texture
             // 5 stays bound there, so the second edit sends only ActiveTexture and the third
             // nothing.
             gl.editTexture(5);
             gl.bindTexture(0, 1);
             gl.editTexture(5);
             gl.editTexture(5);
         },
         {"ActiveTexture", "BindTexture", "ActiveTexture", "BindTexture", "ActiveTexture"}},
        {"sampler filters per stage",
         [](GLStateCache& gl) {
             // Two filters, each sent by a call of its own: two at first, none for the repeat, one
             // when only the first filter changes, and two for the next stage, five in all.
             gl.samplerFilters(0, 1, GL_NEAREST, GL_NEAREST);
             gl.samplerFilters(0, 1, GL_NEAREST, GL_NEAREST);
             gl.samplerFilters(0, 1, GL_LINEAR, GL_NEAREST);
             gl.samplerFilters(1, 2, GL_LINEAR, GL_NEAREST);
         },
         {"SamplerParameteri", "SamplerParameteri", "SamplerParameteri", "SamplerParameteri", "SamplerParameteri"}},
        {"the vertex format set once a buffer and stride",
         [](GLStateCache& gl) {
             gl.vertexFormat(4, 24);
             gl.vertexFormat(4, 24);
             // The stride is an argument of the pointer calls, so the attributes are set again,
             // but buffer 4 is still bound: 7 + 6 = 13 names, the second run without its
             // BindBuffer.
             gl.vertexFormat(4, 28);
         },
         kVertexFormat + Calls(kVertexFormat.begin() + 1, kVertexFormat.end())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLStateCache gl;
        gCalls.clear();
        {
            // The inner block ends the recording, and puts the real entry points back, before the
            // result is compared.
            AllCalls recorder;
            c.steps(gl);
        }
        EXPECT_EQ(gCalls, c.calls);
    }
}

// What GL drops by itself (a deleted object's bindings, whose name it may give out again) or what may
// have changed behind the cache (a reset) goes out again.
TEST(GLStateCacheTest, SendsAgainWhatGLDroppedOrTheCacheForgot) {
    struct Case {
        const char* name;
        // Only the calls made by after are compared; before and between just bring the cache to
        // the state in question.
        std::function<void(GLStateCache&)> before, between, after;
        Calls calls;
    };
    // An empty list means the cache must still know the binding: deleting texture 8 leaves 7
    // bound, and GL itself puts 0 where a deleted texture or framebuffer was bound, so binding 0
    // is no change. In the first case unit 0 is still active, hence BindTexture without
    // ActiveTexture. A deleted buffer costs the whole vertex format, not just the bind.
    const Case cases[] = {
        {"a deleted texture's name bound again",
         [](GLStateCache& gl) { gl.bindTexture(0, 7); },
         [](GLStateCache& gl) { gl.textureDeleted(7); },
         [](GLStateCache& gl) { gl.bindTexture(0, 7); },
         {"BindTexture"}},
        {"another texture deleted leaves the binding",
         [](GLStateCache& gl) { gl.bindTexture(0, 7); },
         [](GLStateCache& gl) { gl.textureDeleted(8); },
         [](GLStateCache& gl) { gl.bindTexture(0, 7); },
         {}},
        {"a deleted texture leaves its unit empty",
         [](GLStateCache& gl) { gl.bindTexture(1, 7); },
         [](GLStateCache& gl) { gl.textureDeleted(7); },
         [](GLStateCache& gl) { gl.bindTexture(1, 0); },
         {}},
        {"a deleted buffer's name set up again", [](GLStateCache& gl) { gl.vertexFormat(4, 24); },
         [](GLStateCache& gl) { gl.bufferDeleted(4); }, [](GLStateCache& gl) { gl.vertexFormat(4, 24); },
         kVertexFormat},
        {"a deleted element buffer's name bound again",
         [](GLStateCache& gl) { gl.bindElementBuffer(6); },
         [](GLStateCache& gl) { gl.bufferDeleted(6); },
         [](GLStateCache& gl) { gl.bindElementBuffer(6); },
         {"BindBuffer"}},
        {"a deleted framebuffer's name bound again",
         [](GLStateCache& gl) { gl.bindFramebuffer(GL_FRAMEBUFFER, 9); },
         [](GLStateCache& gl) { gl.framebufferDeleted(9); },
         [](GLStateCache& gl) { gl.bindFramebuffer(GL_FRAMEBUFFER, 9); },
         {"BindFramebuffer"}},
        {"a deleted framebuffer leaves the window bound",
         [](GLStateCache& gl) { gl.bindFramebuffer(GL_READ_FRAMEBUFFER, 9); },
         [](GLStateCache& gl) { gl.framebufferDeleted(9); },
         [](GLStateCache& gl) { gl.bindFramebuffer(GL_READ_FRAMEBUFFER, 0); },
         {}},
        {"everything after invalidate",
         [](GLStateCache& gl) {
             gl.viewport(0, 0, 8, 8);
             gl.enable(Cap::CullFace, false);
             gl.useProgram(3);
         },
         [](GLStateCache& gl) { gl.invalidate(); },
         [](GLStateCache& gl) {
             gl.viewport(0, 0, 8, 8);
             // Disabled is GL's own default for culling, yet Disable is expected: invalidate makes
             // the state unknown, not default.
             gl.enable(Cap::CullFace, false);
             gl.useProgram(3);
         },
         {"Viewport", "Disable", "UseProgram"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLStateCache gl;
        AllCalls recorder;
        c.before(gl);
        c.between(gl);
        // Drops what before and between sent, while the recorder stays in place for after.
        gCalls.clear();
        c.after(gl);
        EXPECT_EQ(gCalls, c.calls);
    }
}

}  // namespace
