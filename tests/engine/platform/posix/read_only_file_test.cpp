// Files read through their descriptors, and the folders the program makes: what opens, what reads, what
// a closed or moved file answers, and which paths count as folders.
#include "platform/posix/read_only_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "platform/posix/paths.h"
#include "support/test_support.h"

using QX::Platform::ReadOnlyFile;

namespace {

const std::string kBytes("0123456789abc\0\r\n", 16);

std::string writeFixture(const QXTest::TempDir& dir) {
    const std::string path = dir.file("data.bin");
    std::ofstream(path, std::ios::binary) << kBytes;
    return path;
}

// Descriptors this process has open now.
size_t openDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST(ReadOnlyFileTest, OnlyRegularFilesOpen) {
    QXTest::TempDir dir;
    const std::string data = writeFixture(dir);
    std::ofstream(dir.file("empty"));
    ASSERT_EQ(symlink(data.c_str(), dir.file("link").c_str()), 0);
    struct Case {
        std::string path;
        bool opens;
        uint64_t size;
    };
    const Case cases[] = {
        {data, true, 16},
        {dir.file("empty"), true, 0},
        {dir.file("link"), true, 16},  // a link to a file reads the file, as the loose reader always did
        {dir.path(), false, 0},        // a folder would open and then fail every read
        {dir.file("missing"), false, 0},
        {"/dev/null", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        ReadOnlyFile file;
        EXPECT_EQ(file.openRegular(c.path), c.opens) << c.path;
        EXPECT_EQ(file.isOpen(), c.opens) << c.path;
        EXPECT_EQ(file.size(), c.size) << c.path;
    }
}

TEST(ReadOnlyFileTest, ReadsToTheEndThenZeroAndReadsAtAPositionWithoutMovingIt) {
    QXTest::TempDir dir;
    ReadOnlyFile file;
    ASSERT_TRUE(file.openRegular(writeFixture(dir)));
    char buffer[32] = {};
    EXPECT_EQ(file.read(buffer, 5), 5);
    EXPECT_EQ(std::string(buffer, 5), "01234");
    EXPECT_EQ(file.tell(), 5);

    EXPECT_EQ(file.readAt(10, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "abc" + std::string(1, '\0'));
    EXPECT_EQ(file.tell(), 5);                  // unmoved
    EXPECT_EQ(file.readAt(14, buffer, 10), 2);  // cut at the end
    EXPECT_EQ(file.readAt(16, buffer, 10), 0);
    EXPECT_EQ(file.readAt(1000, buffer, 10), 0);
    EXPECT_EQ(file.readAt(-1, buffer, 10), -1);

    EXPECT_EQ(file.read(buffer, sizeof buffer), 11);  // the rest, byte-exact
    EXPECT_EQ(std::string(buffer, 11), kBytes.substr(5));
    EXPECT_EQ(file.read(buffer, sizeof buffer), 0);
    EXPECT_EQ(file.read(buffer, 0), 0);

    EXPECT_TRUE(file.seek(2));
    EXPECT_EQ(file.tell(), 2);
    EXPECT_EQ(file.read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_FALSE(file.seek(-5));
    EXPECT_EQ(file.tell(), 5);
}

TEST(ReadOnlyFileTest, AWindowReadsFromItsBaseAndMovesOnlyItsOwnPosition) {
    QXTest::TempDir dir;
    ReadOnlyFile file;
    ASSERT_TRUE(file.openRegular(writeFixture(dir)));
    char buffer[32] = {};
    struct Step {
        int64_t base;
        int32_t position;  // before the read
        int32_t count;
        int32_t result;
        int32_t after;  // the position after it
    } steps[] = {
        {10, 0, 3, 3, 3},    // "abc"
        {10, 3, 10, 3, 6},   // cut at the end of the file
        {10, 6, 10, 0, 6},   // at the end
        {0, 2, 0, 0, 2},     // nothing asked
        {0, 2, -4, 0, 2},    // a negative count reads nothing
        {4, -5, 3, -1, -5},  // before the start: an error, the position kept
        {-1, 0, 3, -1, 0},   // a negative base too
        {1000, 0, 3, 0, 0},  // past the end
    };
    for (const Step& step : steps) {
        int32_t position = step.position;
        EXPECT_EQ(file.readWindow(step.base, position, buffer, step.count), step.result)
            << step.base << "+" << step.position;
        EXPECT_EQ(position, step.after) << step.base << "+" << step.position;
        if (step.result > 0) {
            EXPECT_EQ(std::string(buffer, static_cast<size_t>(step.result)),
                      kBytes.substr(static_cast<size_t>(step.base + step.position), static_cast<size_t>(step.result)));
        }
    }
    EXPECT_EQ(file.tell(), 0);  // the file's own position never moves
    int32_t position = 0;
    file.close();
    EXPECT_EQ(file.readWindow(0, position, buffer, 4), -1);
    EXPECT_EQ(position, 0);
}

TEST(ReadOnlyFileTest, AClosedFileAnswersFailureEverywhere) {
    QXTest::TempDir dir;
    const std::string data = writeFixture(dir);
    ReadOnlyFile file;
    char buffer[4];
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.size(), 0u);
        EXPECT_EQ(file.read(buffer, sizeof buffer), -1);
        EXPECT_EQ(file.readAt(0, buffer, sizeof buffer), -1);
        EXPECT_EQ(file.tell(), -1);
        EXPECT_FALSE(file.seek(0));
        ASSERT_TRUE(file.openRegular(data));
        file.close();
        file.close();  // twice is once
    }
    // A failed open closes what was open before.
    ASSERT_TRUE(file.openRegular(data));
    EXPECT_FALSE(file.openRegular(dir.path()));
    EXPECT_FALSE(file.isOpen());
}

TEST(ReadOnlyFileTest, OwnershipMovesAndEveryDescriptorIsClosedOnce) {
    QXTest::TempDir dir;
    const std::string data = writeFixture(dir);
    const size_t before = openDescriptors();
    {
        ReadOnlyFile a;
        ASSERT_TRUE(a.openRegular(data));
        ReadOnlyFile b(std::move(a));
        EXPECT_FALSE(a.isOpen());  // a moved-from file is closed
        EXPECT_EQ(a.size(), 0u);
        ASSERT_TRUE(b.isOpen());
        EXPECT_EQ(b.size(), 16u);

        ReadOnlyFile c;
        ASSERT_TRUE(c.openRegular(data));
        c = std::move(b);  // c's own file is closed, b's is taken
        EXPECT_FALSE(b.isOpen());
        char first = 0;
        EXPECT_EQ(c.readAt(0, &first, 1), 1);
        EXPECT_EQ(first, '0');
        EXPECT_EQ(openDescriptors(), before + 1);

        ReadOnlyFile& self = c;
        c = std::move(self);
        EXPECT_TRUE(c.isOpen());
        for (int i = 0; i < 50; ++i) {
            ReadOnlyFile opened;
            ASSERT_TRUE(opened.openRegular(data));
            ASSERT_FALSE(opened.openRegular(dir.file("missing")));
        }
        EXPECT_EQ(openDescriptors(), before + 1);
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST(MakeFolderTest, MakesMissingFoldersWithTheirBitsAndAcceptsOnlyFoldersThatExist) {
    QXTest::TempDir dir;
    std::ofstream(dir.file("file"));
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink(dir.file("folder").c_str(), dir.file("link").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("file").c_str(), dir.file("filelink").c_str()), 0);
    const mode_t mask = umask(022);
    struct Case {
        std::string path;
        unsigned mode;
        bool made;
    };
    const Case cases[] = {
        {dir.file("new700"), 0700, true},         {dir.file("new755"), 0755, true},
        {dir.file("folder"), 0700, true},         {dir.file("link"), 0700, true},
        {dir.file("file"), 0700, false},          {dir.file("filelink"), 0700, false},
        {dir.file("no/such/level"), 0700, false}, {"", 0700, false},
    };
    for (const Case& c : cases) EXPECT_EQ(QX::Platform::makeFolder(c.path, c.mode), c.made) << c.path;
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat(dir.file("new700").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(dir.file("new755").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    ASSERT_EQ(stat(dir.file("folder").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);  // a folder that exists keeps its bits
}

}  // namespace
