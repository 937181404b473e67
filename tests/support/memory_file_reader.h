// An in-memory file reader: tests give file contents by file name and read them through the file
// system like packed or loose files. Safe to use from several threads.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "files/file.h"
#include "files/file_system.h"

namespace QXTest {

class MemoryFile : public QX::File {
public:
    explicit MemoryFile(std::shared_ptr<const std::string> bytes) : mBytes(std::move(bytes)) {}
    int32_t read(void* destination, int32_t count) override;
    int close() override { return 0; }
    uint32_t size() override { return static_cast<uint32_t>(mBytes->size()); }
    int32_t tell() override { return mPosition; }
    bool open(const std::string&) override { return true; }
    int seek(int32_t position) override;  // clamped to 0 .. size

private:
    std::shared_ptr<const std::string> mBytes;
    int32_t mPosition = 0;
};

class MemoryFileReader : public QX::FileReader {
public:
    void add(const std::string& fileName, std::string bytes);
    void remove(const std::string& fileName);
    std::unique_ptr<QX::File> open(const std::string& fileName) override;
    int opens() const;  // files handed out so far

private:
    mutable std::mutex mLock;
    std::map<std::string, std::shared_ptr<const std::string>> mFiles;
    int mOpens = 0;
};

// A file system with only an in-memory reader: addFile registers a logical name and its bytes.
class MemoryFileSystem {
public:
    MemoryFileSystem();
    ~MemoryFileSystem();
    // Registers name in the package under the file name "/<package>/<name>" and stores the bytes.
    void addFile(const std::string& name, std::string bytes, const std::string& package = "default");
    QX::FileSystem& fileSystem() { return *mFileSystem; }
    MemoryFileReader& reader() { return *mReader; }

private:
    std::unique_ptr<QX::FileSystem> mFileSystem;
    MemoryFileReader* mReader = nullptr;  // owned by the file system
};

// Reads a whole open file into a string (null gives an empty string).
std::string readAll(QX::File* file);

}  // namespace QXTest
