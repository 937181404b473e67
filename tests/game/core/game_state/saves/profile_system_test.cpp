// The player profiles: the list's rules, the bytes of "profilelist.dat" and of the options files,
// damaged and hostile files, and the volumes handed to the sound manager.
#include "game/core/game_state/saves/profile_system.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/string_utils.h"
#include "game/core/game_state/saves/profile_files.h"
#include "platform/posix/user_file.h"
#include "support/sound_world.h"
#include "support/test_support.h"
#include "support/scoped_env.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A missing file reads as no bytes. The extra brackets keep the line from being parsed as a
// function declaration.
Bytes slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces any old content. The stream is a temporary and closes at the end of the statement, so
// the bytes are on disk before the next step reads them.
void put(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Writes in place, lowest byte first; the four bytes must already exist.
void putU32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// Each test gets its own data folder.
class ProfileSystemTest : public testing::Test {
protected:
    // Asked of the class and not of an object, so the tests can prepare files before a
    // ProfileSystem exists. It ends in a separator, since names are simply appended.
    std::string folder() const { return HOG::ProfileSystem::userFolder(); }
    std::string listPath() const { return folder() + "profilelist.dat"; }
    bool exists(const std::string& name) const { return std::filesystem::exists(folder() + name); }
    // The content 1, 2, 3 is a mark: a test that reads it back knows the file was not rewritten.
    void touch(const std::string& name) const { put(folder() + name, {1, 2, 3}); }

    // Must be declared before mData, whose initialiser takes this folder's path.
    QXTest::TempDir mDir;
    QXTest::ScopedEnv mData{"XDG_DATA_HOME", mDir.path().c_str()};
    QXTest::LogCapture mLog;
};

// A fresh system holds one profile that no player created, and it is current. With one profile, -1
// and 1 are both outside the list and give no current profile.
TEST_F(ProfileSystemTest, StartsWithTheDefaultProfileCurrent) {
    HOG::ProfileSystem profiles;
    EXPECT_EQ(&HOG::ProfileSystem::instance(), &profiles);
    ASSERT_EQ(profiles.profileCount(), 1);
    EXPECT_EQ(profiles.currentIndex(), 0);
    const HOG::Profile* p = profiles.getCurrentProfile();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name, u"Player");
    EXPECT_EQ(p->number, 0);
    EXPECT_FALSE(p->userCreated);
    EXPECT_EQ(p->newGame, 1);
    EXPECT_EQ(p->options, HOG::ProfileOptions());
    profiles.setCurrentIndex(-1);
    EXPECT_EQ(profiles.getCurrentProfile(), nullptr);
    profiles.setCurrentIndex(1);
    EXPECT_EQ(profiles.getCurrentProfile(), nullptr);
}

// The expected file is built by hand, so the writer is held to exact bytes and not just to what
// its own reader accepts.
TEST_F(ProfileSystemTest, WritesTheListFieldByField) {
    HOG::ProfileSystem profiles;
    ASSERT_TRUE(profiles.createProfile(u"Zo\u00eb"));  // odd length, a code unit whose low byte is negative
    ASSERT_TRUE(profiles.createProfile(u"Bo"));        // even length
    // The two profiles differ in newGame, so the last word of each record can be told apart.
    profiles.profile(0)->newGame = 0;
    ASSERT_TRUE(profiles.saveProfileList());
    // A record is the name's length in code units, the units at two bytes each, zeros up to a
    // multiple of four, then the number and newGame. Three units take 6 bytes and need 2 of
    // padding; two units take 4 and need none.
    const Bytes body = {
        3, 0, 0, 0, 'Z', 0, 'o', 0, 0xEB, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0,                                             // L, name + 2 zero bytes, number 0, newGame 0
        2, 0, 0, 0, 'B', 0, 'o', 0, 1,    0, 0, 0, 1, 0, 0, 0,  // L, name with no padding, number 1, newGame 1
    };
    // 3 + 'Z' + 'o' - 21 + 2 + 'B' + 'o' + 1 + 1, each byte signed.
    const int32_t sum = 3 + 90 + 111 - 21 + 2 + 66 + 111 + 1 + 1;
    // The header is the checksum, filled in below, the count 2 and the current index 1, since the
    // profile created last is current.
    Bytes expected = {0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0};
    putU32(expected, 0, uint32_t(sum));
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(slurp(listPath()), expected);
    EXPECT_EQ(HOG::ProfileSystem::checksum(body.data(), body.size()), sum);
    EXPECT_TRUE(mLog.contains("save igb  = 0\n"));
    EXPECT_TRUE(mLog.contains("save igb  = 1\n"));
}

// The first system lives in its own block because it must be gone before the next is made:
// instancePtr() is null in between.
TEST_F(ProfileSystemTest, ALoadedListReplacesTheDefaultProfile) {
    {
        HOG::ProfileSystem profiles;
        ASSERT_TRUE(profiles.createProfile(u"Ann"));
        ASSERT_TRUE(profiles.createProfile(u"Bea"));
        ASSERT_TRUE(profiles.createProfile(u"Cy"));
        profiles.profile(1)->newGame = 0;
        profiles.setCurrentIndex(1);
        ASSERT_TRUE(profiles.saveProfileList());
    }
    EXPECT_EQ(HOG::ProfileSystem::instancePtr(), nullptr);
    HOG::ProfileSystem profiles;
    ASSERT_TRUE(profiles.loadProfileList());
    ASSERT_EQ(profiles.profileCount(), 3);
    EXPECT_EQ(profiles.currentIndex(), 1);
    const std::u16string names[] = {u"Ann", u"Bea", u"Cy"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(profiles.profile(i)->name, names[i]);
        EXPECT_EQ(profiles.profile(i)->number, i);
        EXPECT_TRUE(profiles.profile(i)->userCreated);
        // Only the middle profile was saved with newGame 0, so a flag read from the wrong record
        // would show.
        EXPECT_EQ(profiles.profile(i)->newGame, i == 1 ? 0 : 1);
        // The list carries no options; they have files of their own, so the loaded profiles have
        // the defaults here.
        EXPECT_EQ(profiles.profile(i)->options, HOG::ProfileOptions());
    }
    EXPECT_TRUE(mLog.contains("igb loaded 0\n"));
    // Saved again, the same bytes.
    const Bytes first = slurp(listPath());
    ASSERT_TRUE(profiles.saveProfileList());
    EXPECT_EQ(slurp(listPath()), first);
}

// Walks one list from the first player to a full one: the default gives way, a repeated name is
// refused, and so is a profile beyond the limit.
TEST_F(ProfileSystemTest, CreatingFollowsTheListsRules) {
    HOG::ProfileSystem profiles;
    // "Player" is only the default's name: a first profile may take it, and it replaces the default.
    ASSERT_TRUE(profiles.createProfile(u"Player"));
    // createProfile writes both the list and the new player's options without a separate save.
    EXPECT_TRUE(exists("profilelist.dat"));
    EXPECT_TRUE(exists("profile0.opt"));
    ASSERT_EQ(profiles.profileCount(), 1);
    EXPECT_TRUE(profiles.profile(0)->userCreated);
    EXPECT_EQ(profiles.profile(0)->number, 0);
    EXPECT_FALSE(profiles.createProfile(u"Player"));
    EXPECT_TRUE(profiles.createProfile(u"player"));  // compared code unit by code unit
    // Two profiles exist already, so i runs from 2 to 9 and adds "Pc" to "Pj", filling the list to
    // ten.
    for (int i = 2; i < HOG::ProfileSystem::kMaxProfiles; ++i)
        ASSERT_TRUE(profiles.createProfile(u"P" + std::u16string(1, char16_t(u'a' + i))));
    EXPECT_EQ(profiles.profileCount(), 10);
    EXPECT_EQ(profiles.currentIndex(), 9);
    EXPECT_EQ(profiles.getCurrentProfile()->number, 9);
    EXPECT_EQ(profiles.getCurrentProfile()->newGame, 1);
    // The limit is checked on creation: the call fails and the ten profiles stay.
    EXPECT_FALSE(profiles.createProfile(u"Eleventh"));
    EXPECT_EQ(profiles.profileCount(), 10);
}

// The default profile played (its files on disk) is never emptied by the first player's name.
TEST_F(ProfileSystemTest, APlayedDefaultProfileKeepsItsFiles) {
    {
        HOG::ProfileSystem profiles;
        // An options file and a saved game under number 0 are what make the default count as
        // played.
        touch("profile0.opt");
        touch("savegame0.sav");
        ASSERT_TRUE(profiles.createProfile(u"Ann"));
        // The default is not replaced this time: it stays in row 0 as a player's profile and the
        // new player gets row 1 with number 1.
        ASSERT_EQ(profiles.profileCount(), 2);
        EXPECT_EQ(profiles.profile(0)->name, u"Player");
        EXPECT_TRUE(profiles.profile(0)->userCreated);
        EXPECT_EQ(profiles.profile(0)->number, 0);
        EXPECT_EQ(profiles.profile(1)->number, 1);
        EXPECT_EQ(profiles.currentIndex(), 1);
        EXPECT_EQ(slurp(folder() + "savegame0.sav"), Bytes({1, 2, 3}));
        EXPECT_EQ(slurp(folder() + "profile0.opt"), Bytes({1, 2, 3}));
    }
    // Without the list the next system starts from the default alone, while the saved game of
    // number 0 is still on disk.
    std::filesystem::remove(listPath());
    std::filesystem::remove(folder() + "profile1.opt");
    // Named as it was called, the default player goes on with their own files.
    HOG::ProfileSystem profiles;
    ASSERT_TRUE(profiles.createProfile(u"Player"));
    ASSERT_EQ(profiles.profileCount(), 1);
    EXPECT_TRUE(profiles.profile(0)->userCreated);
    EXPECT_EQ(profiles.profile(0)->number, 0);
    EXPECT_EQ(slurp(folder() + "savegame0.sav"), Bytes({1, 2, 3}));
}

// Every change to the list reaches the disk at once: a crash keeps the list the player last saw.
TEST_F(ProfileSystemTest, EveryChangeIsWrittenAtOnce) {
    HOG::ProfileSystem profiles;
    // Reads the list back through the parser, not through the running system, so it shows what a
    // restart would find. A file that does not parse gives an empty text, which matches no step.
    const auto onDisk = [this] {
        const Bytes list = slurp(listPath());
        const auto image = HOG::parseProfileList(list.data(), list.size());
        std::string text;
        if (!image) return text;
        for (const auto& r : image->records) text += QX::toNarrowString(r.name) + std::to_string(r.number) + " ";
        return text + "current " + std::to_string(image->current);
    };
    // The steps run in order on one system, each starting from the list the last one left.
    // Removing row 0 while it is current moves Bea, still number 1, into row 0; Cy then gets 1 + 1
    // = 2.
    const struct {
        const char* what;
        std::function<void()> change;
        const char* listed;
    } steps[] = {
        {"a first player", [&] { profiles.createProfile(u"Ann"); }, "Ann0 current 0"},
        {"a second", [&] { profiles.createProfile(u"Bea"); }, "Ann0 Bea1 current 1"},
        {"one chosen", [&] { profiles.setCurrentIndex(0); }, "Ann0 Bea1 current 0"},
        {"one removed", [&] { profiles.deleteProfile(0); }, "Bea1 current 0"},
        {"a third", [&] { profiles.createProfile(u"Cy"); }, "Bea1 Cy2 current 1"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(onDisk(), step.listed);
    }
    EXPECT_TRUE(exists("profile2.opt"));  // a new player's options, too
}

// A number whose files are on disk belongs to someone the list lost: a new player never takes it.
TEST_F(ProfileSystemTest, ANewNumberHasNoFilesOnDisk) {
    // Number 0 has only a saved game and number 1 only an options file: either kind of file is
    // enough to keep a number from being given out, so Ann gets 2.
    HOG::ProfileSystem profiles;
    touch("savegame0.sav");
    touch("profile1.opt");
    ASSERT_TRUE(profiles.createProfile(u"Ann"));
    EXPECT_EQ(profiles.getCurrentProfile()->number, 2);
    EXPECT_EQ(slurp(folder() + "savegame0.sav"), Bytes({1, 2, 3}));
    EXPECT_EQ(slurp(folder() + "profile1.opt"), Bytes({1, 2, 3}));
}

// A, B and C get 0, 1 and 2. With C gone the highest is 1, so D gets 2 again. With A gone the
// highest is still 2, so E gets 3 although 0 is free.
TEST_F(ProfileSystemTest, NumbersAreOneAboveTheHighest) {
    HOG::ProfileSystem profiles;
    for (const char16_t* name : {u"A", u"B", u"C"}) ASSERT_TRUE(profiles.createProfile(name));
    profiles.deleteProfile(2);
    ASSERT_TRUE(profiles.createProfile(u"D"));
    EXPECT_EQ(profiles.getCurrentProfile()->number, 2);  // the highest was freed: reused
    profiles.deleteProfile(0);
    ASSERT_TRUE(profiles.createProfile(u"E"));
    EXPECT_EQ(profiles.getCurrentProfile()->number, 3);  // a lower one is not
}

TEST_F(ProfileSystemTest, AStoredTopNumberDoesNotOverflow) {
    // The first profile already has the largest signed 32-bit number, so one above it does not
    // exist. The search falls back to the lowest number free: 0 is taken, which leaves 1.
    put(listPath(), HOG::encodeProfileList({{u"Max", 0x7FFFFFFFu, 0}, {u"Zero", 0, 0}}, 0));
    HOG::ProfileSystem profiles;
    ASSERT_TRUE(profiles.loadProfileList());
    ASSERT_TRUE(profiles.createProfile(u"Next"));
    EXPECT_EQ(profiles.getCurrentProfile()->number, 1);  // the lowest free number
    EXPECT_EQ(profiles.getProfileFilePath(0, "opt"), folder() + "profile2147483647.opt");
}

// Rows, not profile numbers: the current row before, the row deleted, and the row that must be
// current afterwards.
struct DeleteCase {
    int profiles;
    int current;
    int deleted;
    int expectedCurrent;
};

// Covers a deletion above, at and below the current row. With rows a, b, c and b current, deleting
// b moves c up to row 1, which stays current; deleting c while it is last moves the choice back to
// b.
TEST_F(ProfileSystemTest, DeletingKeepsTheCurrentProfile) {
    const DeleteCase cases[] = {
        {3, 2, 0, 1},                              // above the current one: the current one moves up a row
        {3, 2, 1, 1}, {3, 1, 0, 0}, {3, 2, 2, 1},  // the current one, last: the one before it
        {3, 1, 1, 1},                              // the current one, not last: the row that takes its place
        {3, 0, 0, 0}, {3, 0, 2, 0},                // below the current one
        {3, 1, 2, 1}, {2, 1, 1, 0}, {2, 0, 1, 0},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.profiles << " profiles, current " << c.current << ", deleting "
                                        << c.deleted);
        // Emptied before the system is made: a default with files would be kept as a player and
        // the count would be one too high.
        std::filesystem::remove_all(folder());  // the last case's files would be a played default's
        HOG::ProfileSystem profiles;
        for (int i = 0; i < c.profiles; ++i) ASSERT_TRUE(profiles.createProfile(std::u16string(1, char16_t(u'a' + i))));
        profiles.setCurrentIndex(c.current);
        // The address is taken before the deletion and compared after it, so a profile that
        // survives must stay the same object when rows above it go.
        const HOG::Profile* current = profiles.getCurrentProfile();
        profiles.deleteProfile(c.deleted);
        EXPECT_EQ(profiles.profileCount(), c.profiles - 1);
        EXPECT_EQ(profiles.currentIndex(), c.expectedCurrent);
        // When the current profile itself was deleted the old pointer refers to nothing, so it is
        // not compared.
        if (c.deleted != c.current) {
            EXPECT_EQ(profiles.getCurrentProfile(), current);
        }
    }
}

TEST_F(ProfileSystemTest, DeletingRemovesTheProfilesFilesOnly) {
    HOG::ProfileSystem profiles;
    ASSERT_TRUE(profiles.createProfile(u"A"));
    ASSERT_TRUE(profiles.createProfile(u"B"));
    // Creating the profiles wrote their options but no saved games; now each number has both kinds
    // of file.
    for (const char* name : {"profile0.opt", "savegame0.sav", "profile1.opt", "savegame1.sav"}) touch(name);
    // An index outside the list, too high or negative, is ignored.
    profiles.deleteProfile(5);
    profiles.deleteProfile(-1);
    EXPECT_EQ(profiles.profileCount(), 2);
    // Only the files of the deleted profile's own number go; those of number 0 must stay.
    profiles.deleteProfile(1);
    EXPECT_TRUE(exists("profile0.opt"));
    EXPECT_TRUE(exists("savegame0.sav"));
    EXPECT_FALSE(exists("profile1.opt"));
    EXPECT_FALSE(exists("savegame1.sav"));
    // The only player profile stays, with its files.
    profiles.deleteProfile(0);
    EXPECT_EQ(profiles.profileCount(), 1);
    EXPECT_EQ(profiles.currentIndex(), 0);
    EXPECT_TRUE(exists("profile0.opt"));
}

TEST_F(ProfileSystemTest, TheDefaultProfileAloneWritesNoList) {
    // An older list with a player in it is already on disk.
    const Bytes old = HOG::encodeProfileList({{u"Old", 4, 0}}, 0);
    put(listPath(), old);
    HOG::ProfileSystem profiles;
    // True here means there was nothing to save: a system that holds only the untouched default
    // must not replace the list on disk.
    EXPECT_TRUE(profiles.saveProfileList());
    EXPECT_EQ(slurp(listPath()), old);
}

TEST_F(ProfileSystemTest, ADamagedBodyIsRejectedAndTheHeaderIsNotChecked) {
    {
        HOG::ProfileSystem profiles;
        ASSERT_TRUE(profiles.createProfile(u"Ann"));
        ASSERT_TRUE(profiles.createProfile(u"Bea"));
        ASSERT_TRUE(profiles.saveProfileList());
    }
    const Bytes good = slurp(listPath());

    Bytes damaged = good;
    // The header takes 12 bytes and the name's length 4, so the name starts at 16, and 17 is the
    // high byte of its first letter. The flip turns 0x0041 into 0x0141 and moves the checksum by
    // 1.
    damaged[17] ^= 0x01;  // a byte of the first name
    {
        HOG::ProfileSystem profiles;
        // Set outside the list first, so a current index of 0 afterwards shows that the refused
        // load went back to the default profile.
        profiles.setCurrentIndex(-1);
        EXPECT_FALSE(profiles.loadProfileList(damaged.data(), damaged.size()));
        ASSERT_EQ(profiles.profileCount(), 1);
        EXPECT_FALSE(profiles.profile(0)->userCreated);
        EXPECT_EQ(profiles.currentIndex(), 0);
    }

    // The current index is not covered by the checksum; it is only held to the list.
    Bytes otherCurrent = good;
    // Offset 8 is the current index. The saved list had 1, and the changed value must be taken.
    putU32(otherCurrent, 8, 0);
    {
        HOG::ProfileSystem profiles;
        EXPECT_TRUE(profiles.loadProfileList(otherCurrent.data(), otherCurrent.size()));
        EXPECT_EQ(profiles.profileCount(), 2);
        EXPECT_EQ(profiles.currentIndex(), 0);
    }

    // Nor is the count, but the records must match it: a smaller or a larger one is damage.
    for (const uint32_t count : {1u, 3u, 11u}) {
        SCOPED_TRACE(count);
        Bytes otherCount = good;
        putU32(otherCount, 4, count);
        HOG::ProfileSystem profiles;
        EXPECT_FALSE(profiles.loadProfileList(otherCount.data(), otherCount.size()));
        ASSERT_EQ(profiles.profileCount(), 1);
        EXPECT_FALSE(profiles.profile(0)->userCreated);
    }
}

// Three ways for the list to be unreadable: no file, a file too short, and a folder where the file
// should be. Each must leave the default profile as it was.
TEST_F(ProfileSystemTest, AMissingOrShortListChangesNothing) {
    HOG::ProfileSystem profiles;
    EXPECT_FALSE(profiles.loadProfileList());
    // One byte short of the 12-byte header.
    put(listPath(), Bytes(11, 0));
    EXPECT_FALSE(profiles.loadProfileList());
    EXPECT_TRUE(
        mLog.contains("The profile list " + listPath() + " is damaged (it is 11 bytes, shorter than its header)"));
    // A damaged list is moved out of the way, so a later save cannot write over it.
    EXPECT_FALSE(exists("profilelist.dat"));
    std::filesystem::remove(listPath());
    // A folder by the list's name exists but cannot be read as a file, which is a different
    // failure from a missing list.
    std::filesystem::create_directory(listPath());
    EXPECT_FALSE(profiles.loadProfileList());
    ASSERT_EQ(profiles.profileCount(), 1);
    EXPECT_FALSE(profiles.profile(0)->userCreated);
    EXPECT_EQ(profiles.currentIndex(), 0);
}

TEST_F(ProfileSystemTest, AListWithNoRecordKeepsTheDefaultProfile) {
    // Twelve zeros are a complete header: no records, and a checksum of 0 that matches an empty
    // body. The load succeeds, yet the system must not end up without a profile.
    put(listPath(), Bytes(12, 0));
    HOG::ProfileSystem profiles;
    EXPECT_TRUE(profiles.loadProfileList());
    ASSERT_EQ(profiles.profileCount(), 1);
    EXPECT_FALSE(profiles.profile(0)->userCreated);
}

// A list body made by hand: the header is filled in with the body's checksum.
Bytes listOf(uint32_t count, int32_t current, const Bytes& body) {
    // The count and the current index are written as given, without regard to the body, so a case
    // can make them wrong while the checksum still matches.
    Bytes file(12, 0);
    putU32(file, 0, uint32_t(HOG::profileChecksum(body.data(), body.size())));
    putU32(file, 4, count);
    putU32(file, 8, uint32_t(current));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// The length is written as given and may differ from the name's real length. For a one-letter name
// the record is 4 + 2 + 2 of padding + 8 = 16 bytes.
Bytes recordOf(uint32_t units, const std::u16string& name, uint32_t number, uint32_t newGame) {
    Bytes r(4, 0);
    putU32(r, 0, units);
    for (char16_t u : name) {
        r.push_back(uint8_t(u));
        r.push_back(uint8_t(u >> 8));
    }
    while (r.size() % 4) r.push_back(0);
    // Adds eight zero bytes at the end for the number and newGame, which are then written by their
    // distance from the end.
    r.resize(r.size() + 8);
    putU32(r, r.size() - 8, number);
    putU32(r, r.size() - 4, newGame);
    return r;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A file, and the names and current index the parser must make of it.
struct HostileCase {
    const char* what;
    Bytes file;
    std::vector<std::u16string> names;
    int32_t current;
};

// The parser keeps what it can read and drops the rest, so each of these gives a result. Loading a
// list into a ProfileSystem is stricter and refuses one whose count does not match its records.
TEST(ProfileListParseTest, HostileListsAreReadWithinTheirBody) {
    std::vector<Bytes> twelve;
    for (uint32_t i = 0; i < 12; ++i) twelve.push_back(recordOf(1, std::u16string(1, char16_t(u'a' + i)), i, 1));
    Bytes twelveBody;
    for (const Bytes& r : twelve) twelveBody.insert(twelveBody.end(), r.begin(), r.end());
    const Bytes a = recordOf(1, u"a", 1, 1);
    const Bytes b = recordOf(1, u"b", 2, 1);
    // One byte is missing from the second record's last word, so that record must be dropped whole
    // and only "a" is left.
    Bytes cut = join({a, b});
    cut.resize(cut.size() - 1);
    // A dropped record also moves the current index. With a, a repeat of its number, and b, the
    // index 2 means b, which ends up in row 1. If the current record is itself dropped, or the
    // index is outside the list, 0 is used. A length of 0xFFFFFFFF would wrap around in 32 bits
    // when doubled into bytes.
    const std::vector<HostileCase> cases = {
        {"a huge count", listOf(0xFFFFFFFFu, 0, a), {u"a"}, 0},
        {"more than ten records",
         listOf(12, 11, twelveBody),
         {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j"},
         0},
        {"a name longer than the body", listOf(2, 0, join({recordOf(0xFFFFFFFFu, u"", 1, 1)})), {}, 0},
        {"a name that fills the body without its numbers", listOf(1, 0, Bytes{2, 0, 0, 0, 'a', 0, 'b', 0}), {}, 0},
        {"a record cut short", listOf(2, 1, cut), {u"a"}, 0},
        {"a number used twice", listOf(3, 2, join({a, recordOf(1, u"x", 1, 0), b})), {u"a", u"b"}, 1},
        {"the current one a repeat", listOf(2, 1, join({a, recordOf(1, u"x", 1, 0)})), {u"a"}, 0},
        {"a current index outside", listOf(2, 7, join({a, b})), {u"a", u"b"}, 0},
        {"a negative current index", listOf(2, -1, join({a, b})), {u"a", u"b"}, 0},
        {"zero code units", listOf(1, 0, recordOf(4, std::u16string(u"a\0b\0", 4), 1, 1)), {u"ab"}, 0},
        {"unpaired surrogates", listOf(1, 0, recordOf(1, u"\xd800", 1, 1)), {u"\xd800"}, 0},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto image = HOG::parseProfileList(c.file.data(), c.file.size());
        ASSERT_TRUE(image.has_value());
        EXPECT_TRUE(image->checksumMatches());
        std::vector<std::u16string> names;
        for (const auto& r : image->records) names.push_back(r.name);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(image->current, c.current);
    }
    // Only data shorter than the 12-byte header gives no result at all, and that includes a null
    // pointer with size 0.
    EXPECT_FALSE(HOG::parseProfileList(Bytes(11, 0).data(), 11).has_value());
    EXPECT_FALSE(HOG::parseProfileList(nullptr, 0).has_value());
}

// Two records with one number would share one saved game: such a list is refused like any damage,
// and the files of that number come back as one adopted player.
TEST_F(ProfileSystemTest, RepeatedNumbersDoNotShareFiles) {
    // Both records have number 5 and the second is current; the checksum is correct, so the
    // repeated number alone is the reason for the refusal.
    put(listPath(), listOf(2, 1, join({recordOf(1, u"a", 5, 1), recordOf(1, u"b", 5, 0)})));
    touch("savegame5.sav");
    HOG::ProfileSystem profiles;
    // The load still reports success, because the saved game on disk brought back a player to go
    // on with.
    ASSERT_TRUE(profiles.loadProfileList());
    ASSERT_EQ(profiles.profileCount(), 1);
    // The adopted player keeps the number of the files, so the saved game is found again, and
    // newGame is 0 because a game exists.
    EXPECT_EQ(profiles.profile(0)->number, 5);
    EXPECT_EQ(profiles.profile(0)->newGame, 0);
    EXPECT_EQ(profiles.currentIndex(), 0);
    EXPECT_TRUE(mLog.contains("is damaged (two of its profiles share a number)"));
    EXPECT_TRUE(exists("savegame5.sav"));
}

TEST(ProfileOptionsTest, FieldsSitAtTheirOffsets) {
    const HOG::ProfileOptions defaults;
    // The three volumes follow the fullscreen flag at 4, 8 and 12: 0.5 is 0x3F000000, 1.0 is
    // 0x3F800000 and 0.75 is 0x3F400000, lowest byte first. The 1 at offset 28 is the first-hint
    // flag.
    const std::array<uint8_t, 32> defaultImage = {1, 0, 0, 0, 0, 0, 0, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0x40, 0x3F,
                                                  0, 0, 0, 0, 0, 0, 0, 0,    0, 0, 0,    0,    1, 0, 0,    0};
    EXPECT_EQ(defaults.toBytes(), defaultImage);

    // Every field gets a value of its own, so two swapped fields cannot pass. 0x01020304 also
    // shows the byte order: 4, 3, 2, 1 from offset 20.
    HOG::ProfileOptions o;
    o.fullscreen = 0xA1;
    o.musicVolume = 0.25f;   // 0x3E800000
    o.soundVolume = -2.0f;   // 0xC0000000
    o.ambientVolume = 1.5f;  // 0x3FC00000
    o.difficulty = 0xA2;
    o.useSystemCursor = 0xA3;
    o.amuletsShown = 0x01020304;
    o.firstHint = 0xA4;
    o.gameCompleted = 0xA5;
    const std::array<uint8_t, 32> image = {0xA1, 0,    0, 0, 0, 0, 0x80, 0x3E, 0, 0, 0, 0xC0, 0,    0,    0xC0, 0x3F,
                                           0xA2, 0xA3, 0, 0, 4, 3, 2,    1,    0, 0, 0, 0,    0xA4, 0xA5, 0,    0};
    EXPECT_EQ(o.toBytes(), image);
    EXPECT_EQ(HOG::ProfileOptions::fromBytes(image.data(), image.size()), o);
}

TEST(ProfileOptionsTest, ShortAndLongBlocksKeepToTheImage) {
    // Three fields differ from the defaults, so it shows which of them a shortened block carries
    // over.
    HOG::ProfileOptions full;
    full.fullscreen = 0;
    full.musicVolume = 0.1f;
    full.gameCompleted = 1;
    const auto bytes = full.toBytes();

    // Five bytes: the fullscreen flag and the first byte of the music volume; the rest stays default.
    const HOG::ProfileOptions shortBlock = HOG::ProfileOptions::fromBytes(bytes.data(), 5);
    EXPECT_EQ(shortBlock.fullscreen, 0);
    auto expectedImage = HOG::ProfileOptions().toBytes();
    // The fifth byte is the lowest one of the music volume, so that field becomes a mix: the
    // default 0x3F000000 with its last byte taken from 0.1.
    std::copy(bytes.begin(), bytes.begin() + 5, expectedImage.begin());
    EXPECT_EQ(shortBlock.toBytes(), expectedImage);
    EXPECT_EQ(shortBlock.gameCompleted, 0);

    std::vector<uint8_t> longer(bytes.begin(), bytes.end());
    // Eight bytes of 0xFF beyond the 32 of the image must be ignored.
    longer.resize(40, 0xFF);
    EXPECT_EQ(HOG::ProfileOptions::fromBytes(longer.data(), longer.size()), full);
    EXPECT_EQ(HOG::ProfileOptions::fromBytes(nullptr, 0), HOG::ProfileOptions());
}

// Follows one options file through saving, reading and applying, then through damage and through
// indexes with no profile.
TEST_F(ProfileSystemTest, OptionsFilesRoundTripAndFailCleanly) {
    HOG::ProfileSystem profiles;
    ASSERT_TRUE(profiles.createProfile(u"Ann"));
    HOG::Profile& ann = *profiles.getCurrentProfile();
    ann.options.difficulty = 1;
    ann.options.soundVolume = 0.3f;
    ASSERT_TRUE(profiles.saveProfileOptions(0));
    const std::string path = profiles.getProfileFilePath(0, "opt");
    EXPECT_EQ(path, folder() + "profile0.opt");
    const Bytes file = slurp(path);
    // Four bytes of checksum and the 32-byte image.
    ASSERT_EQ(file.size(), 36u);
    const auto block = ann.options.toBytes();
    EXPECT_EQ(Bytes(file.begin() + 4, file.end()), Bytes(block.begin(), block.end()));
    Bytes sum(4, 0);
    putU32(sum, 0, uint32_t(HOG::profileChecksum(block.data(), block.size())));
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), sum);

    const auto read = profiles.readProfileOptions(0);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, Bytes(block.begin(), block.end()));
    // Set back to the defaults, so the values checked below can only come from the block just
    // read.
    ann.options = HOG::ProfileOptions();
    profiles.setProfileOptions(0, read->data(), read->size());
    EXPECT_EQ(ann.options.difficulty, 1);
    EXPECT_FLOAT_EQ(ann.options.soundVolume, 0.3f);

    // A short body with its checksum is read as it is.
    const Bytes shortFile = {5, 0, 0, 0, 0, 5};
    put(path, shortFile);
    EXPECT_EQ(profiles.readProfileOptions(0), Bytes({0, 5}));

    // A damaged file is logged and kept aside before the defaults can replace it.
    Bytes damaged = file;
    // Offset 20 in the file is offset 16 of the image, the difficulty. Its 1 becomes 0, so the sum
    // no longer matches.
    damaged[20] ^= 0x01;
    put(path, damaged);
    EXPECT_FALSE(profiles.readProfileOptions(0).has_value());
    EXPECT_FALSE(exists("profile0.opt"));
    EXPECT_TRUE(mLog.contains("The options file " + path + " is damaged (its checksum does not match its options)"));
    // A checksum with no options after it is damage as well, although 0 is the right sum for an
    // empty body.
    put(path, Bytes(4, 0));
    EXPECT_FALSE(profiles.readProfileOptions(0).has_value());
    size_t kept = 0;
    // Both damaged files came from the same name, so they must be kept under different ones. rfind
    // with position 0 tests only the start of the name, leaving the ending open.
    for (const auto& e : std::filesystem::directory_iterator(HOG::ProfileSystem::keptAsideFolder())) {
        EXPECT_EQ(e.path().filename().string().rfind("profile0.opt.damaged-", 0), 0u) << e.path();
        ++kept;
    }
    EXPECT_EQ(kept, 2u);
    // Nothing is left at this path, and removing a missing file is no error. A missing options
    // file simply gives no result.
    std::filesystem::remove(path);
    EXPECT_FALSE(profiles.readProfileOptions(0).has_value());
    EXPECT_FALSE(profiles.readProfileOptions(3).has_value());
    EXPECT_FALSE(profiles.saveProfileOptions(3));
    EXPECT_FALSE(profiles.saveProfileOptions(-1));
    // Ann is the only profile, so index 1 has no file and the path is empty.
    EXPECT_EQ(profiles.getProfileFilePath(1, "opt"), "");
}

TEST_F(ProfileSystemTest, AFailedWriteReportsAndKeepsTheOldFiles) {
    HOG::ProfileSystem profiles;
    ASSERT_TRUE(profiles.createProfile(u"Ann"));
    ASSERT_TRUE(profiles.createProfile(u"Bea"));
    const Bytes list = slurp(listPath());
    const Bytes options = slurp(profiles.getProfileFilePath(0, "opt"));
    // Changed so that a write that did go through would leave different bytes from the ones kept
    // above.
    profiles.profile(0)->options.difficulty = 1;

    // Returning false from the hook stops a write just before the new file takes the old one's
    // name, the last moment at which the old content is still in place.
    QX::Platform::setBeforeRenameHook([](const std::string&) { return false; });
    EXPECT_FALSE(profiles.saveProfileList());
    EXPECT_FALSE(profiles.saveProfileOptions(0));
    // The hook belongs to no object here, so it has to be cleared by hand or later writes would
    // fail too.
    QX::Platform::setBeforeRenameHook({});
    EXPECT_EQ(slurp(listPath()), list);
    EXPECT_EQ(slurp(profiles.getProfileFilePath(0, "opt")), options);
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder())) ++files;
    EXPECT_EQ(files, 3u);  // the list and two options files: no temporary file left
}

TEST_F(ProfileSystemTest, WithoutAUserFolderEverythingFailsQuietly) {
    // The data folder comes from XDG_DATA_HOME or, without it, from HOME, so both have to be taken
    // away. These override the fixture's setting until the test ends.
    QXTest::ScopedEnv noData("XDG_DATA_HOME", nullptr);
    QXTest::ScopedEnv noHome("HOME", nullptr);
    HOG::ProfileSystem profiles;
    // Creating succeeds in memory although neither the list nor the options can be written.
    ASSERT_TRUE(profiles.createProfile(u"Ann"));
    EXPECT_FALSE(profiles.saveProfileList());
    EXPECT_FALSE(profiles.loadProfileList());
    EXPECT_FALSE(profiles.saveProfileOptions(0));
    EXPECT_FALSE(profiles.readProfileOptions(0).has_value());
    EXPECT_EQ(profiles.getProfileFilePath(0, "opt"), "");
    // Must get through without a folder for the saved game or the lists, leaving the profile in
    // place.
    profiles.restartGame();
    EXPECT_EQ(profiles.profileCount(), 1);
}

// Restarting resets what belongs to a playthrough, namely the first hint, the completed flag and
// the amulets shown, but keeps the player's settings, here the difficulty.
TEST_F(ProfileSystemTest, RestartingPreparesANewGameAndDeletesOnlyTheSave) {
    HOG::ProfileSystem profiles;
    ASSERT_TRUE(profiles.createProfile(u"Ann"));
    HOG::Profile& ann = *profiles.getCurrentProfile();
    ann.newGame = 0;
    ann.options.firstHint = 0;
    ann.options.gameCompleted = 1;
    ann.options.amuletsShown = 1;
    ann.options.difficulty = 1;
    touch("savegame0.sav");
    profiles.restartGame();
    EXPECT_EQ(ann.newGame, 1);
    EXPECT_EQ(ann.options.firstHint, 1);
    EXPECT_EQ(ann.options.gameCompleted, 0);
    EXPECT_EQ(ann.options.amuletsShown, 0);
    EXPECT_EQ(ann.options.difficulty, 1);
    EXPECT_FALSE(exists("savegame0.sav"));
    // Written at once, so a crash does not bring the finished game back.
    EXPECT_EQ(slurp(folder() + "profile0.opt"), HOG::encodeOptionsFile(ann.options));
    const Bytes list = slurp(listPath());
    const auto image = HOG::parseProfileList(list.data(), list.size());
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->records.size(), 1u);
    EXPECT_EQ(image->records[0].newGame, 1u);
}

// Returns the gain OpenAL really uses for a playing sound. A gain is not negative, so -1 marks a
// missing sound, a sound without a source, or a query that wrote nothing.
float sourceGain(QX::SoundManager& sounds, unsigned int handle) {
    QX::Sound* sound = sounds.sound(handle);
    if (!sound || !sound->hasSource) return -1.0f;
    ALfloat gain = -1.0f;
    alGetSourcef(sound->source, AL_GAIN, &gain);
    return gain;
}

// The three levels as a profile stores them and the volumes expected for the groups: sound goes to
// group 0, music to 1 and ambient to 2.
struct VolumeCase {
    const char* what;
    float sound, music, ambient;
    float group0, group1, group2;
};

TEST(ProfileVolumesTest, LevelsReachTheThreeGroups) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A level v becomes (v - 0.1) / 0.9, held between 0 and 1: 0.5 gives 0.4 / 0.9, about 0.444,
    // and 0.05 gives 0. Infinities end at the limits. A level that is not a number counts as its
    // own default, so the sound gives 1 and the music 0.4 / 0.9.
    const VolumeCase cases[] = {
        {"the defaults", 1.0f, 0.5f, 0.75f, 1.0f, 0.4f / 0.9f, 0.65f / 0.9f},
        {"the bottom tenth is silent", 0.1f, 0.05f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"out of range", 5.0f, -1.0f, inf, 1.0f, 0.0f, 1.0f},
        {"not numbers", nan, nan, -inf, 1.0f, 0.4f / 0.9f, 0.0f},
    };
    QXTest::SoundWorld world;
    QX::SoundManager& sounds = world.sounds();
    unsigned int handles[3];
    // One sound per group is started before the cases, so each case also shows that a new level
    // reaches a sound already playing. A handle of 0 would mean that nothing was started.
    for (int g = 0; g < 3; ++g) {
        const unsigned int id = world.load("tone" + std::to_string(g) + "_ogg", 40000, g, 1.0f, true);
        handles[g] = sounds.playSound(id);
        ASSERT_NE(handles[g], 0u);
    }
    HOG::ProfileSystem profiles;
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // applyVolumes works from the profile it is given; this one is in no list.
        HOG::Profile profile;
        profile.options.soundVolume = c.sound;
        profile.options.musicVolume = c.music;
        profile.options.ambientVolume = c.ambient;
        // A running fade is finished first, so it cannot overwrite the new level later.
        sounds.startGroupFade(1, 1.0f, 1.0f, 1.0f);
        profiles.applyVolumes(&profile);
        world.run(30);
        const float expected[] = {c.group0, c.group1, c.group2};
        for (int g = 0; g < 3; ++g) {
            EXPECT_NEAR(sounds.getGroupVolume(g), expected[g], 1e-6) << "group " << g;
            // The group's level is multiplied by the master volume on its way to the source; the
            // sounds themselves were loaded at volume 1.
            EXPECT_NEAR(sourceGain(sounds, handles[g]), expected[g] * sounds.masterVolume(), 1e-5) << "group " << g;
        }
    }
    profiles.applyVolumes(nullptr);  // nothing for no profile
    // The last case left group 0 at 1, and a null profile must not change it.
    EXPECT_NEAR(sounds.getGroupVolume(0), 1.0f, 1e-6);
}

}  // namespace
