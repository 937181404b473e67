// The object pool from several threads at once: no slot handed to two threads, every size class.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "memory/object_pool.h"
#include "platform/posix/page_memory.h"

// Four threads share one allocator, and marks written into the memory show whether two of them
// ever hold the same bytes. In the first test a thread fills a block with its own mark and looks
// for foreign bytes before giving it back; the second test does the same through new and delete,
// with a value field as the mark. Mismatches go to an atomic counter that is compared with zero
// only after the threads are joined.
TEST(ObjectPoolThreads, NoSlotIsHandedToTwoThreadsAtOnce) {
    QX::ObjectPool pool(QX::Platform::kLargePageBytes);
    std::atomic<int> clashes{0};
    auto hammer = [&](uint8_t mark) {
        const size_t sizes[] = {8, 48, 504, 696, 1040, 2048, 5000};
        std::vector<std::pair<uint8_t*, size_t>> held;
        unsigned seed = mark;
        for (int round = 0; round < 20000; ++round) {
            seed = seed * 1103515245u + 12345u;
            const size_t size = sizes[(seed >> 16) % std::size(sizes)];
            // Bit 8 of the seed chooses between taking and giving back, while the size comes from
            // bits 16 and up. At 32 held blocks the thread has to give one back.
            if (held.size() < 32 && (seed & 0x100)) {
                auto* p = static_cast<uint8_t*>(pool.allocate(size));
                std::memset(p, mark, size);
                held.emplace_back(p, size);
            } else if (!held.empty()) {
                auto [p, n] = held.back();
                held.pop_back();
                // The check must come before deallocate, after which another thread may write
                // here. Steps of 61 read a 5000-byte block at 82 places and an 8-byte one at byte
                // 0 only.
                for (size_t i = 0; i < n; i += 61)
                    if (p[i] != mark) clashes.fetch_add(1);
                pool.deallocate(p, n);
            }
        }
        for (auto [p, n] : held) pool.deallocate(p, n);
    };
    std::vector<std::thread> threads;
    for (uint8_t t = 1; t <= 4; ++t) threads.emplace_back(hammer, t);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(clashes.load(), 0);
}

namespace {

struct Pooled : QX::PooledObject {
    explicit Pooled(uint32_t v) : value(v) {}
    // PooledLarger objects are deleted through a Pooled pointer, which is only defined when the
    // destructor is virtual.
    virtual ~Pooled() = default;
    uint32_t value;
};
struct PooledLarger : Pooled {
    using Pooled::Pooled;
    uint32_t more[100] = {};
};

}  // namespace

// Pooled classes made and deleted on several threads share the one pool (the heap under the address
// checker); each object keeps its own value to the end.
TEST(ObjectPoolThreads, PooledClassesAreMadeAndDeletedOnSeveralThreads) {
    std::atomic<int> clashes{0};
    auto work = [&](uint32_t mark) {
        std::vector<Pooled*> held;
        for (uint32_t round = 0; round < 5000; ++round) {
            // Rounds 0, 3, 6 and so on make the larger class, so both sizes are mixed in one
            // batch.
            held.push_back(round % 3 ? new Pooled(mark) : new PooledLarger(mark));
            if (held.size() > 20) {
                for (Pooled* p : held) {
                    if (p->value != mark) clashes.fetch_add(1);
                    delete p;
                }
                held.clear();
            }
        }
        for (Pooled* p : held) delete p;
    };
    std::vector<std::thread> threads;
    for (uint32_t t = 1; t <= 4; ++t) threads.emplace_back(work, t);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(clashes.load(), 0);
}
