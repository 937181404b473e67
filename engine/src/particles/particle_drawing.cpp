// Sprite calls of the particle code, through the sprite manager and the sprite's own operations.
#include "particles/particle_drawing.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/geometry.h"
#include "particles/particle.h"
#include "particles/particle_numbers.h"
#include "particles/particle_tail.h"
#include "render/render_data.h"
#include "render/render_system_dx8.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"

namespace QX {
namespace {

// The four vertices of one cell's quad from a pose's top left (x0, y0), centre (cx, cy) and scale, turned
// by a cosine and sine: the sums of the sprite's own transform, in the same order, for the same bits.
// The corners' base, depth and texture coordinates are loaded once for a run of quads.
class CellQuad {
public:
    CellQuad(const Vector2f base[4], const float z[4], const float u[4], const float v[4]) {
#if defined(__SSE2__)
        mBaseX = _mm_setr_ps(base[0].x, base[1].x, base[2].x, base[3].x);
        mBaseY = _mm_setr_ps(base[0].y, base[1].y, base[2].y, base[3].y);
        mZ = _mm_setr_ps(z[0], z[1], z[2], z[3]);
        const __m128 us = _mm_setr_ps(u[0], u[1], u[2], u[3]);
        const __m128 vs = _mm_setr_ps(v[0], v[1], v[2], v[3]);
        // Pairs each u with its v: mUV01 holds u0 v0 u1 v1 and mUV23 holds u2 v2 u3 v3, the order
        // in which a vertex stores them.
        mUV01 = _mm_unpacklo_ps(us, vs);
        mUV23 = _mm_unpackhi_ps(us, vs);
#else
        for (int k = 0; k < 4; ++k) {
            mBase[k] = base[k];
            mZ[k] = z[k];
            mU[k] = u[k];
            mV[k] = v[k];
        }
#endif
    }

    void turn(float cosA, float sinA) {
#if defined(__SSE2__)
        mCos = _mm_set1_ps(cosA);
        mSin = _mm_set1_ps(sinA);
#else
        mCos = cosA;
        mSin = sinA;
#endif
    }

    // The colour of the quads that follow.
    void tint(uint32_t color) {
#if defined(__SSE2__)
        // mTinted is needed beside the colour: mColor starts at 0, so a first tint of 0 would
        // otherwise match and leave the rows below unfilled.
        if (mTinted && color == mColor) return;
        // The rows that hold no position: depth, colour and texture coordinates of corners 1 and 3.
        const __m128 c = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(color)));
        // The cast above keeps the colour's bits without converting them to float. These two
        // become z0 c z1 c and z2 c z3 c.
        mZC01 = _mm_unpacklo_ps(mZ, c);
        mZC23 = _mm_unpackhi_ps(mZ, c);
        // Takes the upper halves of both: z1 c u1 v1 here, and z3 c u3 v3 for mRow5. Neither
        // depends on the position, so they are reused until the colour changes.
        mRow2 = _mm_movehl_ps(mUV01, mZC01);
        mRow5 = _mm_movehl_ps(mUV23, mZC23);
        mTinted = true;
#endif
        mColor = color;
    }

    // Into out and, when given, copy, in the colour last given to tint.
    void write(Vertex* out, Vertex* copy, float x0, float y0, float cx, float cy, float sx, float sy) const {
#if defined(__SSE2__)
        const __m128 px0 = _mm_set1_ps(x0), py0 = _mm_set1_ps(y0);
        const __m128 pcx = _mm_set1_ps(cx), pcy = _mm_set1_ps(cy);
        // Scale, move to the top left, then take off the centre. Float sums round at each step, so
        // regrouping them could change the last bits against the sprite's own transform.
        const __m128 dx = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(mBaseX, _mm_set1_ps(sx)), px0), pcx);
        const __m128 dy = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(mBaseY, _mm_set1_ps(sy)), py0), pcy);
        // The turn about the centre. With the centre at (105, 105) and a corner at dx = dy = -5,
        // cosine 0 and sine 1 give x = 0 + 5 + 105 = 110 and y = 0 - 5 + 105 = 100.
        const __m128 x = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(dx, mCos), _mm_mul_ps(dy, mSin)), pcx);
        const __m128 y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dy, mCos), _mm_mul_ps(dx, mSin)), pcy);
        // Interleaved as four vertices of x, y, z, colour, u, v: six stores of four lanes.
        const __m128 xy01 = _mm_unpacklo_ps(x, y), xy23 = _mm_unpackhi_ps(x, y);
        // The mask 0xE4 takes lanes 0 and 1 of the first operand and 2 and 3 of the second. The
        // first three rows thus read x0 y0 z0 c, u0 v0 x1 y1, z1 c u1 v1, and the other three
        // repeat this for corners 2 and 3.
        const __m128 rows[6] = {_mm_movelh_ps(xy01, mZC01), _mm_shuffle_ps(mUV01, xy01, 0xE4), mRow2,
                                _mm_movelh_ps(xy23, mZC23), _mm_shuffle_ps(mUV23, xy23, 0xE4), mRow5};
        // Six rows of 16 bytes are 96, so a vertex must be exactly 24 bytes. A field added to
        // Vertex stops the build here instead of shifting every later vertex.
        static_assert(sizeof(Vertex) * 4 == sizeof(rows));
        auto* to = reinterpret_cast<float*>(out);
        // Unaligned stores, since neither destination has to start on a 16-byte boundary.
        for (int r = 0; r < 6; ++r) _mm_storeu_ps(to + 4 * r, rows[r]);
        if (copy) {
            auto* again = reinterpret_cast<float*>(copy);
            for (int r = 0; r < 6; ++r) _mm_storeu_ps(again + 4 * r, rows[r]);
        }
#else
        float x[4], y[4];
        for (int k = 0; k < 4; ++k) {
            const float dx = (mBase[k].x * sx + x0) - cx;
            const float dy = (mBase[k].y * sy + y0) - cy;
            x[k] = dx * mCos - dy * mSin + cx;
            y[k] = dy * mCos + dx * mSin + cy;
        }
        for (int k = 0; k < 4; ++k) out[k] = Vertex{x[k], y[k], mZ[k], mColor, mU[k], mV[k]};
        if (copy) {
            for (int k = 0; k < 4; ++k) copy[k] = Vertex{x[k], y[k], mZ[k], mColor, mU[k], mV[k]};
        }
#endif
    }

private:
#if defined(__SSE2__)
    __m128 mBaseX, mBaseY, mZ, mUV01, mUV23;
    __m128 mCos = _mm_set1_ps(1.0f), mSin = _mm_setzero_ps();
    __m128 mZC01 = _mm_setzero_ps(), mZC23 = _mm_setzero_ps(), mRow2 = _mm_setzero_ps(), mRow5 = _mm_setzero_ps();
    bool mTinted = false;
#else
    Vector2f mBase[4];
    float mZ[4], mU[4], mV[4];
    float mCos = 1.0f, mSin = 0.0f;
#endif
    uint32_t mColor = 0;
};

}  // namespace

Sprite* createParticleSprite(const std::string& fileName, const std::string& tableName) {
    return SpriteManager<Sprite>::instance().createSprite(fileName, tableName, "default");
}

Sprite* copyParticleSprite(const Sprite& source) { return SpriteManager<Sprite>::instance().createSprite(source); }

void resetParticleSpriteGrid(Sprite& sprite) { sprite.recalculateGrid(); }

void particleSpriteFrame(const Sprite& sprite, float& width, float& height, float& left, float& top) {
    // front() of an empty vector is undefined, so a sprite without frames is answered before it is
    // reached.
    if (sprite.frames.empty()) {
        width = height = left = top = 0.0f;
        return;
    }
    const Rect& frame = sprite.frames.front();
    width = frame.right - frame.left;
    height = frame.bottom - frame.top;
    left = frame.left;
    top = frame.top;
}

Vector2f particleSpriteSize(const Sprite& sprite) { return sprite.size; }

void poseParticleSprite(Sprite& sprite, const ParticlePose& pose, bool submit) {
    if (sprite.quadData) sprite.quadData->blendMode = static_cast<uint32_t>(pose.blendMode);
    sprite.setColor(pose.color);
    sprite.rotationCenter = pose.rotationCenter;
    sprite.setPosition(pose.position);
    sprite.setScale(pose.scale);
    // The angle is written straight into its field, so the transform is marked stale by hand. A
    // change below 0.001 is stored but does not raise the flag here.
    if (std::fabs(pose.angle - sprite.angle) >= 0.001f) sprite.transformDirty = true;
    sprite.angle = pose.angle;
    if (!submit) return;
    sprite.updateTransform();
    sprite.render();
}

ParticleQuadWriter::ParticleQuadWriter(Sprite& sprite, int expected, bool recordEach)
    : mSprite(sprite), mExpected(std::max(expected, 1)), mRecordEach(recordEach) {
    const RenderData* quad = sprite.quadData.get();
    // The writer reads corners 0 to 3 of each of these arrays and writes four vertices, so every
    // count must be exactly four. If any test fails, the pointers stay null and drawSlow and
    // drawPool return at once.
    mUsable = quad && quad->vertices && quad->vertices->count() == 4 && sprite.gridData && sprite.columns == 1 &&
              sprite.rows == 1 && !sprite.clipEnabled && sprite.baseGrid.size() == 4 &&
              sprite.vertexPositions.size() == 4 && sprite.vertexColors.size() == 4 && sprite.texCoords.size() == 4;
    if (!mUsable) return;
    mQuad = sprite.quadData.get();
    mOut = mQuad->vertices->vertices();
    mRenderSystem = RenderSystem::instancePtr();
    // Vertices can go straight into the batch only if the batch and the record both use the size
    // of Vertex. Otherwise drawSlow fills the record and adds it whole for each quad.
    mDirect =
        mRenderSystem && mRenderSystem->batchStride() == sizeof(Vertex) && mQuad->vertices->stride() == sizeof(Vertex);
    // The cell's corners in drawing order: top left, top right, bottom right, bottom left.
    constexpr int kCorners[4] = {0, 1, 3, 2};
    for (int k = 0; k < 4; ++k) {
        // The grid holds its corners row by row, so its index 2 is bottom left and 3 bottom right.
        // Swapping the two makes the quad run around its edge.
        const int i = kCorners[k];
        mBase[k] = sprite.baseGrid[i];
        mZ[k] = sprite.vertexPositions[i]->z;
        mU[k] = sprite.texCoords[i].x * sprite.texelScale.x;
        // Mirroring comes after the scaling to texture units, where the full width is 1: a u of
        // 0.25 becomes 0.75.
        if (sprite.mirrorH) mU[k] = 1.0f - mU[k];
        mV[k] = sprite.texCoords[i].y * sprite.texelScale.y;
        if (sprite.mirrorV) mV[k] = 1.0f - mV[k];
    }
}

ParticleQuadWriter::~ParticleQuadWriter() {
    // Room taken but never written goes back to the batch. If 40 vertices were taken for ten quads
    // and seven were drawn, 12 are returned.
    if (mSpanLeft > 0) mRenderSystem->returnBatchSpace(mSpanLeft);
    // Only drawSlow sets mDrew, and the first visible quad has to pass through it because the span
    // starts empty. A writer that drew nothing visible leaves the sprite's pose alone.
    if (!mDrew) return;
    // The record keeps the last quad, as when each quad went through it.
    if (!mRecordEach && mRenderSystem) writeQuad(mLast, mOut);
    poseParticleSprite(mSprite, mLast, false);
    mSprite.updateTransform();
}

void ParticleQuadWriter::drawSlow() {
    if (!mUsable) return;
    mDrew = true;
    // Without a render system nothing is drawn, but the sprite still ends posed for the last one.
    if (!mRenderSystem) return;
    const float angle = mLast.angle;
    // The cosine and sine are kept between calls, so a run of particles with one angle pays for
    // them once.
    if (!mTurned || angle != mAngle) {
        const float a = angle * kDegToRad;
        mCos = std::cos(a);
        mSin = std::sin(a);
        mAngle = angle;
        mTurned = true;
    }
    const auto blend = static_cast<uint32_t>(mLast.blendMode);
    mQuad->blendMode = blend;
    if (!mDirect) {
        writeQuad(mLast, mOut);
        mRenderSystem->addToBatch(mQuad);
        return;
    }
    // A span serves a single blend mode, so the rest of it is returned before room for another
    // mode is requested. A new angle alone keeps the span.
    if (mSpanLeft > 0 && blend != mSpanBlend) {
        mRenderSystem->returnBatchSpace(mSpanLeft);
        mSpanLeft = 0;
    }
    if (mSpanLeft == 0) {
        uint32_t taken = 0;
        // Asks for what is left of the guess: with 10 expected and 3 drawn, 7 quads or 28
        // vertices, capped at the batch's size. Once the guess is used up, the lower bound of 1
        // makes each request a single quad.
        const int expected = std::max(mExpected - mDrawn, 1);
        const uint32_t most = static_cast<uint32_t>(std::min(expected, static_cast<int>(kBatchVertices / 4))) * 4;
        mSpan = reinterpret_cast<Vertex*>(mRenderSystem->batchSpace(mQuad, 4, most, taken));
        if (!mSpan) {
            writeQuad(mLast, mOut);
            ++mDrawn;
            return;
        }
        mSpanLeft = taken;
        mSpanBlend = blend;
    }
    writeQuad(mLast, mSpan, mRecordEach ? mOut : nullptr);
    mSpan += 4;
    mSpanLeft -= 4;
    ++mDrawn;
}

void ParticleQuadWriter::skipInvisible() {
    if (mRenderSystem) mRenderSystem->noteInvisibleQuad();
}

// Runs draw() over the pool with its state in locals. Records that fit the current span, blend and
// angle are written by CellQuad; the others go through drawSlow, with the locals stored to the
// members before the call and reloaded after it.
void ParticleQuadWriter::drawPool(const Particle* particles, int count, const ParticlePoolLook& look) {
    if (!mUsable || !particles || count <= 0) return;
    const bool global = look.global;
    const Vector2f origin = look.origin, offset = look.offset, size = look.size;
    const float coef = look.alpha;
    const int blend = look.blendMode;
    const auto blendBits = static_cast<uint32_t>(blend);
    // No 8-bit alpha equals -1, so the first live record works out its scaled value.
    int alphaIn = -1;
    uint32_t alphaOut = 0;
    auto poseOf = [&](const Particle& p, uint32_t color) {
        ParticlePose pose;
        const Vector2f where = global ? p.position : p.position + origin + offset;
        // A record's position is the centre of its quad. With a size of 32 and a scale of 2 the
        // half is 32, so a record at 100 gets its top left at 68 and turns about 68 + 32 = 100.
        const Vector2f half(size.x * p.scaleX * 0.5f, size.y * p.scaleY * 0.5f);
        pose.color = Color(color);
        pose.blendMode = blend;
        pose.rotationCenter = half;
        pose.position = where - half;
        pose.scale = Vector2f(p.scaleX, p.scaleY);
        pose.angle = p.angle;
        return pose;
    };
    CellQuad quad(mBase, mZ, mU, mV);
    // The turn may stem from an earlier draw by this writer, and the span and angle read below
    // belong with it.
    quad.turn(mCos, mSin);
    // The span and the turn live in locals: the vertex stores could alias the members.
    Vertex* span = mSpan;
    uint32_t spanLeft = mSpanLeft;
    uint32_t spanBlend = mSpanBlend;
    float angle = mAngle;
    int drawn = mDrawn;
    Vertex* const copy = mRecordEach ? mOut : nullptr;
    const Particle* last = nullptr;
    uint32_t lastColor = 0;
    for (int i = 0; i < count; ++i) {
        const Particle& p = particles[i];
        if (p.dead) continue;
        // Particles mostly share an alpha: the last one's scaled value is kept.
        if (p.color.a() != alphaIn) {
            alphaIn = p.color.a();
            alphaOut = static_cast<uint32_t>(particleDrawAlpha(static_cast<uint8_t>(alphaIn), coef)) << 24;
        }
        // Keeps the low 24 bits and replaces the alpha: 0x80FF0000 with a scaled alpha of 0x40
        // gives 0x40FF0000.
        const uint32_t color = (p.color.value & 0x00FFFFFFu) | alphaOut;
        // Noted before the visibility test, so a live record that shows nothing can still set the
        // final pose.
        last = &p;
        lastColor = color;
        if (quadShowsNothing(color, blendBits)) {
            if (mRenderSystem) mRenderSystem->noteInvisibleQuad();
            continue;
        }
        // The angles are compared exactly because the quad holds the cosine and sine of this very
        // angle. Without a direct batch the span stays at 0 and each visible record takes the slow
        // path.
        if (spanLeft >= 4 && blendBits == spanBlend && p.angle == angle) {
            const Vector2f where = global ? p.position : p.position + origin + offset;
            const float hx = size.x * p.scaleX * 0.5f, hy = size.y * p.scaleY * 0.5f;
            const float x0 = where.x - hx, y0 = where.y - hy;
            quad.tint(color);
            // The centre is passed as x0 + hx and not as where.x: after rounding the two can
            // differ, and writeQuad also adds the half back to the top left.
            quad.write(span, copy, x0, y0, x0 + hx, y0 + hy, p.scaleX, p.scaleY);
            span += 4;
            spanLeft -= 4;
            ++drawn;
            continue;
        }
        mSpan = span;
        mSpanLeft = spanLeft;
        mDrawn = drawn;
        // drawSlow draws whatever mLast holds, so the pose must be in place before the call.
        mLast = poseOf(p, color);
        drawSlow();
        span = mSpan;
        spanLeft = mSpanLeft;
        spanBlend = mSpanBlend;
        angle = mAngle;
        drawn = mDrawn;
        // drawSlow may have worked out a new turn. Without this the next records of that angle
        // would be written with the old one.
        quad.turn(mCos, mSin);
    }
    mSpan = span;
    mSpanLeft = spanLeft;
    mDrawn = drawn;
    // Records written by the fast path never touched mLast, and the destructor poses the sprite
    // from it. A pool with no live record leaves the earlier pose standing.
    if (last) mLast = poseOf(*last, lastColor);
}

void drawTailQuad(Sprite& sprite, const ParticleTailPoint& point, const ParticleTailSettings& settings) {
    // The tail writes the corners of one cell; a sprite cut into no cells has none to write.
    if (sprite.columns < 1 || sprite.rows < 1) return;
    // A point's texture coordinates count from the frame's left edge. With the frame at 64, texU0
    // = 10 and texU1 = 20 the quad spans 74 to 84, and over the frame's full height.
    const float left = settings.mFrameLeft;
    const float top = settings.mFrameTop;
    const float bottom = settings.mFrameTop + settings.mFrameHeight;
    // The corners run top left, top right, bottom right, bottom left, while the last two arguments
    // are the grid's column and row, so corner 2 goes to (1, 1) and corner 3 to (0, 1). They stay
    // in the sprite until resetParticleSpriteGrid.
    sprite.setVertexPosition(point.corners[0], 0, 0);
    sprite.setVertexUV(Vector2f(point.texU0 + left, top), 0, 0);
    sprite.setVertexPosition(point.corners[1], 1, 0);
    sprite.setVertexUV(Vector2f(point.texU1 + left, top), 1, 0);
    sprite.setVertexPosition(point.corners[2], 1, 1);
    sprite.setVertexUV(Vector2f(point.texU1 + left, bottom), 1, 1);
    sprite.setVertexPosition(point.corners[3], 0, 1);
    sprite.setVertexUV(Vector2f(point.texU0 + left, bottom), 0, 1);
    sprite.updateTransform();
    sprite.render();
}

}  // namespace QX
