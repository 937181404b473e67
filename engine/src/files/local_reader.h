// Loose files: a file of the content folder (or a path as the system resolves it), read byte-exact.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "files/file.h"
#include "platform/posix/read_only_file.h"

namespace QX {

class LocalFile : public File {
public:
    LocalFile() = default;
    ~LocalFile() override;
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;

    int32_t read(void* destination, int32_t count) override;
    int close() override;
    uint32_t size() override { return mSize; }
    int32_t tell() override;
    // Regular files only; the size is measured here.
    bool open(const std::string& fileName) override;
    int seek(int32_t position) override;
    // Reads at an absolute position without moving the file's own position (the pack reader's entries).
    int32_t readAt(int64_t position, void* destination, int32_t count) {
        if (count <= 0) return 0;
        return static_cast<int32_t>(mFile.readAt(position, destination, static_cast<size_t>(count)));
    }
    // A window at base that keeps its own position (see Platform::ReadOnlyFile::readWindow).
    int32_t readWindow(int64_t base, int32_t& position, void* destination, int32_t count) {
        return mFile.readWindow(base, position, destination, count);
    }
    bool isOpen() const { return mFile.isOpen(); }

private:
    Platform::ReadOnlyFile mFile;
    uint32_t mSize = 0;
};

class LocalReader : public FileReader {
public:
    // The content folder followed by the file name first, then the file name itself.
    std::unique_ptr<File> open(const std::string& fileName) override;
    static std::string makePath(const std::string& fileName);
};

}  // namespace QX
