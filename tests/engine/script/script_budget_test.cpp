// Every run of a host is bounded: a chunk or a called function that never ends stops with an error
// naming the script, a script's own pcall cannot swallow the stop, a quit request stops a run at
// once, and the next run starts with a fresh budget.
#include <gtest/gtest.h>

#include <string>

#include "script/lua_limits.h"
#include "script/lua_script_2.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"

namespace {

// A small budget for the test's runs, the program's default back afterwards.
class ScriptBudgetTest : public ::testing::Test {
protected:
    void SetUp() override { QX::setScriptInstructionBudget(200'000); }
    void TearDown() override {
        QX::setScriptInstructionBudget(QX::kDefaultScriptInstructionBudget);
        QX::setScriptStopCheck(nullptr);
    }
};

struct Case {
    const char* what;
    const char* text;
};

const Case kNeverEnding[] = {
    {"a plain loop", "while true do end"},
    {"a loop that calls", "local function f() return 1 end while true do f() end"},
    {"a pcall around the loop", "while true do pcall(function() while true do end end) end"},
    {"an error handler that loops", "xpcall(function() while true do end end, function() while true do end end)"},
    {"a coroutine", "local c = coroutine.wrap(function() while true do end end) c()"},
    {"pcall inside pcall", "while true do pcall(pcall, function() while true do end end) end"},
};

TEST_F(ScriptBudgetTest, AChunkThatNeverEndsStopsWithItsNameInTheLog) {
    for (const Case& c : kNeverEnding) {
        SCOPED_TRACE(c.what);
        QXTest::LogCapture log;
        QX::LuaScript script;
        EXPECT_FALSE(script.runText(c.text, "@ui/looping.lua"));
        EXPECT_TRUE(
            log.contains("ERROR: script ui/looping.lua stopped: it ran past its budget of 200000 instructions"));
        // The host stays usable, with a fresh budget for the next run.
        EXPECT_TRUE(script.runText("x = 0 for i = 1, 30000 do x = x + 1 end", "again"));
        EXPECT_EQ(script.stackSize(), 0);
    }
}

TEST_F(ScriptBudgetTest, AFileLoadedByNameAndACalledFunctionAreNamed) {
    QXTest::MemoryFileSystem files;
    files.addFile("menu.lua", "function spin() while true do end end\nmenu = { id = 'a' }\n");
    files.addFile("hang.lua", "-- never ends\nwhile true do end\n");
    QXTest::LogCapture log;
    QX::LuaScript script;
    EXPECT_FALSE(script.loadScript("hang.lua", "default"));
    EXPECT_TRUE(log.contains("ERROR: script hang.lua stopped"));
    ASSERT_TRUE(script.loadScript("menu.lua", "default"));
    EXPECT_FALSE(script.callFunction("spin"));
    EXPECT_TRUE(log.contains("ERROR: script function 'spin' of menu.lua stopped"));
    int32_t result = 7;
    EXPECT_FALSE(script.callIntFunction("spin", result));
    EXPECT_EQ(result, 0);
}

TEST_F(ScriptBudgetTest, WorkUnderTheBudgetRunsAndZeroMeansNoBound) {
    QXTest::LogCapture log;
    QX::LuaScript script;
    EXPECT_TRUE(script.runText("for i = 1, 50000 do end", "small"));
    // A script's own error handler still runs in the error's context.
    EXPECT_TRUE(
        script.runText("local ok, m = xpcall(function() error('boom') end, function(m) return 'handled: ' .. m end)\n"
                       "assert(not ok and m:find('handled: .*boom'))\n"
                       "assert(select('#', xpcall(function() return 1, 2 end, print)) == 3)",
                       "handler"));
    QX::setScriptInstructionBudget(0);
    EXPECT_TRUE(script.runText("for i = 1, 2000000 do end", "large"));
    EXPECT_FALSE(log.contains("stopped"));
}

bool gQuit = false;
int gAsked = 0;
bool askQuit() {
    ++gAsked;
    return gQuit;
}

TEST_F(ScriptBudgetTest, AQuitRequestStopsARunAndEveryRunWhileItLasts) {
    QX::setScriptInstructionBudget(0);  // only the quit request can end the loop
    gQuit = true;
    gAsked = 0;
    QX::setScriptStopCheck(askQuit);
    QXTest::LogCapture log;
    QX::LuaScript script;
    EXPECT_FALSE(script.runText("while true do end", "@story.lua"));
    EXPECT_TRUE(log.contains("ERROR: script story.lua stopped: the program is quitting"));
    EXPECT_GT(gAsked, 0);
    EXPECT_FALSE(script.runText("for i = 1, 5000 do end", "later"));
    // Once the request is gone, scripts run again; short ones never ask.
    gQuit = false;
    EXPECT_TRUE(script.runText("for i = 1, 5000 do end", "after"));
    EXPECT_TRUE(script.runText("return 1", "tiny"));
}

}  // namespace
