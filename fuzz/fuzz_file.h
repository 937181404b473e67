// Fuzz helpers that present the input as a file: read from memory as a QX::File, or given a path
// (memfd) so that readers which open paths can be fed.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "files/file.h"

namespace QXFuzz {

// Reads the bytes in place; they must outlive the file.
class InputFile : public QX::File {
public:
    InputFile(const void* data, size_t size)
        : mData(static_cast<const uint8_t*>(data)), mSize(uint32_t(std::min<size_t>(size, UINT32_MAX))) {}
    int32_t read(void* destination, int32_t count) override {
        if (count <= 0) return 0;
        const uint32_t n = std::min<uint32_t>(uint32_t(count), mSize - mPosition);
        std::memcpy(destination, mData + mPosition, n);
        mPosition += n;
        return int32_t(n);
    }
    int close() override { return 0; }
    uint32_t size() override { return mSize; }
    int32_t tell() override { return int32_t(mPosition); }
    bool open(const std::string&) override { return true; }

private:
    const uint8_t* mData;
    uint32_t mSize;
    uint32_t mPosition = 0;
};

}  // namespace QXFuzz

class FuzzFile {
public:
    FuzzFile(const uint8_t* data, size_t size) {
        mFd = memfd_create("fuzz-input", MFD_CLOEXEC);
        if (mFd < 0) return;
        size_t done = 0;
        while (done < size) {
            const ssize_t n = write(mFd, data + done, size - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        mPath = "/proc/self/fd/" + std::to_string(mFd);
    }
    ~FuzzFile() {
        if (mFd >= 0) close(mFd);
    }
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;
    bool ok() const { return mFd >= 0; }
    const std::string& path() const { return mPath; }

private:
    int mFd = -1;
    std::string mPath;
};
