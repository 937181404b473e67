// Reading "data.zip" through minizip's unzip side, with the central directory indexed once.
#include "files/zip_reader.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "files/base_paths.h"
#include "files/file_system.h"
#include "base/log_system.h"

namespace QX {

namespace {
// Longer names are never in the archive (minizip's own name limit).
constexpr size_t kMaxEntryName = 256;
constexpr uint64_t kMax32 = 0xFFFFFFFFu;
constexpr uint32_t kStored = 0;
constexpr uint32_t kDeflated = Z_DEFLATED;
constexpr uint32_t kEncryptedFlag = 1;
constexpr uint16_t kZip64ExtraId = 0x0001;

// Only A to Z change, so bytes of non-ASCII names must match exactly. The index and the lookups
// both use this, which makes their keys comparable.
std::string foldCase(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// Starts from the last byte, the most significant: 0x34 0x12 gives 0x12 first, then 0x1234.
uint64_t littleEndian(const unsigned char* p, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

// The real uncompressed size where the directory holds 0xFFFFFFFF: it then comes first in the
// zip64 extra field. Some minizip builds leave that field unread.
uint64_t zip64Size(uint64_t size, const unsigned char* extra, size_t length) {
    // Any other value is already the real size, and the extra field is not consulted.
    if (size != kMax32) return size;
    size_t at = 0;
    // Each record is a two-byte id, a two-byte length and then its data. With 01 00 08 00 at the
    // start, the id is 1, the length is 8 and the size is read from offset 4.
    while (at + 4 <= length) {
        const uint64_t id = littleEndian(extra + at, 2);
        const size_t fieldLength = static_cast<size_t>(littleEndian(extra + at + 2, 2));
        at += 4;
        // A record claiming more than what is left ends the walk, which keeps every read inside
        // the field.
        if (fieldLength > length - at) break;
        if (id == kZip64ExtraId && fieldLength >= 8) return littleEndian(extra + at, 8);
        at += fieldLength;
    }
    return size;
}
}  // namespace

int32_t ZipReadProgress::allowance(int32_t count) const {
    if (count <= 0 || atEnd()) return 0;
    // The minimum is taken in 64 bits so that a large remainder does not wrap. With size 100 and
    // position 90, a request for 64 gives 10.
    return static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(count), size - position));
}

// A 5 GiB entry reports 0xFFFFFFFF here.
uint32_t ZipReadProgress::size32() const { return static_cast<uint32_t>(std::min(size, kMax32)); }

int32_t ZipReadProgress::position32() const {
    return static_cast<int32_t>(std::min<uint64_t>(position, std::numeric_limits<int32_t>::max()));
}

ZippedFile::~ZippedFile() {
    close();
    if (mHandle) unzClose(static_cast<unzFile>(mHandle));
}

bool ZippedFile::open(const std::string& fileName) {
    // Ends an entry still being read, so one object can open several files in turn. The archive
    // handle is kept for the next one.
    close();
    mName = fileName;
    if (!mName.empty() && mName[0] == '/') mName.erase(0, 1);
    // The index skips names of this length too, so a lookup could not succeed.
    if (mName.size() >= kMaxEntryName || mName.find('\0') != std::string::npos) return false;

    ZipEntryInfo entry;
    if (!mReader.locate(mName, &entry)) return false;
    if (entry.flags & kEncryptedFlag) {
        log("ERROR: Zipped file '%s' is encrypted and cannot be read.", mName.c_str());
        return false;
    }
    if (entry.method != kStored && entry.method != kDeflated) {
        log("ERROR: Zipped file '%s' uses compression method %u, which cannot be read.", mName.c_str(),
            entry.method);
        return false;
    }
    if (!mHandle) mHandle = unzOpen64(mReader.archivePath().c_str());
    if (!mHandle) return false;
    unzFile handle = static_cast<unzFile>(mHandle);
    // The indexed position lets this handle jump straight to the entry instead of searching the
    // directory again.
    unz64_file_pos position{entry.directoryOffset, entry.index};
    if (unzGoToFilePos64(handle, &position) != UNZ_OK) return false;
    if (unzOpenCurrentFile(handle) != UNZ_OK) return false;
    // The size comes from the index, where the zip64 correction has been applied.
    mProgress = ZipReadProgress{entry.size, 0};
    mExpectedCrc = entry.crc;
    mCrc = crc32(0L, Z_NULL, 0);
    mOpen = true;
    return true;
}

void ZippedFile::failChecksum() {
    unzCloseCurrentFile(static_cast<unzFile>(mHandle));
    // With the entry marked closed, later reads return -1 instead of the 0 that means a normal
    // end.
    mOpen = false;
    mEnded = false;
    log("ERROR: Checksum mismatch in zipped file '%s'.", mName.c_str());
}

int32_t ZippedFile::read(void* destination, int32_t count) {
    if (count <= 0) return 0;
    if (!mOpen) return -1;
    if (mEnded) return 0;
    unzFile handle = static_cast<unzFile>(mHandle);
    const int32_t wanted = mProgress.allowance(count);
    // An empty entry asks for nothing and falls through to the end test below, so its checksum is
    // still compared.
    const int result = wanted > 0 ? unzReadCurrentFile(handle, destination, static_cast<unsigned>(wanted)) : 0;
    if (result < 0) {
        close();
        return result;
    }
    mProgress.advance(result);
    if (result > 0) mCrc = crc32(mCrc, static_cast<const Bytef*>(destination), static_cast<uInt>(result));
    // The checksum is known only once the whole entry is read: a mismatch, or an entry that ends
    // before its stated size, is an error, not data.
    if (result == 0 || mProgress.atEnd()) {
        // A result of 0 before the stated size means the data ran out early, and that fails even
        // if the checksum happens to agree.
        if (!mProgress.atEnd() || static_cast<uint32_t>(mCrc) != mExpectedCrc) {
            failChecksum();
            return -1;
        }
        // mOpen stays true, so further reads return 0. The flag also keeps close from closing the
        // entry a second time.
        mEnded = true;
        if (unzCloseCurrentFile(handle) == UNZ_CRCERROR) {
            mOpen = false;
            log("ERROR: Checksum mismatch in zipped file '%s'.", mName.c_str());
            return -1;
        }
    }
    return result;
}

int ZippedFile::close() {
    // Only the entry is closed; the archive handle lives until the destructor.
    if (mOpen && !mEnded) unzCloseCurrentFile(static_cast<unzFile>(mHandle));
    mOpen = false;
    mEnded = false;
    return 0;
}

ZipReader::ZipReader() : mPath(contentFolder() + "data.zip") {}

ZipReader::ZipReader(const std::string& archivePath) : mPath(archivePath) {}

ZipReader::~ZipReader() = default;

bool ZipReader::index() {
    unzFile archive = unzOpen64(mPath.c_str());
    if (!archive) return false;
    std::vector<char> name(kMaxEntryName);
    // A zip extra field has a 16-bit length, so 64 KiB holds the longest one.
    std::vector<unsigned char> extra(0x10000);
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(archive, &info, name.data(), static_cast<uLong>(name.size()), extra.data(),
                                    static_cast<uLong>(extra.size()), nullptr, 0) != UNZ_OK)
            break;
        // minizip reports the full name length even when the buffer cut the name. Skipping these
        // keeps the string built below within the buffer.
        if (info.size_filename >= kMaxEntryName) continue;
        unz64_file_pos position{};
        if (unzGetFilePos64(archive, &position) != UNZ_OK) break;
        ZipEntryInfo entry;
        entry.directoryOffset = position.pos_in_zip_directory;
        entry.index = position.num_of_file;
        entry.size = zip64Size(info.uncompressed_size, extra.data(),
                               std::min<size_t>(info.size_file_extra, extra.size()));
        entry.crc = static_cast<uint32_t>(info.crc);
        entry.method = static_cast<uint32_t>(info.compression_method);
        entry.flags = static_cast<uint32_t>(info.flag);
        mEntries.emplace(foldCase(std::string(name.data(), info.size_filename)), entry);
    }
    unzClose(archive);
    return true;
}

bool ZipReader::locate(const std::string& name, ZipEntryInfo* entry) {
    // Held only while the entry is copied out, so decompression in one thread does not hold up
    // lookups in another.
    ScopedLock lock(mLock);
    const auto found = mEntries.find(foldCase(name));
    if (found == mEntries.end()) return false;
    *entry = found->second;
    return true;
}

std::unique_ptr<File> ZipReader::open(const std::string& fileName) {
    {
        ScopedLock lock(mLock);
        // Indexing happens under the lock, so threads opening their first files together build the
        // index once.
        if (!mOpened) mOpened = index();
        if (!mOpened) return nullptr;
    }
    auto file = std::make_unique<ZippedFile>(*this);
    // A name that is not found, an unreadable entry and a failed handle all come back as null.
    if (!file->open(fileName)) return nullptr;
    return file;
}

}  // namespace QX
