// Reading "data.zip" through minizip's unzip side.
#include "files/zip_reader.h"

#include <minizip/unzip.h>

#include <memory>

#include "files/base_paths.h"
#include "files/file_system.h"
#include "base/log_system.h"

namespace QX {

namespace {
// Longer names are never in the archive (minizip's own name limit).
constexpr size_t kMaxEntryName = 256;
// minizip's 2: compare names like strcasecmp (its default is case-sensitive on this system).
constexpr int kIgnoreCase = 2;
}  // namespace

ZippedFile::~ZippedFile() {
    close();
    if (mHandle) unzClose(static_cast<unzFile>(mHandle));
}

bool ZippedFile::open(const std::string& fileName) {
    close();
    mName = fileName;
    if (!mName.empty() && mName[0] == '/') mName.erase(0, 1);
    if (mName.size() >= kMaxEntryName || mName.find('\0') != std::string::npos) return false;

    unz64_file_pos position{};
    if (!mReader.locate(mName, &position, &mSize)) return false;
    if (!mHandle) mHandle = unzOpen64(mReader.archivePath().c_str());
    if (!mHandle) return false;
    unzFile handle = static_cast<unzFile>(mHandle);
    if (unzGoToFilePos64(handle, &position) != UNZ_OK) return false;
    if (unzOpenCurrentFile(handle) != UNZ_OK) return false;
    mPosition = 0;
    mOpen = true;
    return true;
}

int32_t ZippedFile::read(void* destination, int32_t count) {
    if (count <= 0) return 0;
    if (!mOpen) return -1;
    if (mEnded) return 0;
    unzFile handle = static_cast<unzFile>(mHandle);
    const int result = unzReadCurrentFile(handle, destination, static_cast<unsigned>(count));
    if (result < 0) {
        close();
        return result;
    }
    mPosition += result;
    // The checksum is known only once the whole entry is read: a mismatch is an error, not data.
    if (result == 0 || static_cast<uint32_t>(mPosition) >= mSize) {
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
    if (mOpen && !mEnded) unzCloseCurrentFile(static_cast<unzFile>(mHandle));
    mOpen = false;
    mEnded = false;
    return 0;
}

ZipReader::ZipReader() : mPath(contentFolder() + "data.zip") {}

ZipReader::ZipReader(const std::string& archivePath) : mPath(archivePath) {}

ZipReader::~ZipReader() {
    ScopedLock lock(mLock);
    if (mArchive) unzClose(static_cast<unzFile>(mArchive));
}

bool ZipReader::locate(const std::string& name, void* position, uint32_t* size) {
    ScopedLock lock(mLock);
    if (!mArchive) return false;
    unzFile archive = static_cast<unzFile>(mArchive);
    if (unzLocateFile(archive, name.c_str(), kIgnoreCase) != UNZ_OK) return false;
    if (unzGetFilePos64(archive, static_cast<unz64_file_pos*>(position)) != UNZ_OK) return false;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    *size = static_cast<uint32_t>(info.uncompressed_size);
    return true;
}

std::unique_ptr<File> ZipReader::open(const std::string& fileName) {
    {
        ScopedLock lock(mLock);
        if (!mOpened) {
            mArchive = unzOpen64(mPath.c_str());
            mOpened = mArchive != nullptr;
        }
        if (!mOpened) return nullptr;
    }
    auto file = std::make_unique<ZippedFile>(*this);
    if (!file->open(fileName)) return nullptr;
    return file;
}

}  // namespace QX
