// Stack helpers shared by the host's own sources; internal to script/.
#pragma once

#include <cstddef>
#include <string>

#include "script/lua_binding.h"

struct lua_State;

namespace QX {

// Pushes table[name] of the table at the stack position (nil when it is not a table). Metamethods
// run in protected mode: one that fails pushes nil instead of ending the program.
void pushTableField(lua_State* L, int position, const char* name);

// Text of a string or number value at the stack position, up to its first zero byte.
bool toText(lua_State* L, int position, std::string& out);

// A chunk name as scripts are named in the log: without Lua's leading '@' or '='.
std::string shownName(const std::string& chunkName);

// Sets table.name for every entry, the table a global made when missing. False when the global
// is something other than a table, or Lua runs out of memory.
bool registerLuaFunctions(lua_State* L, const char* table, const LuaFunctionEntry* entries, size_t count);

}  // namespace QX
