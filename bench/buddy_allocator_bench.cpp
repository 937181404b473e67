// The buddy allocator against malloc/free of the same sizes, in the same order (a document's file
// buffer and an image's pixels, taken and given back).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "memory/buddy_allocator.h"

namespace {

constexpr std::size_t kSizes[] = {3000, 20000, 70000, 300000, 1200000, 16384};

void Ours_BuddyAlloc(benchmark::State& state) {
    QX::BuddyAllocator buddy;
    void* blocks[std::size(kSizes)];
    for (auto _ : state) {
        for (std::size_t i = 0; i < std::size(kSizes); ++i) blocks[i] = buddy.alloc(kSizes[i]);
        benchmark::DoNotOptimize(blocks);
        for (std::size_t i = std::size(kSizes); i-- > 0;) buddy.dealloc(blocks[i], kSizes[i]);
    }
}
BENCHMARK(Ours_BuddyAlloc);

void Base_BuddyAlloc(benchmark::State& state) {
    void* blocks[std::size(kSizes)];
    for (auto _ : state) {
        for (std::size_t i = 0; i < std::size(kSizes); ++i) blocks[i] = std::malloc(kSizes[i]);
        benchmark::DoNotOptimize(blocks);
        for (std::size_t i = std::size(kSizes); i-- > 0;) std::free(blocks[i]);
    }
}
BENCHMARK(Base_BuddyAlloc);

}  // namespace
