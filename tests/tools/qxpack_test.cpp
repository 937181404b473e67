// The pack tool end to end: pack a folder, list it, extract every entry byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "files/qxp_hash_table.h"
#include "files/qxp_reader.h"
#include "writers/qxp_writer.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"

namespace {

// The tests lay out files on disk, run the qxpack binary through a shell, and check its packs in
// two ways: by the tool's own listing and extraction, and by opening them with the engine's
// QXPReader. put and slurp carry exact bytes to and from disk, while run returns the exit status
// with what was printed. Packs for the failure cases come from QXPWriter or from raw bytes instead
// of the tool.
const std::string kTool = std::string(QX_TEST_BINARY_DIR) + "/tools/qxpack";

struct ToolRun {
    int status;
    std::string out;
};

// Stderr is dropped so that `out` holds the extracted bytes and nothing else. Appending by count
// keeps zero bytes, which a C string would cut at.
ToolRun run(const std::string& arguments) {
    ToolRun result{-1, ""};
    std::FILE* pipe = popen((kTool + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void put(const std::string& path, const std::string& bytes) {
    // Opening a file for writing does not create its folders, so they are made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(QxpackTool, PacksListsAndExtractsEveryEntryByteForByte) {
    QXTest::TempDir dir;
    // Must equal the number of files packed, three colliding names and three others, because the
    // home slot is the hash modulo that count.
    const uint32_t n = 6;
    // Three names that share their home slot among six, and names with bytes of 0x80 and more.
    std::map<std::string, std::string> files;
    // Tries /c0, /c1 and so on until three names hash to slot 1 of 6.
    for (int k = 0; files.size() < 3; ++k) {
        const std::string name = "/c" + std::to_string(k);
        if (QX::QXPHashTable::hash(name) % n == 1) files[name] = "collide " + name;
    }
    // The length is given because the text starts with a zero byte and would otherwise be empty.
    files["/\x80\xff.bin"] = std::string("\0\x01\x80\xff", 4);
    // Longer than 65535 bytes, so a size cut to 16 bits would be noticed.
    files["/sub/\xc3\xa9t\xc3\xa9.txt"] = std::string(70000, 'e');
    files["/sub/deeper/empty"] = "";
    for (const auto& [name, bytes] : files) put(dir.path() + "/in" + name, bytes);

    const std::string pack = dir.file("out.qxp");
    ASSERT_EQ(run("pack " + pack + " " + dir.file("in")).status, 0);

    const ToolRun listing = run("list " + pack);
    ASSERT_EQ(listing.status, 0);
    std::map<std::string, uint32_t> listed;
    std::istringstream lines(listing.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        uint32_t slot, offset, size;
        std::string name;
        fields >> slot >> offset >> size;
        // Skips the one separator after the size; getline then takes the rest of the line, so a
        // name may hold spaces.
        fields.get();
        std::getline(fields, name);
        listed[name] = size;
    }
    // The count is checked first because listed[name] below inserts a missing name with size 0,
    // which would pass for the empty file.
    ASSERT_EQ(listed.size(), files.size());
    for (const auto& [name, bytes] : files) EXPECT_EQ(listed[name], bytes.size()) << name;

    ASSERT_EQ(run("extract-all " + pack + " " + dir.file("back")).status, 0);
    for (const auto& [name, bytes] : files) EXPECT_EQ(slurp(dir.path() + "/back" + name), bytes) << name;
    // The map's first name is one of the colliding /c names, as 'c' sorts before 's' and 0x80.
    const ToolRun one = run("extract " + pack + " " + files.begin()->first);
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, files.begin()->second);

    // The engine reads the same pack.
    QX::QXPReader reader(pack);
    for (const auto& [name, bytes] : files) {
        std::unique_ptr<QX::File> file(reader.open(name));
        EXPECT_EQ(QXTest::readAll(file.get()), bytes) << name;
    }
}

TEST(QxpackTool, PacksAListAndHonoursAForcedHomeSlot) {
    QXTest::TempDir dir;
    put(dir.file("a.txt"), "A");
    put(dir.file("b.txt"), "BB");
    put(dir.file("list.txt"), "/x/alpha\ta.txt\n/beta\tb.txt\n");
    ASSERT_EQ(run("pack-list " + dir.file("p.qxp") + " " + dir.file("list.txt") + " --home-slot 1").status, 0);
    QX::QXPReader reader(dir.file("p.qxp"));
    ASSERT_NE(reader.table(), nullptr);
    // The forced home slot puts the first name into slot 1, which leaves slot 0 of the two for
    // /beta.
    EXPECT_EQ(reader.table()->name(1), "/x/alpha");
    EXPECT_EQ(reader.table()->name(0), "/beta");
    std::unique_ptr<QX::File> beta(reader.open("/beta"));
    EXPECT_EQ(QXTest::readAll(beta.get()), "BB");
}

TEST(QxpackTool, FailsOnMissingNamesBrokenPacksAndUnsafeNames) {
    QXTest::TempDir dir;
    QX::QXPWriter single;
    ASSERT_TRUE(single.add("/only", "1"));
    ASSERT_TRUE(single.write(dir.file("one.qxp")));
    EXPECT_NE(run("extract " + dir.file("one.qxp") + " /other").status, 0);
    EXPECT_EQ(run("extract " + dir.file("one.qxp") + " /only").out, "1");

    put(dir.file("broken.qxp"), std::string("\0\0\0\0\0\0\0\0\x09\0\0\0", 12));
    EXPECT_NE(run("list " + dir.file("broken.qxp")).status, 0);

    QX::QXPWriter hostile;
    // Joined to the target folder, this name would climb out of it and land at "escaped" beside
    // it, the path looked for below.
    ASSERT_TRUE(hostile.add("/../escaped", "no"));
    ASSERT_TRUE(hostile.write(dir.file("hostile.qxp")));
    EXPECT_NE(run("extract-all " + dir.file("hostile.qxp") + " " + dir.file("target")).status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("escaped")));
    EXPECT_NE(run("bogus").status, 0);
}

}  // namespace
