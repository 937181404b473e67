// Keyframe animation calls of effects. Until animations exist in the engine an effect's animation
// file cannot be loaded, and the effect has none.
#include "particles/particle_animation.h"

namespace QX {

Animation* loadEffectAnimation(const std::string&, Vector2f*) { return nullptr; }
void releaseEffectAnimation(Animation*) {}
void rewindEffectAnimation(Animation&) {}
void advanceEffectAnimation(Animation&, bool, float) {}
bool isEffectAnimationFinished(const Animation&) { return false; }

}  // namespace QX
