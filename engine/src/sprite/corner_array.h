// A sprite's per-corner values: the four corners of a single cell inside the sprite itself, larger
// grids on the heap, so that drawing a plain sprite reads no block of its own for them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "base/assertion.h"

namespace QX {

// Plain values only: the heap pointer takes the inline values' place, so neither is ever destroyed.
template <typename T, size_t N = 4>
class CornerArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "corner values are plain values");
    static_assert(N > 0);

public:
    CornerArray() = default;
    CornerArray(const CornerArray& other) { copyFrom(other); }
    CornerArray& operator=(const CornerArray& other) {
        if (this != &other) copyFrom(other);
        return *this;
    }
    ~CornerArray() { freeHeap(); }

    size_t size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    T* data() { return onHeap() ? mStorage.heap : mStorage.values; }
    const T* data() const { return onHeap() ? mStorage.heap : mStorage.values; }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T* begin() { return data(); }
    T* end() { return data() + mCount; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + mCount; }

    // Keeps the first values that still fit; new ones are value-initialised.
    void resize(size_t count) {
        QX_ASSERT(count <= std::numeric_limits<uint32_t>::max(), "Too many corners");
        const size_t kept = std::min(count, size_t(mCount));
        if (count > N) {
            T* heap = new T[count]();
            std::copy(data(), data() + kept, heap);
            freeHeap();
            mStorage.heap = heap;
        } else if (onHeap()) {
            T* heap = mStorage.heap;  // read before the values take its place
            for (size_t i = 0; i < N; ++i) mStorage.values[i] = i < kept ? heap[i] : T{};
            delete[] heap;
        } else {
            std::fill(mStorage.values + kept, mStorage.values + N, T{});
        }
        mCount = static_cast<uint32_t>(count);
    }
    void assign(size_t count, const T& value) {
        resize(count);
        std::fill(begin(), end(), value);
    }

private:
    bool onHeap() const { return mCount > N; }
    void freeHeap() {
        if (onHeap()) delete[] mStorage.heap;
    }
    void copyFrom(const CornerArray& other) {
        resize(0);
        resize(other.mCount);
        std::copy(other.begin(), other.end(), begin());
    }

    union Storage {
        Storage() : values{} {}
        T values[N];  // while the count is at most N
        T* heap;      // past N: count values
    } mStorage;
    uint32_t mCount = 0;
};

}  // namespace QX
