// Reading files through open, fstat, read, pread and lseek.
#include "platform/posix/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace QX::Platform {

namespace {

// Repeats a read call until count bytes, the end or an error; reader(offset, destination, count).
template <typename Reader>
int64_t readWhole(void* destination, size_t count, Reader reader) {
    char* out = static_cast<char*>(destination);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = reader(done, out + done, count - done);
        // An interrupted call delivered nothing, so the same offset and remainder are asked for
        // again.
        if (n < 0 && errno == EINTR) continue;
        // Bytes already delivered outrank the error: if 4096 of 10000 arrive and the next call
        // fails, the result is 4096.
        if (n < 0) return done > 0 ? static_cast<int64_t>(done) : -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

}  // namespace

ReadOnlyFile::~ReadOnlyFile() { close(); }

// The source is left with -1 and 0, so its destructor closes nothing and the descriptor keeps a
// single owner.
ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : mFd(std::exchange(other.mFd, -1)), mSize(std::exchange(other.mSize, 0)) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far would leak if it were overwritten. The self check above keeps
        // an object from closing the one it is about to keep.
        close();
        mFd = std::exchange(other.mFd, -1);
        mSize = std::exchange(other.mSize, 0);
    }
    return *this;
}

bool ReadOnlyFile::openRegular(const std::string& path) {
    // The earlier file is dropped before the new one is tried, so a failed open never leaves the
    // old file readable.
    close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // A folder would open and then fail every read.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // The members are set only after both checks, so the early returns leave the object closed.
    mFd = fd;
    mSize = static_cast<uint64_t>(st.st_size);
    return true;
}

void ReadOnlyFile::close() {
    if (mFd >= 0) ::close(mFd);
    // Resetting the descriptor makes a second close, such as the destructor's, do nothing.
    mFd = -1;
    mSize = 0;
}

int64_t ReadOnlyFile::read(void* destination, size_t count) {
    if (mFd < 0) return -1;
    // The running offset is ignored here because ::read moves the descriptor's own position.
    return readWhole(destination, count, [this](size_t, char* out, size_t wanted) { return ::read(mFd, out, wanted); });
}

int64_t ReadOnlyFile::readAt(int64_t position, void* destination, size_t count) {
    if (mFd < 0 || position < 0) return -1;
    return readWhole(destination, count, [this, position](size_t done, char* out, size_t wanted) {
        // pread does not move the position, so the bytes already done are added for each further
        // call.
        return ::pread(mFd, out, wanted, static_cast<off_t>(position + static_cast<int64_t>(done)));
    });
}

int32_t ReadOnlyFile::readWindow(int64_t base, int32_t& position, void* destination, int32_t count) {
    // The sum is formed in 64 bits, so a window may start beyond what the 32-bit position could
    // express.
    const int64_t at = base + position;
    if (mFd < 0 || at < 0) return -1;
    if (count <= 0) return 0;
    const int64_t n =
        readWhole(destination, static_cast<size_t>(count), [this, at](size_t done, char* out, size_t wanted) {
            return ::pread(mFd, out, wanted, static_cast<off_t>(at + static_cast<int64_t>(done)));
        });
    // n never exceeds count, so it fits in 32 bits. At the end of the file or on an error the
    // position stays.
    if (n > 0) position += static_cast<int32_t>(n);
    return static_cast<int32_t>(n);
}

int64_t ReadOnlyFile::tell() const {
    if (mFd < 0) return -1;
    return static_cast<int64_t>(::lseek(mFd, 0, SEEK_CUR));
}

bool ReadOnlyFile::seek(int64_t position) {
    if (mFd < 0) return false;
    return ::lseek(mFd, static_cast<off_t>(position), SEEK_SET) >= 0;
}

}  // namespace QX::Platform
