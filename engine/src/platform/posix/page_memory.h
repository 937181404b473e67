// Whole pages straight from the system, for the engine's long-lived pools: a region of a given size on a
// boundary of its own size, which the system is asked to back with large pages where it can.
#pragma once

#include <cstddef>

namespace QX::Platform {

// The boundary and granule of the regions mapPages hands out (the size of a large page).
constexpr size_t kLargePageBytes = size_t(2) << 20;

// `bytes` (a multiple of kLargePageBytes) of zeroed, readable and writable memory starting on a multiple
// of kLargePageBytes; null when the system refuses.
void* mapPages(size_t bytes);
// Gives back a region from mapPages, whole.
void unmapPages(void* region, size_t bytes);

}  // namespace QX::Platform
