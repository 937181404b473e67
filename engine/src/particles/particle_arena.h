// The particle arena: one block from which every particle object is bump-allocated. Objects are
// constructed and destroyed in place; their bytes are never handed back while the arena lives.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace QX {

class ParticleArena {
public:
    // Sized for as many of our 64-bit objects as the original 50 MiB held of 32-bit ones. Pages
    // never touched cost only address space.
    static constexpr uint32_t kDefaultCapacity = 80u * 1024u * 1024u;
    // Every request is rounded up to this, so any object placed here is aligned.
    static constexpr uint32_t kAlignment = 16;

    explicit ParticleArena(uint32_t capacity = kDefaultCapacity);
    ~ParticleArena();
    ParticleArena(const ParticleArena&) = delete;
    ParticleArena& operator=(const ParticleArena&) = delete;

    // Room for `bytes`, or null (top unchanged) when it does not fit. Safe from several threads.
    void* allocate(uint64_t bytes);

    // `count` value-initialised elements, or null when count <= 0 or they do not fit.
    template <typename T>
    T* allocateArray(int count) {
        if (count <= 0) return nullptr;
        static_assert(alignof(T) <= kAlignment);
        if (static_cast<uint64_t>(count) > static_cast<uint64_t>(mCapacity) / sizeof(T)) return nullptr;
        T* array = static_cast<T*>(allocate(static_cast<uint64_t>(count) * sizeof(T)));
        if (!array) return nullptr;
        for (int i = 0; i < count; ++i) new (array + i) T();
        return array;
    }

    // A T built in place from the arguments, or null when it does not fit.
    template <typename T, typename... Args>
    T* construct(Args&&... args) {
        static_assert(alignof(T) <= kAlignment);
        void* room = allocate(sizeof(T));
        return room ? new (room) T(std::forward<Args>(args)...) : nullptr;
    }

    uint32_t capacity() const { return mCapacity; }
    uint32_t top() const { return mTop.load(std::memory_order_relaxed); }
    bool contains(const void* p) const;

private:
    std::byte* mBuffer = nullptr;
    uint32_t mCapacity = 0;
    std::atomic<uint32_t> mTop{0};
};

// The particle system's arena; a failed assertion when no particle system exists.
ParticleArena& particleArena();

// Runs the destructor; the bytes stay with the arena.
template <typename T>
void destroyInPlace(T* object) {
    if (object) object->~T();
}

// Classes whose objects live in the particle arena say `using ObjectPlacement = ParticleArenaPlacement;`;
// the archives and the object factory then place them there instead of on the heap.
struct ParticleArenaPlacement {
    template <typename T, typename... Args>
    static T* construct(Args&&... args) {
        return particleArena().construct<T>(std::forward<Args>(args)...);
    }
    template <typename T>
    static void destroy(T* object) {
        destroyInPlace(object);
    }
};

}  // namespace QX
