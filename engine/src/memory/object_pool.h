// A pool for the small objects a frame walks one after another (sprites, their animations, scene
// nodes): objects made one after another lie side by side in large pages, whatever their class, so a
// walk over them streams through memory instead of hopping between heap blocks and page-table entries.
#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

namespace QX {

class ObjectPool {
public:
    // Sizes are rounded up to the granule; anything larger than kLargest comes from the heap.
    static constexpr size_t kGranule = 16;
    static constexpr size_t kLargest = 2048;

    // slabBytes: what the pool takes from the system at a time, a multiple of the large page.
    explicit ObjectPool(size_t slabBytes);
    // Gives every slab back: no object of the pool may outlive it.
    ~ObjectPool();
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // Safe to call from any thread. Aligned to the granule; never null (throws std::bad_alloc as new does).
    void* allocate(size_t bytes);
    // bytes: the size given to allocate.
    void deallocate(void* object, size_t bytes) noexcept;

    size_t slabCount() const;

    // The pool the pooled classes share, made on first use and never destroyed: an object may be deleted
    // by a static owner after every other static is gone.
    static ObjectPool& shared();

private:
    struct FreeSlot {
        FreeSlot* next;
    };
    static size_t classOf(size_t bytes) { return (bytes + kGranule - 1) / kGranule - 1; }
    void addSlab();

    const size_t mSlabBytes;
    mutable std::mutex mMutex;
    std::array<FreeSlot*, kLargest / kGranule> mFree{};  // one list per size class
    std::byte* mCursor = nullptr;                        // the unused rest of the newest slab
    std::byte* mEnd = nullptr;
    struct Slab {
        std::byte* start;
        bool mapped;  // from the system's pages, else from the heap
    };
    std::vector<Slab> mSlabs;
};

// A class derived from this takes its objects from the shared pool with new and delete. Under the
// address checker they come from the heap one by one instead, so that it still sees each object on its
// own: overruns into a neighbour, use after delete, and leaks.
class PooledObject {
public:
    // A block of raw bytes by the same rule, for what such an object keeps beside itself.
    static void* allocateBlock(size_t bytes);
    static void freeBlock(void* block, size_t bytes) noexcept;

    static void* operator new(size_t bytes);
    static void* operator new(size_t bytes, std::align_val_t alignment);
    static void operator delete(void* object, size_t bytes) noexcept;
    static void operator delete(void* object, size_t bytes, std::align_val_t alignment) noexcept;
    // Construction in place stays possible.
    static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

protected:
    PooledObject() = default;
    ~PooledObject() = default;
};

}  // namespace QX
