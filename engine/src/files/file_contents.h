// Reads an open file whole: what the loaders of scripts, documents, sounds and images share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "files/file.h"

namespace QX {

// Appends up to `limit` bytes of the file (never more than its stated size) to out, growing out
// as the bytes arrive: a file that states more than it holds never makes a loader allocate the
// stated size. Returns the count actually read.
template <class Byte>
uint32_t readFileBytes(File& file, std::vector<Byte>& out, uint32_t limit) {
    static_assert(sizeof(Byte) == 1);
    constexpr uint32_t kFirstStep = 1u << 20;
    constexpr uint32_t kLargestRead = 1u << 30;
    const uint32_t size = std::min(file.size(), limit);
    const size_t start = out.size();
    uint32_t total = 0;
    while (total < size) {
        const uint32_t step = std::min({size - total, std::max(kFirstStep, total), kLargestRead});
        out.resize(start + total + step);
        const int32_t got = file.read(out.data() + start + total, static_cast<int32_t>(step));
        if (got <= 0) break;
        total += static_cast<uint32_t>(got);
    }
    out.resize(start + total);
    return total;
}

// Appends the file's bytes and one zero byte; returns the count actually read, which a short or
// failed read makes smaller than size().
inline uint32_t readFileContents(File& file, std::vector<char>& out) {
    out.clear();
    const uint32_t total = readFileBytes(file, out, file.size());
    out.push_back('\0');
    return total;
}

}  // namespace QX
