// Standard error turned into a memory file and back.
#include "platform/posix/standard_error_capture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace QX::Platform {

StandardErrorCapture::StandardErrorCapture() {
    // Text still buffered belongs to the real standard error and must leave before the descriptor
    // is swapped.
    std::fflush(stderr);
    mCapture = memfd_create("standard error", MFD_CLOEXEC);
    if (mCapture < 0) return;
    // The copy gets number 3 or higher, so it cannot land on a standard descriptor that happens to
    // be closed.
    mSaved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (mSaved < 0 || dup2(mCapture, STDERR_FILENO) < 0) {
        if (mSaved >= 0) close(mSaved);
        close(mCapture);
        // With both at -1, finish returns at once and does not touch standard error.
        mSaved = mCapture = -1;
    }
}

StandardErrorCapture::~StandardErrorCapture() { finish(); }

std::vector<std::string> StandardErrorCapture::finish() {
    std::vector<std::string> lines;
    if (mCapture < 0) return lines;
    // Buffered text has to reach the memory file before the old descriptor is put back.
    std::fflush(stderr);
    dup2(mSaved, STDERR_FILENO);
    close(mSaved);
    mSaved = -1;
    std::string text;
    char buffer[4096];
    // The writes went through a duplicate that shares this file offset, so reading must first
    // return to the start.
    if (lseek(mCapture, 0, SEEK_SET) == 0) {
        for (;;) {
            const ssize_t n = read(mCapture, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
    }
    close(mCapture);
    mCapture = -1;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // "a\n\nb" gives "a" and "b": the empty line is skipped, and the last one needs no
        // newline.
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace QX::Platform
