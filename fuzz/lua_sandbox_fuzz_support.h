// Shared by the fuzz targets whose inputs are Lua scripts the host runs: every state the program makes
// is bounded (instructions, memory, no files, no processes, no metatables), so what is under test is
// the host's reading of whatever tables a script leaves, and not the interpreter's libraries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <lua.hpp>

#include "script/lua_libraries.h"

namespace QXFuzz {

namespace LuaBudget {

inline constexpr size_t kMemory = 64u << 20;
inline constexpr size_t kLargestBlock = 16u << 20;
inline constexpr int kInstructions = 2000;  // in hook calls of 1000 instructions
// Signed: blocks made before the switch to this allocator are freed through it.
inline int64_t memory = 0;
inline int hookCalls = 0;

inline void* alloc(void*, void* block, size_t oldSize, size_t newSize) {
    if (newSize == 0) {
        std::free(block);
        memory -= static_cast<int64_t>(oldSize);
        return nullptr;
    }
    if (newSize > kLargestBlock) return nullptr;
    void* grown = std::realloc(block, newSize);
    if (grown) memory += static_cast<int64_t>(newSize) - static_cast<int64_t>(block ? oldSize : 0);
    return grown;
}

// Runs only inside script code, which the host always calls in protected mode.
inline void hook(lua_State* L, lua_Debug*) {
    if (++hookCalls > kInstructions || memory > static_cast<int64_t>(kMemory)) luaL_error(L, "fuzz budget spent");
}

inline void sandbox(lua_State* L) {
    lua_setallocf(L, alloc, nullptr);
    lua_sethook(L, hook, LUA_MASKCOUNT, 1000);
    for (const char* name : {"io", "os", "debug", "package", "require", "module", "dofile", "loadfile", "load",
                             "loadstring", "newproxy", "setmetatable", "getmetatable", "rawset", "collectgarbage"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
}

}  // namespace LuaBudget

// Bounds every state made from now on; call once.
inline void installLuaSandbox() { QX::setLuaStateHook(LuaBudget::sandbox); }

// A fresh budget for the next script.
inline void resetLuaBudget() {
    LuaBudget::memory = 0;
    LuaBudget::hookCalls = 0;
}

// Precompiled chunks come only from our own build: a script input starting with one is skipped.
inline bool isSourceChunk(const uint8_t* data, size_t size) { return size == 0 || data[0] != 0x1B; }

}  // namespace QXFuzz
