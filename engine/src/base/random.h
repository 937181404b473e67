// The program's one random generator: values 0..32767, the same sequence for the same seed.
// Particle code divides draws by 32767 or takes remainders, so the range is fixed.
#pragma once

#include <cstdint>

namespace QX {

inline constexpr int kRandMax = 32767;

int rand();
void srand(uint32_t seed);

}  // namespace QX
