// Reads an open file whole: what the loaders of scripts, documents, sounds and images share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "files/file.h"

namespace QX {

// Appends up to `limit` bytes of the file (never more than its stated size) to out, growing out
// as the bytes arrive: a file that states more than it holds never makes a loader allocate the
// stated size. A file that holds what it states ends in a buffer of exactly its size (plus `spare`
// bytes of room). Returns the count actually read.
template <class Byte>
uint32_t readFileBytes(File& file, std::vector<Byte>& out, uint32_t limit, size_t spare = 0) {
    static_assert(sizeof(Byte) == 1);
    constexpr uint32_t kFirstStep = 1u << 20;
    constexpr uint32_t kLargestRead = 1u << 30;
    const uint32_t size = std::min(file.size(), limit);
    const size_t start = out.size();
    uint32_t total = 0;
    while (total < size) {
        const uint32_t step = std::min({size - total, std::max(kFirstStep, total), kLargestRead});
        // Reserved exactly: a plain resize would double the capacity.
        const size_t needed = start + total + step;
        if (out.capacity() < needed + spare) out.reserve(needed + spare);
        out.resize(needed);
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
    const uint32_t total = readFileBytes(file, out, file.size(), 1);
    out.push_back('\0');
    return total;
}

}  // namespace QX
