// Whole-file buffers from one 8 MB arena of 16 KB units, in power-of-two blocks at buddy positions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/scoped_lock.h"

namespace QX {

class BuddyAllocator {
public:
    static constexpr uint32_t kArenaSize = 8388608;  // 8 MB
    static constexpr uint32_t kUnitSize = 16384;     // 16 KB
    static constexpr uint32_t kUnitCount = kArenaSize / kUnitSize;

    BuddyAllocator();
    ~BuddyAllocator();
    BuddyAllocator(const BuddyAllocator&) = delete;
    BuddyAllocator& operator=(const BuddyAllocator&) = delete;

    // The first free block of the smallest power-of-two length (at least one unit) that holds `size`,
    // or null. A request of 0 bytes takes one unit.
    void* alloc(std::size_t size);
    // Gives a block back; `size` must be the one given to alloc. A pointer that is not a live block's
    // start is a failed assertion.
    void dealloc(void* ptr, std::size_t size);

    // Units in use, and whether one is; for checks and tests.
    uint32_t usedUnits() const;
    bool isUnitUsed(uint32_t unit) const;
    const uint8_t* arena() const { return mArena; }

private:
    static uint32_t unitsFor(std::size_t size);
    bool isRun(uint32_t position, uint32_t units, uint8_t value) const;  // every map byte of the run

    mutable RecursiveMutex mLock;  // the main and the view streamer threads both read files through it
    uint8_t* mArena;
    bool mOwnsArena;
    uint8_t mBlockMap[kUnitCount];
};

}  // namespace QX
