// One slot of the game's task pool: a callable of the QX::IFunction family built in place, so
// making a task allocates nothing beyond what the callable's own arguments hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "base/function.h"

namespace HOG {

class GameTask {
public:
    // Room for a member call with four text arguments on 64-bit; larger callables do not compile.
    static constexpr size_t kCallableSize = 192;

    GameTask() = default;
    ~GameTask() { reset(); }
    GameTask(const GameTask&) = delete;
    GameTask& operator=(const GameTask&) = delete;

    template <class F, class... Args>
    void emplace(Args&&... args) {
        static_assert(std::is_base_of_v<QX::IFunction, F>, "a task holds a QX::IFunction");
        static_assert(sizeof(F) <= kCallableSize, "the callable does not fit a task slot");
        static_assert(alignof(F) <= alignof(std::max_align_t), "the callable is over-aligned for a task slot");
        reset();
        mCallable = ::new (static_cast<void*>(mStorage)) F(std::forward<Args>(args)...);
    }

    // Runs the callable with its stored arguments.
    void run() {
        if (mCallable) mCallable->callBound();
    }
    // Destroys the callable (and what it owns).
    void reset() {
        if (mCallable) {
            QX::IFunction* callable = mCallable;
            mCallable = nullptr;
            callable->~IFunction();
        }
    }
    bool holdsCallable() const { return mCallable != nullptr; }

private:
    friend class GameTaskManager;
    alignas(std::max_align_t) unsigned char mStorage[kCallableSize];
    QX::IFunction* mCallable = nullptr;
    int32_t mNextFree = -1;  // the free list's link while the slot is free
};

}  // namespace HOG
