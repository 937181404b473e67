// Zip archives for tests.
#include "support/zip_fixture.h"

#include <minizip/zip.h>

namespace QXTest {

bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!archive) return false;
    bool ok = true;
    for (const ZipEntry& e : entries) {
        zip_fileinfo info{};
        ok = ok &&
             zipOpenNewFileInZip64(archive, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   e.deflate ? Z_DEFLATED : 0, e.deflate ? Z_BEST_COMPRESSION : 0, 0) == ZIP_OK &&
             zipWriteInFileInZip(archive, e.bytes.data(), static_cast<unsigned>(e.bytes.size())) == ZIP_OK &&
             zipCloseFileInZip(archive) == ZIP_OK;
    }
    return zipClose(archive, nullptr) == ZIP_OK && ok;
}

}  // namespace QXTest
