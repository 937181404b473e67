// The base of every manager and game singleton: one static pointer per class, set by its constructor.
#pragma once

#include "base/assertion.h"

namespace QX {

template <typename T>
class Singleton {
public:
    static T& instance() {
        QX_ASSERT_AT(sInstance, "Singleton not initialized", "src/singleton", 15);
        return *static_cast<T*>(sInstance);
    }
    // The pointer, or null when no object is alive; for callers that may run outside the
    // application's lifetime (logging from a test, shut-down paths).
    static T* instancePtr() { return static_cast<T*>(sInstance); }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    // Kept as the base pointer: T is not yet (or no longer) a T while this base is built or destroyed.
    Singleton() { sInstance = this; }
    // Only the registered object clears the pointer: deleting a replaced one leaves the live one.
    virtual ~Singleton() {
        if (sInstance == this) sInstance = nullptr;
    }

private:
    static inline Singleton* sInstance = nullptr;
};

}  // namespace QX
