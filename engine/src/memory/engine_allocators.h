// The engine's two scratch arenas: a stack allocator for each thread and one shared buddy allocator.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "memory/buddy_allocator.h"
#include "base/singleton.h"
#include "memory/stack_allocator.h"

namespace QX {

class EngineAllocators : public Singleton<EngineAllocators> {
public:
    EngineAllocators() = default;
    ~EngineAllocators() override;

    // (Re)creates both allocators; stack allocators handed out before are gone after it.
    void init();

    // The calling thread's stack allocator, made on first use: a rewind on one thread must never
    // give back another thread's live block. Null before init.
    StackAllocator* stack();
    // Shared by every thread; it takes its own lock. Null before init.
    BuddyAllocator* buddy() { return mBuddy.get(); }

    // A thread that ends gives its stack allocator back to the live allocators for the next thread.
    static void threadEnded(uint64_t generation, StackAllocator* stack);

private:
    void freeAll();

    std::unique_ptr<BuddyAllocator> mBuddy;
    std::atomic<uint64_t> mGeneration{0};  // 0 before init; new for each init
    std::vector<std::unique_ptr<StackAllocator>> mStacks;
    std::vector<StackAllocator*> mSpareStacks;
};

}  // namespace QX
