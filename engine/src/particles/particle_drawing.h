// Everything the particle code asks of sprites: making an emitter's sprite, posing it for a
// particle or a tail segment, and submitting it to the render batch.
#pragma once

#include <string>

#include "base/color.h"
#include "base/vector2.h"
#include "render/vertex_layout.h"

namespace QX {

class RenderData;
class RenderSystem;
class Sprite;
struct Particle;
struct ParticleTailPoint;
struct ParticleTailSettings;

// From a sprite script and table in package "default".
Sprite* createParticleSprite(const std::string& fileName, const std::string& tableName);
// The sprite manager's own copy of a sprite.
Sprite* copyParticleSprite(const Sprite& source);
// Undoes the corners a tail wrote into the sprite's grid.
void resetParticleSpriteGrid(Sprite& sprite);
// The first rectangle of the sprite's frames (all 0 without frames): width, height, left, top.
void particleSpriteFrame(const Sprite& sprite, float& width, float& height, float& left, float& top);
Vector2f particleSpriteSize(const Sprite& sprite);

struct ParticlePose {
    Vector2f position;  // top left, after the rotation centre is taken off
    Vector2f rotationCenter;
    Vector2f scale;
    float angle = 0.0f;
    Color color;
    int blendMode = 0;
};
// How an emitter places and tints the records of its pool when it draws them.
struct ParticlePoolLook {
    bool global = false;  // positions are absolute; otherwise origin, then offset, is added to each
    Vector2f origin;
    Vector2f offset;
    Vector2f size;  // the sprite's, before a record's scale
    float alpha = 1.0f;
    int blendMode = 0;
};
// Poses the sprite; when `submit` is set it is transformed and drawn once.
void poseParticleSprite(Sprite& sprite, const ParticlePose& pose, bool submit);
// Draws particles through a sprite of one unclipped cell without posing it for each: every quad is
// written straight into the batch with the vertices the posed sprite would give. At the end the
// sprite is left posed for the last particle, as posing it for each would have left it.
class ParticleQuadWriter {
public:
    // `expected`: how many quads are likely to be drawn (room in the batch is taken for that many at
    // once; a wrong guess costs nothing but time).
    // `recordEach`: the sprite's record gets every quad as it is drawn, as when each went through it;
    // without it the record gets only the last one, at the end (for callers that cannot look between).
    explicit ParticleQuadWriter(Sprite& sprite, int expected = 1, bool recordEach = true);
    ~ParticleQuadWriter();
    ParticleQuadWriter(const ParticleQuadWriter&) = delete;
    ParticleQuadWriter& operator=(const ParticleQuadWriter&) = delete;

    // False when the sprite has another shape: pose it per particle instead.
    bool usable() const { return mUsable; }
    // The pose the next draw takes, filled in place (no copy per particle).
    ParticlePose& pose() { return mLast; }
    // Quads of the same blend and turn as the one before go straight into the room already taken;
    // anything else (the first quad, a new turn or blend, a full span) takes the slow path.
    void draw() {
        // A quad that shows nothing is left out, as the batch leaves it out when it is added whole.
        if (quadShowsNothing(mLast.color.value, static_cast<uint32_t>(mLast.blendMode))) {
            skipInvisible();
            return;
        }
        if (mSpanLeft >= 4 && static_cast<uint32_t>(mLast.blendMode) == mSpanBlend && mLast.angle == mAngle) {
            writeQuad(mLast, mSpan, mRecordEach ? mOut : nullptr);
            mSpan += 4;
            mSpanLeft -= 4;
            ++mDrawn;
            return;
        }
        drawSlow();
    }
    // Every live record of the pool, in order: the quads and final pose of draw() called once per
    // record with the pose built from it (top left at its place less half its size, turned about its
    // centre, its colour's alpha scaled by look.alpha), without building each pose.
    void drawPool(const Particle* particles, int count, const ParticlePoolLook& look);

private:
    void drawSlow();
    void skipInvisible();
    // The quad of a pose through the turn in mCos and mSin, into out and, when given, copy. The sums of
    // the sprite's own transform, in the same order, for the same bits.
    void writeQuad(const ParticlePose& pose, Vertex* out, Vertex* copy = nullptr) const {
        const float cosA = mCos, sinA = mSin;
        const float sx = pose.scale.x, sy = pose.scale.y;
        const float px0 = pose.position.x, py0 = pose.position.y;
        const float cx = px0 + pose.rotationCenter.x, cy = py0 + pose.rotationCenter.y;
        const uint32_t color = pose.color.value;
        // Everything is read before the first vertex is stored, so the stores alias nothing that is
        // still to be read.
        float x[4], y[4], z[4], u[4], v[4];
        for (int k = 0; k < 4; ++k) {
            const float dx = (mBase[k].x * sx + px0) - cx;
            const float dy = (mBase[k].y * sy + py0) - cy;
            x[k] = dx * cosA - dy * sinA + cx;
            y[k] = dy * cosA + dx * sinA + cy;
            z[k] = mZ[k];
            u[k] = mU[k];
            v[k] = mV[k];
        }
        for (int k = 0; k < 4; ++k) out[k] = Vertex{x[k], y[k], z[k], color, u[k], v[k]};
        // Stored twice rather than read back: a read of what was just stored waits for the stores.
        if (copy) {
            for (int k = 0; k < 4; ++k) copy[k] = Vertex{x[k], y[k], z[k], color, u[k], v[k]};
        }
    }

    Sprite& mSprite;
    RenderData* mQuad = nullptr;
    Vertex* mOut = nullptr;  // the quad record's four vertices
    RenderSystem* mRenderSystem = nullptr;
    bool mUsable = false;
    bool mDirect = false;  // quads are written into the batch, then copied into the record
    int mExpected = 1;
    bool mRecordEach = true;
    int mDrawn = 0;           // quads drawn so far, for the size of the next span
    Vertex* mSpan = nullptr;  // room taken in the batch and not yet written
    uint32_t mSpanLeft = 0;   // vertices
    uint32_t mSpanBlend = 0;
    bool mDrew = false;
    bool mTurned = false;  // mCos and mSin hold the turn of mAngle
    ParticlePose mLast;
    float mAngle = 0.0f;
    float mCos = 1.0f;
    float mSin = 0.0f;
    float mU[4] = {}, mV[4] = {}, mZ[4] = {};
    Vector2f mBase[4];
};
// One segment's quad through the sprite's one cell.
void drawTailQuad(Sprite& sprite, const ParticleTailPoint& point, const ParticleTailSettings& settings);

}  // namespace QX
