// Sprite calls of the particle code. Until sprites exist in the engine an emitter has no sprite:
// particles are simulated and nothing is drawn.
#include "particles/particle_drawing.h"

namespace QX {

Sprite* createParticleSprite(const std::string&, const std::string&) { return nullptr; }
Sprite* copyParticleSprite(const Sprite&) { return nullptr; }
void resetParticleSpriteGrid(Sprite&) {}
void particleSpriteFrame(const Sprite&, float& width, float& height, float& left, float& top) {
    width = height = left = top = 0.0f;
}
Vector2f particleSpriteSize(const Sprite&) { return Vector2f(); }
void poseParticleSprite(Sprite&, const ParticlePose&, bool) {}
void drawTailQuad(Sprite&, const ParticleTailPoint&, const ParticleTailSettings&) {}

}  // namespace QX
