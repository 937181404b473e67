// The shared pool of frame objects: objects made one after another side by side, freed slots reused by
// their own size class only, slabs added as they fill, large objects on the heap, and pooled classes.
#include "memory/object_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "memory/address_checker.h"
#include "platform/posix/page_memory.h"

using QX::ObjectPool;

namespace {

uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

TEST(ObjectPool, ObjectsMadeOneAfterAnotherLieSideBySideInTheirRoundedSizes) {
    struct Case {
        // The distance expected between two neighbours, which is the size rounded up to a multiple
        // of 16: 504 gives 512 and 696 gives 704.
        size_t bytes, step;
    };
    const Case cases[] = {{1, 16}, {16, 16}, {17, 32}, {504, 512}, {696, 704}, {2048, 2048}};
    for (const Case& c : cases) {
        ObjectPool pool(QX::Platform::kLargePageBytes);
        void* first = pool.allocate(c.bytes);
        void* second = pool.allocate(c.bytes);
        EXPECT_EQ(address(first) % ObjectPool::kGranule, 0u) << c.bytes;
        EXPECT_EQ(address(second) - address(first), c.step) << c.bytes;
        std::memset(first, 0xAB, c.bytes);
        // Filling the second slot after the first, then reading the first one's last byte, shows
        // that the two do not overlap.
        std::memset(second, 0xCD, c.bytes);
        EXPECT_EQ(static_cast<unsigned char*>(first)[c.bytes - 1], 0xAB) << c.bytes;
        pool.deallocate(second, c.bytes);
        pool.deallocate(first, c.bytes);
    }
}

TEST(ObjectPool, AFreedSlotGoesOnlyToItsOwnSizeClassLastFreedFirst) {
    ObjectPool pool(QX::Platform::kLargePageBytes);
    void* a = pool.allocate(100);  // class of 112
    void* b = pool.allocate(100);
    pool.deallocate(a, 100);
    pool.deallocate(b, 100);
    void* other = pool.allocate(200);  // another class: fresh memory, not a's or b's slot
    EXPECT_NE(other, a);
    EXPECT_NE(other, b);
    // 97, 100 and 112 all round up to 112, so they share one list of freed slots. It works last
    // in, first out: b was freed after a and so returns first.
    EXPECT_EQ(pool.allocate(112), b);  // the same class by its rounded size
    EXPECT_EQ(pool.allocate(97), a);
    pool.deallocate(other, 200);
}

TEST(ObjectPool, ASlabThatFillsUpIsFollowedByAnother) {
    ObjectPool pool(1);  // rounded up to one large page
    EXPECT_EQ(pool.slabCount(), 0u);
    // The number of largest-size slots that one slab can hold. Three more than that are taken
    // below, to force a second slab.
    const size_t perSlab = QX::Platform::kLargePageBytes / ObjectPool::kLargest;
    std::vector<void*> held;
    std::set<void*> distinct;
    for (size_t i = 0; i < perSlab + 3; ++i) {
        held.push_back(pool.allocate(ObjectPool::kLargest));
        // Each slot gets its index modulo 256 over its full length, so the later check of the last
        // byte finds a slot that a neighbour has overwritten.
        std::memset(held.back(), int(i & 0xFF), ObjectPool::kLargest);
        distinct.insert(held.back());
    }
    EXPECT_EQ(pool.slabCount(), 2u);
    EXPECT_EQ(distinct.size(), held.size());
    for (size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char*>(held[i])[ObjectPool::kLargest - 1], i & 0xFF) << i;
    for (void* p : held) pool.deallocate(p, ObjectPool::kLargest);
}

TEST(ObjectPool, LargeObjectsComeFromTheHeapAndNullIsIgnored) {
    ObjectPool pool(QX::Platform::kLargePageBytes);
    // One byte over the largest pooled size is enough to bypass the slabs.
    void* big = pool.allocate(ObjectPool::kLargest + 1);
    std::memset(big, 1, ObjectPool::kLargest + 1);
    EXPECT_EQ(address(big) % ObjectPool::kGranule, 0u);
    EXPECT_EQ(pool.slabCount(), 0u);  // no slab taken for it
    pool.deallocate(big, ObjectPool::kLargest + 1);
    // A null pointer must be accepted with any size and do nothing.
    pool.deallocate(nullptr, 64);
}

TEST(ObjectPoolDeathTest, AReadOfAFreedSlotIsCaughtByTheAddressChecker) {
    // Without the checker, the read below would not end the process, so the test has nothing to
    // observe.
    if (!QX::addressChecked()) GTEST_SKIP() << "needs the address checker";
    ObjectPool pool(QX::Platform::kLargePageBytes);
    // Volatile keeps the compiler from dropping the read in EXPECT_DEATH, whose result is unused.
    auto* p = static_cast<volatile unsigned char*>(pool.allocate(64));
    p[40] = 7;
    pool.deallocate(const_cast<unsigned char*>(p), 64);
    EXPECT_DEATH((void)p[40], "use-after-poison");
}

namespace {

// The virtual destructor matters for more than cleanup: deleting through this base passes the size
// of the real object to the class's operator delete.
struct PooledBase : QX::PooledObject {
    virtual ~PooledBase() = default;
    int value = 1;
};
// The payload puts this class far above its base in size, so a release with the base's size would
// go to the wrong size class.
struct PooledDerived : PooledBase {
    explicit PooledDerived(int v) { value = v; }
    char payload[900] = {};
};
// Asks for more alignment than the 16-byte steps of the small slots give by themselves.
struct alignas(64) PooledWide : QX::PooledObject {
    float lanes[16] = {};
};

}  // namespace

TEST(PooledObject, ClassesOfEverySizeAndAlignmentAreMadeAndDeletedThroughTheirBase) {
    std::vector<std::unique_ptr<PooledBase>> objects;
    // Odd indexes make derived objects that carry their index, and even ones make base objects
    // that keep the value 1. Mixing them interleaves two size classes.
    for (int i = 0; i < 50; ++i) {
        if (i % 2)
            objects.push_back(std::make_unique<PooledDerived>(i));
        else
            objects.push_back(std::make_unique<PooledBase>());
    }
    for (int i = 0; i < 50; ++i) EXPECT_EQ(objects[i]->value, i % 2 ? i : 1);
    objects.clear();  // the derived size reaches the pool through the virtual destructor

    auto wide = std::make_unique<PooledWide>();
    EXPECT_EQ(address(wide.get()) % 64, 0u);
    alignas(PooledBase) unsigned char room[sizeof(PooledBase)];
    // An operator new declared in a class hides the global placement form, so this compiles only
    // while PooledObject offers one as well.
    auto* placed = new (room) PooledBase();  // construction in place still works
    EXPECT_EQ(placed->value, 1);
    // The object lives in a local array, so only its destructor may run. A delete would hand the
    // pool memory it never gave out.
    placed->~PooledBase();
}
