// Whole-file writes through a temporary file and a rename: the new bytes arrive whole or not at all,
// a failure is reported, and nothing is left behind; whole-file reads keep to their limit.
#include "files/user_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/posix/user_file.h"
#include "support/test_support.h"

namespace {

// Checks the whole-file helpers on real files in a temporary folder: atomic writing, limited
// reading, deleting, listing and moving aside. A write goes to a temporary file first, then
// through an optional hook, and is renamed over the target last. The tests use that hook to stop
// or kill a write at its most delicate moment. Results are judged with plain standard streams and
// a count of folder entries, so a leftover temporary file shows as one entry too many.
std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Reads without the limits of readWholeFile, so the writing tests do not depend on it. A missing
// file gives an empty string, the same as an empty one.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Counts folders as well as files but does not go into subfolders.
size_t entriesIn(const std::string& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

// The hook is set through a free function and outlasts the test that set it. Clearing it in a
// destructor also covers an early return from a failed ASSERT, after which later writes would
// still be refused.
struct HookReset {
    ~HookReset() { QX::Platform::setBeforeRenameHook({}); }
};

TEST(UserFilesTest, WritesReplacesAndReadsBackWhole) {
    QXTest::TempDir dir;
    const std::string path = dir.file("data.bin");
    ASSERT_TRUE(QX::writeFileAtomically(path, bytesOf("first version")));
    EXPECT_EQ(slurp(path), "first version");
    ASSERT_TRUE(QX::writeFileAtomically(path, bytesOf("2nd")));
    EXPECT_EQ(slurp(path), "2nd");
    EXPECT_EQ(entriesIn(dir.path()), 1u);  // no temporary file left
    EXPECT_EQ(QX::readWholeFile(path, 100), bytesOf("2nd"));
    // Empty contents are a valid write: reading back gives an optional that holds an empty vector,
    // which is not equal to the empty optional of a failed read.
    ASSERT_TRUE(QX::writeFileAtomically(path, {}));
    EXPECT_EQ(QX::readWholeFile(path, 100), std::vector<uint8_t>());
}

TEST(UserFilesTest, AFailureBeforeTheRenameKeepsTheOldFileAndCleansUp) {
    QXTest::TempDir dir;
    HookReset reset;
    const std::string path = dir.file("data.bin");
    ASSERT_TRUE(QX::writeFileAtomically(path, bytesOf("old")));
    std::string seen;
    // Returning false abandons the write at the last step before the target would change.
    QX::Platform::setBeforeRenameHook([&](const std::string& temporary) {
        seen = slurp(temporary);  // written and complete by now
        return false;
    });
    EXPECT_FALSE(QX::writeFileAtomically(path, bytesOf("new contents")));
    // Shows that the hook really ran and saw the full new bytes, so the old contents below were
    // kept by the refusal and not by an earlier failure.
    EXPECT_EQ(seen, "new contents");
    EXPECT_EQ(slurp(path), "old");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

// _exit runs no destructors and flushes no streams, so as with a kill the writer gets no chance to
// tidy up; the old file has to survive without its help.
TEST(UserFilesTest, AProcessKilledBeforeTheRenameLeavesTheOldFile) {
    QXTest::TempDir dir;
    const std::string path = dir.file("data.bin");
    ASSERT_TRUE(QX::writeFileAtomically(path, bytesOf("old")));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 7 can only come from inside the hook. A run that got past the write would end with
    // 0 and fail the check.
    EXPECT_EXIT(
        {
            QX::Platform::setBeforeRenameHook([](const std::string&) -> bool { _exit(7); });
            QX::writeFileAtomically(path, bytesOf("never renamed"));
            _exit(0);
        },
        testing::ExitedWithCode(7), "");
    EXPECT_EQ(slurp(path), "old");
    EXPECT_EQ(QX::readWholeFile(path, 100), bytesOf("old"));
}

TEST(UserFilesTest, FailuresAreReported) {
    QXTest::TempDir dir;
    // A missing parent folder is not created for the caller. The two paths after it, a folder with
    // a trailing slash and an empty string, name no file at all.
    EXPECT_FALSE(QX::writeFileAtomically(dir.file("missing/data.bin"), bytesOf("x")));
    EXPECT_FALSE(QX::writeFileAtomically(dir.path() + "/", bytesOf("x")));
    EXPECT_FALSE(QX::writeFileAtomically("", bytesOf("x")));
    // A folder in the way of the rename.
    std::filesystem::create_directory(dir.file("folder"));
    std::ofstream(dir.file("folder/inside")) << "x";
    EXPECT_FALSE(QX::writeFileAtomically(dir.file("folder"), bytesOf("x")));
    // The single entry is the blocking folder itself: the failed rename left no temporary file
    // beside it.
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(UserFilesTest, ReadsOnlyRegularFilesWithinTheLimit) {
    QXTest::TempDir dir;
    const std::string path = dir.file("data.bin");
    ASSERT_TRUE(QX::writeFileAtomically(path, bytesOf("12345")));
    // The limit is inclusive: five bytes pass a limit of 5. With a limit of 4 the read fails as a
    // whole and does not return a shortened file.
    EXPECT_TRUE(QX::readWholeFile(path, 5).has_value());
    EXPECT_FALSE(QX::readWholeFile(path, 4).has_value());
    EXPECT_FALSE(QX::readWholeFile(dir.file("absent"), 100).has_value());
    EXPECT_FALSE(QX::readWholeFile(dir.path(), 100).has_value());
}

TEST(UserFilesTest, DeletesAndCountsAMissingFileAsGone) {
    QXTest::TempDir dir;
    const std::string path = dir.file("data.bin");
    ASSERT_TRUE(QX::writeFileAtomically(path, bytesOf("x")));
    EXPECT_TRUE(QX::deleteFile(path));
    EXPECT_FALSE(std::filesystem::exists(path));
    // The result says whether the file is gone, not whether this call removed it, so deleting
    // twice is no error.
    EXPECT_TRUE(QX::deleteFile(path));
}

// Only regular files are listed, sorted; a missing folder lists nothing.
TEST(UserFilesTest, ListsTheRegularFilesOfAFolder) {
    QXTest::TempDir dir;
    // Created in reverse order, so the expected order comes from sorting and not from creation.
    // The names come back without their folder.
    std::ofstream(dir.file("b.sav")) << "b";
    std::ofstream(dir.file("a.opt")) << "a";
    std::filesystem::create_directory(dir.file("sub"));
    EXPECT_EQ(QX::listFiles(dir.path()), (std::vector<std::string>{"a.opt", "b.sav"}));
    EXPECT_TRUE(QX::listFiles(dir.file("missing")).empty());
    // pathExists accepts folders too, although listFiles leaves them out.
    EXPECT_TRUE(QX::pathExists(dir.file("sub")));
    EXPECT_FALSE(QX::pathExists(dir.file("missing")));
}

// A file moved aside keeps its bytes under a name of its own: the same name twice in one second
// never replaces the first, and a missing file moves nowhere.
TEST(UserFilesTest, MovesAsideWithoutReplacingAnything) {
    QXTest::TempDir dir;
    // Nothing here creates this folder; moveAside has to make it on first use.
    const std::string kept = dir.file("kept-aside");
    std::vector<std::string> moved;
    // The three passes normally fall within one second, so a name built from the time alone would
    // clash.
    for (const char* text : {"first", "second", "third"}) {
        std::ofstream(dir.file("savegame0.sav")) << text;
        moved.push_back(QX::moveAside(dir.file("savegame0.sav"), kept, "damaged"));
        ASSERT_FALSE(moved.back().empty());
        EXPECT_FALSE(QX::pathExists(dir.file("savegame0.sav")));
        EXPECT_EQ(slurp(moved.back()), text);
        // rfind with position 0 only matches at the very start, which makes this a prefix test;
        // what follows the dash is left open.
        EXPECT_EQ(moved.back().rfind(kept + "/savegame0.sav.damaged-", 0), 0u) << moved.back();
    }
    EXPECT_NE(moved[0], moved[1]);
    EXPECT_NE(moved[1], moved[2]);
    // Read again after the later moves, to show that neither of them overwrote the first file.
    EXPECT_EQ(slurp(moved[0]), "first");
    // An empty string is the failure result, so callers must check it before using the path.
    EXPECT_EQ(QX::moveAside(dir.file("savegame0.sav"), kept, "damaged"), "");
}

}  // namespace
