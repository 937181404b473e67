// The zip reader over "data.zip": names located without regard to ASCII case, entries decompressed
// on read. Each open file reads through a handle of its own, so files from several threads never
// disturb each other.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "files/file.h"
#include "base/scoped_lock.h"

namespace QX {

class ZipReader;

// How far a zipped file has been read. 64-bit, since an entry may pass 2 and 4 GiB.
struct ZipReadProgress {
    uint64_t size = 0;
    uint64_t position = 0;

    // The most a read of `count` bytes may ask for: never past the entry's end.
    int32_t allowance(int32_t count) const;
    void advance(int32_t got) { position += static_cast<uint64_t>(got); }
    bool atEnd() const { return position >= size; }
    // The 32-bit views the file interface has, saturated rather than wrapped.
    uint32_t size32() const;
    int32_t position32() const;
};

// What the archive's central directory says of one entry.
struct ZipEntryInfo {
    uint64_t directoryOffset = 0;  // where its central directory record starts
    uint64_t index = 0;            // its number in the directory
    uint64_t size = 0;             // uncompressed, from the zip64 field where there is one
    uint32_t crc = 0;
    uint32_t method = 0;
    uint32_t flags = 0;
};

class ZippedFile : public File {
public:
    explicit ZippedFile(ZipReader& reader) : mReader(reader) {}
    ~ZippedFile() override;

    int32_t read(void* destination, int32_t count) override;
    int close() override;
    uint32_t size() override { return mProgress.size32(); }
    int32_t tell() override { return mProgress.position32(); }
    // A leading "/" is dropped; the name is matched without regard to ASCII case. Entries that
    // are encrypted or compressed other than stored or deflated are refused.
    bool open(const std::string& fileName) override;

private:
    void failChecksum();

    ZipReader& mReader;
    void* mHandle = nullptr;  // this file's own archive handle
    std::string mName;
    ZipReadProgress mProgress;
    uint32_t mExpectedCrc = 0;
    unsigned long mCrc = 0;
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

    // The archive is tried again at every call until it opens; its directory is indexed once then.
    std::unique_ptr<File> open(const std::string& fileName) override;
    const std::string& archivePath() const { return mPath; }

private:
    friend class ZippedFile;
    // Finds an entry in the index.
    bool locate(const std::string& name, ZipEntryInfo* entry);
    bool index();

    std::string mPath;
    // Entry names folded to ASCII lower case; the first of equal names wins. Guarded by mLock.
    std::unordered_map<std::string, ZipEntryInfo> mEntries;
    bool mOpened = false;
    RecursiveMutex mLock;
};

}  // namespace QX
