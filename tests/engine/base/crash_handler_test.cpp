// The crash handler in child processes: faults, a stack overflow and aborts leave "QX.dmp" and end.
#include "base/crash_handler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "base/log_system.h"
#include "support/test_support.h"

namespace {

using testing::AllOf;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

// A missing dump reads as an empty string, so the text checks fail instead of the read.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Run in the child only. The folder comes first because the dump has a relative name, and the box
// answer is cleared so that no inherited value scripts it. With logToStderr the report also
// reaches standard error through the log; without it, the tests see just the box text there.
void enterFolder(const std::string& folder, bool logToStderr) {
    if (chdir(folder.c_str()) != 0) std::_Exit(3);
    unsetenv("QX_MSGBOX_ANSWER");
    if (logToStderr) {
        if (!QX::LogSystem::instancePtr()) new QX::LogSystem;
        QX::LogSystem::instance().addOutput(std::make_unique<QX::StreamLogOutput>(stderr));
    }
    QX::installCrashHandler();
}

// The sanitizers would report the null write in their own way before the signal came, so they are
// switched off here. The volatile target keeps the compiler from dropping the store.
__attribute__((no_sanitize("address", "undefined"), noinline)) void writeThroughNull() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

// Being volatile, it is read anew at each level, so the compiler cannot treat the recursion as
// endless and transform it away.
volatile bool gDeeper = true;

__attribute__((noinline)) int recurse(int depth) {
    if (!gDeeper) return 0;
    // Each level takes at least 512 bytes, so a 256 KiB stack is used up after at most 512 levels.
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    const int below = recurse(depth + 1);
    asm volatile("" : : "r"(frame) : "memory");  // no tail call: every level keeps its frame
    return below + frame[0];
}

// A thread the engine starts: prepared first, on a small stack.
template <typename Body>
void runOnEngineThread(Body body, bool prepared, std::size_t stackSize = 256 * 1024) {
    // The struct lives on the creating thread's stack, which is sound only because pthread_join
    // below waits until the new thread is done with it.
    struct Start {
        Body body;
        bool prepared;
    };
    Start start{body, prepared};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackSize);
    pthread_t thread;
    pthread_create(
        &thread, &attr,
        [](void* arg) -> void* {
            auto* s = static_cast<Start*>(arg);
            // The preparation has to run on the new thread itself and before the body, which may
            // crash at once.
            if (s->prepared) QX::prepareThreadForCrashReport();
            s->body();
            return nullptr;
        },
        &start);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// The pattern stops before the last hex digit of the code, which each test appends: "B" for
// SIGSEGV (11) and "6" for SIGABRT (6).
const char* kBoxPattern = "Dump\nUnhandled exception at 0x[0-9A-F]{16}\\. Exception code 0x0+";

// What every report holds.
void expectFullReport(const std::string& dump, const char* signal) {
    // Only the parts common to all crashes are checked here. The signal text is matched as a
    // beginning, so callers may pass just the name or go on to the number, code and fault address.
    // Whether the stack was actually dumped is left to expectStackRows, since some reports have no
    // rows.
    EXPECT_THAT(dump, HasSubstr("\n***************************************\n* ERROR: Unhandled exception occured! *\n"
                                "***************************************\n\nExceptionAddress:              0x"));
    EXPECT_THAT(dump, ContainsRegex("ExceptionAddress \\(0x00400000\\): 0x[0-9A-F]{16}\n"));
    EXPECT_THAT(dump, HasSubstr(std::string("Signal:                        ") + signal));
    EXPECT_THAT(dump, ContainsRegex("\nRegisters:\nRDI: [0-9A-F]{16} RSI: [0-9A-F]{16} RBX: [0-9A-F]{16}\n"));
    EXPECT_THAT(dump,
                ContainsRegex("\nStack \\(top: 0x[0-9A-F]{16} bottom: 0x[0-9A-F]{16} size: 0x[0-9A-F]{8,}\\):\n"));
    EXPECT_THAT(dump, HasSubstr("\nBacktrace:\n#0 0x"));
    EXPECT_THAT(dump,
                HasSubstr("\nModules: \n" + std::filesystem::canonical("/proc/self/exe").string() + " Handle (0x"));
    EXPECT_THAT(dump, HasSubstr("\nSymbols:\n"));
}

void expectStackRows(const std::string& dump) {
    // A row is an address and seven words of eight bytes, 56 bytes in all. Address digits are
    // upper case and word digits lower case.
    EXPECT_THAT(dump, ContainsRegex("\\):\n0x[0-9A-F]{16}:( 0x[0-9a-f]{16}){7}\n"));
    EXPECT_THAT(dump, Not(HasSubstr("ERROR: Failed to dump stack")));
}

// The child must die of the original signal, not exit with a code, so the fault stays visible to
// whoever started the process even after the report is written.
TEST(CrashHandlerDeathTest, NullDereferenceWritesTheDumpShowsTheBoxAndReports) {
    QXTest::TempDir folder;
    EXPECT_EXIT(
        {
            enterFolder(folder.path(), true);
            writeThroughNull();
        },
        testing::KilledBySignal(SIGSEGV),
        AllOf(ContainsRegex(std::string(kBoxPattern) + "B\n"), HasSubstr("* ERROR: Unhandled exception occured! *"),
              HasSubstr("fault address 0x0000000000000000"), HasSubstr("\nModules: \n")));
    const std::string dump = readFile(folder.file("QX.dmp"));
    expectFullReport(dump, "SIGSEGV (11), code 1, fault address 0x0000000000000000");
    expectStackRows(dump);
}

// A log output that, once armed, never finishes a line: the thread writing it holds the log.
class StuckOutput : public QX::LogOutput {
public:
    void write(const std::string&) override {
        if (!armed) return;
        // Set before the endless wait, so that the crashing thread knows the log is held. The loop
        // is needed because pause returns whenever a handled signal arrives.
        inside = true;
        for (;;) pause();
    }
    // Both flags are atomic because two threads use them. The output starts unarmed, so lines
    // logged while it is being added pass through.
    std::atomic<bool> armed{false};
    std::atomic<bool> inside{false};
};

// A crash while another thread holds the log (or the allocator) still ends the process: the report
// to the log is dropped rather than waited for, and the dump and the box come as ever.
TEST(CrashHandlerDeathTest, ACrashWhileTheLogIsHeldStillEnds) {
    // The raw pointer is kept because the log takes over the output. The writer is detached as it
    // never ends, and the main thread waits for its flag; crashing earlier could find the log
    // still free and prove nothing.
    QXTest::TempDir folder;
    EXPECT_EXIT(
        {
            enterFolder(folder.path(), false);
            if (!QX::LogSystem::instancePtr()) new QX::LogSystem;
            auto stuck = std::make_unique<StuckOutput>();
            StuckOutput* output = stuck.get();
            QX::LogSystem::instance().addOutput(std::move(stuck));
            output->armed = true;
            std::thread([] { QX::log("a line that never ends"); }).detach();
            while (!output->inside) std::this_thread::yield();
            writeThroughNull();
        },
        testing::KilledBySignal(SIGSEGV), ContainsRegex(std::string(kBoxPattern) + "B\n"));
    expectFullReport(readFile(folder.file("QX.dmp")), "SIGSEGV (11)");
}

// A signal handler cannot run on an exhausted stack, so this passes only if the handler has
// another one. Stack rows are not demanded here, but the sections after them are.
TEST(CrashHandlerDeathTest, StackOverflowStillReachesTheModules) {
    QXTest::TempDir folder;
    EXPECT_EXIT(
        {
            enterFolder(folder.path(), false);
            recurse(0);
        },
        testing::KilledBySignal(SIGSEGV), ContainsRegex(std::string(kBoxPattern) + "B\n"));
    expectFullReport(readFile(folder.file("QX.dmp")), "SIGSEGV");
}

// An alternate signal stack belongs to a single thread, so the one of the main thread is of no use
// here; the thread's own preparation has to provide it.
TEST(CrashHandlerDeathTest, StackOverflowOnAnEngineThreadStillReachesTheModules) {
    QXTest::TempDir folder;
    EXPECT_EXIT(
        {
            enterFolder(folder.path(), false);
            runOnEngineThread([] { recurse(0); }, true);
        },
        testing::KilledBySignal(SIGSEGV), ContainsRegex(std::string(kBoxPattern) + "B\n"));
    expectFullReport(readFile(folder.file("QX.dmp")), "SIGSEGV");
}

TEST(CrashHandlerDeathTest, AbortOnASecondThreadReportsThatThreadsStack) {
    QXTest::TempDir folder;
    EXPECT_EXIT(
        {
            enterFolder(folder.path(), true);
            runOnEngineThread([] { std::abort(); }, true);
        },
        testing::KilledBySignal(SIGABRT),
        AllOf(ContainsRegex(std::string(kBoxPattern) + "6\n"), HasSubstr("* ERROR: Unhandled exception occured! *")));
    const std::string dump = readFile(folder.file("QX.dmp"));
    expectFullReport(dump, "SIGABRT (6)");
    // Rows are required here because the thread was prepared and its stack bounds are therefore
    // known.
    expectStackRows(dump);
}

// A thread that never prepared has no recorded stack: the stack part fails, the rest follows.
TEST(CrashHandlerDeathTest, AbortOnAnUnpreparedThreadSkipsTheStackOnly) {
    QXTest::TempDir folder;
    EXPECT_EXIT(
        {
            enterFolder(folder.path(), false);
            runOnEngineThread([] { std::abort(); }, false);
        },
        testing::KilledBySignal(SIGABRT), ContainsRegex(std::string(kBoxPattern) + "6\n"));
    const std::string dump = readFile(folder.file("QX.dmp"));
    // The error line follows the stack heading directly, in place of the first row.
    EXPECT_THAT(dump, HasSubstr("):\nERROR: Failed to dump stack\n"));
    expectFullReport(dump, "SIGABRT (6)");
}

// An exception that leaves a thread's function calls std::terminate, which aborts. The join
// therefore never returns, and the exception's own text is still printed on standard error.
TEST(CrashHandlerDeathTest, AnUncaughtExceptionIsReportedAsAnAbort) {
    QXTest::TempDir folder;
    EXPECT_EXIT(
        {
            enterFolder(folder.path(), false);
            std::thread([] { throw std::runtime_error("nobody catches this"); }).join();
        },
        testing::KilledBySignal(SIGABRT),
        AllOf(HasSubstr("nobody catches this"), ContainsRegex(std::string(kBoxPattern) + "6\n")));
    expectFullReport(readFile(folder.file("QX.dmp")), "SIGABRT (6)");
}

// The stack rows as the bytes they show, in address order.
std::string stackBytes(const std::string& dump) {
    std::string bytes;
    std::istringstream lines(dump);
    std::string line;
    bool inStack = false;
    while (std::getline(lines, line)) {
        if (line.rfind("Stack (top: 0x", 0) == 0) {
            inStack = true;
            continue;
        }
        if (!inStack) continue;
        // The first line that is not a row ends the stack part, so later sections with addresses
        // are not taken in.
        if (line.rfind("0x", 0) != 0) break;
        std::istringstream words(line.substr(line.find(':') + 1));
        std::string word;
        while (words >> word) {
            uint64_t value = std::stoull(word, nullptr, 16);
            // The lowest byte goes first, as in little-endian memory: the word 0x0000000000004241
            // gives "A", "B" and six zero bytes. Text lying on the stack becomes searchable this
            // way, even across two words.
            for (int i = 0; i < 8; ++i, value >>= 8) bytes.push_back(static_cast<char>(value & 0xFF));
        }
    }
    return bytes;
}

// The environment sits at the main thread's stack base; the report must stop short of it, in text
// and in the stack rows' words alike.
TEST(CrashHandlerDeathTest, TheReportHoldsNothingOfTheEnvironment) {
    const std::string previousStyle = GTEST_FLAG_GET(death_test_style);
    // A fresh start of this program, so the marker lies in the child's own environment block.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::optional<QXTest::TempDir> own;
    // In the threadsafe style the child starts the program afresh and runs this test again from
    // its top. The variable tells it to use the parent's folder; without it, the child would make
    // its own and the parent would find no dump.
    const char* inherited = std::getenv("QX_TEST_CRASH_FOLDER");
    if (!inherited) own.emplace();
    const std::string folder = inherited ? std::string(inherited) : own->path();
    // The child builds another marker from its own process id, but the parent's one is already in
    // the environment block it was started with, and that is the one searched for below.
    const std::string marker = "QXMARK-" + std::to_string(getpid()) + "-c0ffee-secret-token";
    setenv("QX_TEST_CRASH_FOLDER", folder.c_str(), 1);
    setenv("QX_TEST_SECRET", marker.c_str(), 1);
    EXPECT_EXIT(
        {
            enterFolder(folder, false);
            writeThroughNull();
        },
        testing::KilledBySignal(SIGSEGV), "");
    // The variables are removed only after the child has started, and are not left for later
    // tests.
    unsetenv("QX_TEST_CRASH_FOLDER");
    unsetenv("QX_TEST_SECRET");
    GTEST_FLAG_SET(death_test_style, previousStyle);

    const std::string dump = readFile(folder + "/QX.dmp");
    expectFullReport(dump, "SIGSEGV");
    expectStackRows(dump);
    EXPECT_THAT(dump, Not(HasSubstr(marker)));
    const std::string bytes = stackBytes(dump);
    // More than one row of 56 bytes must have been read; otherwise the searches below would pass
    // on an empty stack. The marker is cut to twelve characters so that a partly dumped one is
    // found too.
    EXPECT_GT(bytes.size(), 56u);
    EXPECT_EQ(bytes.find(marker.substr(0, 12)), std::string::npos) << "the stack rows reach the environment";
    EXPECT_EQ(bytes.find("QX_TEST_SECRET"), std::string::npos);
}

TEST(CrashHandlerDeathTest, AnOldDumpIsReplaced) {
    QXTest::TempDir folder;
    {
        // The inner block closes the file before the child starts. Its 1 MiB of "x" would show
        // through behind a shorter report if the old dump were overwritten without being emptied.
        std::ofstream old(folder.file("QX.dmp"));
        old << std::string(1 << 20, 'x');
    }
    EXPECT_EXIT(
        {
            enterFolder(folder.path(), false);
            std::abort();
        },
        testing::KilledBySignal(SIGABRT), HasSubstr("Dump\n"));
    const std::string dump = readFile(folder.file("QX.dmp"));
    EXPECT_THAT(dump, Not(HasSubstr("xxxx")));
    expectFullReport(dump, "SIGABRT (6)");
}

}  // namespace
