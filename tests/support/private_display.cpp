// The private display: Xvfb tells its display number through a pipe; openbox runs a command once it
// manages the screen, which says when it is ready.
#include "support/private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

// Gives a test its own X server by starting Xvfb, reading the display number it writes to a pipe
// and pointing DISPLAY at it. With a window manager asked for, it also starts openbox and waits
// for a flag file. A failed step leaves mReady false and its reason in mWhy. The destructor stops
// the manager before the server it draws on, then restores DISPLAY, which is process-wide, so
// overlapping instances must end in reverse order.
extern char** environ;

namespace QXTest {
namespace {

// posix_spawnp takes writable strings, so argv points into copies, which must not change before
// the call. The child inherits the current environment; -1 means it did not start.
pid_t spawn(const std::vector<std::string>& arguments, const posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Polls for up to 100 times 20 ms, about two seconds, after SIGTERM before it kills. Both ways
// reap the child and reset pid to -1, so a second call does nothing.
void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= all.size()) {
        const size_t end = all.find(':', start);
        // Without a further colon the rest of the string is the last folder; empty entries are
        // skipped.
        const std::string folder = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool PrivateDisplay::haveWindowManager() { return onPath("openbox"); }

PrivateDisplay::PrivateDisplay(bool withWindowManager) {
    if (const char* old = std::getenv("DISPLAY")) {
        mHadDisplay = true;
        // Copied into a string because the later setenv may invalidate the pointer from getenv.
        mOldDisplay = old;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        mWhy = "no pipe";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child needs only the write end, whose number it gets as the -displayfd argument.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    mServer = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                    &actions);
    posix_spawn_file_actions_destroy(&actions);
    // With our copy of the write end closed, a server that exits early gives end of file here
    // instead of a wait until the deadline.
    close(fds[1]);
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (mServer > 0 && std::chrono::steady_clock::now() < end) {
        // The short timeout lets the loop look at its 20 second deadline again.
        if (poll(&wait, 1, 100) <= 0) continue;
        char c = 0;
        if (read(fds[0], &c, 1) != 1) break;
        if (c == '\n') break;
        number.push_back(c);
    }
    close(fds[0]);
    if (number.empty()) {
        mWhy = "Xvfb did not start";
        return;
    }
    mName = ":" + number;
    // Must come before openbox is spawned, since the child finds its display through the inherited
    // environment.
    setenv("DISPLAY", mName.c_str(), 1);
    if (!withWindowManager) {
        mReady = true;
        return;
    }
    const std::string flag = (std::filesystem::temp_directory_path() / ("qxtest-wm-" + number)).string();
    // A flag left over from an earlier run would make the manager look ready at once.
    std::filesystem::remove(flag);
    mManager = spawn({"openbox", "--startup", "touch " + flag});
    const auto managed = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (mManager > 0 && !std::filesystem::exists(flag) && std::chrono::steady_clock::now() < managed)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    mReady = std::filesystem::exists(flag);
    std::filesystem::remove(flag);
    if (!mReady) mWhy = "openbox did not start";
}

PrivateDisplay::~PrivateDisplay() {
    stop(mManager);
    stop(mServer);
    if (mHadDisplay) {
        setenv("DISPLAY", mOldDisplay.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

}  // namespace QXTest
