// A sprite's per-corner values: the four corners of a single cell inside the sprite itself, larger
// grids on the heap, so that drawing a plain sprite reads no block of its own for them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace QX {

template <typename T, size_t N = 4>
class CornerArray {
public:
    CornerArray() = default;
    CornerArray(const CornerArray& other) { copyFrom(other); }
    CornerArray& operator=(const CornerArray& other) {
        if (this != &other) copyFrom(other);
        return *this;
    }

    size_t size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    T* data() { return mHeap ? mHeap.get() : mInline; }
    const T* data() const { return mHeap ? mHeap.get() : mInline; }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T* begin() { return data(); }
    T* end() { return data() + mCount; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + mCount; }

    // Keeps the first values that still fit; new ones are value-initialised.
    void resize(size_t count) {
        const size_t kept = std::min(count, mCount);
        if (count > N) {
            auto heap = std::make_unique<T[]>(count);
            std::copy(data(), data() + kept, heap.get());
            mHeap = std::move(heap);
        } else {
            if (mHeap) std::copy(mHeap.get(), mHeap.get() + kept, mInline);
            mHeap.reset();
            std::fill(mInline + kept, mInline + N, T{});
        }
        mCount = count;
    }
    void assign(size_t count, const T& value) {
        resize(count);
        std::fill(begin(), end(), value);
    }

private:
    void copyFrom(const CornerArray& other) {
        resize(0);
        resize(other.mCount);
        std::copy(other.begin(), other.end(), begin());
    }

    size_t mCount = 0;
    std::unique_ptr<T[]> mHeap;
    T mInline[N]{};
};

}  // namespace QX
