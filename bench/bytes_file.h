// A QX::File reading a generated file held in memory, so that a benchmark times the decoder and not
// the disk.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/file.h"

namespace QXBench {

class BytesFile : public QX::File {
public:
    explicit BytesFile(const std::vector<unsigned char>& bytes) : mBytes(bytes) {}
    int32_t read(void* destination, int32_t count) override {
        const size_t n = std::min(size_t(std::max(count, 0)), mBytes.size() - mPosition);
        std::memcpy(destination, mBytes.data() + mPosition, n);
        mPosition += n;
        return int32_t(n);
    }
    int close() override { return 0; }
    uint32_t size() override { return uint32_t(mBytes.size()); }
    int32_t tell() override { return int32_t(mPosition); }
    bool open(const std::string&) override { return true; }

private:
    const std::vector<unsigned char>& mBytes;
    size_t mPosition = 0;
};

}  // namespace QXBench
