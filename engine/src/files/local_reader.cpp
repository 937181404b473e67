// Loose files over a file descriptor, and the reader that tries the content folder first.
#include "files/local_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "files/base_paths.h"
#include "files/file_system.h"

namespace QX {

LocalFile::~LocalFile() { close(); }

bool LocalFile::open(const std::string& fileName) {
    close();
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Only regular files: a folder would open and then fail every read, hiding the next candidate.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    mFd = fd;
    mSize = static_cast<uint32_t>(st.st_size);
    return true;
}

int32_t LocalFile::read(void* destination, int32_t count) {
    if (count <= 0) return 0;
    if (mFd < 0) return -1;
    char* out = static_cast<char*>(destination);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(mFd, out + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done > 0 ? done : -1;
        if (n == 0) break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

int32_t LocalFile::readAt(int64_t position, void* destination, int32_t count) {
    if (count <= 0) return 0;
    if (mFd < 0 || position < 0) return -1;
    char* out = static_cast<char*>(destination);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(mFd, out + done, static_cast<size_t>(count - done), position + done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done > 0 ? done : -1;
        if (n == 0) break;
        done += static_cast<int32_t>(n);
    }
    return done;
}

int LocalFile::close() {
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
    return 0;
}

int32_t LocalFile::tell() {
    if (mFd < 0) return -1;
    return static_cast<int32_t>(::lseek(mFd, 0, SEEK_CUR));
}

int LocalFile::seek(int32_t position) {
    if (mFd >= 0) ::lseek(mFd, position, SEEK_SET);
    return 0;
}

std::string LocalReader::makePath(const std::string& fileName) { return contentFolder() + fileName; }

std::unique_ptr<File> LocalReader::open(const std::string& fileName) {
    auto file = std::make_unique<LocalFile>();
    if (file->open(makePath(fileName)) || file->open(fileName)) return file;
    return nullptr;
}

}  // namespace QX
