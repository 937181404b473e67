// One record of an emitter's particle pool, copied by value.
#pragma once

#include <cstdint>

#include "base/color.h"
#include "base/vector2.h"

namespace QX {

class ParticleTail;

struct Particle {
    uint8_t dead = 1;    // non-zero: the record is free
    Vector2f position;   // relative to the emitter origin, or absolute with global coordinates
    float angle = 0.0f;  // degrees
    float life = 0.0f;   // seconds left
    float age = 0.0f;    // seconds since birth
    Color color;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    ParticleTail* tail = nullptr;  // owned by the record
};

}  // namespace QX
