// Loose files over a file descriptor, and the reader that tries the content folder first.
#include "files/local_reader.h"

#include <memory>

#include "files/base_paths.h"
#include "files/file_system.h"

namespace QX {

LocalFile::~LocalFile() { close(); }

bool LocalFile::open(const std::string& fileName) {
    close();
    // Only regular files: a folder would open and then fail every read, hiding the next candidate.
    if (!mFile.openRegular(fileName)) return false;
    mSize = static_cast<uint32_t>(mFile.size());
    return true;
}

int32_t LocalFile::read(void* destination, int32_t count) {
    if (count <= 0) return 0;
    return static_cast<int32_t>(mFile.read(destination, static_cast<size_t>(count)));
}

int LocalFile::close() {
    mFile.close();
    return 0;
}

int32_t LocalFile::tell() { return static_cast<int32_t>(mFile.tell()); }

int LocalFile::seek(int32_t position) {
    mFile.seek(position);
    return 0;
}

std::string LocalReader::makePath(const std::string& fileName) { return contentFolder() + fileName; }

std::unique_ptr<File> LocalReader::open(const std::string& fileName) {
    auto file = std::make_unique<LocalFile>();
    if (file->open(makePath(fileName)) || file->open(fileName)) return file;
    return nullptr;
}

}  // namespace QX
