// The UI kit's Lua helpers: float elements and two-number vectors, which always leave the stack.
#include "script/script_table.h"

#include <gtest/gtest.h>

#include "script/lua_script_2.h"
#include "support/memory_file_reader.h"

namespace {

// A readVector2 that left one value behind per call would give a non-zero stack size after the
// loop, which mixes finds and failures.
TEST(ScriptTable, ReadVector2AlwaysPopsWhatItPushed) {
    QXTest::MemoryFileSystem mem;
    mem.addFile("s", "v = {1.5, '2'}  bad = {1}  inner = { v = {3, 4} }");
    QX::LuaScript script;
    ASSERT_TRUE(script.loadScript("s", "default"));
    QX::Vector2f out;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(QX::ScriptTable::readVector2(script, "v", out));
        ASSERT_FALSE(QX::ScriptTable::readVector2(script, "missing", out));
    }
    EXPECT_EQ(script.stackSize(), 0);
    EXPECT_TRUE(QX::ScriptTable::readVector2(script, "v", out));
    EXPECT_EQ(out, QX::Vector2f(1.5f, 2.0f));
    // The nines show that a refused table resets the output to a default vector, unlike
    // readFloatField, which leaves its output alone.
    out = QX::Vector2f(9, 9);
    EXPECT_FALSE(QX::ScriptTable::readVector2(script, "bad", out));
    EXPECT_EQ(out, QX::Vector2f());
    ASSERT_TRUE(script.openTable("inner"));
    EXPECT_TRUE(QX::ScriptTable::readVector2(script, "v", out));
    EXPECT_EQ(out, QX::Vector2f(3, 4));
    // The one entry left is the opened inner table itself, so v was looked up in it and not among
    // the globals.
    EXPECT_EQ(script.stackSize(), 1);
    script.closeTable();
}

TEST(ScriptTable, ReadFloatFieldTakesNumbersAndNumericTexts) {
    QX::LuaScript script;
    ASSERT_TRUE(script.runText("t = {'2.5', true, 7, 'x'}", "=t"));
    ASSERT_TRUE(script.openTable("t"));
    const QX::ScriptTable table(script);
    float value = -1;
    EXPECT_TRUE(table.readFloatField(1, value));
    EXPECT_EQ(value, 2.5f);
    value = -1;
    EXPECT_FALSE(table.readFloatField(2, value));
    EXPECT_EQ(value, -1.0f);  // nothing stored
    EXPECT_TRUE(table.readFloatField(3, value));
    EXPECT_EQ(value, 7.0f);
    EXPECT_FALSE(table.readFloatField(4, value));
    // Index 5 lies past the table's four elements, so the lookup meets nil, and even this failure
    // must leave only the opened table on the stack.
    EXPECT_FALSE(table.readFloatField(5, value));
    EXPECT_EQ(script.stackSize(), 1);
    script.closeTable();
}

}  // namespace
