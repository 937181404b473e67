// The trigger pool: each kind made in its block, the free list's order, exhaustion and bad input.
#include "game/core/game_state/triggers/trigger_pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/core/game_state/triggers/base_area_trigger.h"
#include "game/core/game_state/triggers/item_trigger.h"
#include "support/test_support.h"

namespace HOG {
namespace {

// Checks a fixed pool of blocks linked in a free list, where create takes the block at the head
// and release puts one back there. In a new pool the list runs in index order, so making types 0
// to 5 in turn puts each type in the block with its own number. The counts, the head index and the
// lookups between index and trigger must agree after every step.
TEST(TriggerPoolTest, MakesEveryKindInTheHeadBlock) {
    TriggerPool pool;
    EXPECT_EQ(pool.freeCount(), TriggerPool::kBlockCount);
    EXPECT_EQ(pool.freeHead(), 0);
    for (int32_t type = 0; type <= 5; ++type) {
        SCOPED_TRACE(type);
        IBaseAreaTrigger* trigger = pool.create(type);
        ASSERT_NE(trigger, nullptr);
        EXPECT_EQ(trigger->getType(), type);
        EXPECT_EQ(pool.indexOf(trigger), type);
        EXPECT_EQ(pool.triggerAt(static_cast<uint32_t>(type)), trigger);
    }
    EXPECT_EQ(pool.freeCount(), TriggerPool::kBlockCount - 6);
    EXPECT_EQ(pool.freeHead(), 6);
    // A made item trigger has its defaults, whatever the block held before.
    auto* item = static_cast<ItemTrigger*>(pool.triggerAt(3));
    EXPECT_EQ(item->relativeTrigger, -1);
    EXPECT_TRUE(item->enableAnimationNodes);
}

TEST(TriggerPoolTest, AReleasedBlockIsTheNextOneHandedOut) {
    TriggerPool pool;
    std::vector<IBaseAreaTrigger*> made;
    for (int i = 0; i < 4; ++i) made.push_back(pool.create(0));
    pool.release(made[1]);
    EXPECT_EQ(pool.freeHead(), 1);
    EXPECT_EQ(pool.freeCount(), TriggerPool::kBlockCount - 3);
    // The address still lies in the pool, but a released block no longer counts as a trigger, so a
    // stale pointer gets -1.
    EXPECT_EQ(pool.indexOf(made[1]), -1);
    pool.release(made[1]);  // twice: ignored
    EXPECT_EQ(pool.freeCount(), TriggerPool::kBlockCount - 3);
    IBaseAreaTrigger* again = pool.create(2);
    // Blocks are not tied to a kind: type 2 goes into block 1, which held type 0, and the head
    // returns to 4.
    EXPECT_EQ(pool.indexOf(again), 1);
    EXPECT_EQ(pool.freeHead(), 4);
    pool.releaseAll();
    EXPECT_EQ(pool.freeHead(), 0);
    EXPECT_EQ(pool.freeCount(), TriggerPool::kBlockCount);
}

TEST(TriggerPoolTest, RefusesUnknownKindsForeignTriggersAndAnExhaustedPool) {
    QXTest::LogCapture log;
    TriggerPool pool;
    EXPECT_EQ(pool.create(-1), nullptr);
    EXPECT_EQ(pool.create(6), nullptr);
    EXPECT_TRUE(log.contains("ERROR: Unknown trigger type 6"));
    EXPECT_EQ(pool.freeCount(), TriggerPool::kBlockCount);

    auto outside = std::make_unique<ItemTrigger>();
    // The unique_ptr owns this trigger, so the pool must neither destroy it nor link it into its
    // list.
    pool.release(outside.get());
    pool.release(nullptr);
    EXPECT_EQ(pool.freeCount(), TriggerPool::kBlockCount);
    EXPECT_EQ(pool.indexOf(outside.get()), -1);

    for (uint32_t i = 0; i < TriggerPool::kBlockCount; ++i) ASSERT_NE(pool.create(5), nullptr);
    EXPECT_EQ(pool.freeHead(), -1);
    EXPECT_EQ(pool.create(0), nullptr);
    EXPECT_TRUE(log.contains("WARNING: Trigger pool is exhausted (2048 blocks)"));
}

}  // namespace
}  // namespace HOG
