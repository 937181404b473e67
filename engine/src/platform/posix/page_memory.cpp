// Regions mapped anonymously and trimmed to a large-page boundary, so that the kernel can back them with
// transparent huge pages: a pool walked every frame then costs one translation entry per 2 MB, not 512.
#include "platform/posix/page_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace QX::Platform {

void* mapPages(size_t bytes) {
    if (bytes == 0 || bytes % kLargePageBytes != 0) return nullptr;
    // Over-map by one large page and cut off what lies outside the aligned region.
    const size_t mapped = bytes + kLargePageBytes;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kLargePageBytes - 1) & ~uintptr_t(kLargePageBytes - 1);
    const size_t head = aligned - start;
    const size_t tail = mapped - head - bytes;
    if (head > 0) munmap(raw, head);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    auto* region = reinterpret_cast<void*>(aligned);
    // Only advice: without huge pages the region works the same on small ones.
    madvise(region, bytes, MADV_HUGEPAGE);
    return region;
}

void unmapPages(void* region, size_t bytes) {
    if (region) munmap(region, bytes);
}

}  // namespace QX::Platform
