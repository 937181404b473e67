// save_dump end to end: a profile list and an options file made byte by byte here print as text;
// damaged files print what they hold and fail.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/core/game_state/saves/save_game_world.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct ToolRun {
    // The tool's exit code, or -1 when it could not be started or did not exit normally.
    int status;
    std::string out;
};

// Stderr is discarded, so the exact comparisons below cover the printed dump alone. Arguments
// reach the shell as they stand, which is how one string can carry several options.
ToolRun run(const std::string& arguments) {
    ToolRun result{-1, ""};
    const std::string command = std::string(QX_TEST_BINARY_DIR) + "/tools/save_dump " + arguments + " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Written in binary and by length, as the files are full of zero bytes.
void put(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Two profiles, "Zo\u00EB" (number 0, newGame 0) and "B\"o" (number 1, newGame 1), the second current.
const Bytes kList = {
    0x8F, 0x01, 0, 0, 2,   0, 0,   0, 1,    0, 0, 0,                          // checksum 399, count 2, current 1
    3,    0,    0, 0, 'Z', 0, 'o', 0, 0xEB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // sum 183
    3,    0,    0, 0, 'B', 0, '"', 0, 'o',  0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,  // sum 216
};

const char* kListText =
    "profile list, 52 bytes\n"
    "checksum 399 (body 399, ok)\n"
    "count 2\n"
    "current 1 (as loaded 1)\n"
    "profile 0: name \"Zo\\u00EB\" number 0 newGame 0\n"
    "profile 1: name \"B\\u0022o\" number 1 newGame 1\n";

// The default options with the difficulty set: the checksum is 1 + 0x3F + 0x80 + 0x3F + 0x40 + 0x3F + 1 + 1
// taken as signed bytes.
Bytes optionsFile() {
    Bytes body = {1, 0, 0, 0, 0, 0, 0, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0x40, 0x3F,
                  1, 0, 0, 0, 0, 0, 0, 0,    0, 0, 0,    0,    1, 0, 0,    0};
    int32_t sum = 0;
    // The sign matters: 0x80 counts as -128, which makes the sum 128. Taken as unsigned it would
    // be 384.
    for (uint8_t b : body) sum += int8_t(b);
    // The sum is stored in front of the body, lowest byte first, so 128 becomes 0x80, 0, 0, 0.
    Bytes file = {uint8_t(sum), uint8_t(sum >> 8), uint8_t(sum >> 16), uint8_t(sum >> 24)};
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// 36 bytes are the 4 of the checksum and the 32 of the body.
const char* kOptionsText =
    "options, 36 bytes\n"
    "fullscreen 1\n"
    "musicVolume 0.5\n"
    "soundVolume 1\n"
    "ambientVolume 0.75\n"
    "difficulty 1\n"
    "useSystemCursor 0\n"
    "amuletsShown 0\n"
    "firstHint 1\n"
    "gameCompleted 0\n";

TEST(SaveDump, PrintsAProfileListAndAnOptionsFile) {
    QXTest::TempDir dir;
    // No option is given for these two files: their names tell the tool which format to expect.
    put(dir.file("profilelist.dat"), kList);
    put(dir.file("profile3.opt"), optionsFile());
    ToolRun list = run(dir.file("profilelist.dat"));
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, kListText);
    ToolRun options = run(dir.file("profile3.opt"));
    EXPECT_EQ(options.status, 0);
    EXPECT_EQ(options.out, kOptionsText);
    // Named by hand, and into a file.
    put(dir.file("copy.bin"), kList);
    // copy.bin says nothing about its format, so --list names it. The file written by -o must hold
    // the same text that was printed before.
    ASSERT_EQ(run("-o " + dir.file("out.txt") + " --list " + dir.file("copy.bin")).status, 0);
    EXPECT_EQ(slurp(dir.file("out.txt")), kListText);
}

TEST(SaveDump, DamagedFilesPrintWhatTheyHoldAndFail) {
    QXTest::TempDir dir;
    Bytes damaged = kList;
    // Byte 16 is the first letter of the first name, after the 12-byte header and a 4-byte length.
    // Flipping its lowest bit turns 'Z' into '[' and raises the sum from 399 to 400. The list is
    // still printed, but the status is 1.
    damaged[16] ^= 1;
    put(dir.file("profilelist.dat"), damaged);
    ToolRun list = run(dir.file("profilelist.dat"));
    EXPECT_EQ(list.status, 1);
    EXPECT_NE(list.out.find("checksum 399 (body 400, MISMATCH)\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("name \"[o"), std::string::npos) << list.out;

    // Trailing zero bytes pass the checksum but not the count of records.
    Bytes padded = kList;
    // Zeros add nothing to the sum, so the checksum stays right; what gives the file away is that
    // two records end at byte 52 of 60.
    padded.insert(padded.end(), 8, 0);
    put(dir.file("padded.dat"), padded);
    const ToolRun paddedList = run("--list " + dir.file("padded.dat"));
    EXPECT_EQ(paddedList.status, 1);
    EXPECT_NE(paddedList.out.find("checksum 399 (body 399, ok)\n"), std::string::npos) << paddedList.out;
    EXPECT_NE(paddedList.out.find("damaged: 8 bytes follow its last profile\n"), std::string::npos) << paddedList.out;

    // One byte less than the 12-byte header.
    put(dir.file("short.dat"), Bytes(11, 0));
    ToolRun shortList = run("--list " + dir.file("short.dat"));
    EXPECT_EQ(shortList.status, 1);
    EXPECT_EQ(shortList.out, "profile list, 11 bytes\ntoo short for its header: counts as missing\n");

    Bytes options = optionsFile();
    // Byte 10 lies in the body, past the 4-byte checksum. Unlike a damaged list, damaged options
    // are not printed: the output ends at the mismatch.
    options[10] ^= 1;
    put(dir.file("profile0.opt"), options);
    EXPECT_EQ(run(dir.file("profile0.opt")).out, "options, 36 bytes\nchecksum MISMATCH\n");
    EXPECT_EQ(run(dir.file("profile0.opt")).status, 1);
}

// This is compared as a whole, so it must follow any change to what SaveGameWorld holds or to the
// tool's wording. The free heads continue after the used entries: blocks 0 to 5 are taken and the
// head is 6, records 0 to 2 are taken and the head is 3.
const char* kSaveText =
    "saved game, 1809134 bytes\n"
    "tag 60\n"
    "triggers: free head 6\n"
    "  block 0: class 1 view 1 trigger 10 enabled 1 dead 0 state 7 -8 0\n"
    "  block 1: class 5 view 1 trigger 11 enabled 1 dead 1 state 7 -8 1\n"
    "  block 2: class 4 view 1 trigger 12 enabled 1 dead 0 state 7 -8 2\n"
    "  block 3: class 3 view 1 trigger 13 enabled 1 dead 1 state 7 -8 3\n"
    "  block 4: class 0 view 1 trigger 14 enabled 1 dead 0 state 7 -8 4\n"
    "  block 5: class 2 view 1 trigger 15 enabled 1 dead 1 state 7 -8 5\n"
    "journal: 2 of 1024\n"
    "  view 1 action 1 node \"door\" flag 1\n"
    "  view 2 action 2 node \"clock\" flag 0\n"
    "items: free head 3\n"
    "  record 0: id 100 name \"amulet\" held 1 group 1 parts 1/3 of \"\" uses 1/1\n"
    "  record 1: id 101 name \"amulet_part1\" held 0 group 0 parts 0/0 of \"amulet\" uses 1/1\n"
    "  record 2: id 102 name \"matches\" held 1 group 0 parts 0/0 of \"\" uses 2/3\n"
    "view states:\n"
    "  view 0: 100 101 102\n"
    "  view 1: 103 104 105\n"
    "  view 2: 106 107 108\n"
    "  view 3: 109 110 111\n"
    "stack: 1 2 3\n"
    "notebook: 2 pages\n"
    "  page 0: full 1 height 320\n"
    "    \"first_clue\"\n"
    "    \"second_clue\"\n"
    "  page 1: full 0 height 0\n"
    "tutorials: 1\n"
    "  \"tutorial0_xml\" ended 0 active 1 part 1 windowClosed 1\n"
    "extensions: 1\n"
    "  view 4 suspendRequest 0 finished 1 suspendable 1\n"
    "cut scene: mode 1 description \"cutscene_intro_xml\" view 4\n";

// The saved game of the saved-game tests' world, written by the game's own writer.
Bytes worldSave() {
    HOGTest::SaveGameWorld world("");
    // The image is copied into the returned Bytes within this statement, while the temporary
    // system and the world behind it still exist.
    return *HOG::SaveLoadGameProgressSystem(world.parts()).buildImage();
}

TEST(SaveDump, PrintsASavedGame) {
    QXTest::TempDir dir;
    put(dir.file("savegame2.sav"), worldSave());
    const ToolRun save = run(dir.file("savegame2.sav"));
    EXPECT_EQ(save.status, 0);
    EXPECT_EQ(save.out, kSaveText);

    Bytes damaged = worldSave();
    // Byte 20 lies in the summed part, which starts at byte 12, so the changed bit alone makes the
    // sum wrong.
    damaged[20] ^= 1;
    // The .bin name gives no hint of the format, hence --save in the next call.
    put(dir.file("damaged.bin"), damaged);
    const ToolRun bad = run("--save " + dir.file("damaged.bin"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("not a saved game, or damaged: load result 1 (its byte sum does not match)\n"),
              std::string::npos)
        << bad.out;
}

// A free chain that loops (block 0 names itself) is refused with its reason, not walked.
TEST(SaveDump, ABrokenFreeChainIsReportedNotWalked) {
    QXTest::TempDir dir;
    Bytes looped = worldSave();
    // The trigger part follows the header and opens with the 4-byte free head, so the first block
    // begins 4 bytes later. A free block's first 4 bytes name the next free one.
    const size_t firstBlock = HOG::SaveLoadGameProgressSystem::kHeaderSize + 4;
    for (int i = 0; i < 4; ++i) looped[HOG::SaveLoadGameProgressSystem::kHeaderSize + size_t(i)] = 0;  // head 0
    for (int i = 0; i < 4; ++i) looped[firstBlock + size_t(i)] = 0;                                    // 0 -> 0
    // The sum has to be made anew after the edit. Otherwise the load would stop at the mismatch,
    // as in the test above, and never reach the chain.
    const uint64_t sum = HOG::SaveLoadGameProgressSystem::checksum(looped.data() + 12, looped.size() - 12);
    // The 8 bytes go in at offset 4, lowest first, and end at 12, just where the summed part
    // starts.
    for (int i = 0; i < 8; ++i) looped[4 + size_t(i)] = uint8_t(sum >> (8 * i));
    put(dir.file("savegame0.sav"), looped);
    const ToolRun bad = run(dir.file("savegame0.sav"));
    EXPECT_EQ(bad.status, 1);
    // The head is printed before the chain is refused, so the output shows where the trouble
    // starts.
    EXPECT_NE(bad.out.find("triggers: free head 0\na broken free chain\n"), std::string::npos) << bad.out;
}

TEST(SaveDump, RefusesWhatItCannotRead) {
    QXTest::TempDir dir;
    // The name gives the format, so the call itself is right and the absent file is a failure with
    // status 1. The calls below end with 2: no file, an unknown option, two files at once.
    EXPECT_EQ(run(dir.file("profilelist.dat")).status, 1);  // missing
    EXPECT_EQ(run("").status, 2);
    EXPECT_EQ(run("--bogus x.opt").status, 2);
    EXPECT_EQ(run("a.opt b.opt").status, 2);
    put(dir.file("mystery.bin"), Bytes(40, 0));
    // The file exists, but neither its name nor an option tells its format, and the tool does not
    // guess from the content.
    EXPECT_EQ(run(dir.file("mystery.bin")).status, 2);
}

}  // namespace
