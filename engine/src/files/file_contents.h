// Reads an open file whole: what the loaders of scripts and documents share.
#pragma once

#include <cstdint>
#include <vector>

#include "files/file.h"

namespace QX {

// Appends the file's bytes and one zero byte; returns the count actually read, which a short or
// failed read makes smaller than size().
inline uint32_t readFileContents(File& file, std::vector<char>& out) {
    const uint32_t size = file.size();
    out.assign(static_cast<size_t>(size) + 1, '\0');
    uint32_t total = 0;
    while (total < size) {
        const uint32_t left = size - total;
        const int32_t chunk = static_cast<int32_t>(left > 0x40000000u ? 0x40000000u : left);
        const int32_t got = file.read(out.data() + total, chunk);
        if (got <= 0) break;
        total += static_cast<uint32_t>(got);
    }
    out.resize(static_cast<size_t>(total) + 1);
    out[total] = '\0';
    return total;
}

}  // namespace QX
