// The linear allocator: an atomic bump of `used`, so two threads never get overlapping blocks.
#include "memory/linear_allocator.h"

namespace QX {

// Hands out blocks by moving one atomic offset through a fixed buffer, without a lock.
LinearAllocator::LinearAllocator(std::size_t capacity)
    : mBase(new uint8_t[capacity]), mCapacity(capacity), mOwnsBuffer(true) {}

LinearAllocator::LinearAllocator(void* buffer, std::size_t capacity)
    : mBase(static_cast<uint8_t*>(buffer)), mCapacity(buffer ? capacity : 0) {}

LinearAllocator::~LinearAllocator() {
    if (mOwnsBuffer) delete[] mBase;
}

void* LinearAllocator::alloc(std::size_t size, std::size_t alignment) {
    if (!mBase || !mEnabled.load()) return nullptr;
    if (alignment == 0 || (alignment & (alignment - 1)) != 0) alignment = 1;
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(mBase);
    std::size_t used = mUsed.load();
    std::size_t start;
    do {
        // Rounds the address, not the offset: base 0x1004, used 3 and alignment 8 give 0x1008, so
        // start is 4.
        start = ((base + used + alignment - 1) & ~(alignment - 1)) - base;
        // Subtracting instead of adding keeps a huge size from wrapping past the check.
        if (start > mCapacity || mCapacity - start < size) return nullptr;
    } while (!mUsed.compare_exchange_weak(used, start + size));
    return mBase + start;
}

}  // namespace QX
