// A bump allocator over one buffer: blocks are handed out back to back and never given back one by one.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace QX {

class LinearAllocator {
public:
    // An empty allocator: every request gives no block.
    LinearAllocator() = default;
    // A buffer of `capacity` bytes from the heap, freed with the allocator.
    explicit LinearAllocator(std::size_t capacity);
    // A buffer the caller keeps (for instance one that is part of the owner); it is not freed.
    LinearAllocator(void* buffer, std::size_t capacity);
    ~LinearAllocator();
    LinearAllocator(const LinearAllocator&) = delete;
    LinearAllocator& operator=(const LinearAllocator&) = delete;

    // base + used, advancing used by `size`; null when there is no buffer, the allocator is disabled or
    // the block does not fit (used does not move then). Blocks are placed without rounding unless an
    // alignment is asked for. Safe to call from several threads at once.
    void* alloc(std::size_t size, std::size_t alignment = 1);

    // Forgets every block: the caller has destroyed what it placed there.
    void reset() { mUsed.store(0); }

    void setEnabled(bool enabled) { mEnabled.store(enabled); }
    bool enabled() const { return mEnabled.load(); }
    std::size_t used() const { return mUsed.load(); }
    std::size_t capacity() const { return mCapacity; }
    uint8_t* base() const { return mBase; }
    bool ownsBuffer() const { return mOwnsBuffer; }

private:
    uint8_t* mBase = nullptr;
    std::size_t mCapacity = 0;
    std::atomic<std::size_t> mUsed{0};
    std::atomic<bool> mEnabled{true};
    bool mOwnsBuffer = false;
};

}  // namespace QX
