// The particle arena's block and its lock-free bump.
#include "particles/particle_arena.h"

namespace QX {

ParticleArena::ParticleArena(uint32_t capacity) {
    mBuffer = static_cast<std::byte*>(::operator new(capacity, std::align_val_t(kAlignment), std::nothrow));
    mCapacity = mBuffer ? capacity : 0;
}

ParticleArena::~ParticleArena() {
    if (mBuffer) ::operator delete(mBuffer, std::align_val_t(kAlignment));
}

void* ParticleArena::allocate(uint64_t bytes) {
    if (!mBuffer || bytes > mCapacity) return nullptr;
    // In 64 bits, so a huge request can neither wrap nor pass the check.
    const uint64_t rounded = (bytes + (kAlignment - 1)) & ~static_cast<uint64_t>(kAlignment - 1);
    uint32_t top = mTop.load(std::memory_order_relaxed);
    for (;;) {
        if (rounded > static_cast<uint64_t>(mCapacity - top)) return nullptr;
        const uint32_t next = top + static_cast<uint32_t>(rounded);
        if (mTop.compare_exchange_weak(top, next, std::memory_order_relaxed)) return mBuffer + top;
    }
}

bool ParticleArena::contains(const void* p) const {
    const std::byte* b = static_cast<const std::byte*>(p);
    return mBuffer && b >= mBuffer && b < mBuffer + mCapacity;
}

}  // namespace QX
