// What every Lua state of the program shares: the standard libraries with our module paths and the
// program's random generator, the owning state holder, and the script error report.
#pragma once

struct lua_State;

namespace QX {

// The module search paths every state gets (LUA_PATH / LUA_CPATH take precedence when set).
inline constexpr const char* kLuaModulePath = "./data/scripts/?.dat;./data/scripts/?.lua;./data/scripts/?/init.lua;";
inline constexpr const char* kLuaNativeModulePath = "";

// Opens every standard library, sets the module paths, and binds "math.random" and
// "math.randomseed" to QX::rand / QX::srand (Lua 5.1's formulas over a RAND_MAX of 32767).
void openLuaLibraries(lua_State* L);

// A new state from the library's allocator and panic handler, with openLuaLibraries applied.
lua_State* newLuaState();

// Called on every state newLuaState makes, after the libraries are open: a seam for harnesses that
// must bound what a script may do. Returns the previous hook; null removes it.
using LuaStateHook = void (*)(lua_State* L);
LuaStateHook setLuaStateHook(LuaStateHook hook);

// Logs the error value on top of the stack and the script call stack:
// "[***LUA ERROR***]: %s", "[*** LUA CALLSTACK BEGIN***]", "%i: %s | %s" per level, then
// "[*** LUA CALLSTACK END***]\n". The stack is left as it was.
void reportLuaError(lua_State* L);

// A message handler for lua_pcall: reports the error while the failing frames still exist and
// returns the message unchanged.
int luaErrorHandler(lua_State* L);

// A Lua state with an ownership flag; the owned state is closed with the holder.
class LuaState {
public:
    LuaState();  // a fresh, owned state
    LuaState(lua_State* state, bool owned) : L(state), mOwned(owned) {}
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* L = nullptr;

private:
    bool mOwned = true;
};

}  // namespace QX
