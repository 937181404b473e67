// The first engine object made and the last deleted; it keeps the engine's memory bookkeeping flags.
#pragma once

#include "base/scoped_lock.h"
#include "base/singleton.h"

namespace QX {

class MemoryManager : public Singleton<MemoryManager> {
public:
    MemoryManager();
    ~MemoryManager() override;

    bool enabled() const { return mEnabled; }

private:
    RecursiveMutex mLock;
    bool mEnabled = false;
};

// True from the program's start until the memory manager is deleted; code that runs during the
// process's last steps can ask it before touching engine memory.
bool isMemoryManagerAlive();

}  // namespace QX
