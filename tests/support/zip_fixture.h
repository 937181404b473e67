// Zip archives for tests: plain ones written with minizip's zip side, and field by field where an
// entry needs what minizip does not write (zip64 sizes, a foreign method, the encrypted flag).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace QXTest {

struct ZipEntry {
    std::string name;
    std::string bytes;
    bool deflate = true;  // else stored
    // Both sizes 0xFFFFFFFF in the local header and the uncompressed one in the central directory,
    // the real ones in a zip64 extra field that follows another extra field.
    bool zip64Sizes = false;
    int method = -1;         // when not -1, the method stated for the bytes (stored as they are)
    bool encrypted = false;  // the encrypted flag set
    int64_t statedSize = -1;  // when not -1, the uncompressed size stated instead of the real one
};

// Writes the entries in order; false when the archive cannot be written.
bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries);

}  // namespace QXTest
