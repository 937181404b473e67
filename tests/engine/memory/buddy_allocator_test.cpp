// The buddy allocator: block lengths, buddy positions, exhaustion, release orders and bad pointers.
#include "memory/buddy_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// Runs scripted and hand-written sequences of alloc() and dealloc() against a fresh BuddyAllocator
// and checks where the blocks land, as unit offsets from arena(). The table of cases feeds one
// loop that replays its steps in order, and the separate tests cover neighbours, exhaustion and
// rejected pointers. A block takes a power-of-two number of units and starts at a multiple of that
// number, which is what the expected positions encode. Each dealloc() that should succeed passes
// the size that was requested, not the rounded one.
constexpr std::size_t kUnit = QX::BuddyAllocator::kUnitSize;
constexpr std::size_t kArena = QX::BuddyAllocator::kArenaSize;

struct Step {
    enum Kind { Alloc, Free } kind;
    std::size_t sizeOrIndex;  // Alloc: the size; Free: which earlier Alloc step (counting allocs from 0)
    int expectedUnit;         // Alloc: the unit the block starts at, -1 for null
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    // Counted in units, not in requests or bytes, after the last step has run.
    uint32_t usedAfter;
};

// A unit of -1 means the request must come back null.
Step alloc(std::size_t size, int unit) { return {Step::Alloc, size, unit}; }
// The index refers to the case's own Alloc steps, so release(1) gives back the second one. The
// trailing 0 is a filler that the loop does not read for a Free step.
Step release(std::size_t index) { return {Step::Free, index, 0}; }

// To check a row, round each size up to a power of two of units and take the lowest free multiple
// of it. In the first 40000-byte case unit 0 is in use, so positions 4 and 8 are taken, then the
// last single byte goes back to unit 1: 1 + 4 + 4 + 1 = 10 units. In the next case the freed units
// 0-3 are refilled by 2 + 1 + 1 units, and the last block landing at 5 shows that unit 4 stayed in
// use.
const Case kCases[] = {
    {"zero bytes take one unit", {alloc(0, 0), alloc(1, 1)}, 2},
    {"one byte over a unit takes two units at an even position", {alloc(kUnit, 0), alloc(kUnit + 1, 2)}, 3},
    {"the whole arena fits only when it is empty", {alloc(kArena, 0), alloc(1, -1), release(0), alloc(1, 0)}, 1},
    {"the whole arena does not fit beside one unit", {alloc(1, 0), alloc(kArena, -1)}, 1},
    {"more than the arena is null", {alloc(kArena + 1, -1)}, 0},
    {"40000 bytes take four units at a multiple of four",
     {alloc(1, 0), alloc(40000, 4), alloc(40000, 8), alloc(1, 1)},
     10},
    {"freeing a 40000-byte block frees exactly its four units",
     {alloc(40000, 0), alloc(1, 4), alloc(40000, 8), release(0), alloc(2 * kUnit, 0), alloc(kUnit, 2), alloc(kUnit, 3),
      alloc(kUnit, 5)},
     10},
    {"a larger block skips positions that are not its buddy positions",
     {alloc(kUnit, 0), alloc(2 * kUnit, 2), alloc(4 * kUnit, 4), alloc(kUnit, 1), alloc(8 * kUnit, 8)},
     16},
    {"release in taking order", {alloc(1, 0), alloc(20000, 2), alloc(60000, 4), release(0), release(1), release(2)}, 0},
    {"release in reverse order",
     {alloc(1, 0), alloc(20000, 2), alloc(60000, 4), release(2), release(1), release(0)},
     0},
    {"release in mixed order", {alloc(1, 0), alloc(20000, 2), alloc(60000, 4), release(1), release(2), release(0)}, 0},
    {"a freed hole is taken first", {alloc(1, 0), alloc(1, 1), alloc(1, 2), release(1), alloc(100, 1)}, 3},
};

TEST(BuddyAllocatorTest, AllocationAndReleaseOrders) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        QX::BuddyAllocator buddy;
        const uint8_t* arena = buddy.arena();
        // Null results are stored as well, so that the indexes used by release() keep counting
        // every Alloc step.
        std::vector<std::pair<void*, std::size_t>> blocks;
        for (const Step& step : c.steps) {
            if (step.kind == Step::Alloc) {
                void* block = buddy.alloc(step.sizeOrIndex);
                blocks.emplace_back(block, step.sizeOrIndex);
                if (step.expectedUnit < 0) {
                    EXPECT_EQ(block, nullptr) << "size " << step.sizeOrIndex;
                } else {
                    EXPECT_EQ(block, arena + step.expectedUnit * kUnit) << "size " << step.sizeOrIndex;
                }
            } else {
                // A wrong index in the table stops the test here instead of reading past the
                // vector.
                ASSERT_LT(step.sizeOrIndex, blocks.size());
                buddy.dealloc(blocks[step.sizeOrIndex].first, blocks[step.sizeOrIndex].second);
            }
        }
        EXPECT_EQ(buddy.usedUnits(), c.usedAfter);
        // A count of zero could hide units that are still marked or not joined again. Taking the
        // whole arena succeeds only if every unit is free as one block.
        if (c.usedAfter == 0) {
            EXPECT_NE(buddy.alloc(kArena), nullptr);
        }
    }
}

TEST(BuddyAllocatorTest, FreeingABlockLeavesItsNeighboursInUse) {
    QX::BuddyAllocator buddy;
    void* before = buddy.alloc(4 * kUnit);
    void* block = buddy.alloc(40000);
    void* after = buddy.alloc(4 * kUnit);
    // The three blocks fill units 0-3, 4-7 and 8-11. The unit numbers in the loop below depend on
    // this layout.
    ASSERT_EQ(block, buddy.arena() + 4 * kUnit);
    // 40000 bytes were rounded up to four units, so the same size must clear units 4-7 and nothing
    // beyond them.
    buddy.dealloc(block, 40000);
    for (uint32_t unit = 0; unit < 12; ++unit) EXPECT_EQ(buddy.isUnitUsed(unit), unit < 4 || unit >= 8) << unit;
    buddy.dealloc(before, 4 * kUnit);
    buddy.dealloc(after, 4 * kUnit);
    EXPECT_EQ(buddy.usedUnits(), 0u);
}

TEST(BuddyAllocatorTest, ExhaustionGivesNullUntilABlockComesBack) {
    QX::BuddyAllocator buddy;
    std::vector<void*> units;
    for (uint32_t i = 0; i < QX::BuddyAllocator::kUnitCount; ++i) {
        units.push_back(buddy.alloc(kUnit));
        ASSERT_NE(units.back(), nullptr) << i;
    }
    // Zero bytes still need one unit, so this request fails like any other in a full arena.
    EXPECT_EQ(buddy.alloc(0), nullptr);
    EXPECT_EQ(buddy.alloc(2 * kUnit), nullptr);
    // Unit 301 is odd, and its partner 300 is still held, so the two cannot form a pair.
    buddy.dealloc(units[301], kUnit);
    EXPECT_EQ(buddy.alloc(2 * kUnit), nullptr);  // unit 301 alone is no two-unit buddy position
    EXPECT_EQ(buddy.alloc(10), units[301]);
}

// Every pointer that is not the start of a live block of the given size fails the same assertion and
// leaves the map as it was.
TEST(BuddyAllocatorTest, BadPointersFailTheAssertion) {
    QX::BuddyAllocator buddy;
    // arena() returns a pointer to const, while dealloc() and the table below need a mutable one.
    uint8_t* arena = const_cast<uint8_t*>(buddy.arena());
    void* first = buddy.alloc(kUnit);     // unit 0
    void* second = buddy.alloc(kUnit);    // unit 1
    void* pair = buddy.alloc(2 * kUnit);  // units 2-3
    ASSERT_EQ(second, arena + kUnit);
    ASSERT_EQ(pair, arena + 2 * kUnit);
    struct Bad {
        const char* what;
        void* ptr;
        std::size_t size;
    };
    // The last rows start inside the arena and fail for different reasons. Unit 1 cannot start a
    // two-unit block, because that needs an even position. Eight units from unit 0 would run over
    // units 4-7, which are free. Unit 7 was never handed out.
    const Bad bad[] = {
        {"before the arena", arena - 1, kUnit},
        {"null", nullptr, kUnit},
        {"at the arena's end", arena + kArena, kUnit},
        {"far beyond the arena", arena + 4 * kArena, kUnit},
        {"off a unit boundary", arena + 100, kUnit},
        {"a size above the arena", arena, kArena + 1},
        {"a block off its buddy position", second, 2 * kUnit},
        {"a size larger than the block's", first, 8 * kUnit},
        {"a unit that is free", arena + 7 * kUnit, kUnit},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        try {
            buddy.dealloc(b.ptr, b.size);
            // Reached only if dealloc() returned normally, which would otherwise let the row pass
            // unnoticed.
            ADD_FAILURE() << "no assertion";
        } catch (const QXTest::AssertionFailure& failure) {
            EXPECT_EQ(failure.name, "QX");
            EXPECT_EQ(failure.description, "BuddyAllocator::dealloc(), Bad pointer specified");
            EXPECT_EQ(failure.file, "src/buddy_allocator");
            EXPECT_EQ(failure.line, 164);
        }
        // The live blocks hold 1 + 1 + 2 units, so a rejected call that cleared even one of them
        // would show here.
        EXPECT_EQ(buddy.usedUnits(), 4u);
    }
    buddy.dealloc(first, kUnit);
    // Unit 0 is already free, so the repeated release must be refused and leave the 1 + 2 units of
    // the other blocks.
    EXPECT_THROW(buddy.dealloc(first, kUnit), QXTest::AssertionFailure);  // a second release
    EXPECT_EQ(buddy.usedUnits(), 3u);
}

TEST(BuddyAllocatorDeathTest, BadPointerEndsTheProgramWithTheAssertionBox) {
    // The block runs in a child process, so neither the environment variable nor the removed
    // handler reaches the other tests. The expected text is a regular expression, which is why the
    // parentheses are escaped.
    EXPECT_EXIT(
        {
            setenv("QX_MSGBOX_ANSWER", "cancel", 1);
            QX::setAssertHandler(nullptr);
            QX::BuddyAllocator buddy;
            buddy.dealloc(const_cast<uint8_t*>(buddy.arena()) - 16, 1);
        },
        testing::ExitedWithCode(255),
        "An error was occured\nName:\n  QX\n\nDescription:\n  BuddyAllocator::dealloc\\(\\), Bad pointer specified\n\n"
        "File:\n  src/buddy_allocator\n\nLine:\n  164");
}

}  // namespace
