// The crash report's lines, built from a captured context: records, registers, stack rows, modules.
#include "platform/posix/crash_handler.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace {

using QX::Platform::CrashText;
using testing::HasSubstr;

// Drives the crash reporter without a real crash. Most report tests capture a context at a call
// site, hand its pointers to writeExceptionReport and collect each line in a LineCollector, whose
// find locates sections by prefix so that their order can be compared by index. Other tests alter
// the captured stack pointer, pass null, or send the report to a descriptor through writeMiniDump.
// The last checks the alternate signal stacks that threads get from prepareThreadForCrashes.
class LineCollector : public QX::Platform::CrashReportSink {
public:
    // Copies exactly length characters, so the collected line does not depend on the caller's
    // buffer afterwards or on a terminator.
    void line(const char* text, std::size_t length) override { lines.emplace_back(text, length); }
    std::vector<std::string> lines;

    // Index of the first line at or after from that begins with start, or -1. rfind with position
    // 0 can match only at the beginning, so text further along a line does not count.
    int find(const std::string& start, int from = 0) const {
        for (int i = from; i < static_cast<int>(lines.size()); ++i)
            if (lines[i].rfind(start, 0) == 0) return i;
        return -1;
    }
};

TEST(CrashTextTest, FormatsLikeTheReportNeeds) {
    CrashText text;
    // The second argument of hex is the minimum digit count and the third selects capitals: 0xbeef
    // with 8 and false gives 0000beef, while zero with width 1 still prints one digit.
    text.text("at 0x").pointer(0xABC).text(" ").hex(0xbeef, 8, false).text(" ").hex(0, 1, true).text(" ").decimal(0);
    text.text(" ").decimal(18446744073709551615ull).text(" ").hex(0xFFFFFFFFFFFFFFFFull, 16, true);
    EXPECT_STREQ(text.c_str(), "at 0x0000000000000ABC 0000beef 0 0 18446744073709551615 FFFFFFFFFFFFFFFF");
    text.clear();
    EXPECT_EQ(text.size(), 0u);
    // Offers 5000 characters, of which 4095 are kept: 819 whole pieces of five.
    for (int i = 0; i < 1000; ++i) text.text("12345");
    EXPECT_EQ(text.size(), 4095u);  // cut, never overrun
}

TEST(CrashReportTest, BannerRecordsOuterFirstThenRegistersStackAndModules) {
    static QX::Platform::SiteException site;
    QX::Platform::captureSiteException(reinterpret_cast<const void*>(&std::abort), site);
    QX::Platform::ExceptionRecord inner;
    inner.address = 0x1234;
    inner.code = 8;
    // A copy, so that linking inner behind it leaves the captured record alone. The context still
    // comes from the same capture, which gives the report real registers and a real stack to
    // print.
    QX::Platform::ExceptionRecord outer = site.record;
    outer.next = &inner;
    QX::Platform::ExceptionPointers pointers{&outer, site.pointers.context};

    LineCollector report;
    QX::Platform::writeExceptionReport(&pointers, report);
    const std::vector<std::string>& lines = report.lines;
    ASSERT_GE(lines.size(), 20u);
    const std::string stars(39, '*');
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], stars);
    EXPECT_EQ(lines[2], "* ERROR: Unhandled exception occured! *");
    EXPECT_EQ(lines[3], stars);
    EXPECT_EQ(lines[4], "");

    const int first = report.find("ExceptionAddress:              0x");
    // Starts one line later, or it would find the first record again. The rebased line cannot
    // match either, because its label continues with a bracket instead of the colon.
    const int second = report.find("ExceptionAddress:              0x", first + 1);
    ASSERT_EQ(first, 5);
    ASSERT_GT(second, first);
    EXPECT_EQ(lines[first + 1], "ExceptionCode:                 0000000000000005");
    EXPECT_EQ(lines[second], "ExceptionAddress:              0x0000000000001234");
    EXPECT_EQ(lines[second + 1], "ExceptionCode:                 0000000000000008");
    // The test never sets the flags of inner, so this also expects a new record to start with zero
    // flags.
    EXPECT_EQ(lines[second + 2], "ExceptionFlags:                0000000000000000");

    // Rebased as if the program were loaded at 0x00400000.
    const int modules = report.find("Modules: ");
    ASSERT_GT(modules, 0);
    // The module list is expected to show the resolved path, not the /proc link.
    const std::string program = std::filesystem::canonical("/proc/self/exe").string();
    ASSERT_EQ(lines[modules + 1].rfind(program + " Handle (0x", 0), 0u) << lines[modules + 1];
    std::smatch range;
    ASSERT_TRUE(
        std::regex_search(lines[modules + 1], range, std::regex("Address \\(0x([0-9A-F]{16})-0x([0-9A-F]{16})\\)")));
    // Group 1 is the start of the program's mapped range; group 0 would be the whole match.
    const uintptr_t base = std::stoull(range[1].str(), nullptr, 16);
    // With a base of 0x555555554000, an address of 0x555555555000 becomes 0x401000. The arithmetic
    // is unsigned, so an address below the base wraps instead of overflowing.
    const uintptr_t rebased = outer.address - base + 0x00400000;
    char expected[64];
    std::snprintf(expected, sizeof expected, "ExceptionAddress (0x00400000): 0x%016llX",
                  static_cast<unsigned long long>(rebased));
    EXPECT_EQ(lines[first + 3], expected);

    const int registers = report.find("Registers:");
    ASSERT_GT(registers, second);
    EXPECT_TRUE(
        std::regex_match(lines[registers + 1], std::regex("RDI: [0-9A-F]{16} RSI: [0-9A-F]{16} RBX: [0-9A-F]{16}")));
    EXPECT_TRUE(
        std::regex_match(lines[registers + 3], std::regex("RBP: [0-9A-F]{16} RIP: [0-9A-F]{16} RSP: [0-9A-F]{16}")));

    const int stack = report.find("Stack (top: 0x");
    ASSERT_GT(stack, registers);
    EXPECT_TRUE(std::regex_match(
        lines[stack], std::regex("Stack \\(top: 0x[0-9A-F]{16} bottom: 0x[0-9A-F]{16} size: 0x[0-9A-F]{8,}\\):")));
    // A full row is an address in capitals and seven 8-byte words in lower case, so it covers 56
    // bytes.
    EXPECT_TRUE(std::regex_match(lines[stack + 1], std::regex("0x[0-9A-F]{16}:( 0x[0-9a-f]{16}){7}")))
        << lines[stack + 1];
    // The two lines before this heading are the last stack row and a blank line. The short row
    // holds at most six words, each followed by a space, where full rows put the space in front.
    const int backtrace = report.find("Backtrace:");
    ASSERT_GT(backtrace, stack);
    // The rows end below the stack base with a last short row.
    EXPECT_TRUE(std::regex_match(lines[backtrace - 2], std::regex("0x[0-9A-F]{16}: (0x[0-9a-f]+ ){0,6}")))
        << lines[backtrace - 2];
    EXPECT_EQ(lines[backtrace - 1], "");
    EXPECT_GT(modules, backtrace);
}

TEST(CrashReportTest, AStackPointerOutsideTheStackSkipsTheStackAndGoesOnWithTheModules) {
    static QX::Platform::SiteException site;
    QX::Platform::captureSiteException(nullptr, site);
    // The capture's context storage is read as a ucontext_t, so the edit below changes what
    // site.pointers reports. Only the stack pointer is replaced; the other registers keep their
    // captured values.
    auto* uc = reinterpret_cast<ucontext_t*>(site.context);
    const uintptr_t sps[] = {~uintptr_t{0} - 64, 0x1000};  // above the stack base, below the limit
    for (uintptr_t sp : sps) {
#if defined(__x86_64__)
        uc->uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(sp);
#elif defined(__aarch64__)
        uc->uc_mcontext.sp = sp;
#endif
        LineCollector report;
        QX::Platform::writeExceptionReport(&site.pointers, report);
        const int stack = report.find("Stack (top: 0x");
        ASSERT_GT(stack, 0);
        // The heading is still written, and the failure takes the place of the first row.
        EXPECT_EQ(report.lines[stack + 1], "ERROR: Failed to dump stack");
        const int modules = report.find("Modules: ");
        ASSERT_GT(modules, stack);
        // Requires at least one line after the heading, so an empty module list fails.
        EXPECT_GT(report.lines.size(), static_cast<std::size_t>(modules + 1));
    }
}

TEST(CrashReportTest, NoExceptionInformationStillGivesBannerRegistersHeaderAndModules) {
    LineCollector report;
    QX::Platform::writeExceptionReport(nullptr, report);
    // Without pointers there is no record to print, but the later sections must still appear.
    // Comparing them with 0 also rejects the -1 of a missing line.
    EXPECT_EQ(report.find("ExceptionAddress"), -1);
    EXPECT_GT(report.find("Registers:"), 0);
    EXPECT_GT(report.find("ERROR: Failed to dump stack"), 0);
    EXPECT_GT(report.find("Modules: "), 0);
}

TEST(CrashReportTest, TheDumpFileHoldsTheReportAndTheSymbols) {
    QXTest::TempDir folder;
    const std::string path = folder.file("QX.dmp");
    {
        // Leaves old content in place, so the test fails if createDumpFile does not truncate. The
        // inner scope flushes and closes the stream first.
        std::ofstream old(path);
        old << "an older dump that is much longer than nothing";
    }
    static QX::Platform::SiteException site;
    QX::Platform::captureSiteException(nullptr, site);
    const int file = QX::Platform::createDumpFile(path.c_str());
    ASSERT_GE(file, 0);
    EXPECT_TRUE(QX::Platform::writeMiniDump(file, &site.pointers));
    QX::Platform::closeFile(file);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The leading newline is the banner's empty first line.
    EXPECT_EQ(text.str().rfind("\n***************************************\n", 0), 0u);
    EXPECT_THAT(text.str(), HasSubstr("\nModules: \n"));
    EXPECT_THAT(text.str(), HasSubstr("\nSymbols:\n"));
    EXPECT_THAT(text.str(), testing::Not(HasSubstr("an older dump")));

    // The parent folder does not exist, and createDumpFile is expected to fail, not create it.
    EXPECT_EQ(QX::Platform::createDumpFile(folder.file("missing/QX.dmp").c_str()), -1);
}

TEST(CrashReportTest, AFullDiskIsAFailedDump) {
    // Opening this device succeeds but writes to it fail with ENOSPC, so the failure must come
    // from the writing itself.
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    EXPECT_FALSE(QX::Platform::writeMiniDump(full, nullptr));
    close(full);
}

// Threads that prepare and end give their alternate stacks back and leave other threads' alone.
TEST(CrashReportTest, PreparedThreadsReleaseTheirAlternateStacks) {
    // A null first argument only queries. The alternate stack belongs to the calling thread, so
    // this thread's must read the same after the others have come and gone.
    stack_t before{};
    ASSERT_EQ(sigaltstack(nullptr, &before), 0);
    for (int i = 0; i < 50; ++i) {
        std::thread([] {
            QX::Platform::prepareThreadForCrashes();
            QX::Platform::prepareThreadForCrashes();  // twice is once
            stack_t mine{};
            sigaltstack(nullptr, &mine);
            EXPECT_FALSE(mine.ss_flags & SS_DISABLE);
            // At least 65536 bytes must be available to a handler running on the alternate stack.
            EXPECT_GE(mine.ss_size, 64u * 1024);
        }).join();
    }
    stack_t after{};
    ASSERT_EQ(sigaltstack(nullptr, &after), 0);
    EXPECT_EQ(after.ss_sp, before.ss_sp);
    EXPECT_EQ(after.ss_flags, before.ss_flags);
}

}  // namespace
