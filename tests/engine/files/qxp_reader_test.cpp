// The QXP pack: the signed-byte hash, placement and probing, entry files, and broken packs.
#include "files/base_paths.h"
#include "files/qxp_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/qxp_hash_table.h"
#include "writers/qxp_writer.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"

namespace {

using QXTest::readAll;

// Exercises the pack reader, its hash table and its entry files against two kinds of pack: images
// laid out byte by byte by handPack, which can be wrong on purpose, and images produced by
// QXPWriter. The usual path is to write the image into a TempDir, build a QXPReader on that path,
// open an entry by name or by place, and compare its bytes through readAll. The pack has to be
// complete on disk before the reader is made, because the table is loaded in the constructor. A
// refused pack shows as a null table(). Two tests go through FileSystem instead, to check how
// packed and loose files rank.
void putU32(std::string& out, size_t at, uint32_t v) {
    // Lowest byte first, so 0x12345678 becomes 78 56 34 12. The string is not grown: at + 4 must
    // already lie within it.
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
}

// One 136-byte table record: 128 bytes of name, then offset and size at 4 bytes each. The offset
// counts from the start of the pack, not from the start of the data.
struct Slot {
    std::string name;  // written as is into the 128-byte field (may fill it)
    uint32_t offset;
    uint32_t size;
};

// A pack image made by hand: header words, count, the slots in order, then the data.
std::string handPack(uint32_t count, const std::vector<Slot>& slots, const std::string& data) {
    // Two slots give 12 + 2 * 136 = 284 bytes, which is also where the data begins. The zero fill
    // is what terminates names shorter than the field.
    std::string out(12 + slots.size() * 136, '\0');
    putU32(out, 0, 0x12345678);
    putU32(out, 4, 0xFFFFFFFF);
    // Written as given, not taken from slots.size(), so a test can claim three entries and supply
    // one.
    putU32(out, 8, count);
    for (size_t i = 0; i < slots.size(); ++i) {
        const size_t at = 12 + i * 136;
        // A name of 128 bytes or more fills the whole field and leaves no terminating zero, which
        // one of the broken packs relies on.
        std::memcpy(&out[at], slots[i].name.data(), std::min<size_t>(slots[i].name.size(), 128));
        putU32(out, at + 128, slots[i].offset);
        putU32(out, at + 132, slots[i].size);
    }
    return out + data;
}

std::string writeFile(const QXTest::TempDir& dir, const std::string& name, const std::string& bytes) {
    const std::string path = dir.file(name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and a
    // reader made next sees every byte. An older file of the same name is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Each step is hash * 31 + byte, modulo 2^32, with the byte between -128 and 127. For "/\xc3\xa9"
// that is 47 * 961 - 61 * 31 - 87 = 43189, or 0xA8B5. Packs store names at slots chosen by this
// value, so a change of signedness moves the home slot of names with high bytes.
TEST(QXPHash, TakesEveryByteAsSigned) {
    struct Case {
        std::string name;
        uint32_t hash;
    } cases[] = {
        {"", 0u},
        {"/a", 47u * 31u + 97u},
        {"/\x80", 47u * 31u - 128u},
        {"\xff", 0xFFFFFFFFu},
        {"\xff\xff", 0xFFFFFFFFu * 31u + 0xFFFFFFFFu},
        {"/config.lua", 0x877B70BBu},
        {"/\xc3\xa9", 0xA8B5u},  // 0xC8B5 if the bytes were taken as unsigned
    };
    for (const Case& c : cases) EXPECT_EQ(QX::QXPHashTable::hash(c.name), c.hash) << c.name;
    // Stops at the zero byte and never reads past the name field.
    EXPECT_EQ(QX::QXPHashTable::hash(std::string("/a\0zz", 5).c_str(), 5), 47u * 31u + 97u);
    // Here the length, not a zero byte, has to end the loop, and both forms of hash must agree on
    // the result.
    const std::string unended(128, 'a');
    EXPECT_EQ(QX::QXPHashTable::hash(unended.c_str(), 128), QX::QXPHashTable::hash(unended));
}

TEST(QXPReader, ReadsAHandBuiltPackByItsHeaderTableAndOffsets) {
    // The eight data bytes are shared out without a gap: "/a" takes five at offset 284 and "/b"
    // takes three at 289.
    QXTest::TempDir dir;
    // "/a" (hash 1554) and "/b" (1555): homes 0 and 1 of two slots.
    const uint32_t data = 12 + 2 * 136;
    const std::string path =
        writeFile(dir, "hand.qxp", handPack(2, {{"/a", data, 5}, {"/b", data + 5, 3}}, "alphabet"));
    QX::QXPReader reader(path);
    ASSERT_NE(reader.table(), nullptr);
    std::unique_ptr<QX::File> a(reader.open("/a"));
    std::unique_ptr<QX::File> b(reader.open("/b"));
    EXPECT_EQ(readAll(a.get()), "alpha");
    EXPECT_EQ(readAll(b.get()), "bet");
    EXPECT_EQ(reader.open("a"), nullptr);   // the leading "/" is part of the name
    EXPECT_EQ(reader.open("/A"), nullptr);  // case-sensitive
    // Both slots are taken, so this miss meets no empty slot to stop at; the search has to end by
    // its own probe limit.
    EXPECT_EQ(reader.open("/c"), nullptr);

    // Entries away from their home slot are still found: probing runs through every slot.
    const std::string swapped =
        writeFile(dir, "swapped.qxp", handPack(2, {{"/b", data + 5, 3}, {"/a", data, 5}}, "alphabet"));
    QX::QXPReader other(swapped);
    // The home slot of "/a" is 1554 % 2 = 0, which now holds "/b", so the match comes from slot 1.
    std::unique_ptr<QX::File> a2(other.open("/a"));
    EXPECT_EQ(readAll(a2.get()), "alpha");
}

TEST(QXPReader, LogsItsStartUpLines) {
    QXTest::TempDir dir;
    // Has to exist before the reader, whose constructor writes the lines. The entry's offset 148
    // is 12 + 136, and the logged table size of 140 is 4 more than the single 136-byte slot.
    QXTest::LogCapture capture;
    QX::QXPReader reader(writeFile(dir, "one.qxp", handPack(1, {{"/x", 148, 1}}, "x")));
    EXPECT_TRUE(capture.contains("sizeof(TableEntry) = 136"));
    EXPECT_TRUE(capture.contains("QXP Archive total files: 1"));
    EXPECT_TRUE(capture.contains("QXP Hash table size: 140"));
    EXPECT_TRUE(capture.contains("hash table loaded in "));
    EXPECT_TRUE(capture.contains("initHashTable done"));
}

TEST(QXPHashTable, WithOneSlotAMissFailsAfterTwoProbes) {
    QX::QXPWriter writer;
    ASSERT_TRUE(writer.add("/only", "1"));
    const std::string image = writer.build();
    QX::QXPHashTable table;
    // Decoding starts after the 12 header bytes, but the last argument is the size of the whole
    // image, because entry offsets count from its start.
    ASSERT_TRUE(
        table.decode(reinterpret_cast<const unsigned char*>(image.data()) + 12, image.size() - 12, 1, image.size()));
    // With one slot every hash leads to slot 0, so the second probe can only land on the same slot
    // again. The count pins down where the probe limit lies.
    uint32_t probes = 0;
    EXPECT_EQ(table.find("/other", &probes), nullptr);
    EXPECT_EQ(probes, 2u);
    ASSERT_NE(table.find("/only", &probes), nullptr);
    EXPECT_EQ(probes, 1u);
}

// Names of the form "/c<k>" whose home slot among n is the given slot.
std::vector<std::string> namesWithHome(uint32_t n, uint32_t home, size_t wanted) {
    // Tries k = 0, 1, 2 and so on, so the result is the same on each run and a longer request
    // begins with the names of a shorter one. home must be below n, or the loop never ends.
    std::vector<std::string> names;
    for (int k = 0; names.size() < wanted; ++k) {
        const std::string name = "/c" + std::to_string(k);
        if (QX::QXPHashTable::hash(name) % n == home) names.push_back(name);
    }
    return names;
}

TEST(QXPReader, FindsEveryNameWhenAllShareOneHomeSlot) {
    QXTest::TempDir dir;
    const uint32_t n = 6;
    // Six names for six slots, all with home 4: they fill slots 4, 5, 0, 1, 2, 3 in the order
    // added. This is the longest probe run a table of this size can have.
    const std::vector<std::string> names = namesWithHome(n, 4, n);
    QX::QXPWriter writer;
    for (const std::string& name : names) ASSERT_TRUE(writer.add(name, "data of " + name));
    ASSERT_TRUE(writer.write(dir.file("collide.qxp")));
    QX::QXPReader reader(dir.file("collide.qxp"));
    ASSERT_NE(reader.table(), nullptr);
    // Placed from the home slot on, wrapping: the last name sits in slot 3, just before home.
    EXPECT_EQ(reader.table()->name(4), names[0]);
    EXPECT_EQ(reader.table()->name(3), names.back());
    uint32_t probes = 0;
    EXPECT_NE(reader.table()->find(names.back(), &probes), nullptr);
    // The last name is reached only after looking at all the slots, so a limit one lower would
    // lose it.
    EXPECT_EQ(probes, n);
    for (const std::string& name : names) {
        std::unique_ptr<QX::File> file(reader.open(name));
        EXPECT_EQ(readAll(file.get()), "data of " + name);
    }
    // Asking for n + 1 names gives the same six and one more with the same home that was never
    // packed: a miss in a full table.
    EXPECT_EQ(reader.open(namesWithHome(n, 4, n + 1).back()), nullptr);
}

TEST(QXPReader, FindsNamesPlacedFromAForcedHomeSlot) {
    QXTest::TempDir dir;
    QX::QXPWriter writer;
    // Places the names in slots 0 to 3 in the order added, whatever their hashes are. The reader
    // still starts from the real hash, so it has to probe on to reach names that are not at home.
    writer.forceHomeSlot(0);
    const std::vector<std::string> names = {"/z", "/\xc3\xa9t\xc3\xa9.txt", "/\x80\xff", "/last"};
    for (const std::string& name : names) ASSERT_TRUE(writer.add(name, name + "!"));
    ASSERT_TRUE(writer.write(dir.file("forced.qxp")));
    QX::QXPReader reader(dir.file("forced.qxp"));
    for (uint32_t i = 0; i < names.size(); ++i) EXPECT_EQ(reader.table()->name(i), names[i]);
    for (const std::string& name : names) {
        std::unique_ptr<QX::File> file(reader.open(name));
        EXPECT_EQ(readAll(file.get()), name + "!");
    }
}

TEST(QXPFile, ReadsInPiecesThenZeroAndClampsSeek) {
    QXTest::TempDir dir;
    QX::QXPWriter writer;
    const std::string bytes = "0123456789abcdefghijklm";  // 23 bytes
    // The neighbours on both sides make a read that strays over either end of "/file" return
    // foreign bytes.
    ASSERT_TRUE(writer.add("/before", "xx"));
    ASSERT_TRUE(writer.add("/file", bytes));
    ASSERT_TRUE(writer.add("/after", "yy"));
    ASSERT_TRUE(writer.write(dir.file("p.qxp")));
    QX::QXPReader reader(dir.file("p.qxp"));
    std::unique_ptr<QX::File> file(reader.open("/file"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size(), 23u);

    std::string got;
    // A 5-byte buffer does not divide 23 evenly: the loop gets 5, 5, 5, 5 and 3 bytes.
    char buffer[5];
    int32_t n;
    while ((n = file->read(buffer, sizeof buffer)) > 0) got.append(buffer, n);
    // The end of an entry is reported as 0, not as a negative value, and stays 0 when read again.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(file->tell(), 23);
    EXPECT_EQ(file->read(buffer, 5), 0);

    // Targets are held to the range 0 to size. A target of 32 ends at 23, the position just past
    // the last byte, and the call still returns 0, so a caller learns of the clamp only from
    // tell().
    struct {
        int32_t to;
        int32_t at;
    } seeks[] = {{-5, 0}, {23, 23}, {23 + 9, 23}, {7, 7}, {INT32_MIN, 0}, {INT32_MAX, 23}};
    for (const auto& s : seeks) {
        EXPECT_EQ(file->seek(s.to), 0);
        EXPECT_EQ(file->tell(), s.at) << s.to;
    }
    // From 20 there are 3 bytes left, so a request for 5 comes back short without being an error.
    file->seek(20);
    ASSERT_EQ(file->read(buffer, 5), 3);
    EXPECT_EQ(std::string(buffer, 3), "klm");
    // A negative count must be caught before it is turned into an unsigned length, where -1 would
    // be enormous.
    EXPECT_EQ(file->read(buffer, -1), 0);
    EXPECT_EQ(file->close(), 0);
}

TEST(QXPReader, ABrokenPackIsRefusedWithItsErrorLine) {
    QXTest::TempDir dir;
    std::string unended(128, 'n');
    // Each image breaks one bound. A count of 3 needs 12 + 408 = 420 bytes where the file has 148.
    // 0x7FFFFFFF * 136 in 32 bits wraps to -136, and 0xFFFFFFF0 + 0x20 wraps to 0x10, so both sums
    // need wider arithmetic to be seen as too large. The entry at 140 with 20 bytes ends at 160,
    // past a file of 153. The unterminated name has a valid offset and size, so nothing but the
    // name can refuse it.
    struct Case {
        const char* what;
        std::string image;
    } cases[] = {
        {"shorter than the header", std::string("\0\0\0\0\0\0\0\0\1\0", 10)},
        {"count larger than the file", handPack(3, {{"/a", 0, 0}}, "")},
        {"count that overflows 32 bits", handPack(0x7FFFFFFF, {{"/a", 0, 0}}, "")},
        {"entry past the end", handPack(1, {{"/a", 140, 20}}, "short")},
        {"entry offset past the end", handPack(1, {{"/a", 0xFFFFFFF0u, 0x20}}, "")},
        {"name without a terminator", handPack(1, {{unended, 148, 0}}, "")},
    };
    for (const Case& c : cases) {
        QXTest::LogCapture capture;
        QX::QXPReader reader(writeFile(dir, "broken.qxp", c.image));
        EXPECT_EQ(reader.table(), nullptr) << c.what;
        // A refused pack still gives a usable reader object: opening from it returns null.
        EXPECT_EQ(reader.open("/a"), nullptr) << c.what;
        EXPECT_TRUE(capture.contains("ERROR: Failed to open QXP archive.")) << c.what;
    }
    // A pack that does not exist ends the same way as a damaged one, and the error is the last
    // line logged.
    QXTest::LogCapture capture;
    QX::QXPReader missing(dir.file("none.qxp"));
    EXPECT_EQ(missing.table(), nullptr);
    EXPECT_EQ(capture.lines().back(), "ERROR: Failed to open QXP archive.");
}

TEST(QXPReader, APackWithNoEntryIsAFailedAssertion) {
    QXTest::TempDir dir;
    const std::string path = writeFile(dir, "empty.qxp", handPack(0, {}, ""));
    // Unlike a damaged pack, a well-formed one with a count of zero is not refused quietly: the
    // assertion arrives here as a thrown AssertionFailure, so the constructor never completes.
    try {
        QX::QXPReader reader(path);
        FAIL() << "no assertion";
    } catch (const QXTest::AssertionFailure& failure) {
        EXPECT_EQ(failure.name, "QX");
        EXPECT_EQ(failure.description, "QXP must contain at least one file");
    }
}

TEST(QXPReader, AFailedReadDoesNotBreakLaterReads) {
    QXTest::TempDir dir;
    QX::QXPWriter writer;
    ASSERT_TRUE(writer.add("/first", "first bytes"));
    ASSERT_TRUE(writer.add("/tail", std::string(1000, 't')));
    const std::string path = dir.file("cut.qxp");
    ASSERT_TRUE(writer.write(path));
    QX::QXPReader reader(path);
    ASSERT_NE(reader.table(), nullptr);
    // The pack loses its end while it is open: reading the last entry comes up short.
    ASSERT_EQ(truncate(path.c_str(), 12 + 2 * 136 + 11 + 10), 0);
    // The cut leaves 12 + 272 + 11 + 10 = 305 bytes: all of "/first" and ten bytes of "/tail".
    // Opening still works because the table was loaded and checked earlier, when the file was
    // whole.
    std::unique_ptr<QX::File> tail(reader.open("/tail"));
    char buffer[2000];
    // The buffer asks for 2000, the table promises 1000 and the file holds 10; the count returned
    // is what was really read.
    EXPECT_EQ(tail->read(buffer, sizeof buffer), 10);
    EXPECT_EQ(tail->read(buffer, sizeof buffer), 0);
    // Running into the end of the file must not leave an error state behind in the reader that
    // would make reads of intact entries fail.
    std::unique_ptr<QX::File> first(reader.open("/first"));
    EXPECT_EQ(readAll(first.get()), "first bytes");
}

TEST(QXPWriter, RefusesNamesThePackCannotHold) {
    QX::QXPWriter writer;
    EXPECT_FALSE(writer.add("", "x"));
    // The field is 128 bytes and needs one for the terminating zero, so 127 is the longest name.
    EXPECT_FALSE(writer.add(std::string(128, 'a'), "x"));
    EXPECT_TRUE(writer.add(std::string(127, 'a'), "x"));
    // Readers stop at the first zero byte, so this name would come back as "/a".
    EXPECT_FALSE(writer.add(std::string("/a\0b", 4), "x"));
    EXPECT_TRUE(writer.add("/a", "x"));
    // A second entry of the same name could never be reached, since a lookup stops at the first
    // match.
    EXPECT_FALSE(writer.add("/a", "y"));
    EXPECT_TRUE(QX::QXPWriter().build().empty());
}

TEST(QXPReader, IsTheFirstReaderOfTheFileSystem) {
    QXTest::TempDir dir;
    // The folder is set and data.qxp written before FileSystem is made, so the pack is there for
    // it to find.
    QX::setContentFolder(dir.path() + "/");
    QX::QXPWriter writer;
    ASSERT_TRUE(writer.add("/config.lua", "packed"));
    ASSERT_TRUE(writer.write(dir.file("data.qxp")));
    std::ofstream(dir.file("config.lua")) << "loose";
    std::ofstream(dir.file("filelist.lua")) << "loose list";
    QX::FileSystem fs;
    // The short name leads to "/config.lua", which exists both packed and loose with different
    // contents, so the bytes tell which source won.
    std::unique_ptr<QX::File> config(fs.openFile("config"));
    EXPECT_EQ(readAll(config.get()), "packed");
    // A name the pack lacks falls through to the loose file.
    std::unique_ptr<QX::File> list(fs.openFile("filelist.lua"));
    EXPECT_EQ(readAll(list.get()), "loose list");
}

TEST(QXPReader, APlaceItGaveOpensTheSameEntryAndNoOtherPlaceOpens) {
    QXTest::TempDir dir;
    QX::QXPWriter writer;
    const std::vector<std::string> names = {"/a", "/b/c.txt", "/d"};
    for (const std::string& name : names) ASSERT_TRUE(writer.add(name, "bytes of " + name));
    ASSERT_TRUE(writer.write(dir.file("p.qxp")));
    QX::QXPReader reader(dir.file("p.qxp"));
    EXPECT_TRUE(reader.fixedContents());
    for (const std::string& name : names) {
        // Places run from 0 to count - 1, and -1 means not found, so 0 is a valid place and must
        // not be tested as false.
        const int64_t place = reader.findPlace(name);
        ASSERT_GE(place, 0) << name;
        std::unique_ptr<QX::File> file(reader.openPlace(place));
        EXPECT_EQ(readAll(file.get()), "bytes of " + name);
    }
    EXPECT_EQ(reader.findPlace("/missing"), -1);
    EXPECT_EQ(reader.findPlace(""), -1);
    // The count itself, 3, is the first place past the end. The 64-bit extremes guard against
    // narrowing before the range check: the low 32 bits of INT64_MIN are 0, which would wrongly
    // open the first entry.
    for (const int64_t place : {int64_t(-1), int64_t(reader.table()->count()), INT64_MAX, INT64_MIN}) {
        EXPECT_EQ(reader.openPlace(place), nullptr) << place;
    }
    // A pack that could not be read holds nothing.
    QX::QXPReader broken(dir.file("absent.qxp"));
    EXPECT_EQ(broken.findPlace("/a"), -1);
    EXPECT_EQ(broken.openPlace(0), nullptr);
}

TEST(QXPFile, EntriesOpenedAndDroppedInAnyOrderEachStartFreshOnTheirOwnBytes) {
    // Entry files reuse the blocks of dropped ones: a reused one must not keep anything of the last.
    QXTest::TempDir dir;
    QX::QXPWriter writer;
    constexpr int kEntries = 150;  // more held at once than blocks are kept
    for (int i = 0; i < kEntries; ++i) ASSERT_TRUE(writer.add("/e" + std::to_string(i), "entry " + std::to_string(i)));
    ASSERT_TRUE(writer.write(dir.file("p.qxp")));
    QX::QXPReader reader(dir.file("p.qxp"));
    // The dropped third starts at 0, 1, 2 and 0 again, so each entry is dropped and reopened in at
    // least one round.
    for (int round = 0; round < 4; ++round) {
        std::vector<std::unique_ptr<QX::File>> held;
        for (int i = 0; i < kEntries; ++i) {
            held.push_back(reader.open("/e" + std::to_string(i)));
            ASSERT_NE(held.back(), nullptr);
            EXPECT_EQ(held.back()->tell(), 0) << i;
            char first[3];
            // Even entries are left at position 3 and odd ones at 0, so a reused block that kept
            // its old position would show up in the tell() checks.
            if (i % 2 == 0) {
                ASSERT_EQ(held.back()->read(first, 3), 3);  // leave a position behind
            }
        }
        // Drop every third, then open them again into the freed blocks.
        for (int i = round % 3; i < kEntries; i += 3) held[i].reset();
        for (int i = round % 3; i < kEntries; i += 3) {
            // Reopens by place where the first pass opened by name, so both ways of opening are
            // tried on reused blocks.
            held[i] = reader.openPlace(reader.findPlace("/e" + std::to_string(i)));
            ASSERT_NE(held[i], nullptr);
            EXPECT_EQ(held[i]->tell(), 0) << i;
        }
        for (int i = 0; i < kEntries; ++i) {
            // Needed because the even entries that were not reopened still stand at position 3.
            held[i]->seek(0);
            EXPECT_EQ(readAll(held[i].get()), "entry " + std::to_string(i)) << i;
        }
    }
}

TEST(QXPReader, TheFileSystemFindsAPackedFileAgainAfterItsMapChanges) {
    QXTest::TempDir dir;
    QX::setContentFolder(dir.path() + "/");
    QX::QXPWriter writer;
    ASSERT_TRUE(writer.add("/one.txt", "one"));
    ASSERT_TRUE(writer.add("/two.txt", "two"));
    ASSERT_TRUE(writer.write(dir.file("data.qxp")));
    std::ofstream(dir.file("three.txt")) << "three";
    QX::FileSystem fs;
    fs.registerFile("n", "/one.txt");
    // Repeated opens let a remembered lookup come into play. After each registerFile the old place
    // must be forgotten, or "n" would go on giving the bytes of "/one.txt".
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readAll(fs.openFile("n").get()), "one");
    fs.registerFile("n", "/two.txt");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readAll(fs.openFile("n").get()), "two");
    fs.registerFile("n", "/three.txt");  // not packed: the loose file behind the pack
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readAll(fs.openFile("n").get()), "three");
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
TEST(QXPFile, ADroppedEntryKeptForReuseIsStillOffLimitsToTheAddressChecker) {
    // Kept blocks never go back to the heap, so without marking them a read through a dropped entry
    // would pass unnoticed.
    QXTest::TempDir dir;
    QX::QXPWriter writer;
    ASSERT_TRUE(writer.add("/a", "abc"));
    ASSERT_TRUE(writer.write(dir.file("p.qxp")));
    QX::QXPReader reader(dir.file("p.qxp"));
    std::unique_ptr<QX::File> entry = reader.open("/a");
    ASSERT_NE(entry, nullptr);
    // volatile keeps the compiler from dropping a read whose result is unused. The pointer is
    // taken before reset() and is only good for provoking the report.
    const volatile char* dropped = reinterpret_cast<const volatile char*>(entry.get());
    entry.reset();
    // The read happens in a child process, so its death leaves this one able to go on and reuse
    // the block. It looks one pointer into the block, so nothing is claimed about the bytes before
    // that.
    EXPECT_DEATH((void)dropped[sizeof(void*)], "use-after-poison");
    // Handed out again, the block is usable.
    std::unique_ptr<QX::File> again = reader.open("/a");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(readAll(again.get()), "abc");
}
#endif
