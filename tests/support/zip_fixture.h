// Zip archives for tests, written with minizip's zip side.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace QXTest {

struct ZipEntry {
    std::string name;
    std::string bytes;
    bool deflate = true;  // else stored
};

// Writes the entries in order; false when the archive cannot be written.
bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries);

}  // namespace QXTest
