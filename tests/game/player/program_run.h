// The real program run on a scripted player's script, on an X server of its own, with its own home
// and log: ended by itself, by the time limit, or killed outright the moment a file appears.
#pragma once

#include <fcntl.h>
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

namespace QXTest {

inline const std::string kProgram = std::string(QX_TEST_BINARY_DIR) + "/bin/pellmora";

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A display of the test's own: a program whose window loses the focus to another test's window stops
// its frames, so each played program gets a server nobody else draws on. Ended with the object. Its
// screen is the virtual screen's size, so the game (full screen by a new player's options) fills it
// without bars.
class PlayerDisplay {
public:
    PlayerDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        std::string program = "Xvfb";
        std::vector<std::string> args = {program, "-displayfd", fd, "-screen", "0", "1680x1050x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int failed = posix_spawnp(&mPid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (failed) {
            mPid = -1;
            close(fds[0]);
            return;
        }
        // The server writes its display number once it listens.
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) mName = ":" + number;
    }
    ~PlayerDisplay() {
        if (mPid <= 0) return;
        kill(mPid, SIGTERM);
        waitpid(mPid, nullptr, 0);
    }
    PlayerDisplay(const PlayerDisplay&) = delete;
    PlayerDisplay& operator=(const PlayerDisplay&) = delete;
    const std::string& name() const { return mName; }

private:
    pid_t mPid = -1;
    std::string mName;
};

// What play() returns when it killed the program because killAt appeared.
inline constexpr int kKilled = 128 + SIGKILL;

// The program on a script, on a display of its own, with its own home, lock folder and log; the exit
// status, or -1 when it did not end within the limit (it is then killed). With killAt, the program is
// killed with SIGKILL as soon as that file exists (a shot the script takes marks the moment), and the
// result is kKilled.
inline int play(const TempDir& dir, const std::string& script, std::chrono::seconds limit = std::chrono::seconds(90),
                const std::string& killAt = std::string()) {
    PlayerDisplay display;
    if (display.name().empty()) return -3;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        bool dropped = false;
        for (const char* name : {"HOME=", "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=", "QX_LOG=", "ASAN_OPTIONS=", "DISPLAY=",
                                 "WAYLAND_DISPLAY=", "PELLMORA_PLAYER_SCRIPT=", "PELLMORA_PLAYER_OUT="})
            dropped = dropped || v.rfind(name, 0) == 0;
        if (!dropped) env.push_back(v);
    }
    env.push_back("DISPLAY=" + display.name());
    env.push_back("HOME=" + dir.path());
    env.push_back("XDG_DATA_HOME=" + dir.file("data"));
    env.push_back("XDG_RUNTIME_DIR=" + dir.path());
    env.push_back("QX_LOG=" + dir.file("log.txt"));
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    env.push_back("PELLMORA_PLAYER_SCRIPT=" + script);
    env.push_back("PELLMORA_PLAYER_OUT=" + dir.path());
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = kProgram;
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, dir.file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return -2;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (!killAt.empty() && access(killAt.c_str(), F_OK) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return kKilled;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

}  // namespace QXTest
