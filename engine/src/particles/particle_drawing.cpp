// Sprite calls of the particle code, through the sprite manager and the sprite's own operations.
#include "particles/particle_drawing.h"

#include <algorithm>
#include <cmath>

#include "base/geometry.h"
#include "particles/particle_tail.h"
#include "render/render_data.h"
#include "render/render_system_dx8.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"

namespace QX {

Sprite* createParticleSprite(const std::string& fileName, const std::string& tableName) {
    return SpriteManager<Sprite>::instance().createSprite(fileName, tableName, "default");
}

Sprite* copyParticleSprite(const Sprite& source) { return SpriteManager<Sprite>::instance().createSprite(source); }

void resetParticleSpriteGrid(Sprite& sprite) { sprite.recalculateGrid(); }

void particleSpriteFrame(const Sprite& sprite, float& width, float& height, float& left, float& top) {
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
    if (std::fabs(pose.angle - sprite.angle) >= 0.001f) sprite.transformDirty = true;
    sprite.angle = pose.angle;
    if (!submit) return;
    sprite.updateTransform();
    sprite.render();
}

ParticleQuadWriter::ParticleQuadWriter(Sprite& sprite, int expected, bool recordEach)
    : mSprite(sprite), mExpected(std::max(expected, 1)), mRecordEach(recordEach) {
    const RenderData* quad = sprite.quadData.get();
    mUsable = quad && quad->vertices && quad->vertices->count() == 4 && sprite.gridData && sprite.columns == 1 &&
              sprite.rows == 1 && !sprite.clipEnabled && sprite.baseGrid.size() == 4 &&
              sprite.vertexPositions.size() == 4 && sprite.vertexColors.size() == 4 && sprite.texCoords.size() == 4;
    if (!mUsable) return;
    mQuad = sprite.quadData.get();
    mOut = mQuad->vertices->vertices();
    mRenderSystem = RenderSystem::instancePtr();
    mDirect = mRenderSystem && mRenderSystem->batchStride() == sizeof(Vertex) &&
              mQuad->vertices->stride() == sizeof(Vertex);
    // The cell's corners in drawing order: top left, top right, bottom right, bottom left.
    constexpr int kCorners[4] = {0, 1, 3, 2};
    for (int k = 0; k < 4; ++k) {
        const int i = kCorners[k];
        mBase[k] = sprite.baseGrid[i];
        mZ[k] = sprite.vertexPositions[i]->z;
        mU[k] = sprite.texCoords[i].x * sprite.texelScale.x;
        if (sprite.mirrorH) mU[k] = 1.0f - mU[k];
        mV[k] = sprite.texCoords[i].y * sprite.texelScale.y;
        if (sprite.mirrorV) mV[k] = 1.0f - mV[k];
    }
}

ParticleQuadWriter::~ParticleQuadWriter() {
    if (mSpanLeft > 0) mRenderSystem->returnBatchSpace(mSpanLeft);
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
    if (mSpanLeft > 0 && blend != mSpanBlend) {
        mRenderSystem->returnBatchSpace(mSpanLeft);
        mSpanLeft = 0;
    }
    if (mSpanLeft == 0) {
        uint32_t taken = 0;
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

void drawTailQuad(Sprite& sprite, const ParticleTailPoint& point, const ParticleTailSettings& settings) {
    // The tail writes the corners of one cell; a sprite cut into no cells has none to write.
    if (sprite.columns < 1 || sprite.rows < 1) return;
    const float left = settings.mFrameLeft;
    const float top = settings.mFrameTop;
    const float bottom = settings.mFrameTop + settings.mFrameHeight;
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
