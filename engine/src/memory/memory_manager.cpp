// The memory manager.
#include "memory/memory_manager.h"

#include <atomic>

namespace QX {
namespace {
// Lives outside the manager so that it can still be read after the manager's destructor has set it
// to false for good.
std::atomic<bool> gMemoryManagerAlive{true};
}

MemoryManager::MemoryManager() {
    ScopedLock lock(mLock);
    mEnabled = true;
}

MemoryManager::~MemoryManager() {
    {
        ScopedLock lock(mLock);
        mEnabled = false;
    }
    gMemoryManagerAlive.store(false);
}

bool isMemoryManagerAlive() { return gMemoryManagerAlive.load(); }

}  // namespace QX
