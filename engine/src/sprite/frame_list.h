// A sprite's source rectangles: the first lies inside the list itself, at one address for the list's
// whole life, so an animation bound to it stays bound whatever the list is given later; more go on the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "base/assertion.h"
#include "base/rect.h"

namespace QX {

class FrameList {
public:
    FrameList() = default;
    FrameList(const FrameList& other) { *this = other; }
    // Copies the values; the first rectangle keeps its address.
    FrameList& operator=(const FrameList& other) {
        if (this == &other) return *this;
        mCount = other.mCount;
        mFirst = other.mFirst;
        if (other.mMore && !other.mMore->empty()) {
            more() = *other.mMore;
        } else if (mMore) {
            mMore->clear();
        }
        return *this;
    }
    FrameList& operator=(const std::vector<Rect>& values) {
        clear();
        for (const Rect& r : values) push_back(r);
        return *this;
    }

    size_t size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    Rect& operator[](size_t i) { return i == 0 ? mFirst : (*mMore)[i - 1]; }
    const Rect& operator[](size_t i) const { return i == 0 ? mFirst : (*mMore)[i - 1]; }
    Rect& at(size_t i) {
        QX_ASSERT(i < mCount, "Frame index out of range");
        return (*this)[i];
    }
    const Rect& at(size_t i) const {
        QX_ASSERT(i < mCount, "Frame index out of range");
        return (*this)[i];
    }
    Rect& front() { return mFirst; }
    const Rect& front() const { return mFirst; }
    Rect& back() { return (*this)[mCount - 1]; }
    const Rect& back() const { return (*this)[mCount - 1]; }

    void push_back(const Rect& value) { emplace_back() = value; }
    Rect& emplace_back() {
        QX_ASSERT(mCount < std::numeric_limits<uint32_t>::max(), "Too many frames");
        if (mCount == 0) {
            mFirst = Rect();
        } else {
            more().emplace_back();
        }
        ++mCount;
        return back();
    }
    void assign(size_t count, const Rect& value) {
        clear();
        for (size_t i = 0; i < count; ++i) push_back(value);
    }
    // Keeps the first rectangles that still fit; new ones are empty.
    void resize(size_t count) {
        while (mCount > count) pop_back();
        while (mCount < count) emplace_back();
    }
    void pop_back() {
        if (mCount == 0) return;
        if (mCount == 1)
            mFirst = Rect();
        else
            mMore->pop_back();
        --mCount;
    }
    // Keeps the storage already grown.
    void clear() {
        mCount = 0;
        mFirst = Rect();
        if (mMore) mMore->clear();
    }
    std::vector<Rect> toVector() const {
        std::vector<Rect> out;
        out.reserve(mCount);
        for (size_t i = 0; i < mCount; ++i) out.push_back((*this)[i]);
        return out;
    }

private:
    // Most sprites have one rectangle: the others' vector is made when a second one comes.
    std::vector<Rect>& more() {
        if (!mMore) mMore = std::make_unique<std::vector<Rect>>();
        return *mMore;
    }

    std::unique_ptr<std::vector<Rect>> mMore;  // the rectangles after the first
    Rect mFirst;
    uint32_t mCount = 0;
};

}  // namespace QX
