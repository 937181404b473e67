// The game's script state: running script files, calls by generated names, a fresh state on
// re-init with the shared random generator, and a stack that does not grow over many calls.
#include "game/core/game_state/services/game_lua_state.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/random.h"
#include "script/lua_script_2.h"
#include "support/lua_chunks.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"

namespace {

using HOG::GameLuaState;
namespace Names = HOG::ScriptNames;

// Each test starts with a state already opened by SetUp, so a test of the closed state cannot use
// this fixture. run() puts the text into the memory file system under a name and then runs it by
// that same name, the way a real script file is reached. The file system is declared before the
// state and therefore outlives it.
class GameLuaStateTest : public ::testing::Test {
protected:
    void SetUp() override { state.init(); }
    // Passes on the result of runScriptFile: 0 when the chunk ran to its end, 1 when it could not
    // be opened, compiled or finished. Globals the script sets stay in the state for later calls.
    int run(const std::string& name, const std::string& contents) {
        mem.addFile(name, contents);
        return state.runScriptFile(name);
    }

    QXTest::MemoryFileSystem mem;
    GameLuaState state;
};

// The cases run one after another in a single state, so globals left by one are visible to the
// next. An error while running is reported with the same "Failed to compile script" text as a
// syntax error, and both give 1.
TEST_F(GameLuaStateTest, RunsScriptFilesAndReportsEveryFailure) {
    const struct {
        const char* what;
        std::string contents;  // empty: no file at all
        int result;
        const char* logged;
    } cases[] = {
        {"missing", "", 1, "ERROR: Failed to open script missing"},
        {"source", "ran = 1", 0, nullptr},
        {"cut at zero", std::string("ran = 2\0ran = 3", 15), 0, nullptr},
        {"no compile", "this is not lua", 1, "[*** LUA ERROR***]: Failed to compile script no compile"},
        {"run error", "error('at run')", 1, "[*** LUA ERROR***]: Failed to compile script run error"},
        {"precompiled", QXTest::compileLuaChunk("ran = 4"), 1, "precompiled chunks are not loaded"},
        {"precompiled run error", QXTest::compileLuaChunk("error('compiled')"), 1,
         "[*** LUA ERROR***]: Failed to compile script precompiled run error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case keeps a line logged by an earlier one from satisfying this
        // check.
        QXTest::LogCapture log;
        // Empty contents skip run(), so no file is added and the open itself fails.
        const int result = c.contents.empty() ? state.runScriptFile(c.what) : run(c.what, c.contents);
        EXPECT_EQ(result, c.result);
        // A null text means the case must log nothing at all, not merely no error.
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
    // The chunks assign different numbers to the same global, so its final value tells which
    // assignment took effect last: 1 from "source", then 2 from "cut at zero", while 3 or 4 would
    // mean that text after the zero byte or a compiled chunk had run.
    ASSERT_EQ(run("reader", "function ranValue() return ran end"), 0);
    // The zero byte cut the second assignment; the precompiled chunk never ran.
    EXPECT_EQ(state.callIntFunction("ranValue"), 2);
}

TEST_F(GameLuaStateTest, CallsByGeneratedNamesAndCarriesOnAfterFailures) {
    ASSERT_EQ(run("views",
                  "function __Generated_L3AT45_canInteractHandlerScript() return 1 end\n"
                  "function __Generated_L3AT45_getApplicableItemNameScript() return 3 end\n"
                  "function __Generated_L3AT45_onObjectApplied(id) return id + 1 end\n"
                  "function __Generated_L3AT45_onInventoryItemApplied(name) return name == 'key' and 1 or 0 end\n"
                  "function __GeneratedL4000000000_onViewExtensionFinished() finished = true end\n"
                  "function noResult() end\n"),
              0);
    QXTest::LogCapture log;
    // A view without its activation function goes on; the missing function is a reported error.
    state.callFunction(Names::forView(Names::kViewOnActivate, 1));
    EXPECT_TRUE(log.contains("attempt to call a nil value"));
    EXPECT_TRUE(log.contains("[*** LUA CALLSTACK END***]"));

    // The kind supplies the "AT" and the ending, the two numbers fill in the rest: 3 and 45 give
    // __Generated_L3AT45_canInteractHandlerScript, which the script above defines.
    EXPECT_EQ(state.callIntFunction(Names::forTrigger(Names::kAreaCanInteract, 3, 45)), 1);
    // The script returns the number 3, not a string; a text call accepts it and gives its digits.
    EXPECT_EQ(state.callTextFunction(Names::forTrigger(Names::kAreaApplicableItemName, 3, 45)), "3");
    EXPECT_EQ(state.callIntFunctionWithNumber(Names::forTrigger(Names::kAreaOnObjectApplied, 3, 45), 41), 42);
    EXPECT_EQ(state.callIntFunctionWithText(Names::forTrigger(Names::kAreaOnInventoryItemApplied, 3, 45), "key"), 1);
    // This id is above 2147483647, so it has to stay unsigned on its way into the name, or the
    // function defined above would not be found.
    state.callFunction(Names::forExtension(Names::kExtensionFinished, 4000000000u));

    // A trigger without an item script names no item (not the error text).
    log.clear();
    // The call to the missing activation function logged the same "nil value" text, which is why
    // the log is emptied before this one.
    EXPECT_EQ(state.callTextFunction(Names::forTrigger(Names::kAreaApplicableItemName, 3, 46)), "");
    EXPECT_TRUE(log.contains("attempt to call a nil value"));
    log.clear();
    // The function exists and runs without error but leaves no number to read, so the caller gets
    // 0 and a different message from that of a missing function.
    EXPECT_EQ(state.callIntFunction("noResult"), 0);
    EXPECT_TRUE(log.contains("[***LUA ERROR***]: Failed to pop number value from stack."));
}

// Covers the ends of the id ranges, where a short buffer or a wrong sign would show. The lowest
// int is written as -2147483647 - 1 because 2147483648 does not fit an int before the minus is
// applied.
TEST(GameScriptNames, FormatsEveryIdInFull) {
    const struct {
        std::string made;
        const char* expected;
    } cases[] = {
        {Names::forView(Names::kViewOnActivate, 12), "__Generated_L12_onActivate"},
        {Names::forView(Names::kViewOnDeactivate, -2147483647 - 1), "__Generated_L-2147483648_onDeactivate"},
        {Names::forTrigger(Names::kAreaOnClick, 3, 45), "__Generated_L3AT45_onClick"},
        {Names::forTrigger(Names::kObjectOnLocationShowed, 7, 8), "__Generated_L7TO8_onLocationShowed"},
        {Names::forTrigger(Names::kOnActivatedInHiddenObjectScene, 2147483647, 2147483647),
         "__Generated_L2147483647AT2147483647_onActivatedInHOS"},
        {Names::forExtension(Names::kExtensionFinished, 4294967295u), "__GeneratedL4294967295_onViewExtensionFinished"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.made, c.expected);
}

// Mixes good calls, script errors and a missing function, 2000 of each kind over the 10000 rounds,
// since a failing call leaves by another path than a good one and must also put the stack back.
TEST_F(GameLuaStateTest, TheStackDoesNotGrowOverManyCalls) {
    ASSERT_EQ(run("s", "function ok() return 1 end function fails() error('no') end function text() return 't' end"),
              0);
    QXTest::LogCapture log;  // keeps the reports out of the output
    // Measured after the script has been loaded, so it is the resting height that each call must
    // return to.
    const int height = state.script()->stackSize();
    for (int i = 0; i < 10000; ++i) {
        switch (i % 5) {
            case 0:
                EXPECT_EQ(state.callIntFunction("ok"), 1);
                break;
            case 1:
                EXPECT_EQ(state.callIntFunction("fails"), 0);
                break;
            case 2:
                EXPECT_EQ(state.callTextFunction("missing"), "");
                break;
            case 3:
                EXPECT_EQ(state.callTextFunction("text"), "t");
                break;
            case 4:
                state.callFunction("fails");
                break;
        }
        // Stops at the first difference: the height would stay wrong afterwards and repeat the
        // failure for the remaining rounds.
        if (state.script()->stackSize() != height) {
            ADD_FAILURE() << "the stack grew at call " << i;
            break;
        }
    }
}

TEST_F(GameLuaStateTest, ReInitLeavesOnlyNewGlobalsAndKeepsTheSharedGenerator) {
    ASSERT_EQ(run("old", "function oldOnly() return 5 end"), 0);
    EXPECT_EQ(state.callIntFunction("oldOnly"), 5);
    {
        QXTest::LogCapture log;
        // The fixture has already opened this state, so this second init() has to replace a live
        // one, together with the functions loaded into it.
        state.init();
        EXPECT_TRUE(log.contains("GameLuaState initialized"));
    }
    ASSERT_EQ(
        run("new", "function draw() return math.random(32767) end function seed(s) math.randomseed(s) return 0 end"),
        0);
    {
        QXTest::LogCapture log;
        EXPECT_EQ(state.callIntFunction("oldOnly"), 0);
        EXPECT_TRUE(log.contains("attempt to call a nil value"));
    }
    // The script seeds and draws from the program's generator: after its draw, the next C++ draw
    // is the second of the seeded sequence.
    QX::srand(11);
    QX::rand();
    const int second = QX::rand();
    EXPECT_EQ(state.callIntFunctionWithNumber("seed", 11), 0);
    const int32_t drawn = state.callIntFunction("draw");
    EXPECT_GE(drawn, 1);
    EXPECT_LE(drawn, 32767);
    EXPECT_EQ(QX::rand(), second);
    // The other direction: seeding from C++ makes the script repeat its earlier draw.
    QX::srand(11);
    EXPECT_EQ(state.callIntFunction("draw"), drawn);
}

// Before init() the calls return 0 or an empty text and log nothing, even for a script file that
// exists. A result of 0 from runScriptFile therefore does not prove that the script ran.
TEST(GameLuaStateClosed, EveryCallDoesNothing) {
    QXTest::MemoryFileSystem mem;
    mem.addFile("s", "x = 1");
    GameLuaState state;
    EXPECT_FALSE(state.isOpen());
    EXPECT_EQ(state.script(), nullptr);
    QXTest::LogCapture log;
    EXPECT_EQ(state.runScriptFile("s"), 0);
    state.callFunction("f");
    EXPECT_EQ(state.callIntFunction("f"), 0);
    EXPECT_EQ(state.callTextFunction("f"), "");
    EXPECT_EQ(state.callIntFunctionWithNumber("f", 1), 0);
    EXPECT_EQ(state.callIntFunctionWithText("f", "a"), 0);
    EXPECT_TRUE(log.lines().empty());
    state.init();
    EXPECT_TRUE(state.isOpen());
    state.close();
    EXPECT_FALSE(state.isOpen());
}

// The state is never opened here. A closed state ignores calls from its own thread, so the refusal
// shows that the thread is checked even when there is no script to run.
TEST(GameLuaStateThreads, RefusesCallsFromAnotherThread) {
    GameLuaState state;
    bool refused = false;
    std::thread worker([&] {
        // The failure has to be caught inside the worker, because an exception that leaves a
        // thread's function ends the whole program.
        try {
            state.callFunction("f");
        } catch (const QXTest::AssertionFailure&) {
            refused = true;
        }
    });
    // Joining first makes the worker's write to the flag visible here without a lock.
    worker.join();
    EXPECT_TRUE(refused);
}

}  // namespace
