// The engine allocators and the per-thread stack allocators.
#include "memory/engine_allocators.h"

namespace QX {
namespace {

// Guards the stack lists, and the allocators' lifetime against threads that end meanwhile.
std::mutex& stacksLock() {
    static std::mutex lock;
    return lock;
}
EngineAllocators* gLive = nullptr;  // the initialised allocators, under stacksLock()

std::atomic<uint64_t> gNextGeneration{1};

// The calling thread's allocator and the init it came from.
struct ThreadStack {
    uint64_t generation = 0;
    StackAllocator* stack = nullptr;
    ~ThreadStack() {
        if (stack) EngineAllocators::threadEnded(generation, stack);
    }
};
thread_local ThreadStack tThreadStack;

}  // namespace

EngineAllocators::~EngineAllocators() {
    std::lock_guard<std::mutex> lock(stacksLock());
    freeAll();
}

void EngineAllocators::freeAll() {
    if (gLive == this) gLive = nullptr;
    mGeneration.store(0);
    mSpareStacks.clear();
    mStacks.clear();
    mBuddy.reset();
}

void EngineAllocators::init() {
    std::lock_guard<std::mutex> lock(stacksLock());
    freeAll();
    mBuddy = std::make_unique<BuddyAllocator>();
    mGeneration.store(gNextGeneration.fetch_add(1));
    gLive = this;
}

StackAllocator* EngineAllocators::stack() {
    const uint64_t generation = mGeneration.load();
    if (generation == 0) return nullptr;
    ThreadStack& mine = tThreadStack;
    if (mine.stack && mine.generation == generation) return mine.stack;

    std::lock_guard<std::mutex> lock(stacksLock());
    if (mGeneration.load() != generation) return nullptr;
    StackAllocator* stack;
    if (!mSpareStacks.empty()) {
        stack = mSpareStacks.back();
        mSpareStacks.pop_back();
    } else {
        mStacks.push_back(std::make_unique<StackAllocator>());
        stack = mStacks.back().get();
    }
    mine.generation = generation;
    mine.stack = stack;
    return stack;
}

void EngineAllocators::threadEnded(uint64_t generation, StackAllocator* stack) {
    std::lock_guard<std::mutex> lock(stacksLock());
    // A stack of an earlier init, or of allocators already deleted, is freed already.
    if (!gLive || gLive->mGeneration.load() != generation) return;
    stack->rewind(0);
    gLive->mSpareStacks.push_back(stack);
}

}  // namespace QX
