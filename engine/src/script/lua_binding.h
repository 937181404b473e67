// Binding C++ functions into a script's global tables: a table of {name, function} entries whose
// functions read their arguments through a checked reader. A wrong argument or a C++ exception
// becomes a script error at the binding's edge, never an unchecked read or an unwinding through Lua.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace QX {

// Thrown by the argument reader; the binding turns it (and any other exception) into a script error.
class LuaArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The arguments of one call of a bound function, checked as they are read, and its results.
// Arguments count from 1, as in Lua.
class LuaArguments {
public:
    struct Call;  // the call's state, known to the binding only
    explicit LuaArguments(Call& call) : mCall(call) {}
    LuaArguments(const LuaArguments&) = delete;
    LuaArguments& operator=(const LuaArguments&) = delete;

    int count() const;
    // The function's name as scripts see it ("gGame.start").
    const std::string& name() const;
    // Fails unless minimum <= count() <= maximum (maximum < 0: no upper bound).
    void expectCount(int minimum, int maximum = -1) const;
    // True when the argument is given and not nil (for optional arguments).
    bool has(int index) const;

    // Each fails with "bad argument #i to 'name' (<kind> expected, got <type>)". Numbers are taken
    // from numbers and numeric texts and narrowed as the engine narrows every Lua number.
    double readNumber(int index) const;
    float readFloat(int index) const;
    int32_t readInt(int index) const;
    uint32_t readUnsigned(int index) const;
    // Texts and numbers; zero bytes are kept.
    std::string readString(int index) const;
    // A boolean, or a number read as truth (non-zero is true), the way the engine reads flags.
    bool readBool(int index) const;

    // Checks that never fail: false for an index outside the given arguments, so a function can
    // take what fits and fall back on its own without a script error.
    bool isBoolean(int index) const;
    bool isNumber(int index) const;  // a number or a text that reads as one
    bool isString(int index) const;  // a text or a number

    // Results, in order.
    void returnNil();
    void returnBool(bool value);
    void returnNumber(double value);
    void returnString(const std::string& value);

    int resultCount() const { return mResults; }

private:
    [[noreturn]] void fail(int index, const char* expected) const;
    Call& mCall;
    int mResults = 0;
};

using LuaFunction = void (*)(LuaArguments& arguments);

struct LuaFunctionEntry {
    const char* name;
    LuaFunction function;
};

}  // namespace QX
