// The description-table host: loading, the cursor and its two fatal misuses, the typed readers and
// their neutral values, rectangle references, walks over entries, the error report and the shared
// random generator.
#include "script/lua_script_2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/random.h"
#include "script/lua_libraries.h"
#include "support/lua_chunks.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"

namespace {

// Runs Lua source through a LuaScript and checks what the C++ side reads back. Scripts live in an
// in-memory file system, and load() stores a source there and runs it in the fixture's one state,
// so globals from an earlier load stay visible. Reading happens relative to a cursor: at depth 0
// names are globals, openTable and enterTable go one table deeper, and closeTable comes back. An
// open table occupies a stack slot, so the repeated stackSize() and depth() checks show that a
// reader or walk put everything back.
class LuaScriptTest : public ::testing::Test {
protected:
    // Loads the source as script "s" and returns the host's result.
    bool load(const std::string& source) {
        // Every call reuses the name "s", so a later load must see the new source and not the
        // earlier one.
        mem.addFile("s", source);
        return script.loadScript("s", "default");
    }

    // Declared before script, so the files are created first and outlive the host.
    QXTest::MemoryFileSystem mem;
    QX::LuaScript script;
};

TEST_F(LuaScriptTest, LoadsTextRefusesPrecompiledChunksAndReportsFailures) {
    QXTest::LogCapture log;
    EXPECT_TRUE(load("value = 7"));
    std::string text;
    EXPECT_TRUE(script.readString("value", text));
    EXPECT_EQ(text, "7");

    EXPECT_FALSE(script.loadScript("missing", "default"));
    EXPECT_FALSE(load("this is not lua"));
    EXPECT_TRUE(log.contains("[***LUA ERROR***]"));

    // Source text only: a precompiled chunk, even a sound one, does not load.
    const std::string good = QXTest::compileLuaChunk("compiled = 'yes'");
    // Precompiled Lua chunks begin with the escape byte 0x1B, which confirms that the fixture
    // really is one before its refusal is tested.
    ASSERT_EQ(static_cast<unsigned char>(good[0]), 0x1B);
    mem.addFile("good", good);
    // Cleared so that the message checked below can only come from this load.
    log.clear();
    EXPECT_FALSE(script.loadScript("good", "default"));
    // The global was never set, so the refused chunk did not run either.
    EXPECT_FALSE(script.readString("compiled", text));
    EXPECT_TRUE(log.contains("[***LUA ERROR***]: good: precompiled chunks are not loaded"));

    // A chunk that loads but fails when run is a failure too.
    log.clear();
    // The error is raised inside a nested call, so unwinding has more than one frame to remove
    // before the stack check at the end.
    EXPECT_FALSE(load("local function inner() error('boom') end inner()"));
    EXPECT_FALSE(load("error('boom')"));
    EXPECT_TRUE(log.contains("boom"));
    EXPECT_TRUE(log.contains("[*** LUA CALLSTACK BEGIN***]"));
    EXPECT_TRUE(log.contains("[*** LUA CALLSTACK END***]"));
    EXPECT_TRUE(log.contains("global | error"));  // the failing frames, reported while they exist
    EXPECT_EQ(script.stackSize(), 0);
}

TEST_F(LuaScriptTest, TextStopsAtTheFirstZeroByte) {
    // The length 29 covers the zero byte and the error call after it; if the loader went past the
    // zero, the call would run and the load would fail.
    EXPECT_TRUE(load(std::string("a = 1\0error('after the zero')", 29)));
    // The bytes after the zero are not valid Lua, so here reading on would already fail at
    // parsing.
    EXPECT_TRUE(load(std::string("b = 2\0\xff\xfe", 8)));
}

TEST_F(LuaScriptTest, MissingValuesLeaveTheStackAsItWas) {
    ASSERT_TRUE(load("t = { n = 1 }  s = 'x'"));
    std::string text = "old";
    EXPECT_FALSE(script.readString("nothing", text));
    // A failed read clears the output and does not keep the old text.
    EXPECT_EQ(text, "");
    EXPECT_EQ(script.stackSize(), 0);
    EXPECT_FALSE(script.openTable("nothing"));
    // The name exists but holds a string, which is refused like a missing name.
    EXPECT_FALSE(script.openTable("s"));
    EXPECT_EQ(script.stackSize(), 0);
    EXPECT_EQ(script.depth(), 0);
    ASSERT_TRUE(script.openTable("t"));
    EXPECT_EQ(script.depth(), 1);
    EXPECT_FALSE(script.readString("missing", text));
    // The one slot left belongs to the open table t; the failed read added nothing.
    EXPECT_EQ(script.stackSize(), 1);
    script.closeTable();
    EXPECT_EQ(script.stackSize(), 0);
}

TEST_F(LuaScriptTest, CursorMisuseFailsWithItsTexts) {
    ASSERT_TRUE(load("t = {}"));
    ASSERT_TRUE(script.openTable("t"));
    script.closeTable();
    try {
        // Depth is already 0 here, so there is no table left to close. In tests the assertion
        // arrives as a thrown AssertionFailure, and its Russian text says that closeTable() was
        // called too many times.
        script.closeTable();
        FAIL() << "no assertion";
    } catch (const QXTest::AssertionFailure& failure) {
        EXPECT_EQ(failure.name, "QX");
        EXPECT_EQ(failure.description, "LuaScript::closeTable() вызван излишнее кол-во раз");
    }
    try {
        // enterTable() goes into the entry at the current position, which does not exist at depth
        // 0; the text says that the current table cannot be read from the global space.
        script.enterTable();
        FAIL() << "no assertion";
    } catch (const QXTest::AssertionFailure& failure) {
        EXPECT_EQ(failure.description, "Невозможно читать текущую таблицу из глобального пространства.");
    }
}

TEST_F(LuaScriptTest, TruthValuesAreNumbers) {
    ASSERT_TRUE(load("two = 2  one = '1'  yes = true  no = false  zero = 0  half = 0.5"));
    struct Case {
        const char* name;
        bool value;
        bool result;
    };
    // Only numbers and numeric strings are readable as truth values. Lua's own true and false are
    // refused and give false, while 0.5 is read successfully and still counts as false.
    for (const Case& c :
         {Case{"two", true, true}, Case{"one", true, true}, Case{"yes", false, false}, Case{"no", false, false},
          Case{"zero", false, true}, Case{"half", false, true}, Case{"missing", false, false}}) {
        // Starts as the opposite of the expected value, so the check fails if the reader leaves
        // its output untouched, even when it returns false.
        bool value = !c.value;
        EXPECT_EQ(script.readBool(c.name, value), c.result) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
    EXPECT_EQ(script.stackSize(), 0);
}

TEST_F(LuaScriptTest, ColoursKeepTheLowEightBits) {
    ASSERT_TRUE(load("c = {255, 128, 0, 300}  neg = {-1, 0, 0, 255}  short = {1, 2, 3}  word = {1, 2, 'x', 4}"));
    QX::Color color;
    EXPECT_TRUE(script.readColor("c", color));
    // The order in the table is red, green, blue, alpha, while alpha is the top byte of the value.
    // 300 keeps 300 - 256 = 44, or 0x2C, beside FF, 80 and 00.
    EXPECT_EQ(color.value, 0x2CFF8000u);  // alpha 44
    EXPECT_TRUE(script.readColor("neg", color));
    // The low eight bits of -1 are 0xFF, so red is full.
    EXPECT_EQ(color.value, 0xFFFF0000u);
    for (const char* name : {"short", "word", "missing"}) {
        // A non-zero start shows that a failed read sets the colour to zero.
        color = QX::Color(0x12345678u);
        EXPECT_FALSE(script.readColor(name, color)) << name;
        EXPECT_EQ(color.value, 0u) << name;
    }
    EXPECT_EQ(script.stackSize(), 0);
}

TEST_F(LuaScriptTest, RectanglesDirectAndByReference) {
    // A reference names a script, a global in it and a resource group. far is itself a reference,
    // so ref2 needs two steps to reach shared.
    mem.addFile("rects", "shared = {1, 2, 3, 4}  far = {'rects', 'shared', 'default'}");
    // a and b point at each other, so following them never meets four numbers.
    mem.addFile("loop", "a = {'loop', 'b', 'default'}  b = {'loop', 'a', 'default'}");
    ASSERT_TRUE(
        load("r = {10, '20', 30.5, 40}  ref = {'rects', 'shared', 'default'}  ref2 = {'rects', 'far', 'default'}"
             "  gone = {'nothing', 'x', 'default'}  cycle = {'loop', 'a', 'default'}  bad = {1, 2}"));
    QX::Rect rect;
    EXPECT_TRUE(script.readRect("r", rect));
    EXPECT_EQ(rect, QX::Rect(10, 20, 30.5f, 40));
    EXPECT_TRUE(script.readRect("ref", rect));
    EXPECT_EQ(rect, QX::Rect(1, 2, 3, 4));
    EXPECT_TRUE(script.readRect("ref2", rect));
    EXPECT_EQ(rect, QX::Rect(1, 2, 3, 4));
    // A reference to a missing script still counts as read, with a zero rectangle.
    EXPECT_TRUE(script.readRect("gone", rect));
    EXPECT_EQ(rect, QX::Rect());
    // A cycle ends at the depth limit.
    EXPECT_TRUE(script.readRect("cycle", rect));
    EXPECT_EQ(rect, QX::Rect());
    // Filled again, because the rectangle is already zero here and a reader that left it alone
    // would pass the check.
    rect = QX::Rect(9, 9, 9, 9);
    EXPECT_FALSE(script.readRect("bad", rect));
    EXPECT_EQ(rect, QX::Rect());
    EXPECT_EQ(script.stackSize(), 0);
}

TEST_F(LuaScriptTest, TopOfStackReaders) {
    ASSERT_TRUE(load("neg = -1  big = 5e9  nan = 0/0  f = '2.5'  t = {}"));
    uint32_t u = 0;
    int32_t i = 0;
    float f = 0;
    std::string s;
    // pushField puts the value on the stack, the readTop readers look at it without removing it,
    // and pop() takes it off, so one pushed value can be read as several types.
    script.pushField("neg");
    EXPECT_TRUE(script.readTopUnsigned(u));
    EXPECT_EQ(u, std::numeric_limits<uint32_t>::max());
    EXPECT_TRUE(script.readTopInt(i));
    EXPECT_EQ(i, -1);
    script.pop();
    script.pushField("big");
    EXPECT_TRUE(script.readTopUnsigned(u));
    // 5000000000 - 4294967296 = 705032704.
    EXPECT_EQ(u, static_cast<uint32_t>(5000000000ull));  // the low 32 bits
    EXPECT_TRUE(script.readTopInt(i));
    EXPECT_EQ(i, 0);  // out of range for 32 bits
    script.pop();
    script.pushField("nan");
    // Not-a-number still counts as a readable number, but gives 0 as an integer.
    EXPECT_TRUE(script.readTopInt(i));
    EXPECT_EQ(i, 0);
    script.pop();
    script.pushField("f");
    EXPECT_TRUE(script.readTopFloat(f));
    EXPECT_FLOAT_EQ(f, 2.5f);
    EXPECT_TRUE(script.readTopString(s));
    EXPECT_EQ(s, "2.5");
    script.pop();
    script.pushField("t");
    EXPECT_FALSE(script.readTopFloat(f));
    // f held 2.5 from the step before, so the failed read has written the zero.
    EXPECT_EQ(f, 0.0f);
    EXPECT_FALSE(script.readTopString(s));
    EXPECT_EQ(script.stackSize(), 1);  // the readers leave the value
    script.pop();
}

TEST_F(LuaScriptTest, TraversalWalksAnArrayInIndexOrder) {
    ASSERT_TRUE(load("list = { {n = 'a'}, {n = 'b'}, {n = 'c'}, {n = 'd'}, {n = 'e'} }"));
    ASSERT_TRUE(script.openTable("list"));
    std::vector<std::string> names;
    // The walk puts each entry on top of the stack, and enterTable() makes it the current table so
    // that its fields can be read by name. Returning true asks for the next entry, and the walk
    // returns true once it has passed them all.
    EXPECT_TRUE(script.forEachEntry([&] {
        EXPECT_TRUE(script.enterTable());
        std::string n;
        EXPECT_TRUE(script.readString("n", n));
        names.push_back(n);
        script.closeTable();
        return true;
    }));
    script.closeTable();
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(script.stackSize(), 0);
    EXPECT_EQ(script.depth(), 0);
}

TEST_F(LuaScriptTest, AWalkSurvivesVisitsThatMisuseTheCursor) {
    ASSERT_TRUE(load("list = { {1}, {2}, {3} }  globalsToo = 1"));
    ASSERT_TRUE(script.openTable("list"));
    // Left open, popped too far, or thrown out of: the next entry still comes, the stack is as it was.
    int visits = 0;
    EXPECT_TRUE(script.forEachEntry([&] {
        ++visits;
        EXPECT_TRUE(script.enterTable());
        EXPECT_TRUE(script.openTable("nothing") == false);
        // More pops than this visit has pushed values, so the walk has to restore the stack and
        // the depth itself before moving on.
        for (int i = 0; i < 4; ++i) script.pop();
        return true;
    }));
    EXPECT_EQ(visits, 3);
    EXPECT_EQ(script.depth(), 1);
    EXPECT_EQ(script.stackSize(), 1);
    // The exception reaches the caller, but only after the table entered in the visit has been
    // left, as the two checks below show.
    EXPECT_THROW(script.forEachEntry([&]() -> bool {
        script.enterTable();
        throw std::runtime_error("visit failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(script.depth(), 1);
    EXPECT_EQ(script.stackSize(), 1);
    // The table being walked cannot be closed from inside the walk.
    try {
        script.forEachEntry([&] {
            // No entry was entered, so this would close list under the running walk; it fails with
            // the same text as one closing too many.
            script.closeTable();
            return true;
        });
        FAIL() << "no assertion";
    } catch (const QXTest::AssertionFailure& failure) {
        EXPECT_EQ(failure.description, "LuaScript::closeTable() вызван излишнее кол-во раз");
    }
    EXPECT_EQ(script.depth(), 1);
    // Stopping early.
    visits = 0;
    // The first visit gives 1 < 2 and goes on, the second gives 2 < 2 and stops, so the walk
    // returns false after two visits.
    EXPECT_FALSE(script.forEachEntry([&] { return ++visits < 2; }));
    EXPECT_EQ(visits, 2);
    // list is still open after the refused closing and the stopped walk, so this closing is the
    // matching one.
    script.closeTable();
    EXPECT_EQ(script.stackSize(), 0);
    // At depth 0 the walk goes over the globals.
    bool sawGlobal = false;
    EXPECT_TRUE(script.forEachEntry([&] {
        int32_t value = 0;
        // globalsToo is the global with the value 1; entries that do not read as integers are
        // passed over.
        if (script.readTopInt(value) && value == 1) sawGlobal = true;
        return true;
    }));
    EXPECT_TRUE(sawGlobal);
    EXPECT_EQ(script.stackSize(), 0);
}

TEST_F(LuaScriptTest, FieldReadersByKind) {
    ASSERT_TRUE(load("n = -1  big = 5e9  f = '2.5'  v = {3, '4'}  bytes = 'a\\0b'  t = {}"));
    struct Case {
        const char* name;
        bool isInt;
        int32_t i;
        bool isUnsigned;
        uint32_t u;
        bool isFloat;
        float f;
    };
    // One value is put through three readers. 5e9 is out of range as int and gives 0, keeps its
    // low 32 bits as unsigned, and is exact as float (9765625 * 512). The string '2.5' is cut to 2
    // for both integer kinds.
    for (const Case& c : {Case{"n", true, -1, true, 0xFFFFFFFFu, true, -1.0f},
                          Case{"big", true, 0, true, static_cast<uint32_t>(5000000000ull), true, 5e9f},
                          Case{"f", true, 2, true, 2u, true, 2.5f}, Case{"t", false, 0, false, 0u, false, 0.0f},
                          Case{"missing", false, 0, false, 0u, false, 0.0f}}) {
        // 9 is not an expected result in any case, so each reader has to write its output, also
        // when it returns false.
        int32_t i = 9;
        uint32_t u = 9;
        float f = 9;
        EXPECT_EQ(script.readInt(c.name, i), c.isInt) << c.name;
        EXPECT_EQ(i, c.i) << c.name;
        EXPECT_EQ(script.readUnsigned(c.name, u), c.isUnsigned) << c.name;
        EXPECT_EQ(u, c.u) << c.name;
        EXPECT_EQ(script.readFloat(c.name, f), c.isFloat) << c.name;
        EXPECT_EQ(f, c.f) << c.name;
    }
    QX::Vector2f v;
    EXPECT_TRUE(script.readVector2("v", v));
    EXPECT_EQ(v, QX::Vector2f(3, 4));
    std::string text;
    EXPECT_TRUE(script.readBytes("bytes", text));
    // Unlike readString, readBytes keeps the zero byte and what follows it.
    EXPECT_EQ(text, std::string("a\0b", 3));
    EXPECT_TRUE(script.readString("bytes", text));
    EXPECT_EQ(text, "a");                       // text ends at its first zero
    EXPECT_FALSE(script.readBytes("n", text));  // a number is not bytes
    EXPECT_EQ(text, "");
    EXPECT_EQ(script.stackSize(), 0);
}

TEST_F(LuaScriptTest, PresenceOfAFieldWhateverItsKind) {
    ASSERT_TRUE(load("t = { no = false, yes = true, zero = 0, text = '', sub = {} }"));
    ASSERT_TRUE(script.openTable("t"));
    // Presence is separate from truth and type: false, 0 and an empty string are all there.
    for (const char* name : {"no", "yes", "zero", "text", "sub"}) EXPECT_TRUE(script.hasField(name)) << name;
    EXPECT_FALSE(script.hasField("missing"));
    script.closeTable();
    // With the table closed, the same question is asked of the globals.
    EXPECT_TRUE(script.hasField("t"));
    EXPECT_FALSE(script.hasField("u"));
    EXPECT_EQ(script.stackSize(), 0);
}

TEST_F(LuaScriptTest, IndexReadersAndFloatFields) {
    ASSERT_TRUE(load("t = {7.9, 'text', 300, {}}  five = {1, 2, 3, 4, '5'}  four = {1, 2, 3, 4}"));
    ASSERT_TRUE(script.openTable("t"));
    int32_t i = 0;
    std::string s;
    uint8_t b = 0;
    EXPECT_TRUE(script.readIntAt(1, i));
    // The fraction is dropped, so 7.9 becomes 7.
    EXPECT_EQ(i, 7);
    EXPECT_TRUE(script.readStringAt(2, s));
    EXPECT_EQ(s, "text");
    EXPECT_TRUE(script.readByteAt(3, b));
    // A byte keeps the low eight bits: 300 - 256 = 44.
    EXPECT_EQ(b, 44);
    EXPECT_FALSE(script.readIntAt(4, i));
    EXPECT_FALSE(script.readStringAt(4, s));
    script.closeTable();

    float v[5] = {};
    ASSERT_TRUE(script.openTable("five"));
    // Lua arrays count from 1, hence k + 1. The fifth element is the string '5', which is
    // converted like a number.
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(script.readFloatAt(k + 1, v[k])) << k;
    EXPECT_EQ(v[4], 5.0f);
    script.closeTable();
    ASSERT_TRUE(script.openTable("four"));
    // There is no fifth element, so the read fails instead of passing the end of the array.
    EXPECT_FALSE(script.readFloatAt(5, v[4]));
    script.closeTable();
    EXPECT_EQ(script.stackSize(), 0);
}

TEST_F(LuaScriptTest, FailingMetamethodsReadAsMissing) {
    ASSERT_TRUE(
        load("t = setmetatable({}, {__index = function() error('no') end})"
             "  d = setmetatable({}, {__index = {inherited = 'yes'}})"));
    ASSERT_TRUE(script.openTable("t"));
    std::string s;
    // Reading x calls the __index function, whose error must end in a plain false and not escape
    // to the caller.
    EXPECT_FALSE(script.readString("x", s));
    script.closeTable();
    ASSERT_TRUE(script.openTable("d"));
    // Field reads follow __index, so a value inherited from another table is found like the
    // table's own.
    EXPECT_TRUE(script.readString("inherited", s));
    EXPECT_EQ(s, "yes");
    script.closeTable();
    EXPECT_EQ(script.stackSize(), 0);
}

TEST_F(LuaScriptTest, LoadingTakesTextOnly) {
    mem.addFile("font", "Image = 'x'");
    mem.addFile("compiled", QXTest::compileLuaChunk("Image = 'y'"));
    EXPECT_TRUE(script.loadScript("font", "default"));
    // The refusal does not disturb the state: Image still has the value from font below.
    EXPECT_FALSE(script.loadScript("compiled", "default"));
    EXPECT_FALSE(script.loadScript("missing", "default"));
    std::string image;
    EXPECT_TRUE(script.readString("Image", image));
    EXPECT_EQ(image, "x");
}

TEST_F(LuaScriptTest, EveryStateSharesTheProgramsGenerator) {
    ASSERT_TRUE(
        load("math.randomseed(77) r1 = math.random(1000) r2 = math.random(5, 6) r3 = math.random()"
             "  p = package.path  c = package.cpath"));
    // The script has already made its draws, so seeding again with 77 replays the same sequence
    // here. The three draws are separate statements because their order must match r1, r2 and r3.
    QX::srand(77);
    const double d1 = static_cast<double>(QX::rand() % QX::kRandMax) / QX::kRandMax;
    const double d2 = static_cast<double>(QX::rand() % QX::kRandMax) / QX::kRandMax;
    const double d3 = static_cast<double>(QX::rand() % QX::kRandMax) / QX::kRandMax;
    double r = 0;
    EXPECT_TRUE(script.readNumber("r1", r));
    // The remainder is below kRandMax, so d1 is below 1 and the result stays within 1 to 1000; a
    // d1 of 0.25 would give 251.
    EXPECT_EQ(r, std::floor(d1 * 1000) + 1);
    EXPECT_TRUE(script.readNumber("r2", r));
    // The interval 5 to 6 holds two values, so d2 below 0.5 gives 5 and the rest gives 6.
    EXPECT_EQ(r, std::floor(d2 * 2) + 5);
    EXPECT_TRUE(script.readNumber("r3", r));
    EXPECT_EQ(r, d3);
    // Lua takes its search path from this environment variable when it is set, so the default is
    // checked only without it.
    if (!std::getenv("LUA_PATH")) {
        std::string path;
        EXPECT_TRUE(script.readString("p", path));
        EXPECT_EQ(path, QX::kLuaModulePath);
    }
    if (!std::getenv("LUA_CPATH")) {
        // Starts non-empty, so the empty result must come from the read.
        std::string cpath = "x";
        EXPECT_TRUE(script.readString("c", cpath));
        EXPECT_EQ(cpath, "");
    }
    EXPECT_FALSE(load("math.random(3, 1)"));  // an empty interval is a script error
}

TEST(LuaErrorReport, ListsEveryLevelOfTheCallStack) {
    QX::LuaScript script;
    QXTest::LogCapture log;
    // outer calls inner before the chunk's text defines it, which works because Lua looks globals
    // up when the call runs. Both frames are active when the error is raised.
    EXPECT_FALSE(script.runText("function outer() inner() end function inner() error('deep') end outer()", "=deep"));
    const std::vector<std::string> lines = log.lines();
    // ASSERT stops the test here, because the lines below index into the list.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_NE(lines[0].find("[***LUA ERROR***]: "), std::string::npos);
    EXPECT_NE(lines[0].find("deep"), std::string::npos);
    EXPECT_TRUE(log.contains("global | inner"));
    EXPECT_TRUE(log.contains("global | outer"));
    // The end marker is the last line, so nothing is logged after the report.
    EXPECT_EQ(lines.back(), "[*** LUA CALLSTACK END***]\n");
}

}  // namespace
