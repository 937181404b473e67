// The real program under a display: it opens its window and keeps running, a second copy ends with 1
// while the first goes on and comes forward from its icon or from hiding, and the first ends with 0
// when it is told to close; the messages of a start without a display, and a clean terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/private_display.h"
#include "support/test_support.h"

// Last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

const std::string kProgram = std::string(QX_TEST_BINARY_DIR) + "/bin/pellmora";

struct StartOptions {
    std::string program = kProgram;
    std::vector<std::string> extra;   // NAME=value
    std::vector<std::string> remove;  // names taken out of the environment
    bool detectLeaks = false;
    std::string errorFile;   // where standard error goes; empty: inherited
    std::string outputFile;  // where standard output goes; empty: inherited
};

// The program with its own lock folder and log; leaks of the display libraries are not ours to count
// unless asked for.
pid_t start(const QXTest::TempDir& dir, const StartOptions& options = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("XDG_RUNTIME_DIR=", 0) == 0 || v.rfind("QX_LOG=", 0) == 0 || v.rfind("ASAN_OPTIONS=", 0) == 0)
            continue;
        bool removed = false;
        for (const std::string& name : options.remove) removed = removed || v.rfind(name + "=", 0) == 0;
        if (!removed) env.push_back(v);
    }
    env.push_back("XDG_RUNTIME_DIR=" + dir.path());
    env.push_back("QX_LOG=" + dir.file("log.txt"));
    env.push_back(options.detectLeaks ? "ASAN_OPTIONS=detect_leaks=1" : "ASAN_OPTIONS=detect_leaks=0");
    for (const std::string& v : options.extra) env.push_back(v);
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = options.program;
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.outputFile.empty())
        posix_spawn_file_actions_addopen(&actions, 1, options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!options.errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, options.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

std::string readLog(const QXTest::TempDir& dir) {
    std::ifstream in(dir.file("log.txt"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits until the log holds the text; false when the program ended or the time ran out first.
bool waitForLog(const QXTest::TempDir& dir, pid_t pid, const std::string& text, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (readLog(dir).find(text) != std::string::npos) return true;
        if (waitpid(pid, nullptr, WNOHANG) != 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Waits for the child to end; -1 when it did not within the time.
int waitExit(pid_t pid, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// The program's top-level window on a display, found by its title; 0 when there is none.
::Window findWindow(Display* x, ::Window under, const char* title) {
    char* name = nullptr;
    if (XFetchName(x, under, &name) && name) {
        const bool found = std::string(name) == title;
        XFree(name);
        if (found) return under;
    }
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, under, &root, &parent, &children, &count)) return 0;
    ::Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = findWindow(x, children[i], title);
    if (children) XFree(children);
    return found;
}

bool viewable(Display* x, ::Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(x, window, &attributes) && attributes.map_state == IsViewable;
}

// Polls until the window's mapping is as wanted; false when the time ran out.
bool waitViewable(Display* x, ::Window window, bool wanted, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (viewable(x, window) == wanted) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

enum class Hiding { Iconified, Withdrawn };

// Kills a started program that is still running when the test leaves early.
struct Reaper {
    pid_t pid = -1;
    ~Reaper() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// The first copy's window is hidden (to its icon by the window manager, or taken off the screen
// altogether); a second copy ends with 1 and the first window is back on the screen. Another copy may
// run already with a runtime folder of its own (another session, a sandbox; here without a display):
// the request must not go to it.
void secondCopyBringsTheHiddenWindowBack(bool withWindowManager, Hiding hiding, bool anotherCopyElsewhere = false) {
    QXTest::TempDir elsewhere;
    pid_t other = -1;
    Reaper otherReaper;
    if (anotherCopyElsewhere) {
        StartOptions options;
        options.remove = {"DISPLAY", "WAYLAND_DISPLAY"};
        options.extra = {"SDL_VIDEODRIVER=offscreen"};
        other = start(elsewhere, options);
        ASSERT_GT(other, 0);
        otherReaper.pid = other;
        ASSERT_TRUE(waitForLog(elsewhere, other, "Message pump running", std::chrono::seconds(30)))
            << readLog(elsewhere);
    }
    QXTest::PrivateDisplay display(withWindowManager);
    ASSERT_TRUE(display.ready()) << display.why();
    QXTest::TempDir dir;
    const pid_t first = start(dir);
    ASSERT_GT(first, 0);
    Reaper firstReaper{first};
    ASSERT_TRUE(waitForLog(dir, first, "Message pump running", std::chrono::seconds(30))) << readLog(dir);
    Display* x = XOpenDisplay(display.name().c_str());
    ASSERT_NE(x, nullptr);
    ::Window window = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!window && std::chrono::steady_clock::now() < end) {
        window = findWindow(x, DefaultRootWindow(x), "Pellmora");
        if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(waitViewable(x, window, true, std::chrono::seconds(10)));
    if (hiding == Hiding::Iconified) {
        XIconifyWindow(x, window, DefaultScreen(x));
    } else {
        XWithdrawWindow(x, window, DefaultScreen(x));
    }
    XFlush(x);
    ASSERT_TRUE(waitViewable(x, window, false, std::chrono::seconds(10))) << "the window did not go";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const pid_t second = start(dir);
    ASSERT_GT(second, 0);
    EXPECT_EQ(waitExit(second, std::chrono::seconds(20)), 1);
    EXPECT_TRUE(waitViewable(x, window, true, std::chrono::seconds(10))) << "the first window stays hidden";
    XCloseDisplay(x);
    ASSERT_EQ(kill(first, SIGTERM), 0);
    EXPECT_EQ(waitExit(first, std::chrono::seconds(20)), 0) << readLog(dir);
    if (other > 0) {
        kill(other, SIGTERM);
        EXPECT_EQ(waitExit(other, std::chrono::seconds(20)), 0) << readLog(elsewhere);
    }
}

}  // namespace

TEST(ProgramDisplayTest, OpensRefusesASecondCopyAndEndsCleanly) {
    ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << kProgram;
    QXTest::TempDir dir;
    const pid_t first = start(dir);
    ASSERT_GT(first, 0);

    // The window is placed once the log says so; the pump runs from then on.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (readLog(dir).find("set window size") == std::string::npos && std::chrono::steady_clock::now() < end) {
        ASSERT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the program ended early:\n" << readLog(dir);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string log = readLog(dir);
    ASSERT_NE(log.find("set window size"), std::string::npos) << log;
    EXPECT_NE(log.find("Init UIManager..."), std::string::npos);
    // The window takes the configured 1680 x 1050, shrunk to the screen with its aspect kept.
    const size_t at = log.find("Render target size: (");
    ASSERT_NE(at, std::string::npos) << log;
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + at, "Render target size: (%d, %d)", &width, &height), 2);
    EXPECT_LE(width, 1680);
    EXPECT_NEAR(static_cast<double>(width) / height, 1680.0 / 1050.0, 0.01);
    // Termination requests reach the pump once it runs; before, they end the start at once.
    ASSERT_TRUE(waitForLog(dir, first, "Message pump running", std::chrono::seconds(30))) << readLog(dir);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first copy keeps running";

    const pid_t second = start(dir);
    ASSERT_GT(second, 0);
    EXPECT_EQ(waitExit(second, std::chrono::seconds(20)), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first copy is still running";

    // A termination request reaches the pump as the window's close.
    ASSERT_EQ(kill(first, SIGTERM), 0);
    EXPECT_EQ(waitExit(first, std::chrono::seconds(20)), 0) << readLog(dir);
}

// The sanitizer build counts leaks as well: what is left is the system libraries' own, suppressed, so a
// termination request still ends the program with 0.
TEST(ProgramDisplayTest, ATerminationRequestEndsWithZeroUnderLeakChecking) {
    QXTest::TempDir dir;
    StartOptions options;
    options.detectLeaks = true;
    options.errorFile = dir.file("stderr.txt");
    const pid_t pid = start(dir, options);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitForLog(dir, pid, "Message pump running", std::chrono::seconds(30))) << readLog(dir);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(waitExit(pid, std::chrono::seconds(30)), 0) << slurp(dir.file("stderr.txt"));
}

// Without a sound card the game runs silent and says so once in the log; what the sound libraries
// complain goes to the log only, and standard output stays empty to the end. The sound library is
// made to find no device whatever the machine has: only its ALSA output, over an empty configuration.
TEST(ProgramDisplayTest, WithoutASoundCardTheTerminalStaysCleanAndTheLogSaysSilent) {
    QXTest::TempDir dir;
    std::ofstream(dir.file("asound.conf")) << "";
    StartOptions options;
    options.remove = {"ALSOFT_DRIVERS", "ALSA_CONFIG_PATH"};
    options.extra = {"ALSOFT_DRIVERS=alsa", "ALSA_CONFIG_PATH=" + dir.file("asound.conf")};
    options.errorFile = dir.file("stderr.txt");
    options.outputFile = dir.file("stdout.txt");
    const pid_t pid = start(dir, options);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitForLog(dir, pid, "Message pump running", std::chrono::seconds(30))) << readLog(dir);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(waitExit(pid, std::chrono::seconds(30)), 0);
    const std::string log = readLog(dir);
    const std::string silent = "the game runs silent";
    const size_t first = log.find(silent);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(silent, first + 1), std::string::npos) << "said more than once";
    EXPECT_NE(log.find("Sound library: "), std::string::npos) << log;
    EXPECT_NE(log.find("total textures"), std::string::npos) << "the texture count goes to the log";
    EXPECT_EQ(slurp(dir.file("stdout.txt")), "");
    EXPECT_EQ(slurp(dir.file("stderr.txt")), "");
}

// A start stuck in a script that never ends still hears a termination request: before the pump runs,
// SIGTERM has its default action.
TEST(ProgramDisplayTest, SigtermEndsAStartStuckInALoopingConfiguration) {
    QXTest::TempDir dir;
    // The program finds its content beside itself: a copy of it with a configuration that loops.
    const std::string program = dir.file("pellmora");
    std::error_code linked;
    std::filesystem::create_hard_link(kProgram, program, linked);
    if (linked) std::filesystem::copy_file(kProgram, program);
    std::filesystem::create_directory(dir.file("media"));
    std::ofstream(dir.file("media/config.lua")) << "while true do end\n";
    std::ofstream(dir.file("media/filelist.lua")) << "directories = {}\n";
    StartOptions options;
    options.program = program;
    const pid_t pid = start(dir, options);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitForLog(dir, pid, "Init ConfigManager", std::chrono::seconds(30))) << readLog(dir);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the start does not hang";
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const int status = waitExit(pid, std::chrono::seconds(10));
    if (status < 0) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    EXPECT_EQ(status, 128 + SIGTERM) << readLog(dir);
}

// Without a display the program says why on standard error and ends with 2; a headless video driver
// is taken only when asked for by name.
TEST(ProgramDisplayTest, WithoutADisplayTheStartSaysWhyAndEndsWithTwo) {
    QXTest::TempDir dir;
    StartOptions options;
    options.remove = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    options.errorFile = dir.file("stderr.txt");
    const pid_t pid = start(dir, options);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitExit(pid, std::chrono::seconds(30)), 2);
    const std::string error = slurp(dir.file("stderr.txt"));
    EXPECT_NE(error.find("pellmora: "), std::string::npos) << error;
    EXPECT_NE(error.find("DISPLAY is not set"), std::string::npos) << error;
}

// A display that is named but cannot be reached is named in the message: DISPLAY is set.
TEST(ProgramDisplayTest, AnUnreachableDisplayIsNamed) {
    QXTest::TempDir dir;
    StartOptions options;
    options.remove = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    // No server listens on this number (an X socket of its own would be /tmp/.X11-unix/X59631).
    ASSERT_NE(access("/tmp/.X11-unix/X59631", F_OK), 0);
    options.extra = {"DISPLAY=:59631"};
    options.errorFile = dir.file("stderr.txt");
    const pid_t pid = start(dir, options);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitExit(pid, std::chrono::seconds(30)), 2);
    const std::string error = slurp(dir.file("stderr.txt"));
    EXPECT_NE(error.find("\":59631\""), std::string::npos) << error;
    EXPECT_EQ(error.find("DISPLAY is not set"), std::string::npos) << error;
}

TEST(ProgramDisplayTest, AHeadlessDriverAskedForByNameRuns) {
    QXTest::TempDir dir;
    StartOptions options;
    options.remove = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.extra = {"SDL_VIDEODRIVER=offscreen"};
    const pid_t pid = start(dir, options);
    ASSERT_GT(pid, 0);
    const bool placed = waitForLog(dir, pid, "set window size", std::chrono::seconds(30));
    kill(pid, SIGTERM);
    const int status = waitExit(pid, std::chrono::seconds(30));
    if (status < 0) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    EXPECT_TRUE(placed) << readLog(dir);
}

TEST(ProgramDisplayTest, ASecondCopyBringsTheFirstBackFromItsIcon) {
    if (!QXTest::PrivateDisplay::haveWindowManager()) GTEST_SKIP() << "openbox is not installed";
    secondCopyBringsTheHiddenWindowBack(true, Hiding::Iconified);
}

TEST(ProgramDisplayTest, ASecondCopyBringsItsOwnFirstBackWhileAnotherRunsElsewhere) {
    if (!QXTest::PrivateDisplay::haveWindowManager()) GTEST_SKIP() << "openbox is not installed";
    secondCopyBringsTheHiddenWindowBack(true, Hiding::Iconified, true);
}

TEST(ProgramDisplayTest, ASecondCopyBringsTheFirstBackFromHidingUnderAWindowManager) {
    if (!QXTest::PrivateDisplay::haveWindowManager()) GTEST_SKIP() << "openbox is not installed";
    secondCopyBringsTheHiddenWindowBack(true, Hiding::Withdrawn);
}

TEST(ProgramDisplayTest, ASecondCopyBringsTheFirstBackFromHidingOnABareServer) {
    secondCopyBringsTheHiddenWindowBack(false, Hiding::Withdrawn);
}
