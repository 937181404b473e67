// The engine's locks: recursive mutexes held for a block.
#pragma once

#include <mutex>

namespace QX {

using RecursiveMutex = std::recursive_mutex;
using ScopedLock = std::lock_guard<std::recursive_mutex>;

}  // namespace QX
