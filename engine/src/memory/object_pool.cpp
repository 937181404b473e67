// The shared object pool: one bump region per slab, a free list per size class, one lock.
#include "memory/object_pool.h"

#include "memory/address_checker.h"
#include "platform/posix/page_memory.h"

// What is not handed out is off limits to the address checker, so a use after deallocate is caught in
// the pool's own use; a free slot's link stays readable.

namespace QX {

namespace {

constexpr size_t kSharedSlabBytes = Platform::kLargePageBytes;

}  // namespace

ObjectPool::ObjectPool(size_t slabBytes)
    : mSlabBytes(slabBytes < Platform::kLargePageBytes ? Platform::kLargePageBytes
                                                       : (slabBytes + Platform::kLargePageBytes - 1) /
                                                             Platform::kLargePageBytes * Platform::kLargePageBytes) {}

ObjectPool::~ObjectPool() {
    for (const Slab& slab : mSlabs) {
        markInBounds(slab.start, mSlabBytes);
        if (slab.mapped)
            Platform::unmapPages(slab.start, mSlabBytes);
        else
            ::operator delete(slab.start, std::align_val_t(kGranule));
    }
}

void ObjectPool::addSlab() {
    Slab slab{static_cast<std::byte*>(Platform::mapPages(mSlabBytes)), true};
    // Without pages from the system the pool still works, on heap memory.
    if (!slab.start) slab = {static_cast<std::byte*>(::operator new(mSlabBytes, std::align_val_t(kGranule))), false};
    mSlabs.push_back(slab);
    mCursor = slab.start;
    mEnd = slab.start + mSlabBytes;
    markOffLimits(mCursor, mSlabBytes);
}

void* ObjectPool::allocate(size_t bytes) {
    if (bytes > kLargest) return ::operator new(bytes, std::align_val_t(kGranule));
    const size_t sizeClass = classOf(bytes == 0 ? 1 : bytes);
    const size_t rounded = (sizeClass + 1) * kGranule;
    std::lock_guard<std::mutex> lock(mMutex);
    if (FreeSlot* slot = mFree[sizeClass]) {
        markInBounds(slot, rounded);
        mFree[sizeClass] = slot->next;
        return slot;
    }
    // The rest of a slab too small for this object stays unused: at most kLargest in a slab.
    if (static_cast<size_t>(mEnd - mCursor) < rounded) addSlab();
    void* object = mCursor;
    mCursor += rounded;
    markInBounds(object, rounded);
    return object;
}

void ObjectPool::deallocate(void* object, size_t bytes) noexcept {
    if (!object) return;
    if (bytes > kLargest) {
        ::operator delete(object, std::align_val_t(kGranule));
        return;
    }
    const size_t sizeClass = classOf(bytes == 0 ? 1 : bytes);
    const size_t rounded = (sizeClass + 1) * kGranule;
    std::lock_guard<std::mutex> lock(mMutex);
    auto* slot = static_cast<FreeSlot*>(object);
    slot->next = mFree[sizeClass];
    mFree[sizeClass] = slot;
    markOffLimits(reinterpret_cast<std::byte*>(slot) + sizeof(FreeSlot), rounded - sizeof(FreeSlot));
}

size_t ObjectPool::slabCount() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mSlabs.size();
}

ObjectPool& ObjectPool::shared() {
    static ObjectPool* const pool = new ObjectPool(kSharedSlabBytes);
    return *pool;
}

// Under the address checker a pooled object is a heap block of its own, so that overruns into a
// neighbour, uses after delete and leaks are still seen.
void* PooledObject::allocateBlock(size_t bytes) {
    if (addressChecked()) return ::operator new(bytes, std::align_val_t(ObjectPool::kGranule));
    return ObjectPool::shared().allocate(bytes);
}

void PooledObject::freeBlock(void* block, size_t bytes) noexcept {
    if (addressChecked())
        ::operator delete(block, std::align_val_t(ObjectPool::kGranule));
    else
        ObjectPool::shared().deallocate(block, bytes);
}

void* PooledObject::operator new(size_t bytes) { return allocateBlock(bytes); }

// The pool aligns to its granule only; a class that asks for more takes heap memory that is.
void* PooledObject::operator new(size_t bytes, std::align_val_t alignment) {
    if (static_cast<size_t>(alignment) <= ObjectPool::kGranule) return allocateBlock(bytes);
    return ::operator new(bytes, alignment);
}

void PooledObject::operator delete(void* object, size_t bytes) noexcept { freeBlock(object, bytes); }

void PooledObject::operator delete(void* object, size_t bytes, std::align_val_t alignment) noexcept {
    if (static_cast<size_t>(alignment) <= ObjectPool::kGranule)
        freeBlock(object, bytes);
    else
        ::operator delete(object, alignment);
}

}  // namespace QX
