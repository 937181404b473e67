// A file opened for reading through its descriptor, closed when the object goes: the loose-file and
// pack readers' access to the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace QX::Platform {

class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Opens a regular file (a folder or a device is refused) and measures it; false leaves it closed.
    bool openRegular(const std::string& path);
    void close();
    bool isOpen() const { return mFd >= 0; }
    // The size measured when it was opened.
    uint64_t size() const { return mSize; }

    // Reads up to count bytes from the file's position, going on after interrupted and short reads until
    // the end; the bytes read, or -1 when an error came before any byte.
    int64_t read(void* destination, size_t count);
    // The same at an absolute position, leaving the file's position alone; -1 for a negative position.
    int64_t readAt(int64_t position, void* destination, size_t count);
    // A window onto the file that keeps its own position (a pack entry): reads at base + position
    // as readAt does and moves the position past the bytes read; -1 with the position kept on an error.
    int32_t readWindow(int64_t base, int32_t& position, void* destination, int32_t count);
    // The file's position; -1 when closed.
    int64_t tell() const;
    // Moves the file's position; false when closed or refused.
    bool seek(int64_t position);

private:
    int mFd = -1;
    uint64_t mSize = 0;
};

}  // namespace QX::Platform
