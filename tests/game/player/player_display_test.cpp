// The scripted player on the real program under a display: each script of scripts/ is played from a
// first start, must end the program with 0 and a passing report, and its screenshots must show the
// screens named (a few pixels of known colours in the demo's pictures).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "writers/png_writer.h"

extern char** environ;

namespace {

const std::string kProgram = std::string(QX_TEST_BINARY_DIR) + "/bin/pellmora";
const std::string kScripts = std::string(QX_TEST_SOURCE_DIR) + "/tests/game/player/scripts/";

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A display of the test's own: a program whose window loses the focus to another test's window stops
// its frames, so each played program gets a server nobody else draws on. Ended with the object. Its
// screen is the virtual screen's size, so the game (full screen by a new player's options) fills it
// without bars.
class PrivateDisplay {
public:
    PrivateDisplay() {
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
    ~PrivateDisplay() {
        if (mPid <= 0) return;
        kill(mPid, SIGTERM);
        waitpid(mPid, nullptr, 0);
    }
    const std::string& name() const { return mName; }

private:
    pid_t mPid = -1;
    std::string mName;
};

// The program on a script, on a display of its own, with its own home, lock folder and log; the exit
// status, or -1 when it did not end within the limit (it is then killed).
int play(const QXTest::TempDir& dir, const std::string& script, std::chrono::seconds limit = std::chrono::seconds(90)) {
    PrivateDisplay display;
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
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

struct Probe {
    int x, y;
    int r, g, b;
    int tolerance;  // per channel; kFading for a picture still fading in
};

// A pixel of a picture that fades in: only its hue is known, so the probe asks that blue leads and
// the pixel is no longer black.
constexpr int kFading = -1;

struct Shot {
    const char* name;
    std::vector<Probe> probes;
};

struct ScriptCase {
    const char* script;
    std::vector<Shot> shots;
};

// The picture colours: the menu's violet sky, the moon, a button's brown face, the panels' deep blue,
// the name box, the ticked box's green; the game without a view is black.
constexpr Probe kSky{50, 300, 58, 37, 82, 20};
constexpr Probe kMoon{1435, 155, 240, 232, 208, 20};
constexpr Probe kPlayButton{760, 365, 93, 62, 34, 20};

const std::vector<ScriptCase> kCases = {
    {"new_game.txt",
     // The studio card's night-blue field, stretched over the screen.
     {{"logo", {{20, 20, 0, 0, 0, kFading}, {1660, 1030, 0, 0, 0, kFading}}},
      {"name", {{580, 400, 27, 25, 59, 16}, {700, 500, 4, 4, 10, 12}, {660, 620, 90, 59, 32, 20}, kMoon}},
      {"menu", {kSky, kMoon, kPlayButton}},
      // The shade over the menu darkens its sky.
      {"difficulty", {{50, 300, 23, 15, 33, 14}, {700, 440, 128, 240, 144, 24}, {760, 650, 93, 62, 34, 20}}},
      // location01: its evening sky above, its wooden floor below.
      {"game", {{840, 60, 41, 52, 102, 16}, {100, 100, 46, 55, 106, 16}, {1500, 900, 66, 44, 28, 16}}}}},
    {"exit_from_menu.txt", {{"exit_question", {{580, 400, 27, 25, 59, 16}, {760, 580, 93, 62, 34, 24}, kMoon}}}},
    {"slice.txt",
     // location01 with the garden gate's sky at the left; the garden's sky, lawn, gate and a red flower;
     // the hall's green wall behind the cupboard, with the found trowel gone from the shelf (the floor's
     // dark tile shows where it lay); the garden again once the key is dug up; the credits' dark backdrop.
     {{"slice_hall", {{840, 60, 41, 52, 102, 16}, {1500, 900, 66, 44, 28, 16}, {105, 510, 128, 176, 224, 16}}},
      {"slice_garden",
       {{840, 60, 136, 182, 226, 16},
        {100, 900, 57, 113, 41, 16},
        {1575, 300, 138, 106, 72, 16},
        {656, 800, 224, 64, 96, 16}}},
      {"slice_trowel", {{1500, 300, 75, 113, 68, 16}, {700, 235, 25, 37, 53, 16}}},
      {"slice_key", {{840, 60, 136, 182, 226, 16}, {656, 800, 224, 64, 96, 16}}},
      {"slice_credits", {{100, 100, 16, 18, 40, 16}, {20, 1000, 47, 31, 70, 16}}}}},
    // The study: the candle on the desk, the night window; the candle found and breaking up (its node is
    // hidden, so the brass of its holder there is the effect's pieces, still in place while the upper
    // ones fly off); the item-added window's dark card with the red box of matches; closed, the
    // window frame behind it again and the candle gone.
    {"hidden_objects.txt",
     {{"study", {{270, 450, 244, 238, 220, 16}, {262, 480, 138, 104, 32, 16}, {722, 300, 38, 58, 97, 16}}},
      {"study_found", {{262, 480, 138, 104, 32, 16}}},
      {"study_item_added", {{840, 330, 27, 25, 57, 16}, {840, 500, 176, 32, 32, 16}}},
      {"study_closed", {{840, 330, 42, 24, 14, 16}, {270, 450, 75, 48, 33, 16}}}}},
    // The in-game menu's panel and buttons over the shaded floor of location01, the game resumed, then
    // the menu again.
    {"game_and_back.txt",
     {{"in_game_menu",
       {{580, 400, 27, 25, 59, 16},
        {625, 600, 93, 62, 34, 24},
        {870, 600, 93, 62, 34, 24},
        {1500, 900, 26, 18, 11, 16}}},
      // Resumed: location01 as it was, its floor no longer shaded.
      {"resumed", {{840, 60, 41, 52, 102, 16}, {580, 400, 90, 70, 130, 16}, {1500, 900, 66, 44, 28, 16}}},
      {"back_in_menu", {kSky, kMoon, kPlayButton}}}},
};

// Each shot's probed pixels against their colours.
void checkShots(const QXTest::TempDir& dir, const std::vector<Shot>& shots) {
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        std::vector<uint8_t> rgba;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(QX::decodePngToRGBA(slurp(dir.file(std::string(shot.name) + ".png")), rgba, width, height));
        ASSERT_EQ(width, 1680u);
        ASSERT_EQ(height, 1050u);
        for (const Probe& p : shot.probes) {
            const uint8_t* px = &rgba[(size_t(p.y) * width + size_t(p.x)) * 4];
            if (p.tolerance == kFading) {
                EXPECT_GT(px[2], px[0] + 8) << "blue leads red at " << p.x << "," << p.y;
                EXPECT_GT(px[2], px[1]) << "blue leads green at " << p.x << "," << p.y;
                EXPECT_GE(px[2], 12) << "not black at " << p.x << "," << p.y;
                continue;
            }
            EXPECT_NEAR(px[0], p.r, p.tolerance) << "red at " << p.x << "," << p.y;
            EXPECT_NEAR(px[1], p.g, p.tolerance) << "green at " << p.x << "," << p.y;
            EXPECT_NEAR(px[2], p.b, p.tolerance) << "blue at " << p.x << "," << p.y;
        }
    }
}

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.script; }

class PlayerDisplayTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(PlayerDisplayTest, PlaysTheScriptAndShowsTheScreens) {
    ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << kProgram;
    const ScriptCase& c = GetParam();
    QXTest::TempDir dir;
    const int status = play(dir, kScripts + c.script);
    const std::string report = slurp(dir.file("report.txt"));
    ASSERT_EQ(status, 0) << "-1: no end in time, -3: no display\n" << report << slurp(dir.file("stderr.txt"));
    ASSERT_EQ(report.rfind("PASS", 0), 0u) << report;
    checkShots(dir, c.shots);
}

INSTANTIATE_TEST_SUITE_P(Scripts, PlayerDisplayTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) {
                             std::string name = info.param.script;
                             name = name.substr(0, name.find('.'));
                             std::string out;
                             for (const char ch : name)
                                 if (ch != '_') out += ch;
                             return out;
                         });

// A game saved on the way out is found again: the first run opens the hall's cupboard, finds the
// trowel and the program quits; the second, over the same home, enters the game in the hall with every
// trigger, view value and item the story changed as the first run left them (its waits fail
// otherwise), and plays the story to its end from there.
TEST(PlayerSaveLoadDisplayTest, TheSecondRunFindsTheStoryAsTheFirstLeftIt) {
    ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << kProgram;
    QXTest::TempDir dir;
    // The hall's green wall, the cupboard's dark inside, and the floor's tile where the trowel lay.
    const std::vector<Probe> hall = {
        {1500, 300, 75, 113, 68, 16}, {840, 600, 41, 56, 63, 16}, {700, 235, 25, 37, 53, 16}};
    const struct {
        const char* script;
        const char* shot;
    } runs[] = {{"save_progress.txt", "saved_hall"}, {"load_progress.txt", "loaded_hall"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.script);
        const int status = play(dir, kScripts + run.script);
        const std::string report = slurp(dir.file("report.txt"));
        ASSERT_EQ(status, 0) << report << slurp(dir.file("stderr.txt"));
        ASSERT_EQ(report.rfind("PASS", 0), 0u) << report;
        checkShots(dir, {{run.shot, hall}});
    }
}

// A wait that is never met ends the program with 3 and says what it waited for; a script that cannot
// be parsed ends the start with 3 and says which line.
TEST(PlayerFailureDisplayTest, ATimedOutWaitFailsWithItsLineAndTheStateSeen) {
    QXTest::TempDir dir;
    std::ofstream(dir.file("script.txt")) << "wait state LogoGameState 30s\nwait state Nowhere 1s\n";
    EXPECT_EQ(play(dir, dir.file("script.txt")), 3);
    const std::string report = slurp(dir.file("report.txt"));
    EXPECT_EQ(report.rfind("FAIL line 2: timed out after 1 s waiting for state 'Nowhere'", 0), 0u) << report;
    EXPECT_NE(report.find("(the state is '"), std::string::npos) << report;
}

TEST(PlayerFailureDisplayTest, ABrokenScriptEndsTheStartWithItsLine) {
    QXTest::TempDir dir;
    std::ofstream(dir.file("script.txt")) << "wait state MainMenu 5s\nclick here\n";
    EXPECT_EQ(play(dir, dir.file("script.txt")), 3);
    const std::string log = slurp(dir.file("log.txt"));
    EXPECT_NE(log.find("Scripted player: line 2: click takes x y"), std::string::npos) << log;
}

}  // namespace
