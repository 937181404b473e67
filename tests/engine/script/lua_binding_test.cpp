// Tables of C++ functions bound for scripts: checked arguments, results, and the edge where wrong
// arguments and C++ exceptions become script errors that leave the state usable.
#include "script/lua_binding.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "script/lua_script_2.h"
#include "support/test_support.h"

namespace {

// Binds small C++ functions into a Lua table and runs script text against them. Each function gets
// a LuaArguments, which reads its slots counting from 1 and hands back results in the order they
// are returned. The kTest array pairs each function with its script name, the fixture registers
// that array as gTest in a fresh LuaScript, and the tests read the outcome back from globals. A
// rejected argument or a thrown C++ exception makes runText return false and logs a report, unless
// the script catches it.
void add(QX::LuaArguments& args) {
    args.expectCount(2, 2);
    args.returnNumber(args.readNumber(1) + args.readNumber(2));
}
void one(QX::LuaArguments& args) {
    args.expectCount(1, 1);
    args.returnNumber(args.readInt(1));
}
// There is no expectCount here, so a missing argument is found by the reader of its slot: a call
// with two arguments fails at readFloat(3), after two results have already been returned.
void narrow(QX::LuaArguments& args) {
    args.returnNumber(args.readInt(1));
    args.returnNumber(args.readUnsigned(2));
    args.returnNumber(args.readFloat(3));
}
void text(QX::LuaArguments& args) { args.returnString(args.readString(1) + "!"); }
void truth(QX::LuaArguments& args) { args.returnBool(args.readBool(1)); }
void optional(QX::LuaArguments& args) {
    args.returnNumber(args.count());
    args.returnBool(args.has(2));
    if (!args.has(1)) args.returnNil();
}
// The explicit length 3 is needed: built from the bare literal, the string would end at the zero
// byte.
void bytes(QX::LuaArguments& args) { args.returnString(std::string("a\0b", 3)); }
void fail(QX::LuaArguments&) { throw std::runtime_error("broken"); }
// An int carries no message, so the script error can name only the function.
void failOddly(QX::LuaArguments&) { throw 7; }
void name(QX::LuaArguments& args) { args.returnString(args.name()); }
// "bns" per slot 0..count+1: which checks hold (slot 0 and the one past the last are outside).
void kinds(QX::LuaArguments& args) {
    std::string out;
    for (int i = 0; i <= args.count() + 1; ++i) {
        out += args.isBoolean(i) ? 'b' : '-';
        out += args.isNumber(i) ? 'n' : '-';
        out += args.isString(i) ? 's' : '-';
        out += ' ';
    }
    args.returnString(out);
}

constexpr QX::LuaFunctionEntry kTest[] = {
    {"add", add},           {"one", one},     {"narrow", narrow}, {"text", text},           {"truth", truth},
    {"optional", optional}, {"bytes", bytes}, {"fail", fail},     {"failOddly", failOddly}, {"name", name},
    {"kinds", kinds},
};

class LuaBindingTest : public ::testing::Test {
protected:
    // EXPECT is used because the ASSERT macros contain a return that a constructor does not allow.
    LuaBindingTest() { EXPECT_TRUE(script.registerFunctions("gTest", kTest)); }

    double number(const std::string& global) {
        double value = -1;
        // EXPECT again, since ASSERT works only in functions returning void; the name in the
        // message tells which global failed.
        EXPECT_TRUE(script.readNumber(global, value)) << global;
        return value;
    }

    QX::LuaScript script;
};

TEST_F(LuaBindingTest, CallsReadArgumentsAndReturnResults) {
    // One chunk makes all the calls and keeps the results in globals. The and/or form turns a
    // boolean into 1 or 0 so that number() can read it.
    ASSERT_TRUE(
        script.runText("sum = gTest.add(2, '3.5')  one = gTest.one(7.9)  i, u, f = gTest.narrow(5e9, -1, 0.25)"
                       "  t = gTest.text(12)  yes = gTest.truth(true) and 1 or 0  no = gTest.truth(0) and 1 or 0"
                       "  n1 = gTest.truth(2) and 1 or 0  count, second, missing = gTest.optional(nil, 4)"
                       "  len = #gTest.bytes()  who = gTest.name()",
                       "=calls"));
    // The numeric string '3.5' is accepted as a number: 2 + 3.5.
    EXPECT_EQ(number("sum"), 5.5);
    EXPECT_EQ(number("one"), 7);
    EXPECT_EQ(number("i"), 0);  // out of range for 32 bits, as every Lua number is narrowed
    // -1 wraps modulo 2^32 to the largest unsigned value.
    EXPECT_EQ(number("u"), 4294967295.0);
    EXPECT_EQ(number("f"), 0.25);
    std::string value;
    EXPECT_TRUE(script.readString("t", value));
    EXPECT_EQ(value, "12!");
    EXPECT_EQ(number("yes"), 1);
    // Lua itself counts 0 as true, so this 0 shows that readBool turned the number zero into
    // false.
    EXPECT_EQ(number("no"), 0);
    EXPECT_EQ(number("n1"), 1);
    EXPECT_EQ(number("count"), 2);
    EXPECT_EQ(number("len"), 3);  // zero bytes kept
    EXPECT_TRUE(script.readString("who", value));
    EXPECT_EQ(value, "gTest.name");
    EXPECT_EQ(script.stackSize(), 0);
}

TEST_F(LuaBindingTest, WrongArgumentsAreScriptErrors) {
    struct Case {
        const char* call;
        const char* message;
    };
    // The texts tell an explicit nil (got nil) from an absent argument (got no value). A string
    // that is not numeric is reported by its type, although '3.5' passes as a number.
    for (const Case& c : {
             Case{"gTest.add(2, {})", "bad argument #2 to 'gTest.add' (number expected, got table)"},
             Case{"gTest.add(2, 'x')", "bad argument #2 to 'gTest.add' (number expected, got string)"},
             Case{"gTest.add(2)", "wrong number of arguments to 'gTest.add' (2 expected, got 1)"},
             Case{"gTest.one(1, 2)", "wrong number of arguments to 'gTest.one' (1 expected, got 2)"},
             Case{"gTest.narrow(1, 2)", "bad argument #3 to 'gTest.narrow' (number expected, got no value)"},
             Case{"gTest.text(nil)", "bad argument #1 to 'gTest.text' (string expected, got nil)"},
             Case{"gTest.truth('yes')", "bad argument #1 to 'gTest.truth' (boolean expected, got string)"},
             Case{"gTest.truth()", "bad argument #1 to 'gTest.truth' (boolean expected, got no value)"},
         }) {
        SCOPED_TRACE(c.call);
        QXTest::LogCapture log;
        EXPECT_FALSE(script.runText(std::string("local x = 1\n") + c.call, "=bad"));
        EXPECT_TRUE(log.contains(std::string("[***LUA ERROR***]: bad:2: ") + c.message));
        EXPECT_TRUE(log.contains("[*** LUA CALLSTACK BEGIN***]"));
        EXPECT_TRUE(log.contains("[*** LUA CALLSTACK END***]"));
        EXPECT_EQ(script.stackSize(), 0);
    }
}

TEST_F(LuaBindingTest, ExceptionsBecomeScriptErrorsAndTheStateStaysUsable) {
    for (const auto& [call, message] : {std::pair{"gTest.fail()", "'gTest.fail' failed: broken"},
                                        std::pair{"gTest.failOddly()", "'gTest.failOddly' failed"}}) {
        SCOPED_TRACE(call);
        QXTest::LogCapture log;
        // The global function deeper gives the report a named script frame around the failing
        // call.
        EXPECT_FALSE(script.runText(std::string("function deeper() ") + call + " end deeper()", "=throw"));
        EXPECT_TRUE(log.contains(std::string("[***LUA ERROR***]: throw:1: ") + message));
        EXPECT_TRUE(log.contains("global | deeper"));  // the script's call stack at the failure
        // The same state runs another chunk, so the failed call must have left it able to call
        // bound functions.
        ASSERT_TRUE(script.runText("after = gTest.add(1, 1)", "=after"));
        EXPECT_EQ(number("after"), 2);
    }
    // A script may catch the error itself.
    ASSERT_TRUE(script.runText("ok, msg = pcall(gTest.fail)  caught = ok and 0 or 1", "=caught"));
    // Lua counts 0 as true, so the expression gives 0 when pcall succeeded and 1 only when it
    // returned false.
    EXPECT_EQ(number("caught"), 1);
    std::string message;
    EXPECT_TRUE(script.readString("msg", message));
    EXPECT_NE(message.find("broken"), std::string::npos);
}

TEST_F(LuaBindingTest, KindChecksNeverFailAndStayInsideTheArguments) {
    struct Case {
        const char* arguments;
        const char* kinds;
    };
    // The arguments '12', 'x' make a count of 2, so slots 0 to 3 are reported: outside, -ns, --s,
    // outside. Numbers pass as strings and numeric strings as numbers, hence -ns for both 3.7 and
    // '12'.
    for (const Case& c : {
             Case{"", "--- --- "},
             Case{"nil", "--- --- --- "},
             Case{"true, false", "--- b-- b-- --- "},
             Case{"3.7, -1", "--- -ns -ns --- "},
             Case{"'12', 'x'", "--- -ns --s --- "},
             Case{"{}, print", "--- --- --- --- "},
         }) {
        SCOPED_TRACE(c.arguments);
        ASSERT_TRUE(script.runText(std::string("k = gTest.kinds(") + c.arguments + ")", "=kinds"));
        std::string value;
        EXPECT_TRUE(script.readString("k", value));
        EXPECT_EQ(value, c.kinds);
        EXPECT_EQ(script.stackSize(), 0);
    }
}

TEST(LuaBinding, RegistersIntoTablesOnly) {
    QX::LuaScript script;
    ASSERT_TRUE(script.runText("gKept = { other = 5 }  gNumber = 3", "=globals"));
    // Registering into an existing table adds to it: other keeps its 5, so the add below gives 6.
    EXPECT_TRUE(script.registerFunctions("gKept", kTest));
    ASSERT_TRUE(script.runText("s = gKept.add(gKept.other, 1)", "=use"));
    double s = 0;
    EXPECT_TRUE(script.readNumber("s", s));
    EXPECT_EQ(s, 6);
    EXPECT_FALSE(script.registerFunctions("gNumber", kTest));
    script.close();
    // A closed host answers false here, as it does for a global that is not a table.
    EXPECT_FALSE(script.registerFunctions("gTest", kTest));
}

}  // namespace
