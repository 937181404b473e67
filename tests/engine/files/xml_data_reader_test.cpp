// Settings documents: the reader table's missing-data rules, the rectangle and colour forms,
// arrays up to the first gap, arrays inside arrays, the cursor after an early break, parse failures and
// the blocks.
#include "files/xml_data_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "files/xml_cached_files_manager.h"

namespace {

// Each test hands a document to open(), which stores it in an in-memory file and loads it into the
// shared reader, whose cursor then stands on the root element. The reads look up named children of
// the cursor or, with readCurrentString, the cursor's own value. ArrayIterator moves that same
// cursor from item to item, so most array tests check that it is back on the array element
// afterwards. goToParent() then leads back to the root, which the next lookup by name depends on.
// The last tests turn to failed opens, the count of buffer bytes in use and the document cache.
class XmlDataReaderTest : public ::testing::Test {
protected:
    // The file has to be in mem before reader.open asks for its name. A failing ASSERT_TRUE
    // returns from this helper only, and it needs the helper to return void.
    void open(const std::string& document) {
        mem.addFile("doc_xml", document);
        ASSERT_TRUE(reader.open("doc_xml", "default"));
    }
    // Declared before the reader, so it is built first and destroyed last.
    QXTest::MemoryFileSystem mem;
    QX::XmlDataReader reader;
};

TEST_F(XmlDataReaderTest, ScalarsAndTheirMissingData) {
    // The values go past plain cases on purpose: a blank before and letters after the number in I,
    // and two numbers outside the 32-bit range.
    open(
        "<root><S v='text'/><I v=' 42abc'/><F v='2.5'/><B v='yes'/><Big v='3000000000'/><Neg v='-3000000000'/>"
        "<Empty/></root>");
    std::string s = "old";
    int32_t i = 7;
    float f = 7;
    bool b = true;
    EXPECT_TRUE(reader.readString("S", &s));
    EXPECT_EQ(s, "text");
    // The leading blank is skipped and parsing stops at the first letter, so ' 42abc' reads as 42
    // and still counts as success.
    EXPECT_TRUE(reader.readInt("I", &i));
    EXPECT_EQ(i, 42);
    // Passes the name as a std::string where the other reads pass a literal. Cut to 32 bits
    // instead of clamped, 3000000000 would come out as -1294967296.
    EXPECT_TRUE(reader.readInt(std::string("Big"), &i));
    EXPECT_EQ(i, 2147483647);  // clamped as a 32-bit strtol does
    EXPECT_TRUE(reader.readInt("Neg", &i));
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would have
    // a wider type.
    EXPECT_EQ(i, -2147483647 - 1);
    EXPECT_TRUE(reader.readFloat("F", &f));
    // 2.5 has an exact binary form, so comparing with == is sound here.
    EXPECT_EQ(f, 2.5f);
    EXPECT_TRUE(reader.readBool("B", &b));
    EXPECT_TRUE(b);

    // An element without "v": the neutral value, result true.
    s = "old", i = 7, f = 7, b = true;
    // The variables were just set to other values, so the neutral ones checked below show that the
    // reader wrote to them and did not leave them alone.
    EXPECT_TRUE(reader.readString("Empty", &s));
    EXPECT_TRUE(reader.readInt("Empty", &i));
    EXPECT_TRUE(reader.readFloat("Empty", &f));
    EXPECT_TRUE(reader.readBool("Empty", &b));
    EXPECT_EQ(s, "");
    EXPECT_EQ(i, 0);
    EXPECT_EQ(f, 0.0f);
    EXPECT_FALSE(b);

    // A missing element: the neutral value, result false.
    s = "old", i = 7, f = 7, b = true;
    // The values written are the same as for an element without "v"; only the result tells the two
    // cases apart.
    EXPECT_FALSE(reader.readString("None", &s));
    EXPECT_FALSE(reader.readInt("None", &i));
    EXPECT_FALSE(reader.readFloat("None", &f));
    EXPECT_FALSE(reader.readBool("None", &b));
    EXPECT_EQ(s, "");
    EXPECT_EQ(i, 0);
    EXPECT_EQ(f, 0.0f);
    EXPECT_FALSE(b);

    // "I" exists and was read above, so the false comes from the null destination alone.
    EXPECT_FALSE(reader.readInt("I", nullptr));
}

TEST_F(XmlDataReaderTest, TruthValues) {
    // The first five values are the true ones. The last has a blank before the 1 and is false:
    // readBool does not skip it, though readInt skips the one in ' 42abc'.
    open(
        "<root><a v='1'/><b v='true'/><c v='True'/><d v='y'/><e v='Yes'/>"
        "<f v='no'/><g v='0'/><h v=''/><i v='false'/><j v=' 1'/></root>");
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        // Starts as the opposite of what is expected, here and in the loop below, so a read that
        // wrote nothing would fail.
        bool value = false;
        EXPECT_TRUE(reader.readBool(name, &value));
        EXPECT_TRUE(value) << name;
    }
    for (const char* name : {"f", "g", "h", "i", "j"}) {
        bool value = true;
        // The result says that the element was found, not what its value is: it is true for 'no'
        // and for the empty value of "h" as well.
        EXPECT_TRUE(reader.readBool(name, &value));
        EXPECT_FALSE(value) << name;
    }
}

TEST_F(XmlDataReaderTest, VectorsRectanglesAndColours) {
    open(
        "<root><V v0='1.5' v1='-2'/><HalfV v0='3'/><R v0='10' v1='20' v2='30' v3='40'/>"
        "<C r='255' g='128' b='1' a='64'/><NoAlpha r='1' g='2' b='3'/><Wrap r='256' g='-1' b='300' a='255'/></root>");
    QX::Vector2f v;
    EXPECT_TRUE(reader.readVector2("V", &v));
    EXPECT_EQ(v, QX::Vector2f(1.5f, -2));
    // HalfV has no v1, so y becomes 0. The -2 left in v by the read before must be overwritten.
    EXPECT_TRUE(reader.readVector2("HalfV", &v));
    EXPECT_EQ(v, QX::Vector2f(3, 0));
    v = QX::Vector2f(5, 5);
    EXPECT_FALSE(reader.readVector2("None", &v));
    EXPECT_EQ(v, QX::Vector2f());

    QX::Rect r;
    EXPECT_TRUE(reader.readRect("R", &r));
    // The attributes run top, left, bottom, right: v0=10 is the top, v1=20 the left, v2=30 the
    // bottom and v3=40 the right.
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 30);
    EXPECT_FALSE(reader.readRect("None", &r));
    // r still held the values of "R", so a missing element resets the rectangle instead of keeping
    // it.
    EXPECT_EQ(r, QX::Rect());

    QX::Color c;
    EXPECT_TRUE(reader.readColor("C", &c));
    // Packed with alpha in the highest byte, then red, green and blue: 64 is 0x40, 255 is 0xFF,
    // 128 is 0x80 and 1 is 0x01.
    EXPECT_EQ(c.value, 0x40FF8001u);
    EXPECT_TRUE(reader.readColor("NoAlpha", &c));
    EXPECT_EQ(c.value, 0x00010203u);  // alpha 0, not 255
    EXPECT_TRUE(reader.readColor("Wrap", &c));
    // Each channel keeps its low eight bits and is not clamped: 256 becomes 0x00, -1 becomes 0xFF
    // and 300 becomes 300 - 256 = 44, which is 0x2C.
    EXPECT_EQ(c.value, 0xFF00FF2Cu);
    EXPECT_FALSE(reader.readColor("None", &c));
    EXPECT_EQ(c.value, 0xFFFFFFFFu);  // opaque white
}

TEST_F(XmlDataReaderTest, SectionsAndTheCursor) {
    open("<root v='top'><EventSoundPlayer><volume v='3'/></EventSoundPlayer></root>");
    std::string s;
    // After open() the cursor is on the root element, so this reads the root's own "v".
    EXPECT_TRUE(reader.readCurrentString(&s));
    EXPECT_EQ(s, "top");
    // Entering a section is a plain assignment to the cursor; later reads by name search the
    // children of that section.
    reader.cursor = reader.cursor.child("EventSoundPlayer");
    int32_t volume = 0;
    EXPECT_TRUE(reader.readInt("volume", &volume));
    EXPECT_EQ(volume, 3);
    reader.goToParent();
    EXPECT_STREQ(reader.cursor.name(), "root");
    reader.cursor = pugi::xml_node();
    // With a null cursor there is no parent to go to, and the cursor stays null.
    reader.goToParent();
    EXPECT_FALSE(reader.cursor);
    EXPECT_FALSE(reader.readCurrentString(&s));
    // s held "top" until now, so a failed read clears the string here too.
    EXPECT_EQ(s, "");
}

// Expects the cursor on the parent of the array and leaves it there, so calls can follow one
// another.
int countItems(QX::XmlDataReader& reader, const char* array) {
    reader.cursor = reader.cursor.child(array);
    int n = 0;
    // begin() takes the element under the cursor as the array, which is why the cursor is moved to
    // it first.
    for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end();
         ++it) {
        EXPECT_EQ(it.index(), n);
        ++n;
    }
    EXPECT_STREQ(reader.cursor.name(), array);  // back on the array element at the end
    reader.goToParent();
    return n;
}

TEST_F(XmlDataReaderTest, ArraysEndAtTheFirstGap) {
    open(
        "<root><Gap><v0 v='a'/><x/><v1 v='b'/><v3 v='d'/></Gap><Late><v1/><v2/></Late><None/>"
        "<Items><v1 v='second'/><other/><v0 v='first'/><v2><name v='third'/></v2></Items></root>");
    // "Gap" has v0 and v1 but no v2, so v3 is not reached; the foreign <x/> between them does not
    // count as a gap. "Late" has no v0 and ends before its first item.
    EXPECT_EQ(countItems(reader, "Gap"), 2);
    EXPECT_EQ(countItems(reader, "Late"), 0);
    EXPECT_EQ(countItems(reader, "None"), 0);

    // Items are looked up by name, whatever their order; each item's fields are read at the cursor.
    reader.cursor = reader.cursor.child("Items");
    std::vector<std::string> values;
    for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end();
         ++it) {
        std::string v;
        // v0 and v1 carry their text in their own "v", while v2 keeps it in a <name> child. The
        // second read finds that child because the cursor is on the item during the loop body.
        if (!reader.readCurrentString(&v) || v.empty()) reader.readString("name", &v);
        values.push_back(v);
    }
    EXPECT_EQ(values, (std::vector<std::string>{"first", "second", "third"}));
}

// Long arrays are walked through an index of their elements: the same items as a search by name, in
// any order, the first of a repeated name, names that only look like an index ("v01", "v-1") left
// out, and the walk ending at the first gap.
TEST_F(XmlDataReaderTest, LongArraysWalkTheSameItemsAsShortOnes) {
    // Items are written from v39 down to v0, so a walk in document order would give them
    // backwards.
    std::string items;
    for (int i = 39; i >= 0; --i) {
        items += "<v" + std::to_string(i) + " v='" + std::to_string(i) + "'/>";
        // Placed right after v20, this second v18 comes before the regular one in the document, so
        // "again" is the value expected for index 18. Reading "v017" as a number would make it a
        // rival of v17.
        if (i == 20) items += "<v017 v='no'/><v-1 v='no'/><v18 v='again'/>text";
    }
    // "Gap" adds v41 without a v40, so both arrays must give the same 40 items.
    open("<root><Long>" + items + "</Long><Gap>" + items + "<v41 v='x'/></Gap></root>");
    for (const char* array : {"Long", "Gap"}) {
        reader.cursor = reader.cursor.child(array);
        std::vector<std::string> values;
        for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end();
             ++it) {
            std::string v;
            reader.readCurrentString(&v);
            values.push_back(v);
        }
        // Fatal on a mismatch, because the loop below indexes the vector up to 39.
        ASSERT_EQ(values.size(), 40u) << array;
        for (int i = 0; i < 40; ++i) EXPECT_EQ(values[static_cast<size_t>(i)], i == 18 ? "again" : std::to_string(i));
        EXPECT_STREQ(reader.cursor.name(), array);
        // Back to the root, where the next array is looked up.
        reader.goToParent();
    }
}

// An array whose items are arrays (lists of number lists, of name lists): each inner walk reads its own
// item's list up to its own gap, leaves the cursor on that item, and the outer walk goes on from there;
// an inner walk left early, an empty inner list and long lists on both levels do the same.
TEST_F(XmlDataReaderTest, ArraysOfArraysWalkEachInnerListFromItsOwnItem) {
    std::string longInner;
    for (int i = 0; i < 20; ++i) longInner += "<v" + std::to_string(i) + " v='" + std::to_string(i) + "'/>";
    // The first five outer items differ in shape: a plain list, a list with v1 missing, a scalar
    // without children, a list that starts at v1, and the long list of 20.
    std::string outer =
        "<v0><v0 v='0'/><v1 v='1'/><v2 v='2'/></v0>"
        "<v1><v0 v='2'/><v2 v='gap'/></v1>"
        "<v2 v='scalar'/>"
        "<v3><v1 v='late'/></v3>"
        "<v4>" + longInner + "</v4>";
    // Thirteen more items with one value each, such as "105" in v5, bring the outer array to 18
    // and let a list read from the wrong item show.
    for (int i = 5; i < 18; ++i)
        outer += "<v" + std::to_string(i) + "><v0 v='" + std::to_string(100 + i) + "'/></v" + std::to_string(i) + ">";
    open("<root><Lists>" + outer + "</Lists><after v='kept'/></root>");
    reader.cursor = reader.cursor.child("Lists");
    std::vector<std::vector<std::string>> lists;
    for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end();
         ++it) {
        // Kept before the inner walk starts, since that walk moves the same cursor.
        const std::string item = reader.cursor.name();
        std::vector<std::string> values;
        for (auto in = QX::XmlDataReader::ArrayIterator::begin(reader); in != QX::XmlDataReader::ArrayIterator::end();
             ++in) {
            std::string v;
            reader.readCurrentString(&v);
            values.push_back(v);
            // The value is stored before the break, so item 4 yields indices 0 to 17, which is 18
            // of its 20 values.
            if (it.index() == 4 && in.index() == 17) break;  // left early: the cursor comes back all the same
        }
        EXPECT_EQ(reader.cursor.name(), item) << "inner walk of item " << it.index();
        lists.push_back(values);
    }
    EXPECT_STREQ(reader.cursor.name(), "Lists");
    ASSERT_EQ(lists.size(), 18u);
    EXPECT_EQ(lists[0], (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(lists[1], (std::vector<std::string>{"2"}));
    EXPECT_TRUE(lists[2].empty());
    EXPECT_TRUE(lists[3].empty());
    ASSERT_EQ(lists[4].size(), 18u);
    EXPECT_EQ(lists[4].back(), "17");
    for (size_t i = 5; i < 18; ++i) EXPECT_EQ(lists[i], (std::vector<std::string>{std::to_string(100 + i)}));
    // Works only if the cursor really is on "Lists": one step up must reach the root, where
    // <after> is a child.
    reader.goToParent();
    std::string after;
    EXPECT_TRUE(reader.readString("after", &after));
    EXPECT_EQ(after, "kept");
}

TEST_F(XmlDataReaderTest, AnEarlyBreakRestoresTheCursor) {
    open("<root><A><v0/><v1/><v2/></A></root>");
    reader.cursor = reader.cursor.child("A");
    for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end();
         ++it) {
        if (it.index() == 1) {
            EXPECT_STREQ(reader.cursor.name(), "v1");
            break;
        }
    }
    // After the break nothing runs on the iterator but its destructor at the end of the loop's
    // scope, so that is what puts the cursor back.
    EXPECT_STREQ(reader.cursor.name(), "A");
}

// An item may hold a value of its own and an array of its own: walking the inner array from the item
// leaves the cursor on the item, so the outer walk goes on from there. Inner arrays of their own
// lengths (empty, short, long enough to be indexed, cut by a gap, left by a break) do not change
// which outer items are walked, also when the outer array is itself long.
TEST_F(XmlDataReaderTest, ArraysInsideArraysWalkEachItemsOwnItems) {
    // Builds count items in descending order with values from + k: inner(3, 10) gives v2='12',
    // v1='11', v0='10'. A count of 0 gives an empty string.
    auto inner = [](int count, int from = 0) {
        std::string xml;
        for (int k = count - 1; k >= 0; --k)
            xml += "<v" + std::to_string(k) + " v='" + std::to_string(from + k) + "'/>";
        return xml;
    };
    std::string outer;
    for (int i = 0; i < 20; ++i) {
        std::string items;
        // The remainder of i by 4 picks the inner list: 0 none, 1 three items, 2 eighteen, 3 two
        // items and then a v3 that the missing v2 cuts off.
        if (i % 4 == 1) items = inner(3, 10 * i);
        if (i % 4 == 2) items = inner(18, 10 * i);
        if (i % 4 == 3) items = inner(2, 10 * i) + "<v3 v='after a gap'/>";
        // Each outer item carries a value in its own "v" as well as the inner items.
        outer += "<v" + std::to_string(i) + " v='" + std::to_string(i) + "'>" + items + "</v" + std::to_string(i) + ">";
    }
    open("<root><Short><v0 v='1'><v0 v='b'/><v1 v='c'/><v2 v='a'/></v0><v1 v='0'><v0 v='a'/></v1></Short><Long>" +
         outer + "</Long><After v='kept'/></root>");

    struct Read {
        std::string own;
        std::vector<std::string> items;
    };
    // Walks the named array from the root and returns to the root. breakAt is the inner index at
    // which to leave; indices start at 0, so -2 never matches and the inner walks run to their
    // end.
    auto walk = [&](const char* array, int breakAt) {
        std::vector<Read> read;
        reader.cursor = reader.cursor.child(array);
        for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end();
             ++it) {
            Read r;
            // Read before the inner walk begins, while the cursor is on the outer item.
            reader.readCurrentString(&r.own);
            const std::string itemName = reader.cursor.name();
            for (auto in = QX::XmlDataReader::ArrayIterator::begin(reader);
                 in != QX::XmlDataReader::ArrayIterator::end(); ++in) {
                // Leaves before reading, so a breakAt of 1 keeps just the item at index 0.
                if (in.index() == breakAt) break;
                std::string v;
                reader.readCurrentString(&v);
                r.items.push_back(v);
            }
            EXPECT_EQ(reader.cursor.name(), itemName);  // back on the outer item
            read.push_back(r);
        }
        EXPECT_STREQ(reader.cursor.name(), array);
        reader.goToParent();
        return read;
    };

    const std::vector<Read> paths = walk("Short", -2);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].own, "1");
    // Index order decides, not the order of the values.
    EXPECT_EQ(paths[0].items, (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(paths[1].own, "0");
    EXPECT_EQ(paths[1].items, (std::vector<std::string>{"a"}));

    for (const int breakAt : {-2, 1}) {
        SCOPED_TRACE(breakAt);
        const std::vector<Read> read = walk("Long", breakAt);
        ASSERT_EQ(read.size(), 20u);
        for (int i = 0; i < 20; ++i) {
            const Read& r = read[static_cast<size_t>(i)];
            EXPECT_EQ(r.own, std::to_string(i));
            const int lengths[] = {0, 3, 18, 2};
            size_t expected = static_cast<size_t>(lengths[i % 4]);
            // With breakAt 1 the lengths 0, 3, 18 and 2 become 0, 1, 1 and 1.
            if (breakAt >= 0) expected = std::min(expected, static_cast<size_t>(breakAt));
            ASSERT_EQ(r.items.size(), expected) << i;
            // For i = 7 the full walk gives "70" and "71"; the item after the gap must not turn
            // up.
            for (size_t k = 0; k < expected; ++k) EXPECT_EQ(r.items[k], std::to_string(10 * i + static_cast<int>(k)));
        }
    }
    std::string after;
    // Three walks have run by now; finding this child of the root shows that each left the cursor
    // where it began.
    EXPECT_TRUE(reader.readString("After", &after));
    EXPECT_EQ(after, "kept");
}

TEST_F(XmlDataReaderTest, OpeningFailuresAndParseErrors) {
    EXPECT_FALSE(reader.open("missing_xml", "default"));
    mem.addFile("noroot_xml", "<settings/>");
    EXPECT_TRUE(reader.open("noroot_xml", "default"));
    // The document parses, so open succeeds, but its top element is not named "root" and the
    // cursor is null.
    EXPECT_FALSE(reader.cursor);

    // Created before the failing open so that it catches what is logged there.
    QXTest::LogCapture log;
    mem.addFile("bad_xml", "<root><unclosed></root>");
    // A document that does not parse raises the test build's assertion, unlike a missing file,
    // which just gives false.
    EXPECT_THROW(reader.open("bad_xml", "default"), QXTest::AssertionFailure);
    EXPECT_TRUE(log.contains("Failed to parse XML file: bad_xml"));
    EXPECT_TRUE(log.contains("Error description: "));
    // The reader had "noroot_xml" open before, so neither that block nor the one of the failed
    // parse may remain counted.
    EXPECT_EQ(QX::XmlDataReader::bufferBytesInUse(), 0u);
}

TEST_F(XmlDataReaderTest, BlocksReturnWithoutCloseAndLargeDocumentsFail) {
    mem.addFile("doc_xml", "<root><a v='1'/></root>");
    for (int i = 0; i < 200; ++i) {
        QX::XmlDataReader local;
        // No close() follows: the destructor at the end of each round has to give the block back.
        ASSERT_TRUE(local.open("doc_xml", "default"));
    }
    EXPECT_EQ(QX::XmlDataReader::bufferBytesInUse(), 0u);

    ASSERT_TRUE(reader.open("doc_xml", "default"));
    EXPECT_GT(QX::XmlDataReader::bufferBytesInUse(), 0u);
    ASSERT_TRUE(reader.open("doc_xml", "default"));  // a second open drops the first block
    // Equal to the length of one document, so the first block is gone and no padding is counted.
    EXPECT_EQ(QX::XmlDataReader::bufferBytesInUse(), std::string("<root><a v='1'/></root>").size());
    reader.close();
    EXPECT_EQ(QX::XmlDataReader::bufferBytesInUse(), 0u);

    // The text stays well formed while it grows past kMaxDocumentSize, so its size is the sole
    // reason for the failure below.
    std::string big = "<root>";
    while (big.size() <= QX::XmlDataReader::kMaxDocumentSize) big += "<field v='0123456789'/>";
    big += "</root>";
    mem.addFile("big_xml", big);
    EXPECT_THROW(reader.open("big_xml", "default"), QXTest::AssertionFailure);
    EXPECT_EQ(QX::XmlDataReader::bufferBytesInUse(), 0u);
}

TEST(XmlDataReader, ShortReadsParseOnlyWhatWasRead) {
    // A file that reports more bytes than it delivers.
    class ShortFile : public QX::File {
    public:
        int32_t read(void* destination, int32_t count) override {
            const std::string text = "<root><a v='5'/></root>";
            // Delivers the whole text once and 0 from then on. A count too small for the text also
            // gives 0 instead of a part.
            if (mDone || count < static_cast<int32_t>(text.size())) return 0;
            mDone = true;
            std::memcpy(destination, text.data(), text.size());
            return static_cast<int32_t>(text.size());
        }
        int close() override { return 0; }
        // States 4096 bytes, though read() delivers 23. The other 4073 must not reach the parser.
        uint32_t size() override { return 4096; }
        int32_t tell() override { return 0; }
        bool open(const std::string&) override { return true; }

    private:
        bool mDone = false;
    };
    class ShortReader : public QX::FileReader {
    public:
        std::unique_ptr<QX::File> open(const std::string&) override { return std::make_unique<ShortFile>(); }
    };
    QX::FileSystem fs(QX::FileSystem::Chain::Empty);
    // reader.open is handed no file system, so fs has to be set up, and stay alive, before the
    // document is opened.
    fs.addReader(std::make_unique<ShortReader>());
    fs.registerFile("short_xml", "/short.xml");
    QX::XmlDataReader reader;
    ASSERT_TRUE(reader.open("short_xml", "default"));
    int32_t a = 0;
    EXPECT_TRUE(reader.readInt("a", &a));
    EXPECT_EQ(a, 5);
}

TEST(XmlCachedFilesManager, StartsEmptyAndOwnsWhatItHolds) {
    QX::XmlCachedFilesManager cache;
    // The object on the stack is itself the instance; nothing is created on request.
    EXPECT_EQ(QX::XmlCachedFilesManager::instancePtr(), &cache);
    EXPECT_EQ(cache.getDocument("views_xml"), nullptr);
    auto document = std::make_unique<pugi::xml_document>();
    // Taken before the move below, which leaves the unique_ptr empty.
    pugi::xml_document* raw = document.get();
    cache.addDocument("views_xml", "default", std::move(document));
    // The same address comes back, so the cache holds the very object it was given.
    EXPECT_EQ(cache.getDocument("views_xml", "default"), raw);
    // A document is kept per language, and asking for another one does not fall back to "default".
    EXPECT_EQ(cache.getDocument("views_xml", "en"), nullptr);
    EXPECT_EQ(cache.size(), 1u);
}

}  // namespace
