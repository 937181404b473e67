// Calling global script functions by name: results of every kind, failures reported with the call
// stack and read as 0 or no text, hostile globals, and a stack left as it was after every call.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "script/lua_script_2.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"

namespace {

const char* const kFixture = R"(
function nothing() end
function three() return 3 end
function half() return 2.75 end
function hello() return "hello" end
function numericText() return " 42 " end
function aTable() return {} end
function boom() local function inner() error("boom") end inner() end
function tableError() error({}) end
function runaway() return runaway() + 1 end
function echo(n) return n end
function halfOf(n) return n / 2 end
function length(s) return #s end
notAFunction = 5
callableTable = setmetatable({}, {__call = function() return 4 end})
)";

enum class Kind { Plain, Int, Text, IntWithNumber, IntWithText };

struct Case {
    const char* what;
    Kind kind;
    const char* name;
    uint32_t number;
    const char* text;
    bool ok;
    int32_t intResult;
    const char* textResult;
    const char* logged;  // a text the log must hold, or null for a silent call
};

const Case kCases[] = {
    {"no result asked", Kind::Plain, "three", 0, "", true, 0, "", nullptr},
    {"missing function", Kind::Plain, "noSuchFunction", 0, "", false, 0, "",
     "attempt to call a nil value (global 'noSuchFunction')"},
    {"not a function", Kind::Plain, "notAFunction", 0, "", false, 0, "",
     "attempt to call a number value (global 'notAFunction')"},
    {"number", Kind::Int, "three", 0, "", true, 3, "", nullptr},
    {"a table that can be called", Kind::Int, "callableTable", 0, "", true, 4, "", nullptr},
    {"fraction truncated", Kind::Int, "half", 0, "", true, 2, "", nullptr},
    {"numeric text", Kind::Int, "numericText", 0, "", true, 42, "", nullptr},
    {"nothing returned", Kind::Int, "nothing", 0, "", true, 0, "",
     "[***LUA ERROR***]: Failed to pop number value from stack."},
    {"text where a number is wanted", Kind::Int, "hello", 0, "", true, 0, "",
     "[***LUA ERROR***]: Failed to pop number value from stack."},
    {"error gives 0", Kind::Int, "boom", 0, "", false, 0, "", "boom"},
    {"text", Kind::Text, "hello", 0, "", true, 0, "hello", nullptr},
    {"number as text", Kind::Text, "three", 0, "", true, 0, "3", nullptr},
    {"table where text is wanted", Kind::Text, "aTable", 0, "", true, 0, "",
     "[***LUA ERROR***]: Failed to pop string value from stack."},
    {"missing gives no text", Kind::Text, "noSuchFunction", 0, "", false, 0, "",
     "attempt to call a nil value (global 'noSuchFunction')"},
    {"error gives no text", Kind::Text, "boom", 0, "", false, 0, "", "boom"},
    {"non-text error value", Kind::Text, "tableError", 0, "", false, 0, "", "[***LUA ERROR***]: "},
    {"runaway recursion", Kind::Int, "runaway", 0, "", false, 0, "", "stack overflow"},
    {"number argument", Kind::IntWithNumber, "echo", 7, "", true, 7, "", nullptr},
    {"largest unsigned argument", Kind::IntWithNumber, "halfOf", 4294967295u, "", true, 2147483647, "", nullptr},
    {"text argument", Kind::IntWithText, "length", 0, "abcd", true, 4, "", nullptr},
    {"missing with an argument", Kind::IntWithText, "noSuchFunction", 0, "x", false, 0, "",
     "attempt to call a nil value"},
};

class LuaScriptCallsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(script.runText(kFixture, "=fixture")); }

    bool run(const Case& c, int32_t& number, std::string& text) {
        number = -1;
        text = "unset";
        switch (c.kind) {
            case Kind::Plain:
                number = 0;
                text.clear();
                return script.callFunction(c.name);
            case Kind::Int:
                text.clear();
                return script.callIntFunction(c.name, number);
            case Kind::Text:
                number = 0;
                return script.callTextFunction(c.name, text);
            case Kind::IntWithNumber:
                text.clear();
                return script.callIntFunctionWithNumber(c.name, c.number, number);
            case Kind::IntWithText:
                text.clear();
                return script.callIntFunctionWithText(c.name, c.text, number);
        }
        return false;
    }

    QX::LuaScript script;
};

TEST_F(LuaScriptCallsTest, ResultsFailuresAndTheStackForEveryKindOfCall) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        QXTest::LogCapture log;
        const int height = script.stackSize();
        int32_t number = 0;
        std::string text;
        EXPECT_EQ(run(c, number, text), c.ok);
        EXPECT_EQ(number, c.intResult);
        EXPECT_EQ(text, c.textResult);
        EXPECT_EQ(script.stackSize(), height);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
        // A failed call is reported with its call stack and never read as a result.
        EXPECT_EQ(log.contains("[*** LUA CALLSTACK BEGIN***]"), !c.ok);
        if (!c.ok) {
            EXPECT_FALSE(log.contains("Failed to pop"));
        }
    }
}

TEST_F(LuaScriptCallsTest, ReportsTheCallStackAtTheError) {
    QXTest::LogCapture log;
    int32_t number = 0;
    EXPECT_FALSE(script.callIntFunction("boom", number));
    const std::vector<std::string> lines = log.lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_NE(lines[0].find("[***LUA ERROR***]: fixture:8: boom"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("[*** LUA CALLSTACK BEGIN***]"), std::string::npos);
    EXPECT_NE(lines.back().find("[*** LUA CALLSTACK END***]"), std::string::npos);
    // The frames that failed are still there when the report is made: the local function by name,
    // and its caller (called from the host, so nameless) as "<unknown>", one numbered line a level;
    // a script's frame with its file and line.
    bool inner = false, unknown = false;
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind(std::to_string(i - 2) + ": ", 0), 0u) << lines[i];
        if (lines[i].find(": local | inner (fixture:8)") != std::string::npos) inner = true;
        if (lines[i].find("<unknown> | <unknown>") != std::string::npos) unknown = true;
    }
    EXPECT_GE(lines.size(), 6u);
    EXPECT_TRUE(inner);
    EXPECT_TRUE(unknown);
}

TEST_F(LuaScriptCallsTest, HostileGlobalsAndErrorsInsideBoundFunctionsStayInside) {
    static const QX::LuaFunctionEntry entries[] = {
        {"throws", [](QX::LuaArguments&) { throw std::runtime_error("thrown in C++"); }},
    };
    ASSERT_TRUE(script.registerFunctions("host", entries));
    ASSERT_TRUE(script.runText("function callsHost() host.throws() return 1 end", "=host"));
    // Globals guarded by a metatable that raises on unknown names: the lookup fails safely.
    ASSERT_TRUE(script.runText("setmetatable(_G, {__index = function(t, k) error('no global ' .. k) end})", "=strict"));
    QXTest::LogCapture log;
    const int height = script.stackSize();
    int32_t number = 9;
    EXPECT_FALSE(script.callIntFunction("undefinedName", number));
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(log.contains("attempt to call a nil value"));
    EXPECT_EQ(script.stackSize(), height);

    // A C++ exception in a bound function is a script error of the call, not an unwinding.
    log.clear();
    EXPECT_FALSE(script.callIntFunction("callsHost", number));
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(log.contains("thrown in C++"));
    EXPECT_EQ(script.stackSize(), height);
}

TEST(LuaScriptChunks, RunsTextUpToItsFirstZeroByteAndRefusesPrecompiledChunks) {
    QX::LuaScript script;
    QXTest::LogCapture log;
    EXPECT_TRUE(script.runChunk(std::string("a = 1\0 error('never')", 22), "@cut"));
    int32_t a = 0;
    EXPECT_TRUE(script.readInt("a", a));
    EXPECT_EQ(a, 1);
    EXPECT_TRUE(log.lines().empty());

    EXPECT_FALSE(script.runChunk(std::string("\x1bLua", 4), "@compiled"));
    EXPECT_TRUE(log.contains("precompiled chunks are not loaded"));
    EXPECT_FALSE(script.runChunk("error('late')", "@late"));
    EXPECT_TRUE(log.contains("late"));
    EXPECT_TRUE(script.runChunk("", "@empty"));
}

}  // namespace
