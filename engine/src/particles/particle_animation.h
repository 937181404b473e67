// What an effect asks of its keyframe animation: made from a file with its "pos" bound to the
// effect's position, rewound, advanced, and asked whether a one-shot run is over.
#pragma once

#include <string>

#include "base/vector2.h"

namespace QX {

class Animation;

// Null when the file cannot be loaded.
Animation* loadEffectAnimation(const std::string& fileName, Vector2f* position);
void releaseEffectAnimation(Animation* animation);
void rewindEffectAnimation(Animation& animation);
void advanceEffectAnimation(Animation& animation, bool looped, float dt);
bool isEffectAnimationFinished(const Animation& animation);

}  // namespace QX
