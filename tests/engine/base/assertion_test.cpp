// Failed assertions: the box text, the sites' paths and texts, and the default path's Cancel and OK
// answers in child processes.
#include "base/assertion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string_view>

#include "base/log_system.h"
#include "files/xml_iarchive.h"
#include "support/test_support.h"

namespace {

using testing::AllOf;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

// Each label stands on its own line with the value indented by two spaces below it. A null file
// leaves an empty value and a line of -1 is printed as it is, so a site that lacks either still
// gives all four blocks.
TEST(AssertionTest, BoxTextHasFourBlocks) {
    EXPECT_EQ(QX::assertionText("QX", "Singleton not initialized", "src/singleton", 15),
              "Name:\n  QX\n\nDescription:\n  Singleton not initialized\n\nFile:\n  src/singleton\n\nLine:\n  15");
    EXPECT_EQ(QX::assertionText("QX", "", nullptr, -1), "Name:\n  QX\n\nDescription:\n  \n\nFile:\n  \n\nLine:\n  -1");
}

TEST(AssertionTest, MacrosPassTheSiteToTheHandler) {
    // The assertion must stay exactly two lines below this one, because __LINE__ + 2 is compared
    // with the line the macro reports. Anything inserted between them breaks the check.
    const int line = __LINE__ + 2;
    try {
        QX_ASSERT(1 + 1 == 3, "arithmetic");
        FAIL() << "no assertion";
    } catch (const QXTest::AssertionFailure& failure) {
        EXPECT_EQ(failure.name, "QX");
        EXPECT_EQ(failure.description, "arithmetic");
        EXPECT_THAT(failure.file, HasSubstr("assertion_test.cpp"));
        EXPECT_EQ(failure.line, line);
    }
    // A true condition must not reach the handler, which would throw here.
    EXPECT_NO_THROW(QX_ASSERT(true, "never"));
}

// Source paths are the repository's, whatever folder the build ran in.
static_assert(std::string_view(QX::repositoryPath("engine/src/base/random.cpp")) == "engine/src/base/random.cpp");
// These checks run at compile time, so repositoryPath has to stay usable in constant expressions.
// Leading "../" steps are dropped however many there are, here three, and a leading "./" is
// dropped too.
static_assert(std::string_view(QX::repositoryPath("../../../engine/src/base/random.cpp")) ==
              "engine/src/base/random.cpp");
static_assert(std::string_view(QX::repositoryPath("./tests/engine/x_test.cpp")) == "tests/engine/x_test.cpp");
// A leading dot alone is not a "./" step: the name of a hidden folder has to survive untouched.
static_assert(std::string_view(QX::repositoryPath(".hidden/x.cpp")) == ".hidden/x.cpp");
static_assert(std::string_view(QX::repositoryPath("")).empty());

TEST(AssertionTest, SitesReportTheirPathInTheRepository) {
    // The failing calls are wrapped in functions so that one loop can run them all. Two fail in
    // this file, and the third fails inside the archive's constructor, which shows that a site in
    // the engine reports its own source file and not the caller's.
    struct Case {
        const char* label;
        std::function<void()> fail;
        const char* file;
        const char* description;
    };
    const Case cases[] = {
        {"a test's condition", [] { QX_ASSERT(2 < 1, "ordering"); }, "tests/engine/base/assertion_test.cpp",
         "ordering"},
        {"a test's failure", [] { QX_FAIL("given up"); }, "tests/engine/base/assertion_test.cpp", "given up"},
        {"an engine site",
         [] {
             const std::string junk = "<root><unclosed>";
             QX::XmlIArchive archive(QX::XmlIArchive::DocumentImage{junk.data(), junk.size()});
         },
         "engine/src/files/xml_iarchive.cpp", "Failed to parse xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            c.fail();
            ADD_FAILURE() << "no assertion";
        } catch (const QXTest::AssertionFailure& failure) {
            // The whole path is compared, not just its end, so a build folder's prefix left in
            // front would fail. The line is only required to be positive, because it moves with
            // every edit of the source.
            EXPECT_EQ(failure.file, c.file);
            EXPECT_EQ(failure.description, c.description);
            EXPECT_GT(failure.line, 0);
        }
    }
}

// With an empty text the description falls back to the condition as written in the source. This
// holds for a literal and for a string known only at run time, so the choice cannot rest on the
// literal alone.
TEST(AssertionTest, AnEmptyTextNamesTheFailedCondition) {
    const std::string empty;
    try {
        QX_ASSERT(1 + 1 == 3, "");
        ADD_FAILURE() << "no assertion";
    } catch (const QXTest::AssertionFailure& failure) {
        EXPECT_EQ(failure.description, "1 + 1 == 3");
    }
    try {
        QX_ASSERT(empty.size() > 4, empty);
        ADD_FAILURE() << "no assertion";
    } catch (const QXTest::AssertionFailure& failure) {
        EXPECT_EQ(failure.description, "empty.size() > 4");
    }
}

// The engine's own texts fix some sites' file, line and description; those are reported as given.
TEST(AssertionTest, FixedSitesKeepTheirTextExactly) {
    try {
        // The fixed-site macro has no such fallback: an empty text is reported empty, not as "1 +
        // 1 == 3".
        QX_ASSERT_AT(1 + 1 == 3, "", "src/render_system_dx8", 87);
        ADD_FAILURE() << "no assertion";
    } catch (const QXTest::AssertionFailure& failure) {
        EXPECT_EQ(failure.name, "QX");
        EXPECT_EQ(failure.description, "");
        EXPECT_EQ(failure.file, "src/render_system_dx8");
        EXPECT_EQ(failure.line, 87);
    }
    try {
        QX_FAIL_AT("Failed to reset DX8 device.", "src/render_system_dx8", 198);
        ADD_FAILURE() << "no assertion";
    } catch (const QXTest::AssertionFailure& failure) {
        EXPECT_EQ(failure.description, "Failed to reset DX8 device.");
        EXPECT_EQ(failure.file, "src/render_system_dx8");
        EXPECT_EQ(failure.line, 198);
    }
    EXPECT_NO_THROW(QX_ASSERT_AT(true, "never", "src/test_site", 1));
}

// A file that cannot be opened gives an empty string, so a missing dump shows up as failed text
// matches in the caller.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// In the child: the default assertion path, the log on standard error, the box answered as scripted.
void prepareChild(const std::string& folder, const char* answer) {
    // The dump is written under a relative name, so the child has to stand in the test's folder
    // first. Exit code 3 differs from the 255 and 134 the tests expect, so a failed setup cannot
    // pass for the right ending.
    if (chdir(folder.c_str()) != 0) std::_Exit(3);
    // A null answer removes the variable, so that a value inherited from the caller's environment
    // cannot script the box.
    if (answer) {
        setenv("QX_MSGBOX_ANSWER", answer, 1);
    } else {
        unsetenv("QX_MSGBOX_ANSWER");
    }
    if (!QX::LogSystem::instancePtr()) new QX::LogSystem;  // lives until the child ends
    QX::LogSystem::instance().addOutput(std::make_unique<QX::StreamLogOutput>(stderr));
    // The tests above rely on a handler that throws AssertionFailure. Clearing it brings back the
    // default path, and since this runs in the child, the parent keeps its own handler.
    QX::setAssertHandler(nullptr);
}

const char* kBox =
    "An error was occured\nName:\n  QX\n\nDescription:\n  the invariant broke\n\nFile:\n  src/test_site\n\nLine:\n  "
    "77\n";

// The statement runs in a child process, and the parent compares its exit status and standard
// error. The folder belongs to the parent, so it can still be inspected once the child is gone.
TEST(AssertionDeathTest, CancelEndsAtOnceWith255AndNoDump) {
    QXTest::TempDir folder;
    EXPECT_EXIT(
        {
            prepareChild(folder.path(), "cancel");
            QX::assertFailed("QX", "the invariant broke", "src/test_site", 77);
        },
        testing::ExitedWithCode(255),
        AllOf(HasSubstr("ERROR: Assert occured\n Name:\n  QX\n\nDescription:\n  the invariant broke"), HasSubstr(kBox),
              Not(HasSubstr("Unhandled exception"))));
    EXPECT_FALSE(std::filesystem::exists(folder.file("QX.dmp")));
}

// OK, scripted or the headless answer, ends after the dump, the "Dump" box and the report.
TEST(AssertionDeathTest, OkWritesTheDumpShowsTheDumpBoxReportsAndEnds) {
    // The cast gives both list elements the type const char*; a bare nullptr beside a string
    // literal would leave the loop's list without a single element type.
    for (const char* answer : {"ok", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(answer ? answer : "no dialogs");
        // A new folder for each answer keeps the first pass's dump from satisfying the second
        // pass.
        QXTest::TempDir folder;
        EXPECT_EXIT(
            {
                prepareChild(folder.path(), answer);
                QX::assertFailed("QX", "the invariant broke", "src/test_site", 77);
            },
            testing::ExitedWithCode(134),
            AllOf(HasSubstr(kBox), ContainsRegex("Dump\nUnhandled exception at 0x[0-9A-F]+\\. Exception code 0x0+5\n"),
                  HasSubstr("* ERROR: Unhandled exception occured! *"), HasSubstr("\nModules: \n")));
        // The checks above looked at standard error; these look at the file, which has to carry
        // the report as well.
        const std::string dump = readFile(folder.file("QX.dmp"));
        EXPECT_THAT(dump,
                    HasSubstr("***************************************\n* ERROR: Unhandled exception occured! *\n"));
        EXPECT_THAT(dump, HasSubstr("ExceptionCode:                 0000000000000005\n"));
        EXPECT_THAT(dump, HasSubstr("\nRegisters:\n"));
        EXPECT_THAT(dump, HasSubstr("\nStack (top: 0x"));
        EXPECT_THAT(dump, Not(HasSubstr("ERROR: Failed to dump stack")));
        // The child runs the same executable as this process, so the parent can resolve the path
        // expected in the module list itself.
        EXPECT_THAT(dump,
                    HasSubstr("\nModules: \n" + std::filesystem::canonical("/proc/self/exe").string() + " Handle"));
    }
}

TEST(AssertionDeathTest, ReadOnlyFolderGivesNoDumpButTheBoxAndTheEnd) {
    QXTest::TempDir temp;
    std::string folder = temp.path();
    chmod(folder.c_str(), 0555);
    // A privileged user can write in spite of mode 0555. In that case /proc serves as the folder,
    // since no ordinary file can be created there.
    if (access(folder.c_str(), W_OK) == 0) folder = "/proc";  // permissions do not bind this user
    EXPECT_EXIT(
        {
            prepareChild(folder, "ok");
            QX::assertFailed("QX", "the invariant broke", "src/test_site", 77);
        },
        testing::ExitedWithCode(134),
        AllOf(HasSubstr(kBox), HasSubstr("Dump\nUnhandled exception at 0x"),
              HasSubstr("* ERROR: Unhandled exception occured! *")));
    EXPECT_FALSE(std::filesystem::exists(folder + "/QX.dmp"));
    // The write permission is given back on the temporary folder even when /proc was used, because
    // its mode was changed in both cases.
    chmod(temp.path().c_str(), 0755);
}

// It returns instead of throwing or ending the process, which is the case the next test needs.
void returningHandler(const std::string&, const std::string& description, const char*, int) {
    fprintf(stderr, "handler saw: %s\n", description.c_str());
}

// The handler is set after prepareChild, which would otherwise clear it again. Once it returns,
// the failure goes on to the default box, and the scripted "cancel" then ends the child with 255;
// both texts on standard error prove the two steps.
TEST(AssertionDeathTest, AReplacedHandlerThatReturnsStillEndsTheProgram) {
    QXTest::TempDir folder;
    EXPECT_EXIT(
        {
            prepareChild(folder.path(), "cancel");
            QX::setAssertHandler(&returningHandler);
            QX_FAIL("the invariant broke");
        },
        testing::ExitedWithCode(255),
        AllOf(HasSubstr("handler saw: the invariant broke"), HasSubstr("An error was occured")));
}

}  // namespace
