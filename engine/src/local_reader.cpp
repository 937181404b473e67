// Loose files read through std::ifstream, and the reader that tries the content folder first.
#include "local_reader.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "file_system.h"

namespace QX {

bool LocalFile::open(const std::string& fileName) {
    if (mStream.is_open()) mStream.close();
    mStream.clear();
    mSize = 0;
    // Only regular files: a folder would open and then fail every read, hiding the next candidate.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec)) return false;
    mStream.open(fileName, std::ios::in | std::ios::binary);
    if (!mStream.is_open()) return false;
    mStream.seekg(0, std::ios::end);
    const std::streamoff end = mStream.tellg();
    mStream.seekg(0, std::ios::beg);
    if (end < 0 || !mStream) {
        mStream.close();
        return false;
    }
    mSize = static_cast<uint32_t>(end);
    return true;
}

int32_t LocalFile::read(void* destination, int32_t count) {
    if (count <= 0 || !mStream.is_open()) return count == 0 ? 0 : -1;
    mStream.read(static_cast<char*>(destination), count);
    const std::streamsize got = mStream.gcount();
    // A short read at the end leaves eof and fail set; clear them so tell and seek keep working.
    if (!mStream.bad()) mStream.clear();
    if (mStream.bad() && got == 0) return -1;
    return static_cast<int32_t>(got);
}

int LocalFile::close() {
    if (mStream.is_open()) mStream.close();
    return 0;
}

int32_t LocalFile::tell() {
    if (!mStream.is_open() || mStream.fail()) return -1;
    return static_cast<int32_t>(mStream.tellg());
}

int LocalFile::seek(int32_t position) { return seek64(position); }

int LocalFile::seek64(int64_t position) {
    // An earlier failure must not stick to the stream: every seek starts from a clean state.
    mStream.clear();
    mStream.seekg(static_cast<std::streamoff>(position), std::ios::beg);
    return 0;
}

std::string LocalReader::makePath(const std::string& fileName) { return FileSystem::contentFolder() + fileName; }

File* LocalReader::open(const std::string& fileName) {
    auto file = std::make_unique<LocalFile>();
    if (file->open(makePath(fileName)) || file->open(fileName)) return file.release();
    return nullptr;
}

}  // namespace QX
