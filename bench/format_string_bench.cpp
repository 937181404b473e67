// QX::formatString against bare snprintf into a stack buffer; the ratio of the two is the figure.
// Pairs are named Ours_<X> (our path) and Base_<X> (the bare library or loop beneath it).
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "base/string_utils.h"

static void Ours_FormatString(benchmark::State& state) {
    for (auto _ : state) {
        std::string line = QX::formatString("Init %s ... %d %f", "TextureManager", 42, 0.25);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(Ours_FormatString);

static void Base_FormatString(benchmark::State& state) {
    for (auto _ : state) {
        char buffer[QX::kFormatBufferSize];
        int n = std::snprintf(buffer, sizeof buffer, "Init %s ... %d %f", "TextureManager", 42, 0.25);
        benchmark::DoNotOptimize(buffer);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(Base_FormatString);
