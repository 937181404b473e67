// Pointers to one field of each vertex of a sprite's grid record, worked out from the record's first
// vertex when asked for rather than kept one by one, so that a frame reads no array of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "render/vertex_layout.h"

namespace QX {

// T lies `Offset` bytes into each 24-byte vertex.
template <typename T, size_t Offset>
class VertexFieldRefs {
    static_assert(Offset + sizeof(T) <= sizeof(Vertex));

public:
    // Yields the pointers by value, as an array of them would.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = T*;

        Iterator() = default;
        explicit Iterator(Vertex* at) : mAt(at) {}
        T* operator*() const { return fieldOf(mAt); }
        Iterator& operator++() {
            ++mAt;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++mAt;
            return before;
        }
        bool operator==(const Iterator& other) const { return mAt == other.mAt; }
        bool operator!=(const Iterator& other) const { return mAt != other.mAt; }

    private:
        Vertex* mAt = nullptr;
    };

    size_t size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    // Corner i's field; i below size().
    T* operator[](size_t i) const { return fieldOf(mFirst + i); }
    Iterator begin() const { return Iterator(mFirst); }
    Iterator end() const { return Iterator(mFirst + mCount); }

    // The fields of `count` vertices from `first`, which must stay where they are while referred to.
    void point(Vertex* first, uint32_t count) {
        mFirst = count ? first : nullptr;
        mCount = count;
    }
    void clear() { point(nullptr, 0); }

private:
    static T* fieldOf(Vertex* vertex) { return reinterpret_cast<T*>(reinterpret_cast<std::byte*>(vertex) + Offset); }

    Vertex* mFirst = nullptr;
    uint32_t mCount = 0;
};

}  // namespace QX
