// The stack allocator: bump, rewind, overflow and alignment.
#include "memory/stack_allocator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/test_support.h"

namespace {

// A fixed buffer is handed out from its start upwards, and one byte offset, the top, tells how
// much is in use. The tests raise the top with alloc, lower it with rewind or a scope, and compare
// the returned pointers with the buffer start plus the expected offset. Lowering the top gives up
// everything above it, so nested users have to release in reverse order. A request that does not
// fit returns null and leaves the top alone.
TEST(StackAllocatorTest, RewindToTheSavedTopGivesTheBufferStartAgain) {
    QX::StackAllocator stack;
    const uint32_t saved = stack.top();
    void* a = stack.alloc(1000);
    void* b = stack.alloc(3000);
    ASSERT_EQ(a, stack.buffer());
    ASSERT_NE(b, nullptr);
    EXPECT_GE(stack.top(), 4000u);
    stack.rewind(saved);
    EXPECT_EQ(stack.top(), 0u);
    EXPECT_EQ(stack.alloc(10), stack.buffer());
}

TEST(StackAllocatorTest, NestedUsersReleaseInReverseOrder) {
    QX::StackAllocator stack;
    void* outer = stack.alloc(100);
    const uint32_t outerTop = stack.top();
    {
        // The scope puts the top back when it is destroyed, so the closing brace has to come
        // before the check of the top.
        QX::StackAllocatorScope inner(stack);
        void* scratch = stack.alloc(5000);
        EXPECT_GT(static_cast<uint8_t*>(scratch), static_cast<uint8_t*>(outer));
    }
    EXPECT_EQ(stack.top(), outerTop);
    stack.rewind(0);
    EXPECT_EQ(stack.alloc(100), outer);
}

TEST(StackAllocatorTest, OverflowGivesNullAndKeepsTheTop) {
    QX::StackAllocator stack;
    EXPECT_EQ(stack.capacity(), 524288u);
    EXPECT_EQ(stack.alloc(524289), nullptr);
    EXPECT_EQ(stack.top(), 0u);
    EXPECT_EQ(stack.alloc(524288), stack.buffer());  // the whole buffer fits when empty
    // A zero-byte request on a full buffer still succeeds: it returns the end of the buffer and
    // does not move the top.
    EXPECT_EQ(stack.alloc(0), stack.buffer() + 524288);
    EXPECT_EQ(stack.alloc(1), nullptr);
    EXPECT_EQ(stack.top(), 524288u);
    stack.rewind(1000);
    // With the top at 1000, adding the largest size_t would wrap to 999 and look as if it fitted.
    EXPECT_EQ(stack.alloc(static_cast<std::size_t>(-1)), nullptr);  // no wrap-around
    EXPECT_EQ(stack.top(), 1000u);
}

TEST(StackAllocatorTest, BlocksAreAlignedWhenTheCallerAsks) {
    QX::StackAllocator stack;
    // Three bytes leave the top at an odd offset, so the aligned request that follows cannot
    // simply start there.
    stack.alloc(3);
    void* pointers = stack.alloc(4 * sizeof(void*), alignof(std::max_align_t));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pointers) % alignof(std::max_align_t), 0u);
    const uint32_t top = stack.top();
    EXPECT_EQ(stack.alloc(5, 1), stack.buffer() + top);
    EXPECT_EQ(stack.alloc(5, 1), stack.buffer() + top + 5);  // packed back to back
}

// Without an alignment asked for, blocks follow each other byte for byte: any sequence of sizes
// that adds up to the capacity fits, and one byte more does not.
TEST(StackAllocatorTest, BlocksOfAnySizesFillTheWholeCapacity) {
    struct Case {
        const char* what;
        std::vector<std::size_t> sizes;  // all fit, in this order
    };
    const Case cases[] = {
        {"one byte, then the rest", {1, 524287}},
        {"odd sizes", {3, 5, 7, 524273}},
        {"a byte short of a boundary", {15, 17, 524256}},
        {"many single bytes, then the rest", {1, 1, 1, 1, 1, 1, 1, 524281}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QX::StackAllocator stack;
        // For sizes 3, 5, 7 and 524273 the blocks start at 0, 3, 8 and 15, and the top ends at
        // 524288.
        std::size_t expectedTop = 0;
        for (std::size_t size : c.sizes) {
            void* block = stack.alloc(size);
            ASSERT_EQ(block, stack.buffer() + expectedTop);
            expectedTop += size;
            EXPECT_EQ(stack.top(), expectedTop);
        }
        EXPECT_EQ(stack.top(), stack.capacity());
        EXPECT_EQ(stack.alloc(1), nullptr);
        EXPECT_EQ(stack.top(), stack.capacity());
    }
}

TEST(StackAllocatorTest, RewindPastTheTopFailsTheAssertion) {
    QX::StackAllocator stack;
    stack.alloc(64);
    // 65 is the smallest wrong target for a top of 64. The top must still be 64 after the throw,
    // so the check has to precede the write.
    EXPECT_THROW(stack.rewind(65), QXTest::AssertionFailure);
    EXPECT_EQ(stack.top(), 64u);
}

}  // namespace
