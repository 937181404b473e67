// The crash box is drawn by a child process that must not outlive the crashed program, nor may anything
// that child starts (the box library runs a helper program of its own).
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sdl/message_box.h"

extern char** environ;

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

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

// Paints like the box library does: starts a helper that waits, and waits for the answer forever.
QX::Platform::MessageBoxAnswer paintForever(const char*, const char*) {
    char sleepName[] = "sleep";
    char seconds[] = "1000";
    char* argv[] = {sleepName, seconds, nullptr};
    pid_t helper = -1;
    posix_spawnp(&helper, "sleep", nullptr, nullptr, argv, environ);
    for (;;) pause();
}

}  // namespace

TEST(CrashBoxTest, TheBoxChildAndItsHelperEndWhenTheCrashedProgramIsKilled) {
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        QX::Platform::showBoxInChild("Dump", "Unhandled exception", paintForever);
        _exit(0);
    }

    // The box child, and the helper the box library starts under it, appear.
    std::set<pid_t> box;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        box = descendants(game);
        if (box.size() >= 2) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(box.empty()) << "no box child was started";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::set<pid_t> more = descendants(game);
    box.insert(more.begin(), more.end());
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

// The answer comes back from the child: Cancel as Cancel, anything else as OK.
TEST(CrashBoxTest, TheChildsAnswerIsTheAnswer) {
    using QX::Platform::MessageBoxAnswer;
    EXPECT_EQ(QX::Platform::showBoxInChild("t", "x", [](const char*, const char*) { return MessageBoxAnswer::Cancel; }),
              MessageBoxAnswer::Cancel);
    EXPECT_EQ(QX::Platform::showBoxInChild("t", "x", [](const char*, const char*) { return MessageBoxAnswer::Ok; }),
              MessageBoxAnswer::Ok);
}
