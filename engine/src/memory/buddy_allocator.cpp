// The buddy allocator: a byte map of units, first fit among aligned positions.
#include "memory/buddy_allocator.h"

#include <cstring>

#include "base/assertion.h"

namespace QX {
namespace {

constexpr uint8_t kFree = 0;
constexpr uint8_t kUsed = 0xFF;

[[noreturn]] void badPointer() {
    QX_FAIL_AT("BuddyAllocator::dealloc(), Bad pointer specified", "src/buddy_allocator", 164);
}

}  // namespace

BuddyAllocator::BuddyAllocator() : mArena(new uint8_t[kArenaSize]), mOwnsArena(true) {
    std::memset(mBlockMap, kFree, sizeof mBlockMap);
}

BuddyAllocator::~BuddyAllocator() {
    if (mOwnsArena) delete[] mArena;
}

uint32_t BuddyAllocator::unitsFor(std::size_t size) {
    // Halve from the whole arena while the size still fits into half and the block is above one unit.
    uint32_t length = kArenaSize;
    while (length > kUnitSize && size <= length / 2) length /= 2;
    return length / kUnitSize;
}

bool BuddyAllocator::isRun(uint32_t position, uint32_t units, uint8_t value) const {
    const uint8_t* run = mBlockMap + position;
    const uint64_t pattern = value == kFree ? 0 : ~uint64_t{0};
    uint32_t i = 0;
    for (; i + 8 <= units; i += 8) {
        uint64_t word;
        std::memcpy(&word, run + i, sizeof word);
        if (word != pattern) return false;
    }
    for (; i < units; ++i)
        if (run[i] != value) return false;
    return true;
}

void* BuddyAllocator::alloc(std::size_t size) {
    if (size > kArenaSize) return nullptr;
    const uint32_t units = unitsFor(size);
    ScopedLock lock(mLock);
    if (units == 1) {
        const void* unit = std::memchr(mBlockMap, kFree, kUnitCount);
        if (!unit) return nullptr;
        const auto position = static_cast<uint32_t>(static_cast<const uint8_t*>(unit) - mBlockMap);
        mBlockMap[position] = kUsed;
        return mArena + static_cast<std::size_t>(position) * kUnitSize;
    }
    for (uint32_t position = 0; position < kUnitCount; position += units) {
        if (!isRun(position, units, kFree)) continue;
        std::memset(mBlockMap + position, kUsed, units);
        return mArena + static_cast<std::size_t>(position) * kUnitSize;
    }
    return nullptr;
}

void BuddyAllocator::dealloc(void* ptr, std::size_t size) {
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(ptr);
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(mArena);
    if (address < begin) badPointer();
    // Anything else that is not the start of a live block of this size would clear map bytes past the
    // map or free another block's units: a pointer past the arena or off a unit boundary, a size above
    // the arena, a block off its buddy position, or units already free (a second release).
    const std::uintptr_t offset = address - begin;
    if (offset >= kArenaSize || offset % kUnitSize != 0 || size > kArenaSize) badPointer();
    const uint32_t position = static_cast<uint32_t>(offset / kUnitSize);
    const uint32_t units = unitsFor(size);
    if (position % units != 0) badPointer();
    {
        ScopedLock lock(mLock);
        if (isRun(position, units, kUsed)) {
            std::memset(mBlockMap + position, kFree, units);
            return;
        }
    }
    badPointer();
}

uint32_t BuddyAllocator::usedUnits() const {
    ScopedLock lock(mLock);
    uint32_t used = 0;
    for (uint8_t unit : mBlockMap) used += unit == kUsed ? 1 : 0;
    return used;
}

bool BuddyAllocator::isUnitUsed(uint32_t unit) const {
    ScopedLock lock(mLock);
    return unit < kUnitCount && mBlockMap[unit] == kUsed;
}

}  // namespace QX
