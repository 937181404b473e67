// The fixed pool every trigger of the view list lives in: 2048 blocks of 768 bytes, one allocation,
// chained through a free list written into the free blocks themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace HOG {

class IBaseAreaTrigger;

class TriggerPool {
public:
    static constexpr uint32_t kBlockCount = 2048;
    static constexpr size_t kBlockSize = 768;

    // Linked and empty.
    TriggerPool();
    // Destroys the triggers still alive.
    ~TriggerPool();
    TriggerPool(const TriggerPool&) = delete;
    TriggerPool& operator=(const TriggerPool&) = delete;

    // A new trigger of the kind (TriggerType 0 to 5) in the head block; null with an error for an
    // unknown kind, with a warning when no block is free.
    IBaseAreaTrigger* create(int32_t type);
    // Runs the trigger's destructor and puts its block at the head of the free list; anything that
    // is not a live trigger of this pool is ignored.
    void release(IBaseAreaTrigger* trigger);
    // Releases every live trigger and links the pool again.
    void releaseAll();

    int32_t freeHead() const { return mFreeHead; }
    uint32_t freeCount() const { return mFreeCount; }
    // The block of a live trigger, -1 for anything else.
    int32_t indexOf(const IBaseAreaTrigger* trigger) const;
    IBaseAreaTrigger* triggerAt(uint32_t index) const;
    // The next free block after a free block (-1 ends the chain); -1 for a live block or a bad index.
    int32_t freeNext(uint32_t index) const {
        return index < kBlockCount && !triggerAt(index) ? nextFree(index) : -1;
    }

private:
    void link();
    std::byte* block(uint32_t index) const { return mBlocks.get() + index * kBlockSize; }
    int32_t nextFree(uint32_t index) const;
    void setNextFree(uint32_t index, int32_t next);

    std::unique_ptr<std::byte[]> mBlocks;
    std::vector<IBaseAreaTrigger*> mLive;  // per block, null while free
    int32_t mFreeHead = 0;
    uint32_t mFreeCount = kBlockCount;
};

}  // namespace HOG
