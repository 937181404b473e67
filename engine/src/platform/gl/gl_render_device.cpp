// The OpenGL render device: fixed-function states played by one shader program, the distortion shader as
// a second, render targets as cached framebuffers, buffers and lockable textures with CPU shadows.
#include "platform/gl/gl_render_device.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/assertion.h"
#include "base/log_system.h"
#include "platform/dxt_decoder.h"
#include "platform/gl/gl_state_cache.h"
#include "platform/sdl/sdl_window.h"

namespace QX::Platform {

// What the device's resources share with it: the device while it (and its context) lives.
struct GLShared {
    // A plain back pointer. The device and its resources hold this block jointly, so a resource
    // destroyed after the device finds null here and makes no GL calls.
    GLRenderDevice* device = nullptr;
    // Counts the living depth surfaces, vertex buffers, index buffers and default-pool textures.
    // GLRenderDevice::reset refuses to run while it is not zero, so each of their constructors and
    // destructors must keep it balanced.
    int liveDefault = 0;
    void forgetSurface(const Surface* s) {
        if (device) device->forgetSurface(s);
    }
    void forgetTexture(const DeviceTexture* t) {
        if (device) device->forgetTexture(t);
    }
    // Null once the device is gone (and its context with it).
    GLStateCache* gl() const { return device ? device->mGL.get() : nullptr; }
};

namespace {

// The body only: Program::build puts the version line and the INTERPOLATION defines in front. On a
// target 800 pixels wide the clip range of 2 spans 800 pixels, so adding w / 800 moves a vertex by
// half a pixel.
const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTexCoord;
uniform mat4 uTransform;      // world * view * projection, applied to a row vector
uniform vec2 uTargetSize;     // pixels of the render target
uniform bool uTextureTarget;  // a render texture: row 0 stays at the top of the texture
#ifndef COLOR_INTERPOLATION
#define COLOR_INTERPOLATION INTERPOLATION
#endif
COLOR_INTERPOLATION out vec4 vColor;
INTERPOLATION out vec2 vTexCoord;
void main() {
    vec4 p = vec4(aPosition, 1.0) * uTransform;
    // Direct3D puts pixel centres on integer coordinates: half a pixel right and down.
    p.x += p.w / uTargetSize.x;
    if (uTextureTarget) p.y = -p.y + p.w / uTargetSize.y;
    else p.y -= p.w / uTargetSize.y;
    gl_Position = p;
    vColor = aColor;
    vTexCoord = aTexCoord;
}
)";

const char* kAlphaTest = R"(
uniform float uAlphaRef;
bool alphaPasses(int func, float alpha) {
    float a = floor(alpha * 255.0 + 0.5);
    if (func == 1) return false;
    if (func == 2) return a < uAlphaRef;
    if (func == 3) return a == uAlphaRef;
    if (func == 4) return a <= uAlphaRef;
    if (func == 5) return a > uAlphaRef;
    if (func == 6) return a != uAlphaRef;
    if (func == 7) return a >= uAlphaRef;
    return true;
}
)";

// The fixed-function stage 0, made for each combination of states in use: the states are constants of
// the program, so the compiler drops every branch that does not apply. COLOR_INTERPOLATION is flat where
// each triangle has one colour at all its corners: the same values, without interpolating them.
const char* kFixedFragment = R"(
#ifndef COLOR_INTERPOLATION
#define COLOR_INTERPOLATION INTERPOLATION
#endif
COLOR_INTERPOLATION in vec4 vColor;
INTERPOLATION in vec2 vTexCoord;
uniform sampler2D uStage0;
out vec4 fragColor;
vec4 arg(int a, vec4 t, vec4 d) { return a == 2 ? t : d; }
vec4 stage(int op, int a1, int a2, vec4 t, vec4 d) {
    if (op == 4) return arg(a1, t, d) * arg(a2, t, d);
    if (op == 2) return arg(a1, t, d);
    if (op == 3) return arg(a2, t, d);
    return d;
}
void main() {
#if HAS_TEXTURE
    vec4 t = texture(uStage0, vTexCoord);
#else
    vec4 t = vec4(1.0);  // no texture: the fragment is the vertex colour
#endif
    vec4 c = vec4(stage(COLOR_OP, COLOR_ARG1, COLOR_ARG2, t, vColor).rgb,
                  stage(ALPHA_OP, ALPHA_ARG1, ALPHA_ARG2, t, vColor).a);
#if ALPHA_FUNC != 8
    if (!alphaPasses(ALPHA_FUNC, c.a)) discard;
#endif
    fragColor = c;
}
)";

// The offset map on stage 1 (red and green, 127 neutral) moves the lookup into the scene on stage 0.
const char* kDistortionFragment = R"(
INTERPOLATION in vec4 vColor;
INTERPOLATION in vec2 vTexCoord;
uniform sampler2D uStage0;
uniform sampler2D uStage1;
uniform int uAlphaFunc;
out vec4 fragColor;
void main() {
    vec2 offset = texture(uStage1, vTexCoord).rg;
    vec2 uv = (offset - vec2(0.498039)) * 0.15 + vTexCoord;
    vec4 c = texture(uStage0, uv);
    if (!alphaPasses(uAlphaFunc, c.a)) discard;
    fragColor = c;
}
)";

// A number outside the enumeration falls out of the switch and blends as One.
GLenum blendFactor(uint32_t b) {
    switch (static_cast<Blend>(b)) {
        case Blend::Zero:
            return GL_ZERO;
        case Blend::One:
            return GL_ONE;
        case Blend::SrcColor:
            return GL_SRC_COLOR;
        case Blend::InvSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case Blend::SrcAlpha:
            return GL_SRC_ALPHA;
        case Blend::InvSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case Blend::DestAlpha:
            return GL_DST_ALPHA;
        case Blend::InvDestAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case Blend::DestColor:
            return GL_DST_COLOR;
        case Blend::InvDestColor:
            return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

// A number outside the enumeration compares as Always, so an unknown function holds nothing back.
GLenum compareFunc(uint32_t c) {
    switch (static_cast<Compare>(c)) {
        case Compare::Never:
            return GL_NEVER;
        case Compare::Less:
            return GL_LESS;
        case Compare::Equal:
            return GL_EQUAL;
        case Compare::LessEqual:
            return GL_LEQUAL;
        case Compare::Greater:
            return GL_GREATER;
        case Compare::NotEqual:
            return GL_NOTEQUAL;
        case Compare::GreaterEqual:
            return GL_GEQUAL;
        case Compare::Always:
            return GL_ALWAYS;
    }
    return GL_ALWAYS;
}

// GL_INCR and GL_DECR stop at the ends of the range, which is what the saturating operations need.
// An unknown number keeps the stencil as it is.
GLenum stencilOp(uint32_t o) {
    switch (static_cast<StencilOp>(o)) {
        case StencilOp::Keep:
            return GL_KEEP;
        case StencilOp::Zero:
            return GL_ZERO;
        case StencilOp::Replace:
            return GL_REPLACE;
        case StencilOp::IncrSat:
            return GL_INCR;
        case StencilOp::DecrSat:
            return GL_DECR;
        case StencilOp::Invert:
            return GL_INVERT;
    }
    return GL_KEEP;
}

// Meant for compressed formats alone: whatever is not DXT1 or DXT3 is taken as DXT5, so callers
// check isCompressed first.
GLenum compressedFormat(TextureFormat f) {
    switch (f) {
        case TextureFormat::DXT1:
            return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
        case TextureFormat::DXT3:
            return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
        default:
            return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    }
}

// GL may hold several error flags and hands out one per call. Emptying them before an allocation
// makes the check after it speak of that allocation and not of something earlier.
void clearGLErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

// Returns 0 after logging the driver's message, with the failed shader already deleted; on success
// the caller owns the shader.
GLuint compile(GLenum type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetShaderInfoLog(shader, sizeof info - 1, nullptr, info);
        log("ERROR: shader compilation failed: %s", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Carries a size and no GL object. It stands for the window's colour and, as a second instance,
// for its depth; bindTarget recognises them by address. Resizing in place on a reset keeps
// pointers handed out by backBuffer valid.
class GLBackSurface : public Surface {
public:
    GLBackSurface(int w, int h) : Surface(w, h) {}
    void resize(int w, int h) { setSize(w, h); }
};

// Names the texture without owning it; the GLTexture around it deletes it. A dynamic_cast to this
// type is how bindTarget and readPixels tell a render texture from other surfaces.
class GLColorSurface : public Surface {
public:
    GLColorSurface(int w, int h, GLuint texture) : Surface(w, h), texture(texture) {}
    GLuint texture;
};

class GLDepthSurface : public Surface {
public:
    GLDepthSurface(std::shared_ptr<GLShared> shared, int w, int h, GLuint renderbuffer)
        : Surface(w, h), renderbuffer(renderbuffer), mShared(std::move(shared)) {
        ++mShared->liveDefault;
    }
    ~GLDepthSurface() override {
        --mShared->liveDefault;
        // This comes before the renderbuffer is deleted: forgetting the surface may still move a
        // scene into its texture and clear this very depth buffer, and it deletes the framebuffers
        // that attach it.
        mShared->forgetSurface(this);
        if (mShared->device) glDeleteRenderbuffers(1, &renderbuffer);
    }
    GLuint renderbuffer;

private:
    std::shared_ptr<GLShared> mShared;
};

// Pixels are written to a CPU shadow between lock and unlock, and unlock sends them to GL. Render
// targets have no shadow, and they alone hand out a surface.
class GLTexture : public DeviceTexture {
public:
    GLTexture(std::shared_ptr<GLShared> shared, GLuint id, int w, int h, TextureFormat f, Pool pool, bool rt, bool s3tc)
        : DeviceTexture(w, h, f, pool, rt), id(id), mShared(std::move(shared)), mSurface(w, h, id), mS3tc(s3tc) {
        if (pool == Pool::Default) ++mShared->liveDefault;
    }
    ~GLTexture() override {
        if (pool() == Pool::Default) --mShared->liveDefault;
        // The device lets go of the surface and the texture before the GL name is deleted, so no
        // cached framebuffer, stage or direct-drawing pointer still refers to it. The state cache
        // is told last, since GL may give the same name to a later texture.
        mShared->forgetSurface(&mSurface);
        mShared->forgetTexture(this);
        if (GLStateCache* gl = mShared->gl()) {
            glDeleteTextures(1, &id);
            gl->textureDeleted(id);
        }
    }
    Surface* surface() override { return isRenderTarget() ? &mSurface : nullptr; }
    LockedRect lock(bool) override {
        if (isRenderTarget()) return {};  // render targets live on the device only
        // Made at the first lock and filled with zeros. Outside the managed pool unlock drops it,
        // so a later lock starts from zeros again and the whole picture has to be written, not
        // just the changed part.
        if (mShadow.empty()) mShadow.resize(textureByteSize(format(), width(), height()));
        return {mShadow.data(), textureRowPitch(format(), width())};
    }
    void unlock() override {
        // Without a device, or without a lock before it, there is nothing to send to.
        GLStateCache* gl = mShared->gl();
        if (isRenderTarget() || mShadow.empty() || !gl) return;
        gl->editTexture(id);
        if (!isCompressed(format())) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width(), height(), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                            mShadow.data());
        } else if (mS3tc) {
            glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width(), height(), compressedFormat(format()),
                                      static_cast<GLsizei>(mShadow.size()), mShadow.data());
        } else {
            // Without S3TC the storage was created as plain 32-bit pixels, so the blocks are
            // decoded into that form before the upload.
            std::vector<uint8_t> pixels(size_t(width()) * height() * 4);
            decodeDxt(format(), mShadow.data(), width(), height(), pixels.data());
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width(), height(), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                            pixels.data());
        }
        // Every texel opaque: a draw of it with opaque vertices needs no blending.
        opaque = format() == TextureFormat::X8R8G8B8;
        // Byte 3 of each pixel is its alpha, and the walk ends at the first one below 255.
        // Compressed textures stay marked as not opaque whatever their blocks hold, which costs
        // only the blending shortcut.
        if (format() == TextureFormat::A8R8G8B8) {
            opaque = true;
            for (size_t i = 3; i < mShadow.size() && opaque; i += 4) opaque = mShadow[i] == 0xFF;
        }
        // Managed textures keep their copy, as a managed pool does; others drop it.
        if (pool() != Pool::Managed) std::vector<uint8_t>().swap(mShadow);
    }
    GLuint id;
    bool opaque = false;  // every texel's alpha is 1, as last uploaded

private:
    std::shared_ptr<GLShared> mShared;
    GLColorSurface mSurface;
    std::vector<uint8_t> mShadow;
    bool mS3tc;
};

// Writers fill the shadow between lock and unlock, and GL receives the bytes at the draw that
// needs them. The shadow stays readable afterwards, and the device's quad, colour and alpha checks
// read vertices from it.
class GLVertexBuffer : public VertexBuffer {
public:
    GLVertexBuffer(std::shared_ptr<GLShared> shared, uint32_t bytes, GLuint id)
        : VertexBuffer(bytes), id(id), mShared(std::move(shared)), mShadow(bytes) {
        ++mShared->liveDefault;
    }
    ~GLVertexBuffer() override {
        --mShared->liveDefault;
        if (GLStateCache* gl = mShared->gl()) {
            glDeleteBuffers(1, &id);
            gl->bufferDeleted(id);
        }
    }
    // A CPU copy: the lock cannot fail, and the driver gets a fresh buffer at the next draw.
    void* lock(bool) override {
        locked = true;
        return mShadow.data();
    }
    // Setting uploaded to 0 marks the GL copy as stale as a whole, even if only a few vertices
    // were changed.
    void unlock() override {
        locked = false;
        uploaded = 0;
    }
    // Uploads what a draw reads and was not uploaded since the unlock.
    void upload(GLStateCache& gl, uint32_t bytes) {
        // A draw may ask for more than the buffer holds; the request is cut to its size. If 1000
        // bytes were sent already and a draw needs 1500, only the last 500 follow.
        if (bytes > byteSize()) bytes = byteSize();
        if (bytes <= uploaded) return;
        gl.bindArrayBuffer(id);
        // The first upload after an unlock asks for new storage, so the driver need not wait for
        // earlier draws that still read the old one.
        if (uploaded == 0) glBufferData(GL_ARRAY_BUFFER, byteSize(), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, uploaded, bytes - uploaded, mShadow.data() + uploaded);
        uploaded = bytes;
    }
    const uint8_t* data() const { return mShadow.data(); }
    GLuint id;
    bool locked = false;
    uint32_t uploaded = 0;

private:
    std::shared_ptr<GLShared> mShared;
    std::vector<uint8_t> mShadow;
};

// Indices are 16 bits wide, so the shadow has half as many entries as bytes. Unlike vertices they
// are sent whole at unlock, and the shadow stays for the checks that read quads on the CPU.
class GLIndexBuffer : public IndexBuffer {
public:
    GLIndexBuffer(std::shared_ptr<GLShared> shared, uint32_t bytes, GLuint id, IndexBuffer** bound)
        : IndexBuffer(bytes), id(id), mShared(std::move(shared)), mShadow(bytes / 2), mBound(bound) {
        ++mShared->liveDefault;
    }
    ~GLIndexBuffer() override {
        --mShared->liveDefault;
        if (GLStateCache* gl = mShared->gl()) {
            // mBound points into the device, so it may be followed only while the device lives.
            // Clearing it keeps the device from drawing with a buffer that is gone.
            if (*mBound == this) *mBound = nullptr;
            glDeleteBuffers(1, &id);
            gl->bufferDeleted(id);
        }
    }
    uint16_t* lock() override { return mShadow.data(); }
    const uint16_t* data() const { return mShadow.data(); }
    size_t count() const { return mShadow.size(); }
    void unlock() override {
        GLStateCache* gl = mShared->gl();
        if (!gl) return;
        // The element binding belongs to the vertex array: put back the bound one afterwards.
        gl->bindElementBuffer(id);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, byteSize(), mShadow.data(), GL_STATIC_DRAW);
        auto* bound = static_cast<GLIndexBuffer*>(*mBound);
        gl->bindElementBuffer(bound ? bound->id : 0);
    }
    GLuint id;

private:
    std::shared_ptr<GLShared> mShared;
    std::vector<uint16_t> mShadow;
    // The address of the device's current index buffer pointer: read to restore the binding after
    // an upload, cleared when this buffer dies while bound.
    IndexBuffer** mBound;
};

// An empty token. A non-null pixel shader on the device makes prepareDraw choose the distortion
// program, which the device itself owns.
class GLPixelShader : public PixelShader {};

// The CPU side of the shader's test, on alphas already in 0 to 255. planWindowStencil uses it for
// stencil comparisons too, passing the masked reference as the first value and the stored stencil
// as the second.
bool alphaPasses(uint32_t func, uint32_t alpha, uint32_t ref) {
    switch (func) {
        case 1:
            return false;
        case 2:
            return alpha < ref;
        case 3:
            return alpha == ref;
        case 4:
            return alpha <= ref;
        case 5:
            return alpha > ref;
        case 6:
            return alpha != ref;
        case 7:
            return alpha >= ref;
        default:
            return true;
    }
}

// Within a thousandth of a pixel counts as whole, which absorbs the rounding of the matrix
// product: 799.9996 is taken as 800. The rounded value is set even when the answer is false.
bool nearInteger(double v, double& rounded) {
    rounded = std::round(v);
    return std::fabs(v - rounded) < 1e-3;
}

// Holds the window by reference, so the window must outlive the backend and the devices created
// from it.
class GLRenderBackend : public RenderBackend {
public:
    explicit GLRenderBackend(Window& window) : mWindow(window) {}
    bool displayMode(DisplayMode& mode) override {
        SDL_DisplayMode m;
        const int display = SDL_GetWindowDisplayIndex(sdlWindow(mWindow));
        // A negative index means SDL could not tell the window's display; the first display is
        // asked instead.
        if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &m) != 0) return false;
        mode = {m.w, m.h, TextureFormat::X8R8G8B8};
        return true;
    }
    bool checkDepthStencilFormat(DepthFormat) override { return true; }
    std::unique_ptr<RenderDevice> createDevice(VertexProcessing, const PresentParameters& parameters) override {
        // The vertex-processing modes are one and the same here.
        return GLRenderDevice::create(mWindow, parameters);
    }

private:
    Window& mWindow;
};

}  // namespace

struct GLRenderDevice::Program {
    // What a draw sets; a program keeps what it was last given, so that a batch like the one before it
    // changes no uniform (each change makes the driver validate its constants again).
    struct Uniforms {
        Matrix4 transform;
        float targetWidth = 0, targetHeight = 0;
        int textureTarget = 0, alphaFunc = 0;
        float alphaRef = 0;
        bool operator==(const Uniforms&) const = default;
    };

    GLuint id = 0;
    // GL ignores uniforms set at location -1, so a program whose source lacks one of these names,
    // such as the alpha function in a fixed program, needs no special case in apply.
    GLint transform = -1, targetSize = -1, textureTarget = -1;
    GLint stage0 = -1, stage1 = -1, alphaFunc = -1, alphaRef = -1;
    Uniforms set;
    // Until the first apply, the values in `set` say nothing about the program, so every uniform
    // is sent once regardless of the comparison.
    bool anySet = false;

    // Uniforms go to the program in use, so this one must be bound first, as prepareDraw does.
    // Only the values that differ from the last ones given are sent.
    void apply(const Uniforms& u) {
        if (anySet && u == set) return;
        // GL_TRUE transposes on the way in: the matrix is stored by rows while GL reads columns.
        // The shader can then multiply a row vector from the left, as the CPU checks do.
        if (!anySet || !(u.transform == set.transform)) glUniformMatrix4fv(transform, 1, GL_TRUE, u.transform.m.data());
        if (!anySet || u.targetWidth != set.targetWidth || u.targetHeight != set.targetHeight)
            glUniform2f(targetSize, u.targetWidth, u.targetHeight);
        if (!anySet || u.textureTarget != set.textureTarget) glUniform1i(textureTarget, u.textureTarget);
        if (!anySet || u.alphaFunc != set.alphaFunc) glUniform1i(alphaFunc, u.alphaFunc);
        if (!anySet || u.alphaRef != set.alphaRef) glUniform1f(alphaRef, u.alphaRef);
        set = u;
        anySet = true;
    }

    ~Program() {
        if (id) glDeleteProgram(id);
    }
    // Leaves the new program in use.
    static std::unique_ptr<Program> build(GLStateCache& gl, const std::string& defines,
                                          const std::string& fragmentBody) {
        GLuint vs = compile(GL_VERTEX_SHADER, "#version 330 core\n" + defines + kVertexShader);
        GLuint fs = compile(GL_FRAGMENT_SHADER, "#version 330 core\n" + defines + kAlphaTest + fragmentBody);
        // Both stages are compiled before either result is looked at, so one run logs the errors
        // of both; whichever succeeded is deleted.
        if (!vs || !fs) {
            if (vs) glDeleteShader(vs);
            if (fs) glDeleteShader(fs);
            return nullptr;
        }
        auto p = std::make_unique<Program>();
        p->id = glCreateProgram();
        glAttachShader(p->id, vs);
        glAttachShader(p->id, fs);
        glLinkProgram(p->id);
        // The attached shaders are only marked here and live on until the program goes, so nothing
        // has to track them.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(p->id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char info[1024] = {};
            glGetProgramInfoLog(p->id, sizeof info - 1, nullptr, info);
            log("ERROR: shader program link failed: %s", info);
            // Dropping p deletes the half-made GL program through its destructor.
            return nullptr;
        }
        auto at = [&](const char* name) { return glGetUniformLocation(p->id, name); };
        p->transform = at("uTransform");
        p->targetSize = at("uTargetSize");
        p->textureTarget = at("uTextureTarget");
        p->stage0 = at("uStage0");
        p->stage1 = at("uStage1");
        p->alphaFunc = at("uAlphaFunc");
        p->alphaRef = at("uAlphaRef");
        // Sampler uniforms can be set only on the program in use. They are tied to units 0 and 1
        // once and not touched again.
        gl.useProgram(p->id);
        glUniform1i(p->stage0, 0);
        glUniform1i(p->stage1, 1);
        return p;
    }
};

// SDL reads these attributes when a window or a context is created, so they have to be set before
// either; GLRenderDevice::create sets them again just before its context.
void setGLWindowAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    // Colour only: the device gives the window depth and stencil of its own making (see WindowStencil).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

std::unique_ptr<RenderBackend> createGLRenderBackend(Window& window) {
    return std::make_unique<GLRenderBackend>(window);
}

std::unique_ptr<GLRenderDevice> GLRenderDevice::create(Window& window, const PresentParameters& parameters) {
    SDL_Window* const sdl = sdlWindow(window);
    setGLWindowAttributes();
    SDL_GLContext context = SDL_GL_CreateContext(sdl);
    if (!context) {
        log("ERROR: Failed to create an OpenGL 3.3 core context: %s", SDL_GetError());
        return nullptr;
    }
    // epoxy reports the version as ten times the major number plus the minor, so 33 means 3.3. The
    // desktop check turns away OpenGL ES contexts that might carry a high enough number.
    if (SDL_GL_MakeCurrent(sdl, context) != 0 || epoxy_gl_version() < 33 || epoxy_is_desktop_gl() == 0) {
        log("ERROR: OpenGL 3.3 core is not available: %s", SDL_GetError());
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    // From here on the device owns the context, so a failed initialise needs no clean-up:
    // destroying the device deletes it.
    std::unique_ptr<GLRenderDevice> device(new GLRenderDevice(window, context, parameters));
    if (!device->initialise()) return nullptr;
    return device;
}

// Makes no GL calls, which are left to initialise, where failure can be reported. The device
// enters itself into the shared block at once, so that resources created later can reach it.
GLRenderDevice::GLRenderDevice(Window& window, void* context, const PresentParameters& parameters)
    : mWindow(window),
      mContext(context),
      mParameters(parameters),
      mShared(std::make_shared<GLShared>()),
      mGL(std::make_unique<GLStateCache>()) {
    mShared->device = this;
    mBackBuffer = std::make_unique<GLBackSurface>(parameters.backBufferWidth, parameters.backBufferHeight);
    mBackBufferDepth = std::make_unique<GLBackSurface>(parameters.backBufferWidth, parameters.backBufferHeight);
}

GLRenderDevice::~GLRenderDevice() {
    // Deletions act on the current context, so this device's must be current before the first of
    // them.
    SDL_GL_MakeCurrent(sdlWindow(mWindow), mContext);
    for (auto& [key, fbo] : mFramebuffers) glDeleteFramebuffers(1, &fbo);
    if (mBlitFramebuffer) glDeleteFramebuffers(1, &mBlitFramebuffer);
    deleteStandIn();
    // The programs delete their GL objects in their destructors, so they have to go while the
    // context still exists, not with the members after this body.
    mFixed.clear();
    mDistortion.reset();
    if (mVao) glDeleteVertexArrays(1, &mVao);
    glDeleteSamplers(2, mSamplers);
    // Resources that outlive the device know it is gone: the context takes their objects with it.
    mShared->device = nullptr;
    SDL_GL_MakeCurrent(sdlWindow(mWindow), nullptr);
    SDL_GL_DeleteContext(mContext);
}

bool GLRenderDevice::initialise() {
    glGenVertexArrays(1, &mVao);
    // One vertex array stays bound for the life of the device. Core profiles need one for every
    // draw, and the element buffer binding is part of it.
    glBindVertexArray(mVao);
    glGenSamplers(2, mSamplers);
    for (int i = 0; i < 2; ++i) {
        glSamplerParameteri(mSamplers[i], GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(mSamplers[i], GL_TEXTURE_WRAP_T, GL_REPEAT);
        // A sampler object bound to a unit overrides the texture's own filter and wrap settings,
        // so filters belong to the stage, as in Direct3D, and not to the texture.
        glBindSampler(i, mSamplers[i]);
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &mMaxTextureSize);
    mS3tcAvailable = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    mS3tc = mS3tcAvailable;
    // Rows are packed without padding in the shadows and in readPixels; GL's default of four bytes
    // would misread rows of other lengths.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    applyDefaults();
    // The program for the default states is built at once, so a driver that cannot compile the
    // shaders fails device creation instead of the first draw.
    if (!fixedProgram()) {
        log("ERROR: Failed to build the render device's shader program");
        return false;
    }
    setRenderTarget(mBackBuffer.get(), mBackBufferDepth.get());
    const char* vsync = std::getenv("QX_VSYNC");
    // The environment can only switch vertical sync off: QX_VSYNC=0 wins over the parameters, and
    // any other value leaves them in force.
    const bool on = mParameters.vsync && !(vsync && std::strcmp(vsync, "0") == 0);
    SDL_GL_SetSwapInterval(on ? 1 : 0);
    return true;
}

// Used at start-up and after a reset. The tables are filled first and sent afterwards, because
// several states share one GL call and applyState reads its partners from the table.
void GLRenderDevice::applyDefaults() {
    auto set = [&](RenderState s, uint32_t v) { mStates[static_cast<int>(s)] = v; };
    set(RenderState::CullMode, value(Cull::CounterClockwise));
    set(RenderState::Lighting, 1);
    set(RenderState::FillMode, value(Fill::Solid));
    set(RenderState::AlphaBlendEnable, 0);
    set(RenderState::SrcBlend, value(Blend::One));
    set(RenderState::DestBlend, value(Blend::Zero));
    set(RenderState::ZEnable, mParameters.autoDepthStencil ? 1 : 0);
    set(RenderState::ZWriteEnable, 1);
    set(RenderState::AlphaTestEnable, 0);
    set(RenderState::AlphaRef, 0);
    set(RenderState::AlphaFunc, value(Compare::Always));
    set(RenderState::StencilEnable, 0);
    set(RenderState::StencilFunc, value(Compare::Always));
    set(RenderState::StencilRef, 0);
    set(RenderState::StencilMask, 0xFFFFFFFFu);
    set(RenderState::StencilWriteMask, 0xFFFFFFFFu);
    set(RenderState::StencilFail, value(StencilOp::Keep));
    set(RenderState::StencilZFail, value(StencilOp::Keep));
    set(RenderState::StencilPass, value(StencilOp::Keep));
    set(RenderState::ColorWriteEnable, 0xF);
    for (int stage = 0; stage < 2; ++stage) {
        uint32_t* s = mStageStates[stage];
        s[int(TextureStageState::ColorOp)] = value(stage == 0 ? TextureOp::Modulate : TextureOp::Disable);
        s[int(TextureStageState::ColorArg1)] = value(TextureArg::Texture);
        s[int(TextureStageState::ColorArg2)] = value(TextureArg::Current);
        s[int(TextureStageState::AlphaOp)] = value(stage == 0 ? TextureOp::SelectArg1 : TextureOp::Disable);
        s[int(TextureStageState::AlphaArg1)] = value(TextureArg::Texture);
        s[int(TextureStageState::AlphaArg2)] = value(TextureArg::Current);
        s[int(TextureStageState::MinFilter)] = value(TextureFilter::Point);
        s[int(TextureStageState::MagFilter)] = value(TextureFilter::Point);
        s[int(TextureStageState::MipFilter)] = value(TextureFilter::None);
        updateSampler(stage);
    }
    for (int s = 0; s < static_cast<int>(RenderState::Count); ++s) applyState(static_cast<RenderState>(s));
    // applyState has no case for the depth comparison, so it is fixed here.
    mGL->depthFunc(GL_LEQUAL);
    mGL->enable(GLStateCache::Cap::ScissorTest, false);
    // Textures and the pixel shader are not owned by the device; the defaults just forget them.
    mTextures[0] = mTextures[1] = nullptr;
    mShader = nullptr;
    for (Matrix4& m : mTransforms) m = Matrix4::identity();
    mTransformDirty = true;
}

// Anything but Linear becomes nearest. The mip filter has no effect here, since textures are
// created with a single level.
void GLRenderDevice::updateSampler(int stage) {
    auto filter = [](uint32_t f) { return f == value(TextureFilter::Linear) ? GL_LINEAR : GL_NEAREST; };
    mGL->samplerFilters(stage, mSamplers[stage], filter(mStageStates[stage][int(TextureStageState::MinFilter)]),
                        filter(mStageStates[stage][int(TextureStageState::MagFilter)]));
}

// Depends on the bound target as well as on the state, so it also has to run whenever the target
// changes, not just when CullMode is set.
void GLRenderDevice::applyCull() {
    if (state(RenderState::CullMode) == value(Cull::None)) {
        mGL->enable(GLStateCache::Cap::CullFace, false);
        return;
    }
    // Direct3D's front faces are clockwise on screen (y down); the window's flip keeps that winding in
    // GL's window space, a render texture reverses it.
    mGL->enable(GLStateCache::Cap::CullFace, true);
    mGL->frontFace(mTargetIsTexture ? GL_CCW : GL_CW);
    // Direct3D names the winding to be removed. Clockwise faces are the front, so culling
    // counter-clockwise removes the back ones.
    mGL->cullFace(state(RenderState::CullMode) == value(Cull::CounterClockwise) ? GL_BACK : GL_FRONT);
}

// Sends one state from the table to GL through the cache. Callers store the value first; clear and
// the copy functions also use it to put back write masks they have opened.
void GLRenderDevice::applyState(RenderState s) {
    const uint32_t v = state(s);
    switch (s) {
        case RenderState::CullMode:
            applyCull();
            break;
        case RenderState::FillMode:
            mGL->polygonMode(v == value(Fill::Point) ? GL_POINT : v == value(Fill::Wireframe) ? GL_LINE : GL_FILL);
            break;
        case RenderState::AlphaBlendEnable:
            mGL->enable(GLStateCache::Cap::Blend, v != 0);
            break;
        case RenderState::SrcBlend:
        case RenderState::DestBlend:
            // GL takes both factors in one call, so a change to either sends the pair; the stencil
            // function and the stencil operations are grouped for the same reason.
            mGL->blendFunc(blendFactor(state(RenderState::SrcBlend)), blendFactor(state(RenderState::DestBlend)));
            break;
        case RenderState::ZEnable:
            mGL->enable(GLStateCache::Cap::DepthTest, v != 0);
            break;
        case RenderState::ZWriteEnable:
            mGL->depthMask(v != 0);
            break;
        case RenderState::StencilEnable:
            mGL->enable(GLStateCache::Cap::StencilTest, v != 0);
            break;
        case RenderState::StencilFunc:
        case RenderState::StencilRef:
        case RenderState::StencilMask:
            mGL->stencilFunc(compareFunc(state(RenderState::StencilFunc)),
                             static_cast<GLint>(state(RenderState::StencilRef)), state(RenderState::StencilMask));
            break;
        case RenderState::StencilWriteMask:
            mGL->stencilMask(v);
            break;
        case RenderState::StencilFail:
        case RenderState::StencilZFail:
        case RenderState::StencilPass:
            mGL->stencilOp(stencilOp(state(RenderState::StencilFail)), stencilOp(state(RenderState::StencilZFail)),
                           stencilOp(state(RenderState::StencilPass)));
            break;
        case RenderState::ColorWriteEnable:
            // The bits stand for red, green, blue and alpha from the lowest up, so 0xF writes all
            // four.
            mGL->colorMask((v & 1) != 0, (v & 2) != 0, (v & 4) != 0, (v & 8) != 0);
            break;
        default:
            break;  // lighting and the alpha test are read at the draw
    }
}

Caps GLRenderDevice::caps() const { return {pixelShaderVersion(1, 4), mMaxTextureSize, mMaxTextureSize}; }

DeviceResult GLRenderDevice::present() {
    if (mPresentLost) {
        mPresentLost = false;
        return DeviceResult::DeviceLost;
    }
    flushClear();
    drawSceneIntoTexture();  // a frame that never showed it
    leaveStandIn();
    SDL_GL_SwapWindow(sdlWindow(mWindow));
    return DeviceResult::Ok;
}

// A negative count means the device is well. After simulateLoss(2) two calls report DeviceLost,
// and later ones DeviceNotReset until reset sets the count back to -1.
DeviceResult GLRenderDevice::testCooperativeLevel() {
    if (mLostFrames < 0) return DeviceResult::Ok;
    if (mLostFrames > 0) {
        --mLostFrames;
        return DeviceResult::DeviceLost;
    }
    return DeviceResult::DeviceNotReset;
}

void GLRenderDevice::simulateLoss(int lostFrames) {
    mPresentLost = true;
    // Zero is the smallest useful value: the device then asks for a reset right away.
    mLostFrames = lostFrames < 0 ? 0 : lostFrames;
}

// Fails without touching anything while a default-pool resource is alive, so callers must release
// those first. Managed textures survive, since the context itself is kept.
DeviceResult GLRenderDevice::reset(const PresentParameters& parameters) {
    if (mShared->liveDefault != 0) return DeviceResult::InvalidCall;
    flushClear();
    mDirect = mDirectCandidate = nullptr;
    // The window's picture, depth and stencil are lost with the reset, as the stand-in made at the old size.
    deleteStandIn();
    mWindowStencil = WindowStencil{};
    mWindowDepthPending = true;
    mWindowDepthValue = 1.0f;
    mLostFrames = -1;
    mPresentLost = false;
    mFramePrimitives = 0;
    mHandOverAt = 0;
    mParameters = parameters;
    static_cast<GLBackSurface*>(mBackBuffer.get())->resize(parameters.backBufferWidth, parameters.backBufferHeight);
    static_cast<GLBackSurface*>(mBackBufferDepth.get())
        ->resize(parameters.backBufferWidth, parameters.backBufferHeight);
    // Every vertex and index buffer counts as live, so past the check at the top none exists and
    // the bound ones are dropped.
    mStream = nullptr;
    mIndices = nullptr;
    // Everything is sent again: a reset starts from what GL is known to hold.
    mGL->invalidate();
    mGL->bindElementBuffer(0);
    applyDefaults();
    // Comes after the resize and the defaults, because the viewport is taken from the surface's
    // size and the winding from the cull state.
    setRenderTarget(mBackBuffer.get(), mBackBufferDepth.get());
    const char* vsync = std::getenv("QX_VSYNC");
    SDL_GL_SetSwapInterval(parameters.vsync && !(vsync && std::strcmp(vsync, "0") == 0) ? 1 : 0);
    return DeviceResult::Ok;
}

std::unique_ptr<DeviceTexture> GLRenderDevice::createTexture(int width, int height, bool renderTarget,
                                                             TextureFormat format, Pool pool) {
    if (width <= 0 || height <= 0 || width > mMaxTextureSize || height > mMaxTextureSize) return nullptr;
    // A render target exists on the device only, so it cannot be managed, and compressed storage
    // cannot be drawn into.
    if (renderTarget && (pool != Pool::Default || isCompressed(format))) return nullptr;
    clearGLErrors();
    GLuint id = 0;
    glGenTextures(1, &id);
    mGL->editTexture(id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);  // one level, or the texture samples black
    // The fourth byte of this format carries no meaning; the swizzle makes it sample as 1 whatever
    // was uploaded or drawn there.
    if (format == TextureFormat::X8R8G8B8) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    // The form of the storage is settled here and handed to the texture, so that its unlock
    // uploads blocks or decoded pixels to match.
    const bool s3tc = isCompressed(format) && mS3tc;
    if (s3tc) {
        std::vector<uint8_t> zero(textureByteSize(format, width, height));
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, compressedFormat(format), width, height, 0,
                               static_cast<GLsizei>(zero.size()), zero.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    }
    // An allocation the driver refuses shows up only as a GL error. The name is deleted, the cache
    // forgets it and the caller gets null.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &id);
        mGL->textureDeleted(id);
        return nullptr;
    }
    return std::make_unique<GLTexture>(mShared, id, width, height, format, pool, renderTarget, s3tc);
}

std::unique_ptr<Surface> GLRenderDevice::createDepthStencilSurface(int width, int height, DepthFormat format) {
    if (width <= 0 || height <= 0) return nullptr;
    clearGLErrors();
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorage(GL_RENDERBUFFER, format == DepthFormat::D24S8 ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16,
                          width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // As for textures, a refused allocation is seen only here, which is why the old errors were
    // cleared above.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteRenderbuffers(1, &rb);
        return nullptr;
    }
    return std::make_unique<GLDepthSurface>(mShared, width, height, rb);
}

std::unique_ptr<VertexBuffer> GLRenderDevice::createVertexBuffer(uint32_t byteSize, uint32_t fvf) {
    // The one vertex layout in use: three floats of position at byte 0, the colour at 12 and two
    // texture coordinates at 16, 24 bytes together. The CPU checks read vertices at these fixed
    // offsets, so another layout would have to change them all.
    QX_ASSERT(fvf == (kFvfXyz | kFvfDiffuse | kFvfTex1), "Only position, colour and one texture coordinate are drawn");
    GLuint id = 0;
    glGenBuffers(1, &id);
    mGL->bindArrayBuffer(id);
    glBufferData(GL_ARRAY_BUFFER, byteSize, nullptr, GL_STREAM_DRAW);
    return std::make_unique<GLVertexBuffer>(mShared, byteSize, id);
}

std::unique_ptr<IndexBuffer> GLRenderDevice::createIndexBuffer(uint32_t byteSize) {
    GLuint id = 0;
    glGenBuffers(1, &id);
    // No storage is given yet; the first unlock supplies it. The buffer receives the address of
    // mIndices so that it can restore or clear the device's binding.
    return std::make_unique<GLIndexBuffer>(mShared, byteSize, id, &mIndices);
}

std::unique_ptr<PixelShader> GLRenderDevice::createDistortionShader() {
    // Built at the first request and then kept by the device; the tokens returned may come and go
    // without compiling it again.
    if (!mDistortion) mDistortion = Program::build(*mGL, "#define INTERPOLATION smooth\n", kDistortionFragment);
    if (!mDistortion) return nullptr;
    return std::make_unique<GLPixelShader>();
}

Surface* GLRenderDevice::backBuffer() { return mBackBuffer.get(); }
Surface* GLRenderDevice::backBufferDepthStencil() { return mBackBufferDepth.get(); }

// Besides binding, this decides on direct drawing. When a render texture was last copied over the
// whole window by a plain quad, its next scene is drawn on the window itself, so that the same
// quad then has nothing to do. drawOpaqueWindowQuad names the candidate, and drawSceneIntoTexture
// undoes the choice when it does not hold.
void GLRenderDevice::setRenderTarget(Surface* color, Surface* depthStencil) {
    QX_ASSERT(color, "A render target is needed");
    // Only clears of the back buffer wait, and they act on the framebuffer bound now, so they must
    // run before another one is bound.
    flushClear();
    if (!mDirect && !mOnStandIn && mDirectCandidate && color == mDirectCandidate->surface() &&
        color->width() == mBackBuffer->width() && color->height() == mBackBuffer->height()) {
        mDirect = mDirectCandidate;
        mDirectDepth = depthStencil;
        mDirectCleared = false;
        mDirectDepthCleared = false;
    }
    // A candidate is good for one change of target: if something else is drawn first, the texture
    // is drawn normally.
    mDirectCandidate = nullptr;
    if (mDirect && color == mDirect->surface()) {
        QX_ASSERT(!depthStencil || dynamic_cast<GLDepthSurface*>(depthStencil),
                  "A render texture is drawn with a depth-stencil surface of its own");
        mDirectDepth = depthStencil;
        // The target is the texture but the framebuffer is the window's, so the picture must be
        // laid out the window's way: no row flip in the shader, and the window's winding for
        // culling.
        mGL->bindFramebuffer(GL_FRAMEBUFFER, 0);
        mTargetIsTexture = false;
        mTarget = color;
        mDepth = depthStencil;
        mViewport = {0, 0, color->width(), color->height()};
        mGL->viewport(0, 0, color->width(), color->height());
        applyCull();
        return;
    }
    bindTarget(color, depthStencil);
}

// Binds without the decisions of setRenderTarget, so the copy functions can use it to return to
// the target in force. It also resets the viewport to the whole surface and renews the culling.
void GLRenderDevice::bindTarget(Surface* color, Surface* depthStencil) {
    if (color == mBackBuffer.get()) {
        QX_ASSERT(depthStencil == mBackBufferDepth.get(), "The back buffer is drawn with its own depth buffer");
        mGL->bindFramebuffer(GL_FRAMEBUFFER, mOnStandIn ? mStandIn : 0);
        mTargetIsTexture = false;
    } else {
        auto* colour = dynamic_cast<GLColorSurface*>(color);
        QX_ASSERT(colour, "Render target is not a render texture");
        QX_ASSERT(!depthStencil || dynamic_cast<GLDepthSurface*>(depthStencil),
                  "A render texture is drawn with a depth-stencil surface of its own");
        const std::pair<const Surface*, const Surface*> key(color, depthStencil);
        // Framebuffers are made once per pair of colour and depth surface. The key holds plain
        // addresses, so forgetSurface must remove an entry before another surface can appear at
        // the same address.
        auto it = mFramebuffers.find(key);
        if (it == mFramebuffers.end()) {
            GLuint fbo = 0;
            glGenFramebuffers(1, &fbo);
            mGL->bindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour->texture, 0);
            if (depthStencil) {
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                          static_cast<GLDepthSurface*>(depthStencil)->renderbuffer);
            }
            QX_ASSERT(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE,
                      "Render target cannot be drawn into");
            it = mFramebuffers.emplace(key, fbo).first;
        }
        mGL->bindFramebuffer(GL_FRAMEBUFFER, it->second);
        mTargetIsTexture = true;
    }
    mTarget = color;
    mDepth = depthStencil;
    mViewport = {0, 0, color->width(), color->height()};
    mGL->viewport(0, 0, color->width(), color->height());
    applyCull();
}

void GLRenderDevice::forgetSurface(const Surface* surface) {
    if (mDirect && mDirect->surface() == surface) {
        mDirect = nullptr;  // going with its texture: nothing to keep
    } else if (mDirect && mDirectDepth == surface) {
        // Only the depth surface is going while its texture stays, so the scene is moved into the
        // texture now, while a pending depth clear can still be carried out.
        drawSceneIntoTexture();
        mDirectDepth = nullptr;
    }
    if (mDirectCandidate && mDirectCandidate->surface() == surface) mDirectCandidate = nullptr;
    for (auto it = mFramebuffers.begin(); it != mFramebuffers.end();) {
        if (it->first.first == surface || it->first.second == surface) {
            // Each cached framebuffer that uses the surface goes, whether as colour or as depth,
            // and the state cache hears of it because GL may reuse the name.
            glDeleteFramebuffers(1, &it->second);
            mGL->framebufferDeleted(it->second);
            it = mFramebuffers.erase(it);
        } else {
            ++it;
        }
    }
    // Drawing must not go on into a surface that is gone, so the device falls back to the back
    // buffer.
    if (mTarget == surface || mDepth == surface) setRenderTarget(mBackBuffer.get(), mBackBufferDepth.get());
}

// The stages and the direct-drawing pointers are plain addresses; clearing them here keeps later
// draws from following a destroyed texture.
void GLRenderDevice::forgetTexture(const DeviceTexture* texture) {
    if (mDirect == texture) mDirect = nullptr;
    if (mDirectCandidate == texture) mDirectCandidate = nullptr;
    for (DeviceTexture*& t : mTextures) {
        if (t == texture) t = nullptr;
    }
}

void GLRenderDevice::setRenderState(RenderState s, uint32_t v) {
    // Count is the size of the table, so storing under it would write past the end.
    if (s == RenderState::Count) return;
    mStates[static_cast<int>(s)] = v;
    applyState(s);
}

void GLRenderDevice::setTextureStageState(int stage, TextureStageState s, uint32_t v) {
    QX_ASSERT(stage == 0 || stage == 1, "Only texture stages 0 and 1 exist");
    mStageStates[stage][static_cast<int>(s)] = v;
    // Only the filters live in GL. The operations and arguments are read at the draw, where they
    // pick the program.
    if (s == TextureStageState::MinFilter || s == TextureStageState::MagFilter) updateSampler(stage);
}

void GLRenderDevice::setTexture(int stage, DeviceTexture* texture) {
    QX_ASSERT(stage == 0 || stage == 1, "Only texture stages 0 and 1 exist");
    // Only remembered; prepareDraw binds it, so changes between draws cost no GL calls.
    mTextures[stage] = texture;
}

void GLRenderDevice::setPixelShader(PixelShader* shader) { mShader = shader; }

void GLRenderDevice::setTransform(TransformState s, const Matrix4& matrix) {
    mTransforms[static_cast<int>(s)] = matrix;
    mTransformDirty = true;
}

void GLRenderDevice::setVertexShader(uint32_t fvf) {
    // Nothing is stored, because the programs and the CPU checks know just this one layout.
    QX_ASSERT(fvf == (kFvfXyz | kFvfDiffuse | kFvfTex1), "Only position, colour and one texture coordinate are drawn");
}

void GLRenderDevice::setStreamSource(VertexBuffer* buffer, uint32_t stride) {
    mStream = buffer;
    mStride = stride;
    if (!buffer) return;
    // The layout is tied to the GL buffer at once, but the vertices themselves are sent by the
    // draw that reads them.
    mGL->vertexFormat(static_cast<GLVertexBuffer*>(buffer)->id, static_cast<GLsizei>(stride));
}

void GLRenderDevice::setIndices(IndexBuffer* buffer, uint32_t baseVertex) {
    mIndices = buffer;
    // Added to every index at the draw. Code that reads indices on the CPU has to add it as well
    // to find the same vertices.
    mBaseVertex = baseVertex;
    mGL->bindElementBuffer(buffer ? static_cast<GLIndexBuffer*>(buffer)->id : 0);
}

// Takes one of three ways: the window's depth and stencil are only noted, a colour clear of the
// back buffer waits in case a quad covers it, and the rest is cleared at once. Later draws settle
// what was put off.
void GLRenderDevice::clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
    GLbitfield bits = 0;
    if (flags & kClearTarget) bits |= GL_COLOR_BUFFER_BIT;
    if (flags & kClearZBuffer) bits |= GL_DEPTH_BUFFER_BIT;
    if (flags & kClearStencil) bits |= GL_STENCIL_BUFFER_BIT;
    if (mTarget == mBackBuffer.get() && !mOnStandIn && (bits & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT))) {
        // The window's own are kept by the device until a draw needs them as buffers.
        if (bits & GL_STENCIL_BUFFER_BIT) {
            const auto value = static_cast<uint8_t>(stencil & 0xFF);
            // After a clear the whole window holds one value, which two bytes and an empty
            // rectangle describe without any buffer.
            mWindowStencil = WindowStencil{true, value, value, {}};
        }
        if (bits & GL_DEPTH_BUFFER_BIT) {
            mWindowDepthPending = true;
            mWindowDepthValue = z;
        }
        bits &= GL_COLOR_BUFFER_BIT;
    }
    if (!bits) return;
    if (mTarget == mBackBuffer.get() && bits == GL_COLOR_BUFFER_BIT) {
        // A second clear simply replaces the colour of the first. flushClear carries it out before
        // the next thing that needs it, unless a covering quad has dropped it.
        mClearPending = true;
        mPendingClearArgb = argb;
        return;
    }
    flushClear();
    // Direct drawing goes on only if the window can stand for the texture. Its stencil cannot, and
    // until a colour clear it shows an older picture instead of what the texture holds.
    if (mDirect && mTarget == mDirect->surface() &&
        ((bits & GL_STENCIL_BUFFER_BIT) || (!mDirectCleared && !(bits & GL_COLOR_BUFFER_BIT))))
        drawSceneIntoTexture();
    if (mDirect && mTarget == mDirect->surface()) mDirectCleared = true;
    if (mDirect && mTarget == mDirect->surface() && (bits & GL_DEPTH_BUFFER_BIT)) {
        // Depth is never used on the window for it (a draw with it moves drawing into the texture), so
        // the texture's own depth buffer gets the clear when drawing moves there.
        mDirectDepthCleared = true;
        mDirectDepthValue = z;
        bits &= ~GLbitfield(GL_DEPTH_BUFFER_BIT);
        if (!bits) return;
    }
    // Only the buffers cleared need their write mask open and their clear value.
    if (bits & GL_COLOR_BUFFER_BIT) {
        // GL clears obey the write masks, whereas a clear here must reach every channel; the masks
        // are opened and the device's own states put back after glClear.
        mGL->colorMask(true, true, true, true);
        mGL->clearColor(argb);
    }
    if (bits & GL_DEPTH_BUFFER_BIT) {
        mGL->depthMask(true);
        mGL->clearDepth(z);
    }
    if (bits & GL_STENCIL_BUFFER_BIT) {
        // The stencil is 8 bits deep, so the value is cut to its low byte.
        mGL->stencilMask(0xFF);
        mGL->clearStencil(static_cast<GLint>(stencil & 0xFF));
    }
    glClear(bits);
    applyState(RenderState::ColorWriteEnable);
    applyState(RenderState::ZWriteEnable);
    applyState(RenderState::StencilWriteMask);
}

// Tells whether discarding could be left out of the fixed program. Greater with reference 0
// qualifies, since 1 and 255 both pass; GreaterEqual with reference 128 does not, as alpha 1 fails
// and would have been visible.
bool GLRenderDevice::alphaTestChangesNothing() const {
    if (mKeepAlphaTest || !state(RenderState::AlphaTestEnable)) return false;
    // Stencil and depth writes would tell a held-back fragment from a drawn one.
    if (state(RenderState::StencilEnable) || (state(RenderState::ZEnable) && state(RenderState::ZWriteEnable)))
        return false;
    // Weighted by its own alpha over a destination kept whole or added to, a fragment of alpha 0 (as the
    // 8-bit target stores it) leaves the target as it was; any other alpha may change it.
    const uint32_t dst = state(RenderState::DestBlend);
    if (!state(RenderState::AlphaBlendEnable) || state(RenderState::SrcBlend) != value(Blend::SrcAlpha) ||
        (dst != value(Blend::InvSrcAlpha) && dst != value(Blend::One)))
        return false;
    // The test must pass every alpha from 1 up, as the shader rounds it. Each comparison is monotone or
    // singles out the reference, so 1, the reference and 255 decide.
    const uint32_t func = state(RenderState::AlphaFunc), ref = state(RenderState::AlphaRef) & 0xFF;
    // Alpha 0 need not pass, because such a fragment changes nothing. A reference of 0 is
    // therefore raised to 1 in the list.
    for (uint32_t alpha : {1u, std::max(ref, 1u), 255u}) {
        if (!alphaPasses(func, alpha, ref)) return false;
    }
    return true;
}

// Finds or builds the program for the current stage-0 states. Null means it could not be built;
// that is not remembered, so the next draw tries again. Programs found stay valid until the device
// goes, since nothing removes them from the map.
GLRenderDevice::Program* GLRenderDevice::fixedProgram(bool affine, bool flatColor) {
    const uint32_t* s0 = mStageStates[0];
    // 2 means the texel in the shader's arg; every other argument becomes 0, the vertex colour,
    // which is also what Current means on the first stage.
    auto arg = [](uint32_t a) { return a == value(TextureArg::Texture) ? 2u : 0u; };
    uint32_t alphaFunc = state(RenderState::AlphaTestEnable) ? state(RenderState::AlphaFunc) : 8;
    if (alphaTestChangesNothing()) alphaFunc = 8;
    // Bit 1 of the first entry: w is 1 at every vertex, so interpolating without perspective gives the
    // same values for less work; bit 2: the colour is passed flat.
    const uint32_t first = (mTextures[0] ? 1u : 0u) | (affine ? 2u : 0u) | (flatColor ? 4u : 0u);
    const uint32_t key[8] = {first,
                             s0[int(TextureStageState::ColorOp)],
                             arg(s0[int(TextureStageState::ColorArg1)]),
                             arg(s0[int(TextureStageState::ColorArg2)]),
                             s0[int(TextureStageState::AlphaOp)],
                             arg(s0[int(TextureStageState::AlphaArg1)]),
                             arg(s0[int(TextureStageState::AlphaArg2)]),
                             alphaFunc >= 1 && alphaFunc <= 8 ? alphaFunc : 8};
    uint64_t packed = 0;
    // Eight small numbers, one byte each, make one 64-bit map key. An entry above 255 would
    // collide with another, so a new state added here has to stay within a byte.
    for (uint32_t k : key) packed = packed << 8 | (k & 0xFF);
    auto it = mFixed.find(packed);
    if (it != mFixed.end()) return it->second.get();
    // The names stand in the order of the key's entries; the two must be changed together.
    static const char* names[8] = {"HAS_TEXTURE", "COLOR_OP",   "COLOR_ARG1", "COLOR_ARG2",
                                   "ALPHA_OP",    "ALPHA_ARG1", "ALPHA_ARG2", "ALPHA_FUNC"};
    std::string defines = affine ? "#define INTERPOLATION noperspective\n" : "#define INTERPOLATION smooth\n";
    if (flatColor) defines += "#define COLOR_INTERPOLATION flat\n";
    for (int i = 0; i < 8; ++i) {
        // Of the first entry the shader sees only the texture bit. The other two have already
        // become interpolation defines, but stay in the key so that each variant has its own
        // program.
        const uint32_t v = i == 0 ? key[i] & 1u : key[i];
        defines += "#define " + std::string(names[i]) + " " + std::to_string(v) + "\n";
    }
    std::unique_ptr<Program> program = Program::build(*mGL, defines, kFixedFragment);
    Program* raw = program.get();
    if (program) mFixed.emplace(packed, std::move(program));
    return raw;
}

// Runs the back buffer's waiting clear, if there is one. The back buffer must still be the target,
// as it is whenever a clear waits, because setRenderTarget calls this before it changes anything.
void GLRenderDevice::flushClear() {
    if (!mClearPending) return;
    mClearPending = false;
    drawSceneIntoTexture();  // the window still holds its picture
    mGL->colorMask(true, true, true, true);
    mGL->clearColor(mPendingClearArgb);
    glClear(GL_COLOR_BUFFER_BIT);
    applyState(RenderState::ColorWriteEnable);
}

// Ends direct drawing by giving the texture the picture that was drawn on the window in its place,
// then binds the target in force again. Called wherever the texture, its depth or stencil, or the
// window itself is needed for real; does nothing otherwise.
void GLRenderDevice::drawSceneIntoTexture() {
    if (!mDirect) return;
    DeviceTexture* texture = mDirect;
    // Cleared first, so that the bindTarget calls below treat the texture as an ordinary target
    // with its own framebuffer.
    mDirect = nullptr;
    mDirectCandidate = nullptr;
    if (!mDirectCleared) {
        // Nothing of it was drawn on the window yet: it keeps its own picture.
        mDirectDepthCleared = false;
        bindTarget(mTarget, mDepth);
        return;
    }
    if (!mBlitFramebuffer) glGenFramebuffers(1, &mBlitFramebuffer);
    mGL->bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    mGL->bindFramebuffer(GL_DRAW_FRAMEBUFFER, mBlitFramebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           static_cast<GLTexture*>(texture)->id, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // The window's rows go up; row 0 of a render texture is the top of its picture.
    const GLint w = texture->width(), h = texture->height();
    // The destination runs from h to 0, which turns the picture over: the window's lowest row 0
    // lands in the texture's last row.
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Detached again, so the shared blit framebuffer does not keep hold of the texture after its
    // owner deletes it.
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    if (mDirectDepthCleared && mDirectDepth) {
        // The depth clear that was put off while drawing on the window is now done on the
        // texture's own depth buffer.
        bindTarget(texture->surface(), mDirectDepth);
        mGL->depthMask(true);
        mGL->clearDepth(mDirectDepthValue);
        glClear(GL_DEPTH_BUFFER_BIT);
        applyState(RenderState::ZWriteEnable);
    }
    mDirectDepthCleared = false;
    bindTarget(mTarget, mDepth);
}

void GLRenderDevice::beginScene() {
    // Frames change little from one to the next: the size of the one before tells where half way is.
    mHandOverAt = mFramePrimitives >= kHandOverLeast ? mFramePrimitives / 2 : 0;
    // If the last frame drew 10000 primitives and that reaches kHandOverLeast, the flush comes at
    // 5000 in this one; a smaller frame gets none.
    mFramePrimitives = 0;
}

// Looks for the quad that only carries a finished render texture to the window. If it is an exact
// copy it becomes a blit, or nothing when the scene was drawn on the window already; otherwise it
// is drawn without blending. False means nothing was done and the ordinary path must draw it.
bool GLRenderDevice::drawOpaqueWindowQuad(uint32_t startIndex) {
    // The stage-0 picture must be a render texture whose alpha samples as 1, modulated by the vertices.
    DeviceTexture* texture = mTextures[0];
    if (mDrawClip || mTarget != mBackBuffer.get() || mShader || !texture || !texture->isRenderTarget() ||
        texture->format() != TextureFormat::X8R8G8B8)
        return false;
    const uint32_t* s0 = mStageStates[0];
    const uint32_t modulate = value(TextureOp::Modulate);
    const uint32_t tex = value(TextureArg::Texture), diffuse = value(TextureArg::Diffuse);
    auto textureTimesDiffuse = [&](TextureStageState op, TextureStageState a1, TextureStageState a2) {
        const uint32_t x = s0[int(a1)], y = s0[int(a2)];
        return s0[int(op)] == modulate && ((x == tex && y == diffuse) || (x == diffuse && y == tex));
    };
    if (!textureTimesDiffuse(TextureStageState::ColorOp, TextureStageState::ColorArg1, TextureStageState::ColorArg2) ||
        !textureTimesDiffuse(TextureStageState::AlphaOp, TextureStageState::AlphaArg1, TextureStageState::AlphaArg2))
        return false;
    // Any of these could hold back or alter fragments, and then a copy would not give the same
    // picture.
    if (state(RenderState::StencilEnable) || state(RenderState::ZEnable) ||
        state(RenderState::FillMode) != value(Fill::Solid) || state(RenderState::ColorWriteEnable) != 0xF)
        return false;
    // With a source alpha of 1 these blends leave the source as it is.
    const bool blend = state(RenderState::AlphaBlendEnable) != 0;
    const uint32_t src = state(RenderState::SrcBlend), dst = state(RenderState::DestBlend);
    if (blend && !(src == value(Blend::SrcAlpha) && dst == value(Blend::InvSrcAlpha)) &&
        !(src == value(Blend::One) && dst == value(Blend::Zero)))
        return false;
    const bool alphaTest = state(RenderState::AlphaTestEnable) != 0;
    if (alphaTest && !alphaPasses(state(RenderState::AlphaFunc), 255, state(RenderState::AlphaRef) & 0xFF))
        return false;

    auto* ib = static_cast<GLIndexBuffer*>(mIndices);
    auto* vb = static_cast<GLVertexBuffer*>(mStream);
    // The corners are read from the shadow, which may be half written while locked. 24 bytes is
    // the full vertex, up to the end of the texture coordinates.
    if (!ib || !vb || vb->locked || mStride < 24 || size_t(startIndex) + 6 > ib->count()) return false;
    uint32_t corners[4];
    int cornerCount = 0;
    for (int k = 0; k < 6; ++k) {
        const uint32_t index = mBaseVertex + ib->data()[startIndex + k];
        // Two triangles name six indices but a quad has four corners; repeated ones are passed
        // over, and a fifth ends the attempt.
        if (std::find(corners, corners + cornerCount, index) != corners + cornerCount) continue;
        if (cornerCount == 4 || (uint64_t(index) + 1) * mStride > vb->byteSize()) return false;
        corners[cornerCount++] = index;
    }
    if (cornerCount != 4) return false;

    struct Corner {
        double x, y;
        float u, v;
        uint32_t color;
    };
    Corner c[4];
    const Matrix4 wvp = mTransforms[int(TransformState::World)] * mTransforms[int(TransformState::View)] *
                        mTransforms[int(TransformState::Projection)];
    const double width = mViewport.width, height = mViewport.height;
    bool white = true;
    for (int k = 0; k < 4; ++k) {
        const uint8_t* at = vb->data() + size_t(corners[k]) * mStride;
        float p[3];
        std::memcpy(p, at, sizeof p);
        std::memcpy(&c[k].color, at + 12, 4);
        std::memcpy(&c[k].u, at + 16, 4);
        std::memcpy(&c[k].v, at + 20, 4);
        if ((c[k].color >> 24) != 0xFF) return false;
        white = white && c[k].color == 0xFFFFFFFFu;
        // As the vertex shader does it: the row vector times the matrix, then the half-pixel shift.
        double out[4];
        for (int col = 0; col < 4; ++col) {
            out[col] = double(p[0]) * wvp.at(0, col) + double(p[1]) * wvp.at(1, col) + double(p[2]) * wvp.at(2, col) +
                       wvp.at(3, col);
        }
        // Written as a negation so that a NaN is refused along with corners at or behind the eye.
        if (!(out[3] > 0.0)) return false;
        // The half-pixel shift is included: a corner at -0.5 in Direct3D's pixels lands on 0. That
        // is why the usual quad from -0.5 to 799.5 comes out as whole pixels 0 to 800.
        c[k].x = (out[0] / out[3] + 1.0 / width + 1.0) * 0.5 * width;
        c[k].y = height - (out[1] / out[3] - 1.0 / height + 1.0) * 0.5 * height;
    }

    // Every fragment is opaque: blending and the alpha test change nothing.
    auto drawWithoutBlend = [&] {
        const uint32_t keptTest = state(RenderState::AlphaTestEnable);
        // Changed in the table only, so that the program is picked without the alpha test; the old
        // value returns right after the draw.
        mStates[int(RenderState::AlphaTestEnable)] = 0;
        prepareDraw(mBaseVertex + *std::max_element(corners, corners + 4) + 1);
        if (blend) mGL->enable(GLStateCache::Cap::Blend, false);
        glDrawElementsBaseVertex(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT,
                                 reinterpret_cast<void*>(static_cast<uintptr_t>(startIndex) * 2),
                                 static_cast<GLint>(mBaseVertex));
        mStates[int(RenderState::AlphaTestEnable)] = keptTest;
        if (blend) mGL->enable(GLStateCache::Cap::Blend, true);
        return true;
    };
    // A tinted quad still needs the shader to multiply the colours, though not the blending.
    if (!white) return drawWithoutBlend();

    // The texture's own picture when the quad is upright on whole pixels, the texture's size, with the
    // texture's corners at its corners: each pixel centre then samples its texel's centre.
    double left = c[0].x, top = c[0].y, right = c[0].x, bottom = c[0].y;
    for (const Corner& k : c) {
        left = std::min(left, k.x);
        right = std::max(right, k.x);
        top = std::min(top, k.y);
        bottom = std::max(bottom, k.y);
    }
    double x0, y0, x1, y1;
    if (!nearInteger(left, x0) || !nearInteger(top, y0) || !nearInteger(right, x1) || !nearInteger(bottom, y1) ||
        x1 - x0 != texture->width() || y1 - y0 != texture->height())
        return drawWithoutBlend();
    for (const Corner& k : c) {
        double rx, ry;
        if (!nearInteger(k.x, rx) || !nearInteger(k.y, ry) || (rx != x0 && rx != x1) || (ry != y0 && ry != y1))
            return drawWithoutBlend();
        // The texture's top left has to sit at the quad's top left; a mirrored or cropped picture
        // is drawn the ordinary way.
        if (k.u != (rx == x0 ? 0.0f : 1.0f) || k.v != (ry == y0 ? 0.0f : 1.0f)) return drawWithoutBlend();
    }
    const bool whole = x0 == 0 && y0 == 0 && x1 == width && y1 == height;
    if (whole && mDirect == texture && mDirectCleared) {
        // Drawn there already: no pass over the window.
        if (mCountPasses && mFullScreenPasses) --mFullScreenPasses;
        mClearPending = false;
        // The window already shows the scene, so the texture itself is not filled. It becomes the
        // candidate again, and the next frame can go the same way.
        mDirect = nullptr;
        mDirectCandidate = texture;
        return true;
    }
    if (whole)
        mClearPending = false;  // covered
    else
        flushClear();
    // Another texture's scene may still be standing on the window; it must be saved before the
    // copy overwrites it.
    drawSceneIntoTexture();
    if (!mBlitFramebuffer) glGenFramebuffers(1, &mBlitFramebuffer);
    mGL->bindFramebuffer(GL_READ_FRAMEBUFFER, mBlitFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           static_cast<GLTexture*>(texture)->id, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Row 0 of a render texture is the top of its picture; the window's rows go up.
    const auto h = static_cast<GLint>(height);
    // The destination is given from top to bottom in GL's upward rows. On a window 600 high, a
    // quad from 100 to 300 runs from 500 down to 300, which turns the texture's top row upward.
    glBlitFramebuffer(0, 0, texture->width(), texture->height(), GLint(x0), h - GLint(y0), GLint(x1), h - GLint(y1),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    mGL->bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (whole) mDirectCandidate = texture;
    return true;
}

// True when the three corners of each triangle have the same colour, so the colour can be passed
// flat. It also says false whenever the data cannot be checked, since smooth interpolation is
// right in every case.
bool GLRenderDevice::trianglesShareColor(uint32_t startIndex, uint32_t triangles, bool indexed) const {
    if (mKeepSmoothColor || triangles == 0) return false;
    auto* vb = static_cast<const GLVertexBuffer*>(mStream);
    auto* ib = static_cast<const GLIndexBuffer*>(mIndices);
    if (!vb || mStride < 16 || (indexed && !ib)) return false;
    const uint64_t corners = uint64_t(triangles) * 3;
    if (indexed && uint64_t(startIndex) + corners > ib->count()) return false;
    const uint8_t* vertices = vb->data();
    const uint64_t vertexCount = vb->byteSize() / mStride;
    const uint16_t* indices = indexed ? ib->data() + startIndex : nullptr;
    auto colorAt = [&](uint64_t corner, uint32_t& color) {
        // Indexed corners go through the index buffer and the base vertex; the others simply count
        // on from the first vertex.
        const uint64_t vertex = indexed ? uint64_t(mBaseVertex) + indices[corner] : uint64_t(startIndex) + corner;
        if (vertex >= vertexCount) return false;
        std::memcpy(&color, vertices + vertex * mStride + 12, 4);
        return true;
    };
    for (uint64_t corner = 0; corner < corners; corner += 3) {
        uint32_t a, b, c;
        if (!colorAt(corner, a) || !colorAt(corner + 1, b) || !colorAt(corner + 2, c) || a != b || a != c) return false;
    }
    return true;
}

// Everything a draw needs, in order: first the waiting clear and any copy out of the window, which
// rebind framebuffers, then tests, vertices, program, uniforms and textures, and the clip last. A
// scissor set earlier would cut those clears and copies.
void GLRenderDevice::prepareDraw(uint32_t verticesNeeded, bool flatColor) {
    flushClear();
    if (mDirect) {
        // The texture is wanted as a picture, its stencil or depth is used, the window is drawn beside it,
        // or it is drawn on before its clear.
        const bool onDirect = mTarget == mDirect->surface();
        // Only a texture that was cleared, is not sampled and is drawn without depth or stencil
        // can stay on the window. Drawing to the back buffer also ends it, because the window is
        // then wanted for its own picture.
        if (mTarget == mBackBuffer.get() || !mDirectCleared || mTextures[0] == mDirect || mTextures[1] == mDirect ||
            (onDirect && (state(RenderState::StencilEnable) || state(RenderState::ZEnable))))
            drawSceneIntoTexture();
    }
    // Whatever depth or stencil buffer the system gave the window is never tested: the device keeps the
    // window's own (the plan of the draw decided how it meets them).
    const bool onWindow = (mTarget == mBackBuffer.get() && !mOnStandIn) || (mDirect && mTarget == mDirect->surface());
    // Set afresh at each draw, because it depends on where drawing goes and not just on the render
    // state.
    mGL->enable(GLStateCache::Cap::StencilTest, !onWindow && state(RenderState::StencilEnable));
    mGL->enable(GLStateCache::Cap::DepthTest, !onWindow && state(RenderState::ZEnable));
    auto* vb = static_cast<GLVertexBuffer*>(mStream);
    QX_ASSERT(vb && mStride, "Nothing to draw from");
    QX_ASSERT(!vb->locked, "The vertex buffer is drawn from while locked");
    vb->upload(*mGL, verticesNeeded * mStride);

    const Matrix4 wvp = mTransforms[int(TransformState::World)] * mTransforms[int(TransformState::View)] *
                        mTransforms[int(TransformState::Projection)];
    // With the last column 0, 0, 0, 1 every vertex gets w = 1, and interpolation needs no
    // perspective correction.
    const bool affine = wvp.at(0, 3) == 0.0f && wvp.at(1, 3) == 0.0f && wvp.at(2, 3) == 0.0f && wvp.at(3, 3) == 1.0f;
    Program* p = mShader && mDistortion ? mDistortion.get() : fixedProgram(affine, flatColor);
    QX_ASSERT(p, "The render device's shader program cannot be made");
    mGL->useProgram(p->id);
    Program::Uniforms u;
    u.transform = wvp;
    u.targetWidth = float(mViewport.width);
    u.targetHeight = float(mViewport.height);
    u.textureTarget = mTargetIsTexture ? 1 : 0;
    // 8 is the number for Always, so the distortion shader's test passes everything while the
    // state is off.
    u.alphaFunc = state(RenderState::AlphaTestEnable) ? int(state(RenderState::AlphaFunc)) : 8;
    u.alphaRef = float(state(RenderState::AlphaRef) & 0xFF);
    p->apply(u);
    for (int unit = 0; unit < 2; ++unit)
        mGL->bindTexture(unit, mTextures[unit] ? static_cast<GLTexture*>(mTextures[unit])->id : 0);
    if (mDrawClip) {
        const PixelRect& c = *mDrawClip;
        mGL->enable(GLStateCache::Cap::ScissorTest, true);
        // The clip counts rows downward and GL upward: in a window 600 high, rows 100 to 300
        // become a box that starts at 300 and is 200 high.
        mGL->scissor(c.left, mViewport.height - c.bottom, c.right - c.left, c.bottom - c.top);
    }
}

namespace {

// What a GL stencil operation would leave in an 8-bit buffer, worked out on the CPU for the
// window's stencil, which exists as values only. It has to agree with stencilOp above.
uint8_t stencilAfter(uint32_t op, uint8_t value, uint8_t ref) {
    switch (static_cast<StencilOp>(op)) {
        case StencilOp::Zero:
            return 0;
        case StencilOp::Replace:
            return ref;
        case StencilOp::IncrSat:
            return value == 0xFF ? value : uint8_t(value + 1);
        case StencilOp::DecrSat:
            return value == 0 ? value : uint8_t(value - 1);
        case StencilOp::Invert:
            return uint8_t(~value);
        default:
            return value;
    }
}

}  // namespace

GLRenderDevice::StencilPlan GLRenderDevice::planWindowStencil(PrimitiveType type, bool indexed, uint32_t first,
                                                              uint32_t primitives, uint32_t minIndex,
                                                              uint32_t numVertices, PixelRect& clip) {
    // A render texture's own buffers, and the stand-in's, are real.
    if (mTarget != mBackBuffer.get() || mOnStandIn) return StencilPlan::Draw;
    // Depth is not modelled at all, so any depth test needs a real buffer.
    if (state(RenderState::ZEnable)) return StencilPlan::StandIn;
    if (!state(RenderState::StencilEnable)) return StencilPlan::Draw;
    if (!mWindowStencil.known || mShader || mKeepStencilBuffer) return StencilPlan::StandIn;

    const WindowStencil& now = mWindowStencil;
    const uint32_t func = state(RenderState::StencilFunc);
    const auto ref = uint8_t(state(RenderState::StencilRef) & 0xFF);
    const auto readMask = uint8_t(state(RenderState::StencilMask) & 0xFF);
    const auto writeMask = uint8_t(state(RenderState::StencilWriteMask) & 0xFF);
    // D3D compares the reference with the buffer: "less" passes where ref < stencil.
    auto passes = [&](uint8_t v) { return alphaPasses(func, ref & readMask, v & readMask); };
    // What a covered pixel holding v holds after the draw (no depth test on the window: no depth fail).
    auto after = [&](uint8_t v) {
        const uint32_t op = state(passes(v) ? RenderState::StencilPass : RenderState::StencilFail);
        // Bits outside the write mask keep their old value: with mask 0x0F, replacing 0xA3 by 0x01
        // leaves 0xA1.
        return uint8_t((stencilAfter(op, v, ref) & writeMask) | (v & ~writeMask));
    };
    const bool twoValues = !now.rect.empty() && now.inside != now.outside;
    // Tested only on values that are really present; a change to a value no pixel holds does not
    // count.
    const bool changes = after(now.outside) != now.outside || (twoValues && after(now.inside) != now.inside);
    const bool colourWrites = state(RenderState::ColorWriteEnable) != 0;
    if (changes) {
        // A mask drawn: one upright quad whose every fragment reaches the stencil, and no colour with it.
        PixelRect covered;
        if (colourWrites || type != PrimitiveType::TriangleList || !indexed || primitives != 2 ||
            !uprightQuadPixels(first, covered) || !alphaTestPassesAll(minIndex, numVertices))
            return StencilPlan::StandIn;
        if (covered.empty()) return StencilPlan::Skip;
        // One value everywhere so far: the quad's rectangle gets the new one. If there were two
        // already, only a quad on exactly the same pixels fits the description, and it changes the
        // inside.
        if (!twoValues) {
            mWindowStencil = WindowStencil{true, now.outside, after(now.outside), covered};
        } else if (covered == now.rect) {
            mWindowStencil.inside = after(now.inside);
        } else {
            return StencilPlan::StandIn;
        }
        // Equal values need no rectangle, and dropping it lets a later quad start a new one
        // anywhere.
        if (mWindowStencil.inside == mWindowStencil.outside) mWindowStencil.rect = {};
        return StencilPlan::Skip;
    }
    if (!colourWrites) return StencilPlan::Skip;  // nothing drawn, nothing kept
    const bool outside = passes(now.outside), inside = twoValues ? passes(now.inside) : outside;
    if (outside && inside) return StencilPlan::Draw;
    if (!outside && !inside) return StencilPlan::Skip;
    if (inside) {
        clip = now.rect;
        return StencilPlan::Clip;
    }
    return StencilPlan::StandIn;  // everywhere but a rectangle: no box holds it
}

// Positions of a quad's six corners in target pixels, rows going down. With asShaded they are
// where the rasteriser will put them; without it, they lack the half-pixel shift. False if an
// index or vertex lies outside its buffer or a corner is not in front of the eye.
bool GLRenderDevice::quadCorners(uint32_t startIndex, bool asShaded, double xs[6], double ys[6]) const {
    auto* ib = static_cast<const GLIndexBuffer*>(mIndices);
    auto* vb = static_cast<const GLVertexBuffer*>(mStream);
    if (!ib || !vb || mStride < 12 || size_t(startIndex) + 6 > ib->count()) return false;
    const Matrix4 wvp = mTransforms[int(TransformState::World)] * mTransforms[int(TransformState::View)] *
                        mTransforms[int(TransformState::Projection)];
    const double width = mViewport.width, height = mViewport.height;
    for (int k = 0; k < 6; ++k) {
        const uint64_t index = uint64_t(mBaseVertex) + ib->data()[startIndex + k];
        if ((index + 1) * mStride > vb->byteSize()) return false;
        float p[3];
        std::memcpy(p, vb->data() + index * mStride, sizeof p);
        double out[4];
        for (int col = 0; col < 4; ++col) {
            out[col] = double(p[0]) * wvp.at(0, col) + double(p[1]) * wvp.at(1, col) + double(p[2]) * wvp.at(2, col) +
                       wvp.at(3, col);
        }
        if (!(out[3] > 0.0)) return false;
        xs[k] = (out[0] / out[3] + 1.0) * 0.5 * width;
        ys[k] = (1.0 - out[1] / out[3]) * 0.5 * height;
        if (asShaded) {
            // As the vertex shader places it (half a pixel right and down), on the rasteriser's grid of
            // 1/256 pixel.
            xs[k] = std::round((xs[k] + 0.5) * 256.0) / 256.0;
            ys[k] = std::round((ys[k] + 0.5) * 256.0) / 256.0;
        }
    }
    return true;
}

// The pixels an upright quad covers, with right and bottom exclusive. False means the shape is
// something else; an upright quad that covers no pixel gives true and an empty rectangle.
bool GLRenderDevice::uprightQuadPixels(uint32_t startIndex, PixelRect& covered) const {
    double xs[6], ys[6];
    if (!quadCorners(startIndex, true, xs, ys)) return false;
    const double width = mViewport.width, height = mViewport.height;
    const double left = *std::min_element(xs, xs + 6), right = *std::max_element(xs, xs + 6);
    const double top = *std::min_element(ys, ys + 6), bottom = *std::max_element(ys, ys + 6);
    // Upright: every corner on a side, and the two triangles meet along a diagonal (each has three of
    // the four corners, together all four).
    unsigned seen[2] = {0, 0};
    for (int k = 0; k < 6; ++k) {
        // Exact comparison is fine because quadCorners has rounded the positions to a grid of
        // 1/256 pixel.
        if ((xs[k] != left && xs[k] != right) || (ys[k] != top && ys[k] != bottom)) return false;
        // Each corner has its own bit: top left 1, top right 2, bottom left 4, bottom right 8.
        // Triangles with 1 + 2 + 4 = 7 and 2 + 4 + 8 = 14 have three corners each and together all
        // four.
        seen[k / 3] |= 1u << ((xs[k] == right ? 1 : 0) | (ys[k] == bottom ? 2 : 0));
    }
    auto bits = [](unsigned v) { return __builtin_popcount(v); };
    if (bits(seen[0]) != 3 || bits(seen[1]) != 3 || (seen[0] | seen[1]) != 0xF) return false;
    // A pixel is covered where its centre is inside. A centre on an edge is inside on the left edge and,
    // the window's rows going up in GL, on the lower edge as it shows.
    auto column = [](double edge) { return int(std::ceil(edge - 0.5)); };
    auto row = [](double edge) { return int(std::floor(edge + 0.5)); };
    covered.left = std::clamp(column(left), 0, int(width));
    covered.right = std::clamp(column(right), 0, int(width));
    covered.top = std::clamp(row(top), 0, int(height));
    covered.bottom = std::clamp(row(bottom), 0, int(height));
    // One form for all empty results, whatever the edges were.
    if (covered.empty()) covered = {};
    return true;
}

// Whether no fragment of the draw can be held back by the alpha test. planWindowStencil needs this
// certainty, because a discarded fragment would leave a hole in the stencil rectangle.
bool GLRenderDevice::alphaTestPassesAll(uint32_t minIndex, uint32_t numVertices) const {
    if (!state(RenderState::AlphaTestEnable)) return true;
    const uint32_t func = state(RenderState::AlphaFunc), ref = state(RenderState::AlphaRef) & 0xFF;
    // Each comparison is monotone or singles out the reference: 0, the reference and 255 decide.
    if (alphaPasses(func, 0, ref) && alphaPasses(func, ref, ref) && alphaPasses(func, 255, ref)) return true;
    // Opaque is the only alpha that can be proved below, so if 255 fails there is nothing left to
    // try.
    if (!alphaPasses(func, 255, ref)) return false;
    // Else every fragment must be opaque: the alpha stage of opaque texels and opaque vertices.
    auto* texture = static_cast<const GLTexture*>(mTextures[0]);
    // Without a texture the shader uses a texel of all ones, which is opaque.
    const bool texelsOpaque = !texture || texture->opaque;
    const bool verticesOpaque = this->verticesOpaque(minIndex, numVertices);
    const uint32_t* s0 = mStageStates[0];
    auto opaqueArg = [&](uint32_t a) { return a == value(TextureArg::Texture) ? texelsOpaque : verticesOpaque; };
    const uint32_t op = s0[int(TextureStageState::AlphaOp)];
    const bool a1 = opaqueArg(s0[int(TextureStageState::AlphaArg1)]);
    const bool a2 = opaqueArg(s0[int(TextureStageState::AlphaArg2)]);
    if (op == value(TextureOp::Modulate)) return a1 && a2;
    if (op == value(TextureOp::SelectArg1)) return a1;
    if (op == value(TextureOp::SelectArg2)) return a2;
    return verticesOpaque;  // any other stage passes the vertex colour on
}

// Moves the back buffer into a framebuffer with a real depth and stencil buffer, bringing along
// the colour, the noted stencil and a waiting depth clear. Drawing stays there until present
// copies the colour back.
void GLRenderDevice::enterStandIn() {
    if (mOnStandIn) return;
    drawSceneIntoTexture();  // a render texture drawn on the window takes its picture back first
    const GLsizei w = mBackBuffer->width(), h = mBackBuffer->height();
    // Made at the first need, at the size of the back buffer, and kept across frames; reset
    // deletes it because the size may change.
    if (!mStandIn) {
        glGenRenderbuffers(1, &mStandInColor);
        glBindRenderbuffer(GL_RENDERBUFFER, mStandInColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glGenRenderbuffers(1, &mStandInDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, mStandInDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &mStandIn);
        mGL->bindFramebuffer(GL_FRAMEBUFFER, mStandIn);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mStandInColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, mStandInDepth);
        QX_ASSERT(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE,
                  "The window's stand-in cannot be drawn into");
    }
    // GL clears and blits obey the scissor, so it has to be off for the whole surface to be
    // filled.
    mGL->enable(GLStateCache::Cap::ScissorTest, false);
    mGL->bindFramebuffer(GL_DRAW_FRAMEBUFFER, mStandIn);
    if (mClearPending) {
        // The window's picture is to be cleared anyway: clear the stand-in instead of copying.
        mClearPending = false;
        mGL->colorMask(true, true, true, true);
        mGL->clearColor(mPendingClearArgb);
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        mGL->bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (mWindowStencil.known) {
        // What the device kept becomes the buffer's: its outside everywhere, then its rectangle.
        mGL->stencilMask(0xFF);
        mGL->clearStencil(mWindowStencil.outside);
        glClear(GL_STENCIL_BUFFER_BIT);
        if (!mWindowStencil.rect.empty()) {
            const PixelRect& r = mWindowStencil.rect;
            mGL->enable(GLStateCache::Cap::ScissorTest, true);
            // The scissor limits the second clear to the rectangle, with its rows turned to GL's
            // upward count.
            mGL->scissor(r.left, h - r.bottom, r.right - r.left, r.bottom - r.top);
            mGL->clearStencil(mWindowStencil.inside);
            glClear(GL_STENCIL_BUFFER_BIT);
            mGL->enable(GLStateCache::Cap::ScissorTest, false);
        }
        mWindowStencil.known = false;
    }
    if (mWindowDepthPending) {
        mWindowDepthPending = false;
        mGL->depthMask(true);
        mGL->clearDepth(mWindowDepthValue);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    applyState(RenderState::ColorWriteEnable);
    applyState(RenderState::ZWriteEnable);
    applyState(RenderState::StencilWriteMask);
    // Set before binding, since bindTarget looks at it to choose the framebuffer for the back
    // buffer.
    mOnStandIn = true;
    bindTarget(mTarget, mDepth);
}

// Copies only the colour to the window. Depth and stencil stay in their renderbuffers, so a later
// entry without a clear in between finds them as they were.
void GLRenderDevice::leaveStandIn() {
    if (!mOnStandIn) return;
    mOnStandIn = false;
    const GLsizei w = mBackBuffer->width(), h = mBackBuffer->height();
    mGL->enable(GLStateCache::Cap::ScissorTest, false);
    mGL->bindFramebuffer(GL_READ_FRAMEBUFFER, mStandIn);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    mGL->bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    bindTarget(mTarget, mDepth);
}

// Drops the contents without copying them. The cache is told that the framebuffer is gone, and a
// caller that goes on drawing must bind a target again, as reset does.
void GLRenderDevice::deleteStandIn() {
    mOnStandIn = false;
    if (!mStandIn) return;
    glDeleteFramebuffers(1, &mStandIn);
    mGL->framebufferDeleted(mStandIn);
    glDeleteRenderbuffers(1, &mStandInColor);
    glDeleteRenderbuffers(1, &mStandInDepth);
    mStandIn = mStandInColor = mStandInDepth = 0;
}

void GLRenderDevice::drawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                          uint32_t startIndex, uint32_t primitiveCount) {
    QX_ASSERT(mIndices, "No index buffer is set");
    // False means the draw is already dealt with: it was recorded in the kept stencil or could not
    // have changed a pixel.
    if (!meetWindowStencil(type, true, startIndex, primitiveCount, minIndex, numVertices)) return;
    drawIndexed(type, minIndex, numVertices, startIndex, primitiveCount);
    endClip();
}

// Carries out the plan for the window's stencil before a draw. After a true result the caller must
// draw and then call endClip, which removes the clip this may have set.
bool GLRenderDevice::meetWindowStencil(PrimitiveType type, bool indexed, uint32_t first, uint32_t primitives,
                                       uint32_t minIndex, uint32_t numVertices) {
    PixelRect clip;
    switch (planWindowStencil(type, indexed, first, primitives, minIndex, numVertices, clip)) {
        case StencilPlan::Skip:
            return false;
        case StencilPlan::StandIn:
            enterStandIn();
            break;
        case StencilPlan::Clip:
            mDrawClip = clip;  // set by prepareDraw, after the clears and copies it may make first
            break;
        case StencilPlan::Draw:
            break;
    }
    return true;
}

// The scissor is on only during a clipped draw. Leaving it on would cut off later clears and
// copies.
void GLRenderDevice::endClip() {
    if (!mDrawClip) return;
    mGL->enable(GLStateCache::Cap::ScissorTest, false);
    mDrawClip.reset();
}

// Tries the cheapest way first: a copy to the window, then a draw without blending or alpha test
// when each fragment is known to be opaque, then the plain draw.
void GLRenderDevice::drawIndexed(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                 uint32_t primitiveCount) {
    if (mCountPasses && type == PrimitiveType::TriangleList) countFullScreenQuads(startIndex, primitiveCount / 2);
    if (type == PrimitiveType::TriangleList && primitiveCount == 2 && drawOpaqueWindowQuad(startIndex)) return;
    const bool opaque = type == PrimitiveType::TriangleList && drawsOpaque(minIndex, numVertices);
    // An opaque upright quad over the whole window hides the clear waiting for it.
    if (opaque && mClearPending && mTarget == mBackBuffer.get() && !state(RenderState::StencilEnable) &&
        state(RenderState::ColorWriteEnable) == 0xF && coversTarget(startIndex))
        mClearPending = false;
    const uint32_t keptTest = state(RenderState::AlphaTestEnable);
    // Like the blending below, the test has no effect on opaque fragments. Changing the table is
    // enough, since prepareDraw picks the program from it; the value is put back straight after.
    if (opaque) mStates[int(RenderState::AlphaTestEnable)] = 0;
    prepareDraw(mBaseVertex + minIndex + numVertices,
                type == PrimitiveType::TriangleList && trianglesShareColor(startIndex, primitiveCount, true));
    mStates[int(RenderState::AlphaTestEnable)] = keptTest;
    const bool blend = opaque && state(RenderState::AlphaBlendEnable) != 0;
    if (blend) mGL->enable(GLStateCache::Cap::Blend, false);
    const GLenum mode = type == PrimitiveType::LineList ? GL_LINES : GL_TRIANGLES;
    const uint32_t per = type == PrimitiveType::LineList ? 2 : 3;
    for (uint32_t done = 0; done < primitiveCount;) {
        // A large draw may be split in two so that the mid-frame flush falls inside it. Each part
        // starts at the index where the one before it ended, so the order of primitives stays the
        // same.
        const uint32_t part = primitivesBeforeHandOver(primitiveCount - done);
        glDrawElementsBaseVertex(mode, static_cast<GLsizei>(part * per), GL_UNSIGNED_SHORT,
                                 reinterpret_cast<void*>((uintptr_t(startIndex) + uintptr_t(done) * per) * 2),
                                 static_cast<GLint>(mBaseVertex));
        done += part;
        noteDrawn(part);
    }
    if (blend) mGL->enable(GLStateCache::Cap::Blend, true);
}

bool GLRenderDevice::drawsOpaque(uint32_t minIndex, uint32_t numVertices) const {
    // Opaque texels times opaque vertices, blended over or copied: every fragment is its source.
    auto* texture = static_cast<const GLTexture*>(mTextures[0]);
    // Relies on the flag the texture set at its last upload, so render textures, which are not
    // uploaded, do not qualify here.
    if (mShader || !texture || !texture->opaque || mTarget == nullptr) return false;
    const uint32_t* s0 = mStageStates[0];
    const uint32_t tex = value(TextureArg::Texture), diffuse = value(TextureArg::Diffuse);
    const uint32_t a1 = s0[int(TextureStageState::AlphaArg1)], a2 = s0[int(TextureStageState::AlphaArg2)];
    if (s0[int(TextureStageState::AlphaOp)] != value(TextureOp::Modulate) ||
        !((a1 == tex && a2 == diffuse) || (a1 == diffuse && a2 == tex)))
        return false;
    const uint32_t src = state(RenderState::SrcBlend), dst = state(RenderState::DestBlend);
    if (state(RenderState::AlphaBlendEnable) && !(src == value(Blend::SrcAlpha) && dst == value(Blend::InvSrcAlpha)) &&
        !(src == value(Blend::One) && dst == value(Blend::Zero)))
        return false;
    if (state(RenderState::AlphaTestEnable) &&
        !alphaPasses(state(RenderState::AlphaFunc), 255, state(RenderState::AlphaRef) & 0xFF))
        return false;
    // Checked last because it walks the vertices, while the tests before it only compare states.
    return numVertices != 0 && verticesOpaque(minIndex, numVertices);
}

// Reads the colour at byte 12 of each vertex, whose top byte is alpha. A range outside the buffer
// counts as not opaque, which merely leaves blending on.
bool GLRenderDevice::verticesOpaque(uint32_t minIndex, uint32_t numVertices) const {
    auto* vb = static_cast<const GLVertexBuffer*>(mStream);
    if (!vb || mStride < 16) return false;
    const uint64_t first = uint64_t(mBaseVertex) + minIndex;
    if ((first + numVertices) * mStride > vb->byteSize()) return false;
    for (uint64_t v = first; v < first + numVertices; ++v) {
        uint32_t color;
        std::memcpy(&color, vb->data() + v * mStride + 12, 4);
        if ((color >> 24) != 0xFF) return false;
    }
    return true;
}

// Used to drop a waiting clear, so any doubt must give false: a wrong yes would leave old pixels
// showing.
bool GLRenderDevice::coversTarget(uint32_t startIndex) const {
    double xs[6], ys[6];
    if (!quadCorners(startIndex, false, xs, ys)) return false;
    const double width = mViewport.width, height = mViewport.height;
    // Upright: every corner on the left or right edge and on the top or bottom edge, beyond the target's.
    for (int k = 0; k < 6; ++k) {
        if (!((xs[k] <= 0.0 || xs[k] >= width) && (ys[k] <= 0.0 || ys[k] >= height))) return false;
    }
    double left = xs[0], right = xs[0], top = ys[0], bottom = ys[0];
    for (int k = 1; k < 6; ++k) {
        left = std::min(left, xs[k]);
        right = std::max(right, xs[k]);
        top = std::min(top, ys[k]);
        bottom = std::max(bottom, ys[k]);
    }
    // Each corner lies beyond some edge by now, but all of them could be beyond the same one; the
    // extent shows that the quad really spans the target.
    return left <= 0.0 && right >= width && top <= 0.0 && bottom >= height;
}

// The counterpart without indices. It has no quad shortcuts, but meets the window's stencil and
// splits for the flush in the same way.
void GLRenderDevice::drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    const uint32_t per = type == PrimitiveType::LineList ? 2 : 3;
    if (!meetWindowStencil(type, false, startVertex, primitiveCount, startVertex, primitiveCount * per)) return;
    prepareDraw(startVertex + primitiveCount * per,
                type == PrimitiveType::TriangleList && trianglesShareColor(startVertex, primitiveCount, false));
    const GLenum mode = type == PrimitiveType::LineList ? GL_LINES : GL_TRIANGLES;
    for (uint32_t done = 0; done < primitiveCount;) {
        const uint32_t part = primitivesBeforeHandOver(primitiveCount - done);
        glDrawArrays(mode, static_cast<GLint>(startVertex + done * per), static_cast<GLsizei>(part * per));
        done += part;
        noteDrawn(part);
    }
    endClip();
}

// Only counts and changes no drawing. A quad that comes within one pixel of all four sides is
// counted, and drawOpaqueWindowQuad takes it back if it turns out to need no pass.
void GLRenderDevice::countFullScreenQuads(uint32_t startIndex, uint32_t quads) {
    auto* ib = static_cast<GLIndexBuffer*>(mIndices);
    auto* vb = static_cast<GLVertexBuffer*>(mStream);
    if (!ib || !vb || mStride < 16) return;
    const Matrix4 wvp = mTransforms[int(TransformState::World)] * mTransforms[int(TransformState::View)] *
                        mTransforms[int(TransformState::Projection)];
    const double width = mViewport.width, height = mViewport.height;
    for (uint32_t q = 0; q < quads; ++q) {
        const size_t first = size_t(startIndex) + size_t(q) * 6;
        if (first + 6 > ib->count()) return;
        double left = 1e30, right = -1e30, top = 1e30, bottom = -1e30;
        bool placed = true;
        for (size_t k = 0; k < 6 && placed; ++k) {
            const uint64_t index = uint64_t(mBaseVertex) + ib->data()[first + k];
            if ((index + 1) * mStride > vb->byteSize()) return;
            float p[3];
            std::memcpy(p, vb->data() + index * mStride, sizeof p);
            double out[4];
            for (int col = 0; col < 4; ++col) {
                out[col] = double(p[0]) * wvp.at(0, col) + double(p[1]) * wvp.at(1, col) +
                           double(p[2]) * wvp.at(2, col) + wvp.at(3, col);
            }
            // A corner that is not in front of the eye has no place on the screen; it ends the
            // walk, and the quad is not counted.
            placed = out[3] > 0.0;
            const double x = (out[0] / out[3] + 1.0) * 0.5 * width, y = (1.0 - out[1] / out[3]) * 0.5 * height;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        if (placed && left <= 1.0 && top <= 1.0 && right >= width - 1.0 && bottom >= height - 1.0) ++mFullScreenPasses;
    }
}

// With the flush due at 5000 and 4900 drawn, a draw of 300 gives 100 first and the remaining 200
// after the flush. Once the mark is 0 or passed, the draw stays whole, and the result is above
// zero whenever the request is, so the callers' loops end.
uint32_t GLRenderDevice::primitivesBeforeHandOver(uint32_t primitives) const {
    if (mHandOverAt <= mFramePrimitives) return primitives;
    return uint32_t(std::min<uint64_t>(primitives, mHandOverAt - mFramePrimitives));
}

void GLRenderDevice::noteDrawn(uint32_t primitives) {
    mFramePrimitives += primitives;
    if (mHandOverAt == 0 || mFramePrimitives < mHandOverAt) return;
    // A flush starts the rasteriser on what is drawn so far while the rest is still sent.
    glFlush();
    // Back to 0, so there is at most one such flush until beginScene sets a new mark.
    mHandOverAt = 0;
}

// Returns the pixels row by row from the top. An empty size or a null surface gives an early
// return, and a surface that is neither the back buffer nor a render texture leaves the result
// zeroed.
std::vector<uint32_t> GLRenderDevice::readPixels(Surface* surface, int x, int y, int width, int height) {
    std::vector<uint32_t> pixels(size_t(width > 0 ? width : 0) * (height > 0 ? height : 0));
    if (pixels.empty() || !surface) return pixels;
    // The waiting clear and a scene still standing on the window are settled first, so that both
    // the window and the texture hold what was drawn to them.
    flushClear();
    drawSceneIntoTexture();
    GLuint temporary = 0;
    if (surface == mBackBuffer.get()) {
        mGL->bindFramebuffer(GL_READ_FRAMEBUFFER, mOnStandIn ? mStandIn : 0);
        glReadBuffer(mOnStandIn ? GL_COLOR_ATTACHMENT0 : GL_BACK);
        // GL counts rows from the bottom: 20 rows from y = 10 on a surface 600 high start at 570.
        glReadPixels(x, surface->height() - y - height, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     pixels.data());
        // GL's rows go up; ours go down.
        for (int r = 0; r < height / 2; ++r) {
            // Swaps rows from the outside in; with an odd height the middle one stays in place.
            std::swap_ranges(pixels.begin() + size_t(r) * width, pixels.begin() + size_t(r + 1) * width,
                             pixels.begin() + size_t(height - 1 - r) * width);
        }
    } else if (auto* colour = dynamic_cast<GLColorSurface*>(surface)) {
        glGenFramebuffers(1, &temporary);
        mGL->bindFramebuffer(GL_READ_FRAMEBUFFER, temporary);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour->texture, 0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        // The top row of a render texture is its row 0, so y is used as it is and nothing has to
        // be turned over.
        glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    }
    if (temporary) {
        glDeleteFramebuffers(1, &temporary);
        mGL->framebufferDeleted(temporary);
    }
    // Back to the target in force.
    bindTarget(mTarget, mDepth);
    return pixels;
}

}  // namespace QX::Platform
