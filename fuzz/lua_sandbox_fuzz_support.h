// Shared by the fuzz targets whose inputs are Lua scripts the host runs: every state the program makes
// is bounded (instructions, memory, no files, no processes, no metatables), so what is under test is
// the host's reading of whatever tables a script leaves, and not the interpreter's libraries.
#pragma once

#include "script/lua_limits.h"

namespace QXFuzz {

// Bounds every state made from now on; call once.
inline void installLuaSandbox() {
    QX::LuaLimits limits;
    limits.memoryBytes = 64u << 20;
    limits.largestBlock = 16u << 20;
    limits.instructions = 2000000;
    limits.removedGlobals = {"io",       "os",           "debug",        "package", "require",
                             "module",   "dofile",       "loadfile",     "load",    "loadstring",
                             "newproxy", "setmetatable", "getmetatable", "rawset",  "collectgarbage"};
    QX::setLuaLimits(limits);
}

}  // namespace QXFuzz
