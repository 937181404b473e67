// The crash box is drawn by a process of its own, the program started again by exec: it must show
// whatever the crashed process held, and must not outlive the crashed program, nor may anything it
// starts.
#include <dirent.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/message_box.h"
#include "support/private_display.h"

namespace {

struct ProcessInfo {
    char state = '?';
    pid_t parent = 0;
    pid_t group = 0;
    bool exists = false;
};

ProcessInfo readProcess(pid_t pid) {
    ProcessInfo info;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return info;
    // The command name is in parentheses and may hold spaces: the fields follow the last one.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return info;
    std::istringstream fields(line.substr(close + 1));
    fields >> info.state >> info.parent >> info.group;
    info.exists = true;
    return info;
}

// Live processes (zombies count as gone: they hold no window and no connection).
bool alive(pid_t pid) {
    const ProcessInfo info = readProcess(pid);
    return info.exists && info.state != 'Z' && info.state != 'X';
}

// Every process that is a child of `parent` or in a group led by one of them.
std::set<pid_t> descendants(pid_t parent) {
    std::set<pid_t> children, all;
    DIR* proc = opendir("/proc");
    if (!proc) return all;
    std::vector<std::pair<pid_t, ProcessInfo>> table;
    while (dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        const ProcessInfo info = readProcess(pid);
        if (info.exists) table.emplace_back(pid, info);
    }
    closedir(proc);
    for (const auto& [pid, info] : table)
        if (info.parent == parent) children.insert(pid);
    for (const auto& [pid, info] : table)
        if (children.count(pid) || children.count(info.group)) all.insert(pid);
    return all;
}

// The program's command line, its arguments separated.
std::vector<std::string> commandLine(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> out;
    std::string part;
    while (std::getline(in, part, '\0')) out.push_back(part);
    return out;
}

// Waits for a forked child; its exit status, or -1 (killed) when it did not end in time.
int waitChild(pid_t pid, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

void neverReturns() {
    for (;;) pause();
}

}  // namespace

// A real box on a display of the test's own: its process is the program again, with the box's
// argument, and it goes with whatever it started when the crashed program is killed.
TEST(CrashBoxTest, TheBoxProcessAndItsHelpersEndWhenTheCrashedProgramIsKilled) {
    QXTest::PrivateDisplay display(false);
    ASSERT_TRUE(display.ready()) << display.why();
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        unsetenv("QX_NO_DIALOGS");
        unsetenv("QX_MSGBOX_ANSWER");
        QX::Platform::showCrashMessageBox("Dump", "Unhandled exception");
        _exit(0);
    }

    std::set<pid_t> box;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        box = descendants(game);
        if (!box.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(box.empty()) << "no box process was started";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::set<pid_t> more = descendants(game);
    box.insert(more.begin(), more.end());
    bool execed = false;
    for (pid_t pid : box) {
        const std::vector<std::string> args = commandLine(pid);
        execed = execed || (args.size() == 4 && args[1] == QX::Platform::kCrashBoxArgument && args[2] == "Dump");
    }
    EXPECT_TRUE(execed) << "the box is not a program of its own";
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, WNOHANG), 0) << "the box does not wait for an answer";

    ASSERT_EQ(kill(game, SIGKILL), 0);
    ASSERT_EQ(waitpid(game, &status, 0), game);

    const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::set<pid_t> left = box;
    while (!left.empty() && std::chrono::steady_clock::now() < gone) {
        for (auto it = left.begin(); it != left.end();) it = alive(*it) ? std::next(it) : left.erase(it);
        if (!left.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(left.empty()) << left.size() << " box process(es) outlived the program";
    for (pid_t pid : left) kill(pid, SIGKILL);
}

// The answer comes back from the box's process (scripted there): Cancel as Cancel, OK as OK.
TEST(CrashBoxTest, TheBoxProcesssAnswerIsTheAnswer) {
    using QX::Platform::MessageBoxAnswer;
    const struct {
        const char* scripted;
        MessageBoxAnswer answer;
    } cases[] = {{"cancel", MessageBoxAnswer::Cancel}, {"ok", MessageBoxAnswer::Ok}};
    const std::string before = std::getenv("QX_MSGBOX_ANSWER") ? std::getenv("QX_MSGBOX_ANSWER") : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scripted);
        setenv("QX_MSGBOX_ANSWER", c.scripted, 1);
        EXPECT_EQ(QX::Platform::showBoxInOwnProcess("t", "x"), c.answer);
    }
    setenv("QX_MSGBOX_ANSWER", before.c_str(), 1);
}

// A crash can come while a lock is held that a fork would take (the allocator's, in a fork handler of
// the C library): the box still shows and answers. A fork handler that never returns stands for it.
TEST(CrashBoxTest, ALockAForkWouldTakeDoesNotStopTheBox) {
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        pthread_atfork(neverReturns, nullptr, nullptr);
        setenv("QX_MSGBOX_ANSWER", "cancel", 1);
        _exit(QX::Platform::showBoxInOwnProcess("Dump", "Unhandled exception") == QX::Platform::MessageBoxAnswer::Cancel
                  ? 7
                  : 8);
    }
    EXPECT_EQ(waitChild(game, std::chrono::seconds(30)), 7) << "-1: the box never answered";
}
