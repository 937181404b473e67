// Fuzz helper: the input as a file with a path, in memory (memfd), so readers that open paths can be fed.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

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
