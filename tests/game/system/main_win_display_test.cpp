// The real program under a display: it opens its window and keeps running, a second copy ends with 1
// while the first goes on, and the first ends with 0 when it is told to close.
#include <cstdio>

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

extern char** environ;

namespace {

const std::string kProgram = std::string(QX_TEST_BINARY_DIR) + "/bin/pellmora";

// The program with its own lock folder and log; leaks of the display libraries are not ours to count.
pid_t start(const QXTest::TempDir& dir) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("XDG_RUNTIME_DIR=", 0) == 0 || v.rfind("QX_LOG=", 0) == 0 || v.rfind("ASAN_OPTIONS=", 0) == 0)
            continue;
        env.push_back(v);
    }
    env.push_back("XDG_RUNTIME_DIR=" + dir.path());
    env.push_back("QX_LOG=" + dir.file("log.txt"));
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = kProgram;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    return pid;
}

std::string readLog(const QXTest::TempDir& dir) {
    std::ifstream in(dir.file("log.txt"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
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
