// The engine allocators and the memory manager: creation, re-creation and the thread's stack.
#include "memory/engine_allocators.h"

#include <gtest/gtest.h>

#include "memory/memory_manager.h"

namespace {

// Checks the lifetime of the allocator singletons: what exists before init(), what a second init()
// resets, and what destruction clears. Constructing an EngineAllocators registers it as the
// instance, but stack() and buddy() stay null until init() has run. MemoryManager is checked the
// same way, together with a process-wide flag.
TEST(EngineAllocatorsTest, InitCreatesBothAllocatorsAndInitAgainStartsThemEmpty) {
    QX::EngineAllocators allocators;
    EXPECT_EQ(&QX::EngineAllocators::instance(), &allocators);
    EXPECT_EQ(allocators.stack(), nullptr);
    EXPECT_EQ(allocators.buddy(), nullptr);

    allocators.init();
    ASSERT_NE(allocators.buddy(), nullptr);
    QX::StackAllocator* stack = allocators.stack();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->capacity(), 524288u);
    EXPECT_EQ(allocators.stack(), stack);  // the same one for the same thread
    ASSERT_NE(allocators.buddy()->alloc(1), nullptr);
    ASSERT_NE(stack->alloc(1000), nullptr);

    // Both allocators hold a block at this point, so the zeros below show that init() discards
    // earlier contents.
    allocators.init();
    EXPECT_EQ(allocators.buddy()->usedUnits(), 0u);
    ASSERT_NE(allocators.stack(), nullptr);
    EXPECT_EQ(allocators.stack()->top(), 0u);
}

TEST(EngineAllocatorsTest, DeletingClearsTheSingleton) {
    {
        QX::EngineAllocators allocators;
        allocators.init();
        allocators.stack();
    }
    EXPECT_EQ(QX::EngineAllocators::instancePtr(), nullptr);
    QX::EngineAllocators again;  // a thread's stack from the deleted allocators is not reused
    again.init();
    ASSERT_NE(again.stack(), nullptr);
    EXPECT_EQ(again.stack()->top(), 0u);
}

TEST(MemoryManagerTest, EnabledWhileAliveAndTheProcessFlagDropsWithIt) {
    // The flag is expected to be true before a manager is made and false after one is destroyed,
    // so this check needs a process in which none has been destroyed yet.
    EXPECT_TRUE(QX::isMemoryManagerAlive());
    {
        QX::MemoryManager memory;
        EXPECT_EQ(&QX::MemoryManager::instance(), &memory);
        EXPECT_TRUE(memory.enabled());
    }
    EXPECT_EQ(QX::MemoryManager::instancePtr(), nullptr);
    EXPECT_FALSE(QX::isMemoryManagerAlive());
}

}  // namespace
