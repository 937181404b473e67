// The allocators from two threads at once: the shared buddy arena, a stack per thread, the linear bump.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "memory/buddy_allocator.h"
#include "memory/engine_allocators.h"
#include "memory/linear_allocator.h"

namespace {

// Each thread fills its blocks with its own byte and checks them before giving them back: a block
// handed to both threads at once shows up as the other thread's byte.
void hammerBuddy(QX::BuddyAllocator& buddy, uint8_t mark, std::atomic<int>& clashes) {
    // The sizes fall on and just over a unit boundary as well as into larger blocks, so the
    // threads compete for several block lengths.
    const std::size_t sizes[] = {1, 16384, 16385, 40000, 70000, 200000, 500000};
    std::vector<std::pair<uint8_t*, std::size_t>> held;
    unsigned seed = mark;
    for (int round = 0; round < 3000; ++round) {
        // A linear congruential step on an unsigned value, where wrapping is well defined. Each
        // mark seeds its own repeatable sequence, but the interleaving of the threads still
        // varies.
        seed = seed * 1103515245u + 12345u;
        const std::size_t size = sizes[(seed >> 16) % std::size(sizes)];
        // Bit 8 chooses between taking and giving back. With six blocks held, or the bit clear,
        // the newest block is released, and with none held the round does nothing.
        if (held.size() < 6 && (seed & 0x100)) {
            // Null is a normal result when the other thread's blocks leave no room, so the round
            // is just skipped.
            if (auto* block = static_cast<uint8_t*>(buddy.alloc(size))) {
                std::memset(block, mark, size ? size : 1);
                held.emplace_back(block, size);
            }
        } else if (!held.empty()) {
            auto [block, blockSize] = held.back();
            held.pop_back();
            // Sampling every 997th byte keeps the check quick: a 40000-byte block is read at 41
            // places, from 0 to 39880.
            for (std::size_t i = 0; i < (blockSize ? blockSize : 1); i += 997)
                if (block[i] != mark) clashes.fetch_add(1);
            buddy.dealloc(block, blockSize);
        }
    }
    // Returning the leftovers lets the caller expect zero used units once both threads have ended.
    for (auto [block, blockSize] : held) buddy.dealloc(block, blockSize);
}

TEST(BuddyAllocatorThreadsTest, TwoThreadsNeverShareABlock) {
    QX::BuddyAllocator buddy;
    std::atomic<int> clashes{0};
    std::thread main([&] { hammerBuddy(buddy, 0xA1, clashes); });
    std::thread streamer([&] { hammerBuddy(buddy, 0xB2, clashes); });
    main.join();
    streamer.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_EQ(buddy.usedUnits(), 0u);
}

TEST(EngineAllocatorsThreadsTest, EachThreadHasItsOwnStackAndRewindsOnlyItsOwn) {
    QX::EngineAllocators allocators;
    allocators.init();
    QX::StackAllocator* mainStack = allocators.stack();
    ASSERT_NE(mainStack, nullptr);
    const uint32_t saved = mainStack->top();
    // This block stays live below every later rewind on this thread. If the other thread wrote
    // into the same memory, its 0x11 bytes would change.
    auto* mine = static_cast<uint8_t*>(mainStack->alloc(1000));
    std::memset(mine, 0x11, 1000);

    QX::StackAllocator* otherStack = nullptr;
    std::thread other([&] {
        otherStack = allocators.stack();
        // A failed ASSERT returns from this lambda only, so the main thread still runs on to
        // join().
        ASSERT_NE(otherStack, nullptr);
        for (int round = 0; round < 1000; ++round) {
            const uint32_t top = otherStack->top();
            auto* scratch = static_cast<uint8_t*>(otherStack->alloc(4096));
            std::memset(scratch, 0x22, 4096);
            // Without the rewind, 1000 rounds of 4096 bytes would need 4096000 bytes, far more
            // than one stack holds.
            otherStack->rewind(top);
        }
        EXPECT_EQ(otherStack->top(), 0u);
    });
    for (int round = 0; round < 1000; ++round) {
        const uint32_t top = mainStack->top();
        std::memset(mainStack->alloc(2048), 0x33, 2048);
        mainStack->rewind(top);
    }
    // The join must come before otherStack is read, since the other thread writes it without a
    // lock.
    other.join();
    EXPECT_NE(otherStack, mainStack);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(mine[i], 0x11) << i;
    mainStack->rewind(saved);

    // An ended thread's stack goes to the next thread, empty.
    QX::StackAllocator* nextStack = nullptr;
    // Starts off zero so that the final check fails if the thread never stores its own value.
    uint32_t nextTop = 1;
    std::thread([&] {
        nextStack = allocators.stack();
        nextTop = nextStack->top();
    }).join();
    EXPECT_EQ(nextStack, otherStack);
    EXPECT_EQ(nextTop, 0u);
}

// Four threads each take a stack and then wait, so the allocators are remade or deleted while all
// four are still running. Only afterwards may the threads end, which puts their exit handling
// after the stacks they used are gone.
TEST(EngineAllocatorsThreadsTest, ThreadsEndingWhileTheAllocatorsAreRemadeOrDeleted) {
    for (const bool deleteThem : {false, true}) {
        SCOPED_TRACE(deleteThem ? "deleted" : "remade");
        std::atomic<int> done{0};
        std::atomic<bool> end{false};
        std::vector<std::thread> threads;
        auto allocators = std::make_unique<QX::EngineAllocators>();
        allocators->init();
        for (int i = 0; i < 4; ++i) {
            // The raw pointer is copied on the main thread, so the workers never read the
            // unique_ptr that reset() changes.
            threads.emplace_back([&, ptr = allocators.get()] {
                QX::StackAllocator* stack = ptr->stack();
                std::memset(stack->alloc(128), 0x44, 128);
                // Counted after the last use of the stack, so once the main thread sees 4 no
                // worker touches that memory again.
                done.fetch_add(1);
                while (!end.load()) std::this_thread::yield();
            });
        }
        while (done.load() < 4) std::this_thread::yield();
        // The threads' stacks are gone now; their ends must not hand them back.
        if (deleteThem) {
            allocators.reset();
        } else {
            allocators->init();
        }
        // Must follow the reset or init above. Set earlier, it would let threads end while their
        // stacks still exist, and the case would not be tested.
        end = true;
        for (std::thread& t : threads) t.join();
        if (!deleteThem) {
            ASSERT_NE(allocators->stack(), nullptr);
            EXPECT_EQ(allocators->stack()->top(), 0u);
        }
    }
}

TEST(LinearAllocatorThreadsTest, ConcurrentBumpsGiveDisjointBlocks) {
    // Room for 2000 blocks of 12 bytes, 24000 in all, plus 5 spare bytes. The closing request for
    // 6 bytes therefore has to fail.
    QX::LinearAllocator arena(2 * 1000 * 12 + 5);
    std::vector<uint8_t*> a, b;
    auto take = [&](std::vector<uint8_t*>& out) {
        for (int i = 0; i < 1000; ++i) out.push_back(static_cast<uint8_t*>(arena.alloc(12)));
    };
    std::thread first([&] { take(a); });
    std::thread second([&] { take(b); });
    first.join();
    second.join();
    std::set<uint8_t*> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    // Both vectors went into one set, so a start handed out twice would bring the count below
    // 2000.
    EXPECT_EQ(all.size(), 2000u);
    EXPECT_EQ(all.count(nullptr), 0u);
    EXPECT_EQ(arena.used(), 24000u);
    EXPECT_EQ(arena.alloc(6), nullptr);
}

}  // namespace
