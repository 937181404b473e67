// The pack reader: every entry of "data.qxp" is a window onto the one pack stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/file.h"
#include "files/local_reader.h"
#include "files/qxp_hash_table.h"
#include "base/scoped_lock.h"

namespace QX {

class QXPFile final : public File {
public:
    // Reads go straight to the pack with positioned reads: they share no file position, so entries
    // need no lock between them. An entry is open once made.
    QXPFile(LocalFile* pack, uint32_t offset, uint32_t size) : mPack(pack), mOffset(offset), mSize(size) {}

    // Entries are opened and dropped by the thousand: their blocks are kept for reuse on the thread
    // that frees them, so an open takes no trip through the heap.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    int32_t read(void* destination, int32_t count) override;
    int close() override;
    uint32_t size() override { return mSize; }
    int32_t tell() override { return mPosition; }
    bool open(const std::string& fileName) override;
    int seek(int32_t position) override;  // clamped to 0 .. size

private:
    LocalFile* mPack;  // the reader's, shared; opened before and closed after every entry's life
    uint32_t mOffset;
    uint32_t mSize;
    int32_t mPosition = 0;
    bool mOpen = true;
};

class QXPReader : public FileReader {
public:
    // Over the content folder's "/data.qxp".
    QXPReader();
    // Over a pack at a given path (tools and tests).
    explicit QXPReader(const std::string& packPath);
    ~QXPReader() override;

    std::unique_ptr<File> open(const std::string& fileName) override;
    // The table is read once: a name's entry never changes. A place is the entry's slot.
    bool fixedContents() const override { return true; }
    int64_t findPlace(const std::string& fileName) const override;
    std::unique_ptr<File> openPlace(int64_t place) override;
    // The entry table, or null when the pack could not be read.
    const QXPHashTable* table() const { return mTable.get(); }

private:
    void openPack(const std::string& packPath);
    bool initHashTable();

    std::unique_ptr<QXPHashTable> mTable;
    // Each slot's offset and size side by side: opening a entry at a place reads 8 bytes, not a slot's
    // 136.
    std::vector<std::pair<uint32_t, uint32_t>> mSpans;
    uint32_t mCount = 0;
    LocalFile mPack;
    RecursiveMutex mLock;
};

}  // namespace QX
