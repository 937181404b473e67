// Zip archives for tests.
#include "support/zip_fixture.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>

namespace QXTest {

namespace {

// Builds a zip archive from a list of entries by one of two routes. When all entries are plain, or
// there are none, minizip writes the file. A single entry that is not plain sends the whole list
// to writeByFields, which gathers headers and data in one string and the central directory in
// another, then joins them and adds the end record.
bool isPlain(const ZipEntry& e) { return !e.zip64Sizes && e.method == -1 && !e.encrypted && e.statedSize == -1; }

// Appends the low bytes of the value, least significant first, as zip stores numbers: 0x04034b50
// in 4 bytes becomes 50 4b 03 04. Higher bytes are dropped.
void put(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string rawDeflate(const std::string& bytes) {
    z_stream stream{};
    // Negative window bits ask for a raw stream without zlib's header and checksum, which is the
    // form a zip entry holds.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest output possible, so a single deflate call with Z_FINISH has
    // room to complete. The string is cut to the real length afterwards.
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

bool writeWithMinizip(const std::string& path, const std::vector<ZipEntry>& entries) {
    zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!archive) return false;
    bool ok = true;
    for (const ZipEntry& e : entries) {
        zip_fileinfo info{};
        // After a failure the && chain skips the later entries, while the loop still runs out to
        // the close below.
        ok = ok &&
             zipOpenNewFileInZip64(archive, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   e.deflate ? Z_DEFLATED : 0, e.deflate ? Z_BEST_COMPRESSION : 0, 0) == ZIP_OK &&
             zipWriteInFileInZip(archive, e.bytes.data(), static_cast<unsigned>(e.bytes.size())) == ZIP_OK &&
             zipCloseFileInZip(archive) == ZIP_OK;
    }
    // zipClose stands before ok so that the archive is closed even when an entry failed.
    return zipClose(archive, nullptr) == ZIP_OK && ok;
}

// Field by field, the way a general archiver lays an archive out.
bool writeByFields(const std::string& path, const std::vector<ZipEntry>& entries) {
    constexpr uint64_t kMax32 = 0xFFFFFFFFu;
    std::string archive, directory;
    for (const ZipEntry& e : entries) {
        const bool deflated = e.method == -1 && e.deflate;
        const std::string data = deflated ? rawDeflate(e.bytes) : e.bytes;
        const uint32_t method = e.method != -1 ? static_cast<uint32_t>(e.method) : deflated ? Z_DEFLATED : 0;
        // The checksum covers the uncompressed bytes, whatever method or size is stated for them.
        const uint32_t crc = static_cast<uint32_t>(
            crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(e.bytes.data()), static_cast<uInt>(e.bytes.size())));
        const uint64_t size = e.statedSize != -1 ? static_cast<uint64_t>(e.statedSize) : e.bytes.size();
        const uint32_t flags = e.encrypted ? 1 : 0;
        // Taken before the entry's header is appended, so it is where the directory will point.
        const uint64_t localOffset = archive.size();

        std::string localExtra, centralExtra;
        if (e.zip64Sizes) {
            put(localExtra, 0x0001, 2);
            // Two sizes of 8 bytes each: the uncompressed one, then the compressed one.
            put(localExtra, 16, 2);
            put(localExtra, size, 8);
            put(localExtra, data.size(), 8);
            // A time stamp field first, then the zip64 one with the uncompressed size only.
            put(centralExtra, 0x5455, 2);
            // Five bytes follow: a flag byte and a 4-byte time. A reader has to step over 4 + 5 =
            // 9 bytes to reach the zip64 field.
            put(centralExtra, 5, 2);
            put(centralExtra, 3, 1);
            put(centralExtra, 0, 4);
            put(centralExtra, 0x0001, 2);
            // 8 and not 16, because the directory's own field keeps the real compressed size.
            put(centralExtra, 8, 2);
            put(centralExtra, size, 8);
        }
        // Zip64 needs version 4.5 of the format, deflate 2.0.
        const uint16_t version = e.zip64Sizes ? 45 : 20;

        put(archive, 0x04034b50, 4);
        put(archive, version, 2);
        put(archive, flags, 2);
        put(archive, method, 2);
        put(archive, 0, 2);       // time
        put(archive, 0x21, 2);    // date: 1980-01-01
        put(archive, crc, 4);
        // All ones sends the reader to the zip64 field for the size.
        put(archive, e.zip64Sizes ? kMax32 : data.size(), 4);
        put(archive, e.zip64Sizes ? kMax32 : size, 4);
        put(archive, e.name.size(), 2);
        put(archive, localExtra.size(), 2);
        archive += e.name + localExtra + data;

        put(directory, 0x02014b50, 4);
        // The high byte 3 means Unix, which makes the upper half of the external attributes a file
        // mode.
        put(directory, 0x0300 | version, 2);
        put(directory, version, 2);
        put(directory, flags, 2);
        put(directory, method, 2);
        put(directory, 0, 2);
        put(directory, 0x21, 2);
        put(directory, crc, 4);
        put(directory, data.size(), 4);
        put(directory, e.zip64Sizes ? kMax32 : size, 4);
        put(directory, e.name.size(), 2);
        put(directory, centralExtra.size(), 2);
        put(directory, 0, 2);  // comment
        put(directory, 0, 2);  // disk
        put(directory, 0, 2);  // internal attributes
        // A regular file with mode 644.
        put(directory, 0100644u << 16, 4);
        put(directory, localOffset, 4);
        directory += e.name + centralExtra;
    }
    // Taken before the directory is appended, for the end record below.
    const uint64_t directoryOffset = archive.size();
    archive += directory;
    put(archive, 0x06054b50, 4);
    put(archive, 0, 2);
    put(archive, 0, 2);
    // The count on this disk, then the total; they are equal in a one-part archive.
    put(archive, entries.size(), 2);
    put(archive, entries.size(), 2);
    put(archive, directory.size(), 4);
    put(archive, directoryOffset, 4);
    put(archive, 0, 2);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << archive;
    return static_cast<bool>(out);
}

}  // namespace

bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    if (std::all_of(entries.begin(), entries.end(), isPlain)) return writeWithMinizip(path, entries);
    return writeByFields(path, entries);
}

}  // namespace QXTest
