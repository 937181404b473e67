// A linear congruential generator shared by the whole program (engine code and every Lua state).
#include "base/random.h"

#include <atomic>

namespace QX {
namespace {

std::atomic<uint32_t> gState{1};

uint32_t next(uint32_t s) { return s * 214013u + 2531011u; }

}  // namespace

int rand() {
    uint32_t old = gState.load(std::memory_order_relaxed);
    uint32_t updated = next(old);
    while (!gState.compare_exchange_weak(old, updated, std::memory_order_relaxed)) updated = next(old);
    return static_cast<int>((updated >> 16) & 0x7FFF);
}

void srand(uint32_t seed) { gState.store(seed, std::memory_order_relaxed); }

}  // namespace QX
