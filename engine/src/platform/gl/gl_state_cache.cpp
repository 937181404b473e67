// Sends a piece of GL state only when it differs from what was last sent.
#include "platform/gl/gl_state_cache.h"

namespace QX::Platform {

namespace {

// True when the cached value differs (or is unknown): it then takes the new one.
template <typename T, typename U>
bool changes(std::optional<T>& cached, const U& wanted) {
    // An empty cache entry never equals a wanted value, so the first call after invalidation is
    // sent. The new value is recorded here, before GL has it, so a caller that gets true must make
    // the GL call.
    if (cached && *cached == wanted) return false;
    cached = wanted;
    return true;
}

GLenum capName(GLStateCache::Cap cap) {
    switch (cap) {
        case GLStateCache::Cap::Blend:
            return GL_BLEND;
        case GLStateCache::Cap::DepthTest:
            return GL_DEPTH_TEST;
        case GLStateCache::Cap::StencilTest:
            return GL_STENCIL_TEST;
        case GLStateCache::Cap::CullFace:
            return GL_CULL_FACE;
        default:
            // ScissorTest lands here. Count would too, but it is no capability: it only sizes
            // mCaps and must not be passed to enable.
            return GL_SCISSOR_TEST;
    }
}

}  // namespace

void GLStateCache::bindFramebuffer(GLenum target, GLuint framebuffer) {
    if (target == GL_FRAMEBUFFER) {
        // Both bindings must match before the call can be dropped. With 5 bound for drawing and 7
        // for reading, binding 5 to GL_FRAMEBUFFER still goes out, because reading has to move to
        // 5.
        if (mDrawFramebuffer == framebuffer && mReadFramebuffer == framebuffer) return;
        mDrawFramebuffer = mReadFramebuffer = framebuffer;
    } else if (!changes(target == GL_READ_FRAMEBUFFER ? mReadFramebuffer : mDrawFramebuffer, framebuffer)) {
        return;
    }
    glBindFramebuffer(target, framebuffer);
}

void GLStateCache::viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (changes(mViewport, Box{x, y, width, height})) glViewport(x, y, width, height);
}

void GLStateCache::scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (changes(mScissor, Box{x, y, width, height})) glScissor(x, y, width, height);
}

void GLStateCache::enable(Cap cap, bool on) {
    if (!changes(mCaps[static_cast<int>(cap)], on)) return;
    on ? glEnable(capName(cap)) : glDisable(capName(cap));
}

void GLStateCache::blendFunc(GLenum src, GLenum dst) {
    if (changes(mBlendFunc, std::pair(src, dst))) glBlendFunc(src, dst);
}

void GLStateCache::depthFunc(GLenum func) {
    if (changes(mDepthFunc, func)) glDepthFunc(func);
}

void GLStateCache::depthMask(bool on) {
    if (changes(mDepthMask, on)) glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void GLStateCache::colorMask(bool r, bool g, bool b, bool a) {
    // One bit for each channel lets the four flags be compared as one value: colour without alpha
    // is 1 + 2 + 4 = 7, all four give 15.
    const uint8_t bits = uint8_t((r ? 1 : 0) | (g ? 2 : 0) | (b ? 4 : 0) | (a ? 8 : 0));
    if (changes(mColorMask, bits)) glColorMask(r, g, b, a);
}

void GLStateCache::stencilMask(GLuint mask) {
    if (changes(mStencilMask, mask)) glStencilMask(mask);
}

void GLStateCache::stencilFunc(GLenum func, GLint ref, GLuint mask) {
    if (changes(mStencilFunc, Triple{func, ref, mask})) glStencilFunc(func, ref, mask);
}

void GLStateCache::stencilOp(GLenum fail, GLenum zFail, GLenum pass) {
    // Triple's middle field is signed to suit the stencil reference, so zFail is cast for the
    // comparison only.
    if (changes(mStencilOp, Triple{fail, GLint(zFail), pass})) glStencilOp(fail, zFail, pass);
}

void GLStateCache::polygonMode(GLenum mode) {
    // A core profile accepts no face but GL_FRONT_AND_BACK here.
    if (changes(mPolygonMode, mode)) glPolygonMode(GL_FRONT_AND_BACK, mode);
}

void GLStateCache::frontFace(GLenum mode) {
    if (changes(mFrontFace, mode)) glFrontFace(mode);
}

void GLStateCache::cullFace(GLenum mode) {
    if (changes(mCullFace, mode)) glCullFace(mode);
}

void GLStateCache::clearColor(uint32_t argb) {
    if (!changes(mClearColor, argb)) return;
    // 0x80FF4000 gives red 1.0, green 64/255, blue 0 and alpha 128/255.
    glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                 ((argb >> 24) & 0xFF) / 255.0f);
}

void GLStateCache::clearDepth(float depth) {
    if (changes(mClearDepth, depth)) glClearDepth(depth);
}

void GLStateCache::clearStencil(GLint stencil) {
    if (changes(mClearStencil, stencil)) glClearStencil(stencil);
}

void GLStateCache::useProgram(GLuint program) {
    if (changes(mProgram, program)) glUseProgram(program);
}

void GLStateCache::activeTexture(int unit) {
    if (changes(mActiveUnit, unit)) glActiveTexture(GLenum(GL_TEXTURE0 + unit));
}

void GLStateCache::bindTexture(int unit, GLuint texture) {
    // A hit returns without touching the active unit, so callers cannot count on `unit` being
    // active afterwards.
    if (mTextures[unit] == texture) return;
    activeTexture(unit);
    mTextures[unit] = texture;
    glBindTexture(GL_TEXTURE_2D, texture);
}

void GLStateCache::editTexture(GLuint texture) {
    // Needed although bindTexture also activates: when the texture is already bound on this unit,
    // bindTexture returns early, and the caller's texture calls would reach whatever unit was last
    // active.
    activeTexture(kEditUnit);
    bindTexture(kEditUnit, texture);
}

void GLStateCache::bindArrayBuffer(GLuint buffer) {
    if (changes(mArrayBuffer, buffer)) glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

void GLStateCache::bindElementBuffer(GLuint buffer) {
    // GL keeps this binding in the vertex array object, so the cached name holds only while the
    // same one stays bound.
    if (changes(mElementBuffer, buffer)) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
}

void GLStateCache::samplerFilters(int stage, GLuint sampler, GLint minFilter, GLint magFilter) {
    // Cached by stage, not by sampler name: the entry is right only while a stage keeps the same
    // sampler object.
    std::optional<std::pair<GLint, GLint>>& cached = mSamplerFilters[stage];
    if (!cached || cached->first != minFilter) glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    if (!cached || cached->second != magFilter) glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magFilter);
    cached = std::pair(minFilter, magFilter);
}

void GLStateCache::vertexFormat(GLuint buffer, GLsizei stride) {
    // glVertexAttribPointer captures the buffer bound at that moment, so this comes first. It also
    // precedes the early return, so the buffer is bound even when the format is unchanged.
    bindArrayBuffer(buffer);
    if (!changes(mVertexFormat, std::pair(buffer, stride))) return;
    glEnableVertexAttribArray(0);
    // A vertex starts with three position floats at 0, a four-byte colour at 12 and two floats at
    // 16, 24 bytes in all.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    // 0xAARRGGBB is B, G, R, A in memory.
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
}

void GLStateCache::textureDeleted(GLuint texture) {
    for (std::optional<GLuint>& bound : mTextures) {
        // Zero is what GL falls back to. If name 5 stayed cached and GL handed it out again,
        // bindTexture would skip the bind and the new texture would not be drawn.
        if (bound == texture) bound = 0u;
    }
}

void GLStateCache::bufferDeleted(GLuint buffer) {
    if (mArrayBuffer == buffer) mArrayBuffer = 0u;
    if (mElementBuffer == buffer) mElementBuffer = 0u;
    // The attributes still read the deleted buffer's storage; a new buffer of that name must set them again.
    if (mVertexFormat && mVertexFormat->first == buffer) mVertexFormat.reset();
}

void GLStateCache::framebufferDeleted(GLuint framebuffer) {
    // Zero is the window's own framebuffer, so a later bind of 0 is rightly skipped.
    if (mDrawFramebuffer == framebuffer) mDrawFramebuffer = 0u;
    if (mReadFramebuffer == framebuffer) mReadFramebuffer = 0u;
}

}  // namespace QX::Platform
