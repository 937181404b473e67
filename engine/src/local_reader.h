// Loose files: a file of the content folder (or a path as the system resolves it) read as a stream.
#pragma once

#include <fstream>
#include <string>

#include "file.h"

namespace QX {

class LocalFile : public File {
public:
    LocalFile() = default;
    ~LocalFile() override = default;

    int32_t read(void* destination, int32_t count) override;
    int close() override;
    uint32_t size() override { return mSize; }
    int32_t tell() override;
    bool open(const std::string& fileName) override;
    int seek(int32_t position) override;
    // The same, for positions past 2 GB (the pack reader addresses its entries with them).
    int seek64(int64_t position);
    bool isOpen() const { return mStream.is_open(); }

private:
    std::ifstream mStream;
    uint32_t mSize = 0;
};

class LocalReader : public FileReader {
public:
    // The content folder followed by the file name first, then the file name itself.
    File* open(const std::string& fileName) override;
    static std::string makePath(const std::string& fileName);
};

}  // namespace QX
