// What the render device last sent to GL for each piece of state it sets, so that a call goes out only
// when it changes what GL holds. Everything starts unknown; invalidate() makes it unknown again.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <optional>

namespace QX::Platform {

class GLStateCache {
public:
    // The capabilities the device switches.
    enum class Cap { Blend, DepthTest, StencilTest, CullFace, ScissorTest, Count };

    // After anything outside the cache may have changed GL's state (a new context, a reset).
    void invalidate() { *this = GLStateCache(); }

    // GL_FRAMEBUFFER binds both the draw and the read framebuffer.
    void bindFramebuffer(GLenum target, GLuint framebuffer);
    void viewport(GLint x, GLint y, GLsizei width, GLsizei height);
    void scissor(GLint x, GLint y, GLsizei width, GLsizei height);
    void enable(Cap cap, bool on);
    void blendFunc(GLenum src, GLenum dst);
    void depthFunc(GLenum func);
    void depthMask(bool on);
    void colorMask(bool r, bool g, bool b, bool a);
    void stencilMask(GLuint mask);
    void stencilFunc(GLenum func, GLint ref, GLuint mask);
    void stencilOp(GLenum fail, GLenum zFail, GLenum pass);
    void polygonMode(GLenum mode);
    void frontFace(GLenum mode);
    void cullFace(GLenum mode);
    void clearColor(uint32_t argb);
    void clearDepth(float depth);
    void clearStencil(GLint stencil);
    void useProgram(GLuint program);
    // Units 0 and 1 are drawn with; the active unit is left as it happens to be.
    void bindTexture(int unit, GLuint texture);
    // Binds on unit 2, kept for filling textures, and makes it active: texture calls then reach it.
    void editTexture(GLuint texture);
    void activeTexture(int unit);
    void bindArrayBuffer(GLuint buffer);
    void bindElementBuffer(GLuint buffer);
    void samplerFilters(int stage, GLuint sampler, GLint minFilter, GLint magFilter);
    // The three attributes read from `buffer` at `stride`; binds the buffer as the array buffer.
    void vertexFormat(GLuint buffer, GLsizei stride);

    // GL drops the bindings of a deleted object (and may hand its name out again).
    void textureDeleted(GLuint texture);
    void bufferDeleted(GLuint buffer);
    void framebufferDeleted(GLuint framebuffer);

    static constexpr int kUnits = 3;
    static constexpr int kEditUnit = 2;

private:
    struct Box {  // a viewport or a scissor box
        GLint x, y;
        GLsizei width, height;
        bool operator==(const Box&) const = default;
    };
    struct Triple {
        GLenum a;
        GLint b;
        GLuint c;
        bool operator==(const Triple&) const = default;
    };

    std::optional<GLuint> mDrawFramebuffer, mReadFramebuffer;
    std::optional<Box> mViewport, mScissor;
    std::array<std::optional<bool>, static_cast<int>(Cap::Count)> mCaps;
    std::optional<std::pair<GLenum, GLenum>> mBlendFunc;
    std::optional<GLenum> mDepthFunc;
    std::optional<bool> mDepthMask;
    std::optional<uint8_t> mColorMask;
    std::optional<GLuint> mStencilMask;
    std::optional<Triple> mStencilFunc;
    std::optional<Triple> mStencilOp;
    std::optional<GLenum> mPolygonMode, mFrontFace, mCullFace;
    std::optional<uint32_t> mClearColor;
    std::optional<float> mClearDepth;
    std::optional<GLint> mClearStencil;
    std::optional<GLuint> mProgram;
    std::optional<int> mActiveUnit;
    std::array<std::optional<GLuint>, kUnits> mTextures;
    std::optional<GLuint> mArrayBuffer, mElementBuffer;
    std::array<std::optional<std::pair<GLint, GLint>>, 2> mSamplerFilters;
    std::optional<std::pair<GLuint, GLsizei>> mVertexFormat;
};

}  // namespace QX::Platform
