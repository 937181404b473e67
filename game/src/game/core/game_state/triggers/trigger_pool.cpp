// The trigger pool: kinds made in place in fixed blocks, and the free list through the blocks.
#include "game/core/game_state/triggers/trigger_pool.h"

#include <cstring>
#include <new>

#include "base/log_system.h"
#include "game/core/game_state/triggers/animation_trigger.h"
#include "game/core/game_state/triggers/area_trigger.h"
#include "game/core/game_state/triggers/hos_item_trigger.h"
#include "game/core/game_state/triggers/item_trigger.h"
#include "game/core/game_state/triggers/transition_trigger.h"
#include "game/core/game_state/triggers/trigger_object.h"

namespace HOG {
namespace {

// Hands out fixed-size blocks in which triggers are built in place, and takes them back without
// touching the heap. A free block holds the index of the next free one in its first bytes, with
// mFreeHead starting the chain and -1 ending it. mLive mirrors the blocks and tells which hold a
// trigger. create() pops the head and release() pushes onto it, so the block released last is
// reused first. The checks at compile time make sure that each kind fits a block.
template <class T>
constexpr bool fitsBlock() {
    return sizeof(T) <= TriggerPool::kBlockSize && alignof(T) <= alignof(std::max_align_t);
}
static_assert(fitsBlock<AreaTrigger>() && fitsBlock<TriggerObject>() && fitsBlock<TransitionTrigger>() &&
                  fitsBlock<ItemTrigger>() && fitsBlock<AnimationTrigger>() && fitsBlock<HOSItemTrigger>(),
              "every trigger kind fits a pool block");
// Block i starts at i * kBlockSize, so a multiple of the alignment keeps each start aligned: with
// an alignment of 16, block 1 starts at 768 = 48 * 16.
static_assert(TriggerPool::kBlockSize % alignof(std::max_align_t) == 0, "blocks keep their alignment");

}  // namespace

// The new bytes are uninitialised; link() writes each chain entry before one is read.
TriggerPool::TriggerPool() : mBlocks(new std::byte[kBlockCount * kBlockSize]), mLive(kBlockCount, nullptr) { link(); }

// The triggers are destroyed here, while mBlocks still holds their memory; the members go after
// this body.
TriggerPool::~TriggerPool() { releaseAll(); }

int32_t TriggerPool::nextFree(uint32_t index) const {
    int32_t next = -1;
    // Copied as bytes, since a free block holds no int32_t object. The index must be that of a
    // free block: in a live one these bytes belong to the trigger.
    std::memcpy(&next, block(index), sizeof(next));
    return next;
}

void TriggerPool::setNextFree(uint32_t index, int32_t next) { std::memcpy(block(index), &next, sizeof(next)); }

void TriggerPool::link() {
    // Block 0 points to 1, and so on up to block 2047, which gets -1.
    for (uint32_t i = 0; i < kBlockCount; ++i) setNextFree(i, i + 1 < kBlockCount ? static_cast<int32_t>(i + 1) : -1);
    mFreeHead = 0;
    mFreeCount = kBlockCount;
}

IBaseAreaTrigger* TriggerPool::create(int32_t type) {
    // Checked before the cast, since the switch below has no default and would leave the trigger
    // null.
    if (type < 0 || type > static_cast<int32_t>(TriggerType::HOSItem)) {
        QX::log("ERROR: Unknown trigger type %i", type);
        return nullptr;
    }
    if (mFreeHead < 0) {
        QX::log("WARNING: Trigger pool is exhausted (%u blocks)", kBlockCount);
        return nullptr;
    }
    const auto index = static_cast<uint32_t>(mFreeHead);
    // Read before construction, because the new trigger overwrites the link. In a fresh pool block
    // 0 is taken and the head becomes 1.
    const int32_t next = nextFree(index);
    void* place = block(index);
    IBaseAreaTrigger* trigger = nullptr;
    switch (static_cast<TriggerType>(type)) {
        case TriggerType::Area:
            trigger = ::new (place) AreaTrigger();
            break;
        case TriggerType::Object:
            trigger = ::new (place) TriggerObject();
            break;
        case TriggerType::Transition:
            trigger = ::new (place) TransitionTrigger();
            break;
        case TriggerType::Item:
            trigger = ::new (place) ItemTrigger();
            break;
        case TriggerType::Animation:
            trigger = ::new (place) AnimationTrigger();
            break;
        case TriggerType::HOSItem:
            trigger = ::new (place) HOSItemTrigger();
            break;
    }
    mFreeHead = next;
    --mFreeCount;
    mLive[index] = trigger;
    return trigger;
}

int32_t TriggerPool::indexOf(const IBaseAreaTrigger* trigger) const {
    if (!trigger) return -1;
    const auto* at = reinterpret_cast<const std::byte*>(trigger);
    const std::byte* first = mBlocks.get();
    if (at < first || at >= first + kBlockCount * kBlockSize) return -1;
    const auto offset = static_cast<size_t>(at - first);
    // The address must be the exact start of a block: offset 1536 gives block 2, while offset 1000
    // leaves 232 over and is refused.
    if (offset % kBlockSize != 0) return -1;
    const auto index = static_cast<uint32_t>(offset / kBlockSize);
    // A block that is free, or whose trigger was released, fails here, which is how release()
    // ignores a second call for a block not yet reused.
    return mLive[index] == trigger ? static_cast<int32_t>(index) : -1;
}

IBaseAreaTrigger* TriggerPool::triggerAt(uint32_t index) const { return index < kBlockCount ? mLive[index] : nullptr; }

void TriggerPool::release(IBaseAreaTrigger* trigger) {
    const int32_t index = indexOf(trigger);
    if (index < 0) return;
    // Destroyed before setNextFree() writes into the same bytes. With the head at 5, releasing
    // block 2 links 2 to 5 and makes 2 the head.
    trigger->~IBaseAreaTrigger();
    mLive[static_cast<uint32_t>(index)] = nullptr;
    setNextFree(static_cast<uint32_t>(index), mFreeHead);
    mFreeHead = index;
    ++mFreeCount;
}

void TriggerPool::releaseAll() {
    for (uint32_t i = 0; i < kBlockCount; ++i) {
        if (mLive[i]) {
            mLive[i]->~IBaseAreaTrigger();
            mLive[i] = nullptr;
        }
    }
    // Rebuilds the chain in ascending order, whatever order earlier releases left.
    link();
}

}  // namespace HOG
