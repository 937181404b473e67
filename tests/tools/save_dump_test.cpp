// save_dump end to end: a profile list and an options file made byte by byte here print as text;
// damaged files print what they hold and fail.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct ToolRun {
    int status;
    std::string out;
};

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

void put(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Two profiles, "Zo\u00EB" (number 0, newGame 0) and "B\"o" (number 1, newGame 1), the second current.
const Bytes kList = {
    0x8F, 0x01, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,                            // checksum 399, count 2, current 1
    3, 0, 0, 0, 'Z', 0, 'o', 0, 0xEB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // sum 183
    3, 0, 0, 0, 'B', 0, '"', 0, 'o', 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,   // sum 216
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
    for (uint8_t b : body) sum += int8_t(b);
    Bytes file = {uint8_t(sum), uint8_t(sum >> 8), uint8_t(sum >> 16), uint8_t(sum >> 24)};
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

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
    ASSERT_EQ(run("-o " + dir.file("out.txt") + " --list " + dir.file("copy.bin")).status, 0);
    EXPECT_EQ(slurp(dir.file("out.txt")), kListText);
}

TEST(SaveDump, DamagedFilesPrintWhatTheyHoldAndFail) {
    QXTest::TempDir dir;
    Bytes damaged = kList;
    damaged[16] ^= 1;
    put(dir.file("profilelist.dat"), damaged);
    ToolRun list = run(dir.file("profilelist.dat"));
    EXPECT_EQ(list.status, 1);
    EXPECT_NE(list.out.find("checksum 399 (body 400, MISMATCH)\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("name \"[o"), std::string::npos) << list.out;

    put(dir.file("short.dat"), Bytes(11, 0));
    ToolRun shortList = run("--list " + dir.file("short.dat"));
    EXPECT_EQ(shortList.status, 1);
    EXPECT_EQ(shortList.out, "profile list, 11 bytes\ntoo short for its header: counts as missing\n");

    Bytes options = optionsFile();
    options[10] ^= 1;
    put(dir.file("profile0.opt"), options);
    EXPECT_EQ(run(dir.file("profile0.opt")).out, "options, 36 bytes\nchecksum MISMATCH\n");
    EXPECT_EQ(run(dir.file("profile0.opt")).status, 1);
}

TEST(SaveDump, RefusesWhatItCannotRead) {
    QXTest::TempDir dir;
    EXPECT_EQ(run(dir.file("profilelist.dat")).status, 1);  // missing
    EXPECT_EQ(run("").status, 2);
    EXPECT_EQ(run("--bogus x.opt").status, 2);
    EXPECT_EQ(run("a.opt b.opt").status, 2);
    put(dir.file("mystery.bin"), Bytes(40, 0));
    EXPECT_EQ(run(dir.file("mystery.bin")).status, 2);
}

}  // namespace
