// Zip entries as general archivers write them: zip64 sizes, methods and encryption the reader
// refuses, the directory index, 64-bit read positions, and files that state more than they hold.
#include "files/zip_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/base_paths.h"
#include "files/file_contents.h"
#include "files/file_system.h"
#include "files/xml_data_reader.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "support/zip_fixture.h"

namespace {

using QXTest::readAll;

// Writes archives with chosen methods, sizes and flags into a temporary folder, opens them through
// ZipReader and compares what is read with the bytes put in. pattern() makes those bytes from a
// size and a seed alone, so a test can build the expected contents again instead of keeping them.
// Archives with bad entries also hold a good one, which must still read afterwards. The later
// tests need no archive: they check the position arithmetic by itself, then feed loaders from a
// file class that overstates its size.
std::string pattern(size_t size, int seed) {
    std::string s(size, '\0');
    // i * 97 alone repeats every 256 bytes; i >> 7 shifts each later round. With seed 1, index 0
    // gives 13 and index 256 gives 13 + 2 = 15, so a block read from the wrong place shows.
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 97 + seed * 13 + (i >> 7)) & 0xFF);
    return s;
}

class ZipEntriesTest : public ::testing::Test {
protected:
    QXTest::TempDir dir;
    // Uses dir, so it must stay declared after it: members are initialised in that order.
    std::string path = dir.file("data.zip");
};

TEST_F(ZipEntriesTest, Zip64SizesGiveTheRealSize) {
    const std::string xml = "<root><Width v='640'/></root>";
    // The entries cover deflated and stored data and an empty entry, all with the zip64 flag set.
    ASSERT_TRUE(QXTest::writeZip(path, {{"big.bin", pattern(70000, 1), true, true},
                                        {"stored.bin", pattern(3000, 2), false, true},
                                        {"settings.xml", xml, true, true},
                                        {"empty", "", false, true}}));
    QX::ZipReader reader(path);
    // "/Settings.XML" asks for the entry "settings.xml": the leading slash is dropped and case is
    // ignored.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"/big.bin", pattern(70000, 1)},
                 {"/stored.bin", pattern(3000, 2)},
                 {"/Settings.XML", xml},
                 {"/empty", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QX::File> file(reader.open(c.name));
        // Fatal, because the file is dereferenced next.
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->size(), c.bytes.size());
        EXPECT_EQ(readAll(file.get()), c.bytes);
    }

    // The settings reader takes the document from such an archive.
    QX::setContentFolder(dir.path() + "/");
    // No archive path is given here; data.zip is found through the content folder set just above.
    QX::FileSystem fs;
    fs.registerFile("settings_xml", "/settings.xml");
    QX::XmlDataReader settings;
    ASSERT_TRUE(settings.open("settings_xml", "default"));
    int32_t width = 0;
    EXPECT_TRUE(settings.readInt("Width", &width));
    EXPECT_EQ(width, 640);
}

TEST_F(ZipEntriesTest, ForeignMethodsAndEncryptedEntriesAreRefusedAtOpen) {
    QXTest::ZipEntry bzip2{"bzip2.bin", "BZh91AY&SY not really", false};
    // The bytes are no real bzip2 stream. That does not matter, as the method number alone leads
    // to the refusal.
    bzip2.method = 12;
    QXTest::ZipEntry lzma{"lzma.bin", "lzma bytes", false};
    lzma.method = 14;
    QXTest::ZipEntry implode{"implode.bin", "imploded", false};
    implode.method = 6;
    QXTest::ZipEntry lockedStored{"locked.bin", "scrambled bytes", false};
    lockedStored.encrypted = true;
    // Encryption is tried on a stored and on a deflated entry; both methods could be read without
    // the flag.
    QXTest::ZipEntry lockedDeflated{"locked.txt", pattern(5000, 3), true};
    lockedDeflated.encrypted = true;
    ASSERT_TRUE(QXTest::writeZip(path, {bzip2, lzma, implode, lockedStored, lockedDeflated, {"plain.txt", "plain", true}}));

    QXTest::LogCapture log;
    QX::ZipReader reader(path);
    const struct {
        const char* name;
        // The expected line quotes the name as it was asked for, without its slash: "/LOCKED.txt"
        // is logged as 'LOCKED.txt' although the archive has 'locked.txt'.
        const char* line;
    } cases[] = {
        {"/bzip2.bin", "ERROR: Zipped file 'bzip2.bin' uses compression method 12, which cannot be read."},
        {"/lzma.bin", "ERROR: Zipped file 'lzma.bin' uses compression method 14, which cannot be read."},
        {"/implode.bin", "ERROR: Zipped file 'implode.bin' uses compression method 6, which cannot be read."},
        {"/locked.bin", "ERROR: Zipped file 'locked.bin' is encrypted and cannot be read."},
        {"/LOCKED.txt", "ERROR: Zipped file 'LOCKED.txt' is encrypted and cannot be read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Refused at open, so a caller never gets a file that fails later.
        EXPECT_EQ(reader.open(c.name), nullptr);
        EXPECT_TRUE(log.contains(c.line));
    }
    // Refused entries do not spoil the archive for the others.
    std::unique_ptr<QX::File> plain(reader.open("/plain.txt"));
    EXPECT_EQ(readAll(plain.get()), "plain");
}

// Neither more nor fewer bytes than stated pass as the entry: what was inflated must be the size
// and the checksum the directory states.
TEST_F(ZipEntriesTest, AnEntryOfAnotherSizeThanStatedIsAnError) {
    QXTest::ZipEntry lying{"lying.bin", pattern(4000, 4), true};
    // States 4294967280 bytes for an entry that inflates to 4000.
    lying.statedSize = 0xFFFFFFF0;
    QXTest::ZipEntry lyingStored{"stored.bin", pattern(4000, 5), false};
    // The stored case: 1000 bytes more are stated than the 4000 held.
    lyingStored.statedSize = 5000;
    QXTest::ZipEntry longer{"longer.bin", pattern(4000, 6), true};
    // The opposite lie: 4000 bytes of content, but only 100 stated.
    longer.statedSize = 100;
    ASSERT_TRUE(QXTest::writeZip(path, {lying, lyingStored, longer, {"after.txt", "after", true}}));
    QXTest::LogCapture log;
    QX::ZipReader reader(path);
    for (const char* name : {"/lying.bin", "/stored.bin", "/longer.bin"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<QX::File> file(reader.open(name));
        // Opening succeeds; the wrong size comes to light only while reading.
        ASSERT_NE(file, nullptr);
        std::vector<char> buffer(8192);
        int32_t n = 0;
        // Some bytes may arrive before the mismatch is found, so the loop runs until read()
        // returns 0 or an error, and the check below tells which.
        while ((n = file->read(buffer.data(), static_cast<int32_t>(buffer.size()))) > 0) {
        }
        EXPECT_EQ(n, -1);
        // name + 1 skips the leading slash, which the message does not contain.
        EXPECT_TRUE(log.contains(std::string("ERROR: Checksum mismatch in zipped file '") + (name + 1) + "'."));
    }
    std::unique_ptr<QX::File> after(reader.open("/after.txt"));
    EXPECT_EQ(readAll(after.get()), "after");
}

TEST_F(ZipEntriesTest, TheIndexKeepsTheFirstOfNamesEqualButForCase) {
    ASSERT_TRUE(QXTest::writeZip(path, {{"Dup.txt", "first", true}, {"dup.TXT", "second", true}, {"other", "o", false}}));
    QX::ZipReader reader(path);
    // The last spelling is exactly that of the second entry and still gives the first: the order
    // in the archive decides, not an exact match.
    for (const char* name : {"/dup.txt", "/DUP.TXT", "/Dup.txt", "/dup.TXT"}) {
        std::unique_ptr<QX::File> file(reader.open(name));
        EXPECT_EQ(readAll(file.get()), "first") << name;
    }
    std::unique_ptr<QX::File> other(reader.open("/OTHER"));
    EXPECT_EQ(readAll(other.get()), "o");
}

TEST_F(ZipEntriesTest, ManyEntriesAreEachFound) {
    std::vector<QXTest::ZipEntry> entries;
    // Even entries are deflated and odd ones stored. Each holds seven times its number, so
    // entry1499 must read "10493" and a neighbour's data would show.
    for (int i = 0; i < 3000; ++i) entries.push_back({"dir/entry" + std::to_string(i), std::to_string(i * 7), i % 2 == 0});
    ASSERT_TRUE(QXTest::writeZip(path, entries));
    QX::ZipReader reader(path);
    // Takes both ends and the middle, with stored and deflated entries among them.
    for (int i : {0, 1, 1499, 2998, 2999}) {
        std::unique_ptr<QX::File> file(reader.open("/dir/entry" + std::to_string(i)));
        EXPECT_EQ(readAll(file.get()), std::to_string(i * 7)) << i;
    }
    // One past the last entry gives null.
    EXPECT_EQ(reader.open("/dir/entry3000"), nullptr);
}

TEST(ZipReadProgressTest, PositionsPastTwoAndFourGiBStayExact) {
    // The shift is done in 64 bits, so multiples such as 5 * kGiB do not overflow.
    constexpr uint64_t kGiB = uint64_t(1) << 30;
    // size and position are the start, read is the number of bytes taken, and the rest is what
    // must hold afterwards, including the 32-bit views of size and position.
    struct Case {
        uint64_t size;
        uint64_t position;
        int32_t read;
        uint64_t after;
        bool atEnd;
        uint32_t size32;
        int32_t tell;
    };
    const Case cases[] = {
        {3 * kGiB, 2 * kGiB - 100, 1000, 2 * kGiB + 900, false, uint32_t(3 * kGiB), INT32_MAX},
        {3 * kGiB, 3 * kGiB - 10, 10, 3 * kGiB, true, uint32_t(3 * kGiB), INT32_MAX},
        {5 * kGiB, 3 * kGiB + 5, 0x40000000, 4 * kGiB + 5, false, 0xFFFFFFFFu, INT32_MAX},
        {1000, 500, 500, 1000, true, 1000, 1000},
    };
    for (const Case& c : cases) {
        QX::ZipReadProgress progress{c.size, c.position};
        // In the first row 2 GiB - 100 plus 1000 gives 2 GiB + 900, past what an int32_t holds.
        // The third row crosses 4 GiB in one read of 1 GiB.
        progress.advance(c.read);
        EXPECT_EQ(progress.position, c.after);
        EXPECT_EQ(progress.atEnd(), c.atEnd);
        // 3 GiB still fits 32 unsigned bits and stays exact; 5 GiB does not and is held at
        // 0xFFFFFFFF.
        EXPECT_EQ(progress.size32(), c.size32);
        // Signed, so it already stops at INT32_MAX from 2 GiB on; only the 1000-byte row shows its
        // true position.
        EXPECT_EQ(progress.position32(), c.tell);
    }
    // A read never asks past the end, however large the request or the entry.
    EXPECT_EQ((QX::ZipReadProgress{3 * kGiB, 3 * kGiB - 10}).allowance(INT32_MAX), 10);
    // 4 GiB remain, so here the request is the smaller limit.
    EXPECT_EQ((QX::ZipReadProgress{5 * kGiB, kGiB}).allowance(INT32_MAX), INT32_MAX);
    // At the end nothing is left to ask for; a negative request below is also turned into 0.
    EXPECT_EQ((QX::ZipReadProgress{5 * kGiB, 5 * kGiB}).allowance(100), 0);
    EXPECT_EQ((QX::ZipReadProgress{5 * kGiB, 0}).allowance(-5), 0);
}

// A file that states far more than it holds, as a damaged or hostile archive's entry does.
class OverstatedFile : public QX::File {
public:
    explicit OverstatedFile(std::string bytes) : mBytes(std::move(bytes)) {}
    int32_t read(void* destination, int32_t count) override {
        // Limited to the bytes really left, so at the end n is 0 whatever size() states.
        const size_t n = std::min<size_t>(static_cast<size_t>(count), mBytes.size() - mPosition);
        std::memcpy(destination, mBytes.data() + mPosition, n);
        mPosition += n;
        return static_cast<int32_t>(n);
    }
    int close() override { return 0; }
    // Almost 4 GiB, and unrelated to the length of mBytes.
    uint32_t size() override { return 0xFFFFFFF0u; }
    int32_t tell() override { return static_cast<int32_t>(mPosition); }
    bool open(const std::string&) override { return true; }

private:
    std::string mBytes;
    size_t mPosition = 0;
};

class OverstatingReader : public QX::FileReader {
public:
    std::unique_ptr<QX::File> open(const std::string& name) override {
        // Answers one path and gives null for other names.
        if (name != "/default/doc.xml") return nullptr;
        return std::make_unique<OverstatedFile>("<root><Height v='480'/></root>");
    }
};

TEST(OverstatedSizeTest, LoadersAllocateWhatArrivesNotWhatIsStated) {
    OverstatedFile file(pattern(300000, 6));
    std::vector<char> contents;
    EXPECT_EQ(QX::readFileContents(file, contents), 300000u);
    // Built with an explicit length because the pattern contains zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(std::string(contents.data(), 300000), pattern(300000, 6));
    // A zero follows the contents and is not part of the returned count.
    EXPECT_EQ(contents.back(), '\0');
    // The limit is 8 MiB: the buffer may grow in steps beyond 300000, but not towards the stated
    // size.
    EXPECT_LT(contents.capacity(), 8u << 20);

    // A file that holds what it states fills a buffer of exactly its size.
    QXTest::MemoryFile honest(std::make_shared<const std::string>(pattern(3000000, 8)));
    std::vector<unsigned char> exact;
    EXPECT_EQ(QX::readFileBytes(honest, exact, honest.size()), 3000000u);
    EXPECT_EQ(exact.size(), 3000000u);
    EXPECT_EQ(exact.capacity(), 3000000u);
    QXTest::MemoryFile text(std::make_shared<const std::string>(pattern(2500000, 9)));
    std::vector<char> withZero;
    EXPECT_EQ(QX::readFileContents(text, withZero), 2500000u);
    // One byte more than the file, for the closing zero, again with no spare room.
    EXPECT_EQ(withZero.capacity(), 2500001u);

    OverstatedFile limited(pattern(1000, 7));
    // The vector is not empty at the start, which shows that readFileBytes appends: 'x' stays in
    // front and 600 of the 1000 bytes follow, 601 in all.
    std::vector<unsigned char> bytes{'x'};
    EXPECT_EQ(QX::readFileBytes(limited, bytes, 600), 600u);
    ASSERT_EQ(bytes.size(), 601u);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.end()), pattern(1000, 7).substr(0, 600));

    QX::FileSystem fs(QX::FileSystem::Chain::Empty);
    fs.addReader(std::make_unique<OverstatingReader>());
    fs.registerFile("doc_xml", "/default/doc.xml");
    QX::XmlDataReader reader;
    // The same overstated size now passes through XmlDataReader, which must still parse the short
    // document that arrives.
    ASSERT_TRUE(reader.open("doc_xml", "default"));
    int32_t height = 0;
    EXPECT_TRUE(reader.readInt("Height", &height));
    EXPECT_EQ(height, 480);
}

}  // namespace
