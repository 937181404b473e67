// Scratch space released in reverse order: a pointer bump over one fixed buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace QX {

class StackAllocator {
public:
    static constexpr uint32_t kCapacity = 524288;  // 512 KB
    // Blocks follow each other byte for byte, so the whole capacity serves any mix of sizes; a caller
    // that keeps wider data than bytes in its block asks for that alignment.
    static constexpr std::size_t kDefaultAlignment = 1;

    StackAllocator();
    StackAllocator(const StackAllocator&) = delete;
    StackAllocator& operator=(const StackAllocator&) = delete;

    // A block of `size` bytes, or null when the space left is too small (top does not move then).
    void* alloc(std::size_t size, std::size_t alignment = kDefaultAlignment);
    // Save top before taking blocks and write it back when done: everything taken after it is given back.
    uint32_t top() const { return mTop; }
    void rewind(uint32_t top);

    uint32_t capacity() const { return kCapacity; }
    const uint8_t* buffer() const { return mBuffer.get(); }

private:
    std::unique_ptr<uint8_t[]> mBuffer;
    uint32_t mTop = 0;
};

// Takes the top on construction and rewinds to it at the end of the scope.
class StackAllocatorScope {
public:
    explicit StackAllocatorScope(StackAllocator& stack) : mStack(stack), mTop(stack.top()) {}
    ~StackAllocatorScope() { mStack.rewind(mTop); }
    StackAllocatorScope(const StackAllocatorScope&) = delete;
    StackAllocatorScope& operator=(const StackAllocatorScope&) = delete;

private:
    StackAllocator& mStack;
    uint32_t mTop;
};

}  // namespace QX
