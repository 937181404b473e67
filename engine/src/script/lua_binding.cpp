// The checked argument reader and the edge between Lua and bound C++ functions.
#include "script/lua_binding.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <lua.hpp>

#include "base/number_conversion.h"
#include "base/string_utils.h"
#include "script/lua_stack.h"

namespace QX {

// Carries calls from Lua scripts into C++ functions. registerLuaFunctions fills a global table
// with closures over callBound, and each call wraps the Lua stack in a LuaArguments and runs the
// stored function. The readers throw on a bad argument; the return methods push results onto the
// same stack and count them, so that callBound can tell Lua how many to take. Exceptions end in
// callBound, which raises them again as Lua errors.
struct LuaArguments::Call {
    lua_State* L;
    // Taken once, before the function runs, so results pushed later are not mistaken for
    // arguments.
    int count;
    std::string name;
};

int LuaArguments::count() const { return mCall.count; }

const std::string& LuaArguments::name() const { return mCall.name; }

void LuaArguments::expectCount(int minimum, int maximum) const {
    if (mCall.count >= minimum && (maximum < 0 || mCall.count <= maximum)) return;
    std::string expected = std::to_string(minimum);
    // With 3 arguments given, limits 1 and 2 read "1 to 2 expected, got 3"; a minimum of 1 with no
    // upper bound reads "1 or more", and equal limits show one number.
    if (maximum != minimum) expected += maximum < 0 ? " or more" : " to " + std::to_string(maximum);
    throw LuaArgumentError(formatString("wrong number of arguments to '%s' (%s expected, got %d)", mCall.name.c_str(),
                                        expected.c_str(), mCall.count));
}

bool LuaArguments::has(int index) const { return index >= 1 && index <= mCall.count && !lua_isnil(mCall.L, index); }

void LuaArguments::fail(int index, const char* expected) const {
    // Slots past the arguments are never touched: only given arguments are valid indices.
    const char* got = index >= 1 && index <= mCall.count ? luaL_typename(mCall.L, index) : "no value";
    throw LuaArgumentError(
        formatString("bad argument #%d to '%s' (%s expected, got %s)", index, mCall.name.c_str(), expected, got));
}

double LuaArguments::readNumber(int index) const {
    if (index < 1 || index > mCall.count || !lua_isnumber(mCall.L, index)) fail(index, "number");
    return lua_tonumber(mCall.L, index);
}

float LuaArguments::readFloat(int index) const { return static_cast<float>(readNumber(index)); }

int32_t LuaArguments::readInt(int index) const { return truncateToInt32(readNumber(index)); }

uint32_t LuaArguments::readUnsigned(int index) const { return truncateToUInt32(readNumber(index)); }

std::string LuaArguments::readString(int index) const {
    if (index < 1 || index > mCall.count || !lua_isstring(mCall.L, index)) fail(index, "string");
    size_t size = 0;
    // lua_tolstring turns a number into a string in its stack slot; the copy returned here no
    // longer depends on that slot.
    const char* text = lua_tolstring(mCall.L, index, &size);
    return std::string(text, size);
}

bool LuaArguments::readBool(int index) const {
    if (index >= 1 && index <= mCall.count) {
        if (lua_isboolean(mCall.L, index)) return lua_toboolean(mCall.L, index) != 0;
        // Numeric texts pass too, so "0" reads as false; nil and other texts fall through to fail.
        if (lua_isnumber(mCall.L, index)) return lua_tonumber(mCall.L, index) != 0;
    }
    fail(index, "boolean");
}

bool LuaArguments::isBoolean(int index) const {
    return index >= 1 && index <= mCall.count && lua_isboolean(mCall.L, index);
}

bool LuaArguments::isNumber(int index) const {
    return index >= 1 && index <= mCall.count && lua_isnumber(mCall.L, index) != 0;
}

bool LuaArguments::isString(int index) const {
    return index >= 1 && index <= mCall.count && lua_isstring(mCall.L, index) != 0;
}

namespace {

// Lua promises a C function only LUA_MINSTACK free slots beyond its arguments, so each result asks
// for its slot first. Throwing before the push keeps mResults equal to what was pushed.
void makeRoom(lua_State* L) {
    if (!lua_checkstack(L, 1)) throw LuaArgumentError("too many results");
}

}  // namespace

void LuaArguments::returnNil() {
    makeRoom(mCall.L);
    lua_pushnil(mCall.L);
    ++mResults;
}

void LuaArguments::returnBool(bool value) {
    makeRoom(mCall.L);
    lua_pushboolean(mCall.L, value ? 1 : 0);
    ++mResults;
}

void LuaArguments::returnNumber(double value) {
    makeRoom(mCall.L);
    lua_pushnumber(mCall.L, value);
    ++mResults;
}

void LuaArguments::returnString(const std::string& value) {
    makeRoom(mCall.L);
    lua_pushlstring(mCall.L, value.data(), value.size());
    ++mResults;
}

namespace {

constexpr size_t kMessageSize = 512;

// Cuts longer texts to 511 characters plus the terminator; taking the array by reference fixes its
// size at compile time.
void copyMessage(char (&message)[kMessageSize], const char* text) { std::snprintf(message, kMessageSize, "%s", text); }

// Every bound function runs here. Upvalue 1 holds the function pointer, upvalue 2 its script name.
// The call runs in a scope of its own; a failure is copied out of it so that lua_error, which
// leaves by a long jump, runs with no C++ object alive.
int callBound(lua_State* L) {
    LuaFunction function = nullptr;
    // The userdata block holds the pointer's bytes, copied out because a function pointer need not
    // fit in a void pointer.
    std::memcpy(&function, lua_touserdata(L, lua_upvalueindex(1)), sizeof function);
    const char* name = lua_tostring(L, lua_upvalueindex(2));
    char message[kMessageSize];
    bool failed = false;
    int results = 0;
    try {
        LuaArguments::Call call{L, lua_gettop(L), name ? name : "?"};
        LuaArguments arguments(call);
        function(arguments);
        // Read inside the scope, because arguments is destroyed when the block ends.
        results = arguments.resultCount();
    } catch (const LuaArgumentError& error) {
        // Caught ahead of std::exception, its base, so the reader's message goes out without the
        // "failed" prefix.
        copyMessage(message, error.what());
        failed = true;
    } catch (const std::exception& error) {
        std::snprintf(message, kMessageSize, "'%s' failed: %s", name ? name : "?", error.what());
        failed = true;
    } catch (...) {
        std::snprintf(message, kMessageSize, "'%s' failed", name ? name : "?");
        failed = true;
    }
    if (failed) {
        // Level 1 is the caller of this function, so the message starts with the script position
        // of the call when Lua knows it.
        luaL_where(L, 1);
        lua_pushstring(L, message);
        lua_concat(L, 2);
        return lua_error(L);
    }
    return results;
}

// Carries the parameters through lua_cpcall, which passes a single pointer, and brings the outcome
// back in done.
struct Registration {
    const char* table;
    const LuaFunctionEntry* entries;
    size_t count;
    bool done;
};

// Runs under lua_cpcall, so an error raised while building the table returns to
// registerLuaFunctions instead of reaching the panic handler.
int registerProtected(lua_State* L) {
    auto* registration = static_cast<Registration*>(lua_touserdata(L, 1));
    lua_getglobal(L, registration->table);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        // lua_setglobal pops its value, so a second reference stays on the stack for the loop to
        // fill.
        lua_pushvalue(L, -1);
        lua_setglobal(L, registration->table);
    }
    // A global of another type is left as it is, and done stays false.
    if (!lua_istable(L, -1)) return 0;
    for (size_t i = 0; i < registration->count; ++i) {
        const LuaFunctionEntry& entry = registration->entries[i];
        if (!entry.name || !entry.function) continue;
        lua_pushstring(L, entry.name);
        void* slot = lua_newuserdata(L, sizeof(LuaFunction));
        std::memcpy(slot, &entry.function, sizeof(LuaFunction));
        lua_pushfstring(L, "%s.%s", registration->table, entry.name);
        // The closure takes the userdata and the full name as its two upvalues, leaving table, key
        // and closure on the stack; the table is therefore at -3 for lua_rawset.
        lua_pushcclosure(L, callBound, 2);
        lua_rawset(L, -3);
    }
    registration->done = true;
    return 0;
}

}  // namespace

// The entries are needed only during this call, as Lua keeps its own copies of names and pointers.
bool registerLuaFunctions(lua_State* L, const char* table, const LuaFunctionEntry* entries, size_t count) {
    Registration registration{table, entries, count, false};
    if (lua_cpcall(L, registerProtected, &registration) != 0) {
        // A failed lua_cpcall leaves just the error value, popped here to restore the caller's
        // stack.
        lua_pop(L, 1);
        return false;
    }
    return registration.done;
}

}  // namespace QX
