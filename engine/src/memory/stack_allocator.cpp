// The stack allocator.
#include "memory/stack_allocator.h"

#include "base/assertion.h"

namespace QX {

StackAllocator::StackAllocator() : mBuffer(new uint8_t[kCapacity]) {}

void* StackAllocator::alloc(std::size_t size, std::size_t alignment) {
    if (alignment == 0 || (alignment & (alignment - 1)) != 0) alignment = 1;
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(mBuffer.get());
    const std::uintptr_t start = ((base + mTop + alignment - 1) & ~(alignment - 1)) - base;
    if (start > kCapacity || kCapacity - start < size) return nullptr;
    mTop = static_cast<uint32_t>(start + size);
    return mBuffer.get() + start;
}

void StackAllocator::rewind(uint32_t top) {
    // A rewind past the current top would hand out space nobody gave back: the release order is broken.
    if (top > mTop) QX_FAIL("StackAllocator::rewind(), Bad top specified");
    mTop = top;
}

}  // namespace QX
