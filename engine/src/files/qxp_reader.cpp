// Reading "data.qxp": the header, the checked entry table, and entry files over the shared pack stream.
#include "files/qxp_reader.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/assertion.h"
#include "base/log_system.h"
#include "files/base_paths.h"
#include "files/file_system.h"
#include "memory/address_checker.h"
#include "platform/posix/clock.h"

namespace QX {

namespace {

// A kept block is out of bounds to the address checker until it is handed out again, so a read of a
// dropped entry is still caught as a use after free. Its link stays readable: the leak checker does not
// look into marked bytes, and must still find the kept blocks through one another.
void markKept(void* block, size_t size) {
    markOffLimits(static_cast<char*>(block) + sizeof(void*), size - sizeof(void*));
}
void markTaken(void* block, size_t size) { markInBounds(block, size); }

// The blocks of entries freed on this thread, kept for its next opens. Plain data, so it outlives
// every object of the thread (an entry may be dropped by a thread-local or static owner at exit);
// the drain below frees the blocks when the thread ends and sends later frees straight to the heap.
struct FreeBlocks {
    struct Block {
        Block* next;
    };
    static constexpr int kKept = 64;  // enough for the files a loader holds open at once
    Block* head = nullptr;
    int count = 0;
    bool armed = false;  // the drain is set up for this thread
    bool ended = false;  // the thread is ending: frees go to the heap
};
thread_local FreeBlocks tFreeBlocks;

struct FreeBlocksDrain {
    bool set = false;
    ~FreeBlocksDrain() {
        FreeBlocks& blocks = tFreeBlocks;
        while (blocks.head) {
            FreeBlocks::Block* block = blocks.head;
            markTaken(block, sizeof(QXPFile));
            blocks.head = block->next;
            ::operator delete(block);
        }
        blocks.count = 0;
        blocks.ended = true;
    }
};
thread_local FreeBlocksDrain tFreeBlocksDrain;

}  // namespace

void* QXPFile::operator new(size_t size) {
    FreeBlocks& blocks = tFreeBlocks;
    if (size == sizeof(QXPFile) && blocks.head) {
        FreeBlocks::Block* block = blocks.head;
        markTaken(block, sizeof(QXPFile));
        blocks.head = block->next;
        --blocks.count;
        return block;
    }
    static_assert(sizeof(QXPFile) >= sizeof(FreeBlocks::Block) && alignof(QXPFile) <= alignof(std::max_align_t));
    return ::operator new(size);
}

void QXPFile::operator delete(void* block, size_t size) {
    FreeBlocks& blocks = tFreeBlocks;
    if (size != sizeof(QXPFile) || blocks.ended || blocks.count == FreeBlocks::kKept) {
        ::operator delete(block);
        return;
    }
    if (!blocks.armed) {
        // The first use of the drain registers its end-of-thread run.
        tFreeBlocksDrain.set = true;
        blocks.armed = true;
    }
    auto* kept = static_cast<FreeBlocks::Block*>(block);
    kept->next = blocks.head;
    blocks.head = kept;
    ++blocks.count;
    markKept(kept, sizeof(QXPFile));
}

int32_t QXPFile::read(void* destination, int32_t count) {
    if (count <= 0) return 0;
    const int64_t remaining = static_cast<int64_t>(mSize) - mPosition;
    const int32_t wanted = static_cast<int32_t>(std::min<int64_t>(count, std::max<int64_t>(remaining, 0)));
    if (wanted == 0) return 0;
    // Left as the last call, so it returns straight to our caller: returns taken just after a system
    // call are often mispredicted, and reading a small entry is mostly that call.
    return mPack->readWindow(mOffset, mPosition, destination, wanted);
}

int QXPFile::close() {
    mOpen = false;
    return 0;
}

bool QXPFile::open(const std::string& fileName) {
    (void)fileName;
    mOpen = true;
    return true;
}

int QXPFile::seek(int32_t position) {
    mPosition = static_cast<int32_t>(std::clamp<int64_t>(position, 0, mSize));
    return 0;
}

QXPReader::QXPReader() { openPack(contentFolder() + "/data.qxp"); }

QXPReader::QXPReader(const std::string& packPath) { openPack(packPath); }

QXPReader::~QXPReader() {
    ScopedLock lock(mLock);
    mPack.close();
}

void QXPReader::openPack(const std::string& packPath) {
    ScopedLock lock(mLock);
    log("sizeof(TableEntry) = %i", static_cast<int>(sizeof(TableEntry)));
    if (mPack.open(packPath)) {
        unsigned char header[12];
        if (mPack.readAt(0, header, sizeof header) == static_cast<int32_t>(sizeof header)) {
            mCount = static_cast<uint32_t>(header[8]) | (static_cast<uint32_t>(header[9]) << 8) |
                     (static_cast<uint32_t>(header[10]) << 16) | (static_cast<uint32_t>(header[11]) << 24);
            if (initHashTable()) return;
        }
    }
    mTable.reset();
    log("ERROR: Failed to open QXP archive.");
}

bool QXPReader::initHashTable() {
    log("QXP Archive total files: %i", static_cast<int>(mCount));
    log("QXP Hash table size: %lld", static_cast<long long>(mCount) * 140);
    const int64_t start = Platform::monotonicNanoseconds();
    mTable.reset();
    mSpans.clear();
    if (mCount == 0) QX_FAIL("QXP must contain at least one file");

    // The table must fit in the pack before anything is allocated for it.
    const uint64_t tableBytes = static_cast<uint64_t>(mCount) * QXPHashTable::kEntryBytes;
    const uint64_t packSize = mPack.size();
    if (QXPHashTable::kTableOffset + tableBytes > packSize || tableBytes > INT32_MAX) return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(tableBytes));
    if (mPack.readAt(QXPHashTable::kTableOffset, bytes.data(), static_cast<int32_t>(tableBytes)) !=
        static_cast<int32_t>(tableBytes)) {
        return false;
    }
    auto table = std::make_unique<QXPHashTable>();
    if (!table->decode(bytes.data(), bytes.size(), mCount, packSize)) return false;
    mSpans.resize(table->count());
    for (uint32_t i = 0; i < table->count(); ++i) mSpans[i] = {table->entry(i).offset, table->entry(i).size};
    mTable = std::move(table);

    const double seconds = static_cast<double>(Platform::monotonicNanoseconds() - start) / Platform::kClockFrequency;
    log("hash table loaded in %.2f", seconds);
    log("initHashTable done");
    return true;
}

std::unique_ptr<File> QXPReader::open(const std::string& fileName) {
    if (!mTable) return nullptr;
    const TableEntry* entry = mTable->find(fileName);
    if (!entry) return nullptr;
    auto file = std::make_unique<QXPFile>(&mPack, entry->offset, entry->size);
    file->open(fileName);
    return file;
}

int64_t QXPReader::findPlace(const std::string& fileName) const {
    if (!mTable) return -1;
    const TableEntry* entry = mTable->find(fileName);
    if (!entry) return -1;
    return static_cast<int64_t>(entry - &mTable->entry(0));
}

std::unique_ptr<File> QXPReader::openPlace(int64_t place) {
    if (!mTable || place < 0 || place >= static_cast<int64_t>(mSpans.size())) return nullptr;
    const auto [offset, size] = mSpans[static_cast<size_t>(place)];
    return std::make_unique<QXPFile>(&mPack, offset, size);
}

}  // namespace QX
