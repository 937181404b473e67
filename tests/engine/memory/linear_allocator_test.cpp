// The linear allocator: blocks back to back, a full buffer, disabled and borrowed buffers.
#include "memory/linear_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Checks the offsets a LinearAllocator hands out, over a borrowed buffer and over ones it owns.
// Blocks are cut from the front and used() tracks the end of the last one, so the tests compare
// pointers with base() plus what was taken before.
TEST(LinearAllocatorTest, BlocksFollowEachOtherWithoutRounding) {
    uint8_t buffer[4096];
    QX::LinearAllocator area(buffer, sizeof buffer);
    EXPECT_FALSE(area.ownsBuffer());
    for (int k = 0; k < 5; ++k) EXPECT_EQ(area.alloc(12), buffer + 12 * k);
    EXPECT_EQ(area.used(), 60u);
}

TEST(LinearAllocatorTest, ARequestThatDoesNotFitGivesNullAndLaterSmallerOnesStillFit) {
    QX::LinearAllocator arena(100);
    EXPECT_TRUE(arena.ownsBuffer());
    EXPECT_NE(arena.alloc(90), nullptr);
    // 90 + 11 is over 100, and the refusal must leave used() at 90 so that the 10 bytes below
    // still fit.
    EXPECT_EQ(arena.alloc(11), nullptr);
    EXPECT_EQ(arena.used(), 90u);
    EXPECT_EQ(arena.alloc(10), arena.base() + 90);
    EXPECT_EQ(arena.alloc(0), arena.base() + 100);
    EXPECT_EQ(arena.alloc(1), nullptr);
    // With 100 bytes used, adding this size would wrap round to 99 and seem to fit.
    EXPECT_EQ(arena.alloc(static_cast<std::size_t>(-1)), nullptr);
    arena.reset();
    EXPECT_EQ(arena.alloc(100), arena.base());
}

TEST(LinearAllocatorTest, NoBufferOrDisabledGivesNoBlock) {
    QX::LinearAllocator empty;
    EXPECT_EQ(empty.alloc(1), nullptr);
    QX::LinearAllocator nothing(nullptr, 64);
    EXPECT_EQ(nothing.alloc(1), nullptr);
    QX::LinearAllocator arena(64);
    arena.setEnabled(false);
    EXPECT_EQ(arena.alloc(1), nullptr);
    arena.setEnabled(true);
    // Getting base() shows that the refused request consumed nothing.
    EXPECT_EQ(arena.alloc(1), arena.base());
}

TEST(LinearAllocatorTest, AnAlignmentRoundsTheStartOnly) {
    QX::LinearAllocator arena(256);
    // Moves the next free offset to 3. From a base that is a multiple of 8, the aligned block then
    // starts at 8 and used() becomes 16.
    arena.alloc(3);
    auto* aligned = static_cast<uint8_t*>(arena.alloc(8, 8));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 8, 0u);
    EXPECT_EQ(arena.used(), static_cast<std::size_t>(aligned - arena.base()) + 8);
}

}  // namespace
