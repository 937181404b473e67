// What every Lua state of the program shares: the standard libraries with our module paths, the
// program's random generator and text-only chunk loaders, harness limits, and the script error report.
// Internal to script/: code outside it reaches Lua through LuaScript.
#pragma once

#include <cstddef>
#include <string>

#include "script/lua_limits.h"

struct lua_State;

namespace QX {

// The module search paths every state gets (LUA_PATH / LUA_CPATH take precedence when set).
inline constexpr const char* kLuaModulePath = "./data/scripts/?.dat;./data/scripts/?.lua;./data/scripts/?/init.lua;";
inline constexpr const char* kLuaNativeModulePath = "";

// Opens every standard library, sets the module paths, binds "math.random" and "math.randomseed"
// to QX::rand / QX::srand (Lua 5.1's formulas over a RAND_MAX of 32767), and replaces "load",
// "loadstring", "loadfile", "dofile" and the Lua-file searcher of "require" with loaders that take
// source text only. "xpcall" keeps its handler out of the errors the budget raises (a handler runs
// with hooks off there), and "newproxy" is removed (its finalizers would too).
void openLuaLibraries(lua_State* L);

// A new state with openLuaLibraries applied and the current limits (see setLuaLimits) in force.
lua_State* newLuaState();
// Closes a state made by newLuaState, with whatever the limits attached to it.
void closeLuaState(lua_State* L);

// Why the last run of a state stopped before its end, if the budget or the stop check stopped it.
enum class ScriptStop { None, Budget, Quit };

// Brackets a host's run: the outermost run of a state starts a fresh instruction budget; a run
// inside it (a host call made by a bound function) shares the outer one.
class ScriptRun {
public:
    explicit ScriptRun(lua_State* L);
    ~ScriptRun();
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;
    // Set once the run failed: what stopped it, when the budget or the stop check did.
    ScriptStop stop() const;

private:
    lua_State* L;
};

// Logs that the named script was stopped, and why ("ERROR: script <name> stopped: ...").
void reportScriptStop(ScriptStop stop, const std::string& scriptName);

// Loads a chunk from a buffer like luaL_loadbuffer, but a precompiled chunk (first byte 0x1B, the
// start of Lua's binary signature) is refused before Lua's loader sees it: the result is
// LUA_ERRSYNTAX with a message on the stack, as for text that does not compile.
int loadTextChunk(lua_State* L, const char* data, size_t size, const char* chunkName);

// Logs the error value on top of the stack and the script call stack:
// "[***LUA ERROR***]: %s", "[*** LUA CALLSTACK BEGIN***]", "%i: %s | %s" per level, then
// "[*** LUA CALLSTACK END***]\n". The stack is left as it was.
void reportLuaError(lua_State* L);

// A message handler for lua_pcall: reports the error while the failing frames still exist and
// returns the message unchanged.
int luaErrorHandler(lua_State* L);

}  // namespace QX
