// Loose files: the content folder first, then the name itself; reads in pieces, tell and seek.
#include "files/base_paths.h"
#include "files/local_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "files/file_system.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"

namespace {

TEST(LocalReader, OpensTheContentFolderPathFirstThenTheNameItself) {
    QXTest::TempDir content;
    QXTest::TempDir elsewhere;
    QX::setContentFolder(content.path() + "/");
    std::ofstream(elsewhere.file("both.txt")) << "outside";
    // The absolute path is appended whole to the content folder: with /tmp/c and /tmp/e this makes
    // /tmp/c/tmp/e. One name thus leads to two files, and the text shows which was opened.
    std::filesystem::create_directories(content.path() + elsewhere.path());
    std::ofstream(content.path() + elsewhere.path() + "/both.txt") << "inside";
    std::ofstream(elsewhere.file("only.txt")) << "only outside";

    QX::LocalReader reader;
    // Folder and name are simply joined, each with its own slash; the system treats the doubled
    // slash as one.
    EXPECT_EQ(QX::LocalReader::makePath("/a.png"), content.path() + "//a.png");
    std::unique_ptr<QX::File> file(reader.open(elsewhere.file("both.txt")));
    EXPECT_EQ(QXTest::readAll(file.get()), "inside");
    file = reader.open(elsewhere.file("only.txt"));
    EXPECT_EQ(QXTest::readAll(file.get()), "only outside");
    EXPECT_EQ(reader.open("/no/such/file"), nullptr);
    EXPECT_EQ(reader.open("/"), nullptr);  // a folder is not a file
}

TEST(LocalFile, ReadsInPiecesThenZeroAndKeepsTellAndSeekWorking) {
    QXTest::TempDir dir;
    // The length is given because the text has a zero byte at index 13, where a plain C string
    // would end.
    std::ofstream(dir.file("data.bin"), std::ios::binary) << std::string("0123456789abc\0\r\n", 16);
    QX::LocalFile file;
    ASSERT_TRUE(file.open(dir.file("data.bin")));
    EXPECT_EQ(file.size(), 16u);
    char buffer[16];
    std::string got;
    // 16 bytes in pieces of 5 come as 5, 5, 5 and 1, then 0 for the end.
    int32_t n;
    while ((n = file.read(buffer, 5)) > 0) got.append(buffer, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(got, std::string("0123456789abc\0\r\n", 16));  // byte-exact, no newline translation
    EXPECT_EQ(file.tell(), 16);
    // Seeking back after the end must make reading work again: from offset 3 the next two bytes
    // are "34".
    EXPECT_EQ(file.seek(3), 0);
    EXPECT_EQ(file.tell(), 3);
    ASSERT_EQ(file.read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "34");
    EXPECT_EQ(file.close(), 0);
    EXPECT_FALSE(file.open(dir.file("missing.bin")));
}

}  // namespace
