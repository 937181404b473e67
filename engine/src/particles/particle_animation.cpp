// Keyframe animation calls of effects.
#include "particles/particle_animation.h"

#include <memory>

#include "sprite/animation.h"

namespace QX {

Animation* loadEffectAnimation(const std::string& fileName, Vector2f* position) {
    auto animation = std::make_unique<Animation>();
    animation->bindParameter<Vector2f>("pos", position);
    // On a failed load the unique_ptr deletes the half-made animation. On success ownership passes
    // to the caller, who ends it with releaseEffectAnimation.
    if (!animation->load(fileName, "default", "")) return nullptr;
    return animation.release();
}

void releaseEffectAnimation(Animation* animation) { delete animation; }

void rewindEffectAnimation(Animation& animation) { animation.time = 0.0f; }

void advanceEffectAnimation(Animation& animation, bool looped, float dt) {
    // The flag is written before the update, so a changed `looped` already counts for this step.
    animation.loop = looped;
    animation.update(dt);
}

bool isEffectAnimationFinished(const Animation& animation) { return animation.isFinished(); }

}  // namespace QX
