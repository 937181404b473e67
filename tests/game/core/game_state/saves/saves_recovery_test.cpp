// A data folder of two players with saved games and options, started over after a crash or with one
// of its files damaged: every case ends with both players' files where they were or kept aside, the
// list naming both, a log line naming the file, and a new player taking a number of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "game/core/game_state/saves/profile_files.h"
#include "game/core/game_state/saves/profile_system.h"
#include "game/core/game_state/saves/save_game_world.h"
#include "game/core/game_state/saves/save_load_game_progress_system.h"
#include "support/scoped_env.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

Bytes slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void put(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void putU32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// The two players' own files.
const char* const kPlayerFiles[] = {"profile0.opt", "savegame0.sav", "profile1.opt", "savegame1.sav"};

struct RecoveryCase {
    const char* what;
    // Changes the folder as the crash or the damage would; gets the folder with its "/".
    std::function<void(const std::string& folder)> damage;
    // A log line names this file.
    const char* logged;
    // The file named is kept aside (else it is gone or left in place).
    bool keptAside;
};

void PrintTo(const RecoveryCase& c, std::ostream* os) { *os << c.what; }

class SavesRecoveryTest : public testing::TestWithParam<RecoveryCase> {
protected:
    std::string folder() const { return HOG::ProfileSystem::userFolder(); }

    // Ann (number 0) and Bea (number 1, current), each with options of their own and a saved game.
    void makeTwoPlayers() {
        HOG::ProfileSystem profiles;
        ASSERT_TRUE(profiles.createProfile(u"Ann"));
        profiles.getCurrentProfile()->options.musicVolume = 0.25f;
        ASSERT_TRUE(profiles.saveProfileOptions(0));
        ASSERT_TRUE(profiles.createProfile(u"Bea"));
        profiles.getCurrentProfile()->options.difficulty = 1;
        ASSERT_TRUE(profiles.saveProfileOptions(1));
        for (int i = 0; i < 2; ++i) {
            HOGTest::SaveGameWorld world(profiles.getSaveGamePath(i));
            world.area4096[0] = 500 + i;
            ASSERT_EQ(HOG::SaveLoadGameProgressSystem(world.parts()).saveGame(), 0);
        }
        ASSERT_TRUE(fs::exists(folder() + "profilelist.dat"));
    }

    // Every file of the folder and of its kept-aside folder, by path relative to the folder.
    std::map<std::string, Bytes> snapshot() const {
        std::map<std::string, Bytes> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder()))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), folder()).string()] = slurp(entry.path().string());
        return files;
    }

    QXTest::TempDir mDir;
    QXTest::ScopedEnv mData{"XDG_DATA_HOME", mDir.path().c_str()};
    QXTest::LogCapture mLog;
};

TEST_P(SavesRecoveryTest, BothPlayersFilesSurviveAndANewPlayerTakesANewNumber) {
    const RecoveryCase& c = GetParam();
    makeTwoPlayers();
    c.damage(folder());
    const std::map<std::string, Bytes> before = snapshot();

    // The program's start: the list, every profile's options, then each player's saved game as the
    // hub loads it when that player plays.
    HOG::ProfileSystem profiles;
    profiles.loadProfileList();
    for (int i = 0; i < profiles.profileCount(); ++i)
        if (const auto options = profiles.readProfileOptions(i))
            profiles.setProfileOptions(i, options->data(), options->size());
    for (int i = 0; i < profiles.profileCount(); ++i) {
        HOGTest::SaveGameWorld world(profiles.getSaveGamePath(i));
        HOG::SaveGameParts parts = world.parts();
        parts.keepDamaged = [](const std::string& path, const std::string& problem) {
            HOG::ProfileSystem::keepDamagedFile(path, "saved game", problem);
        };
        HOG::SaveLoadGameProgressSystem(std::move(parts)).loadGame();
    }

    // Both players are in the list, under their numbers, and the list on disk says the same.
    std::vector<int32_t> numbers;
    for (int i = 0; i < profiles.profileCount(); ++i) {
        EXPECT_TRUE(profiles.profile(i)->userCreated);
        numbers.push_back(profiles.profile(i)->number);
    }
    EXPECT_EQ(numbers, (std::vector<int32_t>{0, 1}));
    const Bytes list = slurp(folder() + "profilelist.dat");
    const auto image = HOG::parseProfileList(list.data(), list.size());
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->damage(), "");
    ASSERT_EQ(image->records.size(), 2u);
    EXPECT_EQ(image->records[0].number, 0u);
    EXPECT_EQ(image->records[1].number, 1u);

    // Each player file that was on disk is where it was, or kept aside byte for byte.
    const std::map<std::string, Bytes> after = snapshot();
    for (const char* name : kPlayerFiles) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(before.count(name));
        const Bytes& was = before.at(name);
        bool found = after.count(name) && after.at(name) == was;
        for (const auto& [path, bytes] : after)
            if (path.rfind(std::string("kept-aside/") + name + ".damaged-", 0) == 0 && bytes == was) found = true;
        EXPECT_TRUE(found);
    }
    const std::vector<std::string> lines = mLog.lines();
    const bool logged = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(folder() + c.logged) != std::string::npos;
    });
    EXPECT_TRUE(logged) << c.logged;
    bool aside = false;
    for (const auto& entry : after)
        if (entry.first.rfind(std::string("kept-aside/") + c.logged + ".damaged-", 0) == 0) aside = true;
    EXPECT_EQ(aside, c.keptAside);
    for (const auto& entry : after) EXPECT_EQ(entry.first.find(".tmp"), std::string::npos) << entry.first;

    // A new player deletes nothing and takes a number no file has.
    const std::map<std::string, Bytes> beforeNew = snapshot();
    ASSERT_TRUE(profiles.createProfile(u"Cy"));
    EXPECT_EQ(profiles.getCurrentProfile()->number, 2);
    const std::map<std::string, Bytes> afterNew = snapshot();
    for (const auto& [path, bytes] : beforeNew) {
        if (path == "profilelist.dat") continue;
        ASSERT_TRUE(afterNew.count(path)) << path;
        EXPECT_EQ(afterNew.at(path), bytes) << path;
    }
}

Bytes withSum(Bytes list) {
    putU32(list, 0, uint32_t(HOG::profileChecksum(list.data() + 12, list.size() - 12)));
    return list;
}

const RecoveryCase kCases[] = {
    {"killed before the first normal exit: no list", [](const std::string& f) { fs::remove(f + "profilelist.dat"); },
     "profile0.opt", false},
    {"a changed byte in the list",
     [](const std::string& f) {
         Bytes list = slurp(f + "profilelist.dat");
         list[17] ^= 0x20;
         put(f + "profilelist.dat", list);
     },
     "profilelist.dat", true},
    {"a list cut short",
     [](const std::string& f) {
         Bytes list = slurp(f + "profilelist.dat");
         list.resize(list.size() - 10);
         put(f + "profilelist.dat", withSum(list));
     },
     "profilelist.dat", true},
    {"an empty list", [](const std::string& f) { put(f + "profilelist.dat", {}); }, "profilelist.dat", true},
    {"a list too short for its header", [](const std::string& f) { put(f + "profilelist.dat", Bytes(7, 1)); },
     "profilelist.dat", true},
    {"a list too large",
     [](const std::string& f) {
         Bytes list = slurp(f + "profilelist.dat");
         list.resize(list.size() + (2u << 20), 0);
         put(f + "profilelist.dat", list);
     },
     "profilelist.dat", true},
    {"a list whose last record became zero bytes",
     [](const std::string& f) {
         // The first record alone, then zeros where the second was: the checksum still holds.
         Bytes list = HOG::encodeProfileList({{u"Ann", 0, 1}}, 0);
         putU32(list, 4, 2);
         list.resize(list.size() + 16, 0);
         put(f + "profilelist.dat", list);
     },
     "profilelist.dat", true},
    {"a list with zero bytes after its records",
     [](const std::string& f) {
         Bytes list = slurp(f + "profilelist.dat");
         list.resize(list.size() + 64, 0);
         put(f + "profilelist.dat", list);
     },
     "profilelist.dat", true},
    {"a list counting more than ten",
     [](const std::string& f) {
         Bytes list = slurp(f + "profilelist.dat");
         putU32(list, 4, 11);
         put(f + "profilelist.dat", list);
     },
     "profilelist.dat", true},
    {"a damaged saved game",
     [](const std::string& f) {
         Bytes save = slurp(f + "savegame1.sav");
         save[5000] ^= 1;
         put(f + "savegame1.sav", save);
     },
     "savegame1.sav", true},
    {"a saved game cut short",
     [](const std::string& f) {
         Bytes save = slurp(f + "savegame0.sav");
         save.resize(save.size() / 2);
         put(f + "savegame0.sav", save);
     },
     "savegame0.sav", true},
    {"damaged options",
     [](const std::string& f) {
         Bytes options = slurp(f + "profile1.opt");
         options[9] ^= 4;
         put(f + "profile1.opt", options);
     },
     "profile1.opt", true},
    {"empty options", [](const std::string& f) { put(f + "profile0.opt", {}); }, "profile0.opt", true},
    {"an interrupted save",
     [](const std::string& f) {
         Bytes half = slurp(f + "savegame0.sav");
         half.resize(half.size() / 3);
         put(f + "savegame0.sav.tmpQ7x2Lk", half);
     },
     "savegame0.sav.tmpQ7x2Lk", false},
    {"an interrupted list write",
     [](const std::string& f) {
         put(f + "profilelist.dat.tmpA1b2C3", {1, 2, 3});
     },
     "profilelist.dat.tmpA1b2C3", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, SavesRecoveryTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RecoveryCase>& info) {
                             std::string name;
                             bool upper = true;
                             for (const char* p = info.param.what; *p; ++p) {
                                 if (!std::isalnum(static_cast<unsigned char>(*p))) {
                                     upper = true;
                                     continue;
                                 }
                                 name += upper ? char(std::toupper(static_cast<unsigned char>(*p))) : *p;
                                 upper = false;
                             }
                             return name;
                         });

// Unlisted files beyond the list's ten places are kept aside, never deleted.
TEST(SavesRecoveryFullListTest, UnlistedFilesThatDoNotFitAreKeptAside) {
    QXTest::TempDir dir;
    QXTest::ScopedEnv data("XDG_DATA_HOME", dir.path().c_str());
    QXTest::LogCapture log;
    {
        HOG::ProfileSystem profiles;
        for (int i = 0; i < HOG::ProfileSystem::kMaxProfiles; ++i)
            ASSERT_TRUE(profiles.createProfile(std::u16string(1, char16_t(u'a' + i))));
    }
    const std::string folder = HOG::ProfileSystem::userFolder();
    put(folder + "savegame42.sav", {4, 2});
    HOG::ProfileSystem profiles;
    EXPECT_TRUE(profiles.loadProfileList());
    EXPECT_EQ(profiles.profileCount(), 10);
    EXPECT_FALSE(fs::exists(folder + "savegame42.sav"));
    bool aside = false;
    for (const auto& entry : fs::directory_iterator(folder + "kept-aside"))
        if (entry.path().filename().string().rfind("savegame42.sav.unlisted-", 0) == 0 &&
            slurp(entry.path().string()) == Bytes{4, 2})
            aside = true;
    EXPECT_TRUE(aside);
    EXPECT_TRUE(log.contains(folder + "savegame42.sav belongs to no profile"));
}

}  // namespace
