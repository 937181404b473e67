// The zip reader: case-insensitive names without the leading "/", stored and deflated entries,
// the archive retried until it opens, files open side by side, and damaged data.
#include "files/base_paths.h"
#include "files/zip_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "files/file_system.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "support/zip_fixture.h"

namespace {

using QXTest::readAll;

// The bytes are fixed by size and seed, so a test can build the expected contents again instead of
// keeping them. The i >> 8 term moves the sequence on by one every 256 bytes, so that it does not
// simply repeat: with seed 2, byte 0 is 14 and byte 256 is 15.
std::string pattern(size_t size, int seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
    return s;
}

class ZipReaderTest : public ::testing::Test {
protected:
    // Each test starts from a new archive at path. The third value of an entry chooses deflated
    // (true) or stored (false). Tests that need other contents write over path before they build
    // their reader.
    void SetUp() override {
        path = dir.file("data.zip");
        ASSERT_TRUE(QXTest::writeZip(path, {{"foo.txt", "foo bytes", true},
                                            {"Sounds/Music.OGG", pattern(100000, 1), true},
                                            {"stored.bin", pattern(5000, 2), false},
                                            {"empty", "", false}}));
    }
    QXTest::TempDir dir;
    std::string path;
};

TEST_F(ZipReaderTest, FindsNamesWithoutTheLeadingSlashAndRegardlessOfCase) {
    QX::ZipReader reader(path);
    struct {
        const char* asked;
        // Null stands for pattern(100000, 1), which is too long to write in the table.
        const char* expected;
    } cases[] = {
        {"/Foo.TXT", "foo bytes"},      {"foo.txt", "foo bytes"},       {"/FOO.txt", "foo bytes"},
        {"/sounds/music.ogg", nullptr}, {"/SOUNDS/MUSIC.ogg", nullptr},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QX::File> file(reader.open(c.asked));
        ASSERT_NE(file, nullptr) << c.asked;
        EXPECT_EQ(readAll(file.get()), c.expected ? std::string(c.expected) : pattern(100000, 1)) << c.asked;
    }
    EXPECT_EQ(reader.open("//foo.txt"), nullptr);  // only one "/" is dropped
    // A name has to match as a whole; "foo" is not taken as the start of "foo.txt".
    EXPECT_EQ(reader.open("/foo"), nullptr);
    EXPECT_EQ(reader.open("/" + std::string(300, 'a')), nullptr);
}

TEST_F(ZipReaderTest, NamesOf256CharactersOrMoreAreNeverFound) {
    // The two names lie on either side of the limit. The leading "/" does not count towards it:
    // "/" plus 255 characters is 256 long and is still found.
    const std::string name255(255, 'n');
    ASSERT_TRUE(QXTest::writeZip(path, {{name255, "long", true}, {name255 + "x", "longer", true}}));
    QX::ZipReader reader(path);
    std::unique_ptr<QX::File> file(reader.open("/" + name255));
    EXPECT_EQ(readAll(file.get()), "long");
    EXPECT_EQ(reader.open("/" + name255 + "x"), nullptr);
}

TEST_F(ZipReaderTest, ReadsStoredAndDeflatedEntriesInPieces) {
    QX::ZipReader reader(path);
    for (const char* name : {"/Sounds/Music.OGG", "/stored.bin"}) {
        std::unique_ptr<QX::File> file(reader.open(name));
        ASSERT_NE(file, nullptr);
        const std::string expected = std::string(name) == "/stored.bin" ? pattern(5000, 2) : pattern(100000, 1);
        EXPECT_EQ(file->size(), expected.size());
        std::string got;
        char buffer[4096];
        // Declared outside the loop because the value that ends it is checked afterwards: 0 is the
        // end of the file, -1 an error.
        int32_t n;
        // 777 divides neither size, so the last piece is a short one: 5000 is six reads of 777 and
        // one of 338.
        while ((n = file->read(buffer, 777)) > 0) {
            got.append(buffer, n);
            EXPECT_EQ(file->tell(), static_cast<int32_t>(got.size()));
        }
        EXPECT_EQ(n, 0);
        EXPECT_EQ(got, expected) << name;
        // Reading again at the end gives 0 once more; -1 is kept for errors and, as below, for a
        // closed file.
        EXPECT_EQ(file->read(buffer, 10), 0);
        EXPECT_EQ(file->seek(0), -1);  // zipped files cannot seek
        EXPECT_EQ(file->close(), 0);
        EXPECT_EQ(file->read(buffer, 10), -1);
    }
    std::unique_ptr<QX::File> empty(reader.open("/empty"));
    // An entry without bytes is still a file that opens, unlike a name that is not found.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->size(), 0u);
    EXPECT_EQ(readAll(empty.get()), "");
}

TEST_F(ZipReaderTest, FilesOpenSideBySideKeepTheirOwnEntries) {
    QX::ZipReader reader(path);
    std::unique_ptr<QX::File> music(reader.open("/Sounds/Music.OGG"));
    char buffer[1000];
    // Stops part of the way through a deflated entry, so its position has to survive the reads of
    // the other entries.
    ASSERT_EQ(music->read(buffer, 1000), 1000);
    std::string got(buffer, 1000);
    // Opening and reading another entry does not disturb the first one.
    std::unique_ptr<QX::File> stored(reader.open("/stored.bin"));
    EXPECT_EQ(readAll(stored.get()), pattern(5000, 2));
    std::unique_ptr<QX::File> foo(reader.open("/foo.txt"));
    // Goes on from byte 1000, so the two parts together must make the whole entry.
    got += readAll(music.get());
    EXPECT_EQ(got, pattern(100000, 1));
    EXPECT_EQ(readAll(foo.get()), "foo bytes");
}

TEST_F(ZipReaderTest, AMissingArchiveIsTriedAgainUntilItOpens) {
    const std::string later = dir.file("later.zip");
    // Built while nothing exists at this path. The same reader is asked again after the copy, so
    // one failed open must not settle the matter.
    QX::ZipReader reader(later);
    EXPECT_EQ(reader.open("/foo.txt"), nullptr);
    std::filesystem::copy_file(path, later);
    std::unique_ptr<QX::File> file(reader.open("/foo.txt"));
    EXPECT_EQ(readAll(file.get()), "foo bytes");
}

TEST_F(ZipReaderTest, DamagedDataIsAnErrorNotBytes) {
    const std::string data = pattern(5000, 2);
    std::string archive;
    {
        std::ifstream in(path, std::ios::binary);
        archive.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The plain bytes can be found in the archive only because this entry is stored, not deflated.
    const size_t at = archive.find(data.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    // Changes one byte in the middle of the entry's data and leaves the names and the recorded
    // checksum alone. The entry therefore still opens, and only reading it shows the damage.
    archive[at + 2500] ^= 0x5A;
    // The temporary stream is closed at the end of this statement, so the archive is complete on
    // disk before the reader opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << archive;

    QXTest::LogCapture capture;
    QX::ZipReader reader(path);
    std::unique_ptr<QX::File> file(reader.open("/stored.bin"));
    ASSERT_NE(file, nullptr);
    char buffer[8192];
    // The buffer is larger than the 5000 bytes, so a single read reaches the end of the data, and
    // it must report -1 rather than a count.
    EXPECT_EQ(file->read(buffer, sizeof buffer), -1);
    EXPECT_TRUE(capture.contains("ERROR: Checksum mismatch in zipped file 'stored.bin'."));
    std::unique_ptr<QX::File> foo(reader.open("/foo.txt"));
    EXPECT_EQ(readAll(foo.get()), "foo bytes");
}

TEST_F(ZipReaderTest, AGarbageArchiveOpensNothing) {
    // Begins with the signature of a zip entry, so a reader that looked only at the first four
    // bytes would accept it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "PK\x03\x04 this is not an archive";
    QX::ZipReader reader(path);
    EXPECT_EQ(reader.open("/foo.txt"), nullptr);
}

TEST_F(ZipReaderTest, ComesAfterThePackAndBeforeLooseFiles) {
    // The folder is set before the FileSystem is built, and it holds both data.zip and the loose
    // files.
    QX::setContentFolder(dir.path() + "/");
    // config.lua exists zipped and loose, which shows the order; filelist.lua exists only loose,
    // which shows that the search goes on past the archive.
    ASSERT_TRUE(QXTest::writeZip(path, {{"config.lua", "zipped", true}}));
    std::ofstream(dir.file("config.lua")) << "loose";
    std::ofstream(dir.file("filelist.lua")) << "loose list";
    QX::FileSystem fs;
    std::unique_ptr<QX::File> config(fs.openFile("config"));
    EXPECT_EQ(readAll(config.get()), "zipped");
    std::unique_ptr<QX::File> list(fs.openFile("filelist.lua"));
    EXPECT_EQ(readAll(list.get()), "loose list");
}

}  // namespace
