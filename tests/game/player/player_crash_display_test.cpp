// The real program killed with SIGKILL at chosen moments, over a data folder of two players with
// saved games and options (or a new player's first start), some with a damaged or left-over file:
// each case ends with the players' files where they were or kept aside, the list naming them, and a
// line of the program's log naming the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/core/game_state/saves/profile_files.h"
#include "game/core/game_state/saves/profile_options.h"
#include "game/core/game_state/saves/save_game_world.h"
#include "game/player/program_run.h"
#include "support/scoped_env.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const std::string kScripts = std::string(QX_TEST_SOURCE_DIR) + "/tests/game/player/scripts/";
// The game's folder under the data folder the program is given.
const char* const kGameFolder = "/data/CrenvikEntertainment/Tovarne/Pellmora/";
const char* const kPlayerFiles[] = {"profile0.opt", "savegame0.sav", "profile1.opt", "savegame1.sav"};

void put(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes bytesOf(const std::string& path) {
    const std::string text = QXTest::slurp(path);
    return Bytes(text.begin(), text.end());
}

// Ann (number 0) and Bea (number 1, current), both going on with a saved game; each has options of
// her own. The saves are our writer's, of a small world that is not the demo's.
void makeTwoPlayers(const std::string& folder) {
    fs::create_directories(folder);
    put(folder + "profilelist.dat", HOG::encodeProfileList({{u"Ann", 0, 0}, {u"Bea", 1, 0}}, 1));
    for (int i = 0; i < 2; ++i) {
        HOG::ProfileOptions options;
        options.fullscreen = 1;
        options.musicVolume = 0.2f + 0.1f * float(i);
        options.difficulty = uint8_t(i);
        put(folder + "profile" + std::to_string(i) + ".opt", HOG::encodeOptionsFile(options));
        HOGTest::SaveGameWorld world(folder + "savegame" + std::to_string(i) + ".sav");
        world.area4096[0] = 700 + i;
        ASSERT_EQ(HOG::SaveLoadGameProgressSystem(world.parts()).saveGame(), 0);
    }
}

std::map<std::string, Bytes> snapshot(const std::string& folder) {
    std::map<std::string, Bytes> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = bytesOf(entry.path().string());
    return files;
}

struct CrashCase {
    const char* name;
    // Makes the folder; empty for a first start.
    std::function<void(const std::string& folder)> prepare;
    const char* script;
    const char* killAtShot;
    // The list left on disk, by name and number.
    std::vector<std::pair<std::u16string, uint32_t>> listed;
    // The program's log names this file; empty for none.
    const char* logged;
};

void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.name; }

class PlayerCrashDisplayTest : public testing::TestWithParam<CrashCase> {};

TEST_P(PlayerCrashDisplayTest, KilledTheFilesSurviveAndTheListNamesThePlayers) {
    ASSERT_EQ(access(QXTest::kProgram.c_str(), X_OK), 0) << QXTest::kProgram;
    const CrashCase& c = GetParam();
    QXTest::TempDir dir;
    const std::string folder = dir.path() + kGameFolder;
    if (c.prepare) {
        makeTwoPlayers(folder);
        c.prepare(folder);
    }
    const std::map<std::string, Bytes> before = snapshot(folder);

    const int status =
        QXTest::play(dir, kScripts + c.script, std::chrono::seconds(90), dir.file(std::string(c.killAtShot) + ".png"));
    const std::string log = QXTest::slurp(dir.file("log.txt"));
    ASSERT_EQ(status, QXTest::kKilled) << "-1: no end in time, -3: no display\n"
                                       << QXTest::slurp(dir.file("report.txt")) << log;

    // The list on disk is whole and names the players.
    const Bytes list = bytesOf(folder + "profilelist.dat");
    const auto image = HOG::parseProfileList(list.data(), list.size());
    ASSERT_TRUE(image.has_value()) << log;
    EXPECT_EQ(image->damage(), "");
    std::vector<std::pair<std::u16string, uint32_t>> listed;
    for (const auto& r : image->records) listed.emplace_back(r.name, r.number);
    EXPECT_EQ(listed, c.listed);

    // Every player file that was there is where it was, or kept aside byte for byte.
    const std::map<std::string, Bytes> after = snapshot(folder);
    for (const auto& [name, was] : before) {
        if (std::find(std::begin(kPlayerFiles), std::end(kPlayerFiles), name) == std::end(kPlayerFiles)) continue;
        SCOPED_TRACE(name);
        bool found = after.count(name) && after.at(name) == was;
        for (const auto& [path, bytes] : after)
            if (path.rfind("kept-aside/" + name + ".damaged-", 0) == 0 && bytes == was) found = true;
        EXPECT_TRUE(found) << log;
    }
    for (const auto& entry : after) EXPECT_EQ(entry.first.find(".tmp"), std::string::npos) << entry.first;
    if (*c.logged) {
        EXPECT_NE(log.find(folder + c.logged), std::string::npos) << log;
    }
}

const CrashCase kCases[] = {
    // A first start killed once the name is given: the player and her options are on disk already.
    {"NewPlayerKilledOnceNamed", nullptr, "crash_named.txt", "named", {{u"Ada", 0}}, ""},
    // The list lost by an older crash: both players' files are taken back into the list.
    {"ListLostKilledInTheMenu",
     [](const std::string& f) { fs::remove(f + "profilelist.dat"); },
     "crash_in_menu.txt",
     "in_menu",
     {{u"Player 1", 0}, {u"Player 2", 1}},
     "profile0.opt"},
    {"DamagedListKilledInTheMenu",
     [](const std::string& f) {
         Bytes list = bytesOf(f + "profilelist.dat");
         list[17] ^= 0x20;
         put(f + "profilelist.dat", list);
     },
     "crash_in_menu.txt",
     "in_menu",
     {{u"Player 1", 0}, {u"Player 2", 1}},
     "profilelist.dat"},
    {"ZeroPaddedListKilledInTheMenu",
     [](const std::string& f) {
         Bytes list = bytesOf(f + "profilelist.dat");
         list.resize(list.size() + 32, 0);
         put(f + "profilelist.dat", list);
     },
     "crash_in_menu.txt",
     "in_menu",
     {{u"Player 1", 0}, {u"Player 2", 1}},
     "profilelist.dat"},
    {"InterruptedSaveKilledInTheMenu",
     [](const std::string& f) {
         Bytes half = bytesOf(f + "savegame1.sav");
         half.resize(half.size() / 2);
         put(f + "savegame1.sav.tmpK3p9Qz", half);
     },
     "crash_in_menu.txt",
     "in_menu",
     {{u"Ann", 0}, {u"Bea", 1}},
     "savegame1.sav.tmpK3p9Qz"},
    {"DamagedOptionsKilledInTheMenu",
     [](const std::string& f) {
         Bytes options = bytesOf(f + "profile0.opt");
         options[6] ^= 1;
         put(f + "profile0.opt", options);
     },
     "crash_in_menu.txt",
     "in_menu",
     {{u"Ann", 0}, {u"Bea", 1}},
     "profile0.opt"},
    // Bea goes on: her saved game does not fit the demo, so it is kept aside, a new game starts, and
    // the program is killed in it.
    {"SaveRefusedKilledInTheGame",
     [](const std::string&) {},
     "crash_in_game.txt",
     "in_game",
     {{u"Ann", 0}, {u"Bea", 1}},
     "savegame1.sav"},
};

INSTANTIATE_TEST_SUITE_P(Kills, PlayerCrashDisplayTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

}  // namespace
