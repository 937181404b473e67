// Sprite calls of the particle code, through the sprite manager and the sprite's own operations.
#include "particles/particle_drawing.h"

#include <cmath>

#include "particles/particle_tail.h"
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
