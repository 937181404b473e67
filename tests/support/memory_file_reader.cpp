// The in-memory file reader and file system seam.
#include "support/memory_file_reader.h"

#include <algorithm>
#include <cstring>

namespace QXTest {

// Serves file contents from strings held in memory. MemoryFileSystem::addFile stores the bytes in
// the reader under a built file name and registers the logical name for it; open looks that file
// name up and hands out a MemoryFile with its own read position. The bytes are shared and
// constant, so replacing or removing an entry leaves files already open on the old contents. The
// mutex guards the map and the open counter, not the position inside one MemoryFile.
int32_t MemoryFile::read(void* destination, int32_t count) {
    if (count <= 0) return 0;
    const int64_t remaining = static_cast<int64_t>(mBytes->size()) - mPosition;
    // Cuts the request at the end of the data: with 10 bytes and position 8, a read of 4 copies 2
    // and the next read returns 0.
    const int32_t n = static_cast<int32_t>(std::clamp<int64_t>(count, 0, std::max<int64_t>(remaining, 0)));
    if (n > 0) std::memcpy(destination, mBytes->data() + mPosition, static_cast<size_t>(n));
    mPosition += n;
    return n;
}

// A position out of range is clamped and still reports 0, which keeps mPosition inside the bytes
// that read copies from.
int MemoryFile::seek(int32_t position) {
    mPosition = static_cast<int32_t>(std::clamp<int64_t>(position, 0, static_cast<int64_t>(mBytes->size())));
    return 0;
}

void MemoryFileReader::add(const std::string& fileName, std::string bytes) {
    std::lock_guard<std::mutex> lock(mLock);
    mFiles[fileName] = std::make_shared<const std::string>(std::move(bytes));
}

void MemoryFileReader::remove(const std::string& fileName) {
    std::lock_guard<std::mutex> lock(mLock);
    mFiles.erase(fileName);
}

std::unique_ptr<QX::File> MemoryFileReader::open(const std::string& fileName) {
    std::lock_guard<std::mutex> lock(mLock);
    auto it = mFiles.find(fileName);
    if (it == mFiles.end()) return nullptr;
    // Counted after the lookup, so a missing file does not raise the number.
    ++mOpens;
    return std::make_unique<MemoryFile>(it->second);
}

int MemoryFileReader::opens() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mOpens;
}

MemoryFileSystem::MemoryFileSystem() : mFileSystem(std::make_unique<QX::FileSystem>(QX::FileSystem::Chain::Empty)) {
    auto reader = std::make_unique<MemoryFileReader>();
    // Taken before the move, because the file system owns the reader afterwards.
    mReader = reader.get();
    mFileSystem->addReader(std::move(reader));
}

MemoryFileSystem::~MemoryFileSystem() = default;

void MemoryFileSystem::addFile(const std::string& name, std::string bytes, const std::string& package) {
    // "a.ogg" in package "default" becomes "/default/a.ogg".
    const std::string fileName = "/" + package + "/" + name;
    mReader->add(fileName, std::move(bytes));
    mFileSystem->registerFile(name, fileName, package);
}

// Reads on from the file's current position without rewinding; an error part way returns what was
// gathered so far.
std::string readAll(QX::File* file) {
    std::string out;
    if (!file) return out;
    char buffer[4096];
    for (;;) {
        const int32_t n = file->read(buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

}  // namespace QXTest
