// The fuzz harness's repair of zip checksums: an archive whose entries were changed after it was
// written reads back whole once repaired, stored or deflated, so mutated inputs get past the check.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../fuzz/checksum_repair.h"
#include "files/zip_reader.h"
#include "support/test_support.h"
#include "support/zip_fixture.h"

namespace {

std::string readEntry(const std::string& archive, const std::string& name) {
    QX::ZipReader reader(archive);
    std::unique_ptr<QX::File> file(reader.open(name));
    if (!file) return "<missing>";
    std::string out;
    char buffer[256];
    int32_t n;
    while ((n = file->read(buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    return n < 0 ? "<refused>" : out;
}

// Replaces the first occurrence of a text in the file's bytes, keeping its length.
void patch(const std::string& path, const std::string& from, const std::string& to, bool repair) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string text(bytes.begin(), bytes.end());
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    std::copy(to.begin(), to.end(), bytes.begin() + static_cast<long>(at));
    if (repair) QXFuzz::repairZipCrcs(bytes.data(), bytes.size());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(ZipChecksumRepair, ChangedEntriesReadBackOnceRepaired) {
    QXTest::TempDir dir;
    for (const bool repair : {false, true}) {
        SCOPED_TRACE(repair ? "repaired" : "as changed");
        const std::string path = dir.file(repair ? "repaired.zip" : "changed.zip");
        ASSERT_TRUE(QXTest::writeZip(path, {{"stored.txt", "the stored entry", false}, {"other.txt", "kept", false}}));
        patch(path, "the stored entry", "THE STORED ENTRY", repair);
        EXPECT_EQ(readEntry(path, "/stored.txt"), repair ? "THE STORED ENTRY" : "<refused>");
        EXPECT_EQ(readEntry(path, "/other.txt"), "kept");
    }
    // A deflated entry: its CRC is of what it inflates to.
    const std::string path = dir.file("deflated.zip");
    const std::string text(400, 'a');
    ASSERT_TRUE(QXTest::writeZip(path, {{"deflated.txt", text, true}}));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // Zeroed CRCs and sizes stand for any mutation of them.
    for (size_t at = 0; at + 46 <= bytes.size(); ++at) {
        if (bytes[at] == 'P' && bytes[at + 1] == 'K' && bytes[at + 2] == 1 && bytes[at + 3] == 2) {
            std::fill(bytes.begin() + static_cast<long>(at) + 16, bytes.begin() + static_cast<long>(at) + 20, 0);
            std::fill(bytes.begin() + static_cast<long>(at) + 24, bytes.begin() + static_cast<long>(at) + 28, 0);
        }
    }
    QXFuzz::repairZipCrcs(bytes.data(), bytes.size());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(readEntry(path, "/deflated.txt"), text);
}

}  // namespace
