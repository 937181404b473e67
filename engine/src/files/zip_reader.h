// The zip reader over "data.zip": names located without regard to ASCII case, entries decompressed
// on read. Each open file reads through a handle of its own, so files from several threads never
// disturb each other.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "files/file.h"
#include "base/scoped_lock.h"

namespace QX {

class ZipReader;

class ZippedFile : public File {
public:
    explicit ZippedFile(ZipReader& reader) : mReader(reader) {}
    ~ZippedFile() override;

    int32_t read(void* destination, int32_t count) override;
    int close() override;
    uint32_t size() override { return mSize; }
    int32_t tell() override { return mPosition; }
    // A leading "/" is dropped; the name is matched without regard to ASCII case.
    bool open(const std::string& fileName) override;

private:
    ZipReader& mReader;
    void* mHandle = nullptr;  // this file's own archive handle
    std::string mName;
    uint32_t mSize = 0;
    int32_t mPosition = 0;
    bool mOpen = false;
    bool mEnded = false;  // read to the end; the entry's reading is over
};

class ZipReader : public FileReader {
public:
    // Over the content folder's "data.zip".
    ZipReader();
    // Over an archive at a given path (tools and tests).
    explicit ZipReader(const std::string& archivePath);
    ~ZipReader() override;

    // The archive is tried again at every call until it opens.
    std::unique_ptr<File> open(const std::string& fileName) override;
    const std::string& archivePath() const { return mPath; }

private:
    friend class ZippedFile;
    // Finds an entry on the shared handle: its place for a handle of the file's own, and its size.
    bool locate(const std::string& name, void* position, uint32_t* size);

    std::string mPath;
    void* mArchive = nullptr;  // shared, for locating entries; guarded by mLock
    bool mOpened = false;
    RecursiveMutex mLock;
};

}  // namespace QX
