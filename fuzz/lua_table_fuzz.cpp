// Description tables from outside: the input is run as "config.lua" and as a table script, then
// read through the configuration and every typed reader. The harness bounds the script itself
// (instructions, memory, no files, no processes, no precompiled code), which is trusted content in
// the program: what is under test is the host's reading of whatever tables a script leaves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <lua.hpp>
#include <memory>
#include <string>

#include "files/config_manager.h"
#include "files/file_system.h"
#include "fuzz_support.h"
#include "script/lua_libraries.h"
#include "script/lua_script_2.h"
#include "script/script_table.h"

namespace {

constexpr size_t kMemoryBudget = 64u << 20;
constexpr size_t kLargestBlock = 16u << 20;
constexpr int kInstructionBudget = 2000;  // in hook calls of 1000 instructions
int64_t gMemory = 0;  // signed: blocks made before the switch to this allocator are freed through it
int gHookCalls = 0;

void* budgetAlloc(void*, void* block, size_t oldSize, size_t newSize) {
    if (newSize == 0) {
        std::free(block);
        gMemory -= static_cast<int64_t>(oldSize);
        return nullptr;
    }
    if (newSize > kLargestBlock) return nullptr;
    void* grown = std::realloc(block, newSize);
    if (grown) gMemory += static_cast<int64_t>(newSize) - static_cast<int64_t>(block ? oldSize : 0);
    return grown;
}

// Runs only inside script code, which the host always calls in protected mode.
void budgetHook(lua_State* L, lua_Debug*) {
    if (++gHookCalls > kInstructionBudget || gMemory > static_cast<int64_t>(kMemoryBudget))
        luaL_error(L, "fuzz budget spent");
}

void sandbox(lua_State* L) {
    lua_setallocf(L, budgetAlloc, nullptr);
    lua_sethook(L, budgetHook, LUA_MASKCOUNT, 1000);
    for (const char* name : {"io", "os", "debug", "package", "require", "module", "dofile", "loadfile", "load",
                             "loadstring", "newproxy", "setmetatable", "getmetatable", "rawset", "collectgarbage"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
}

void readGlobals(QX::LuaScript& script) {
    lua_State* L = script.L;
    std::string text;
    bool flag;
    QX::Color color;
    QX::Rect rect;
    QX::Vector2f vector;
    for (const char* name : {"a", "b", "c", "r", "rect", "color", "v", "config", "t"}) {
        script.getString(name, text);
        script.getBool(name, flag);
        script.getColor(name, color);
        script.getRect(name, rect);
        QX::ScriptTable::readVector2(script, name, vector);
        if (script.openTable(name)) {
            lua_pushnil(L);
            int walked = 0;
            while (lua_next(L, -2) && walked++ < 64) {
                if (script.enterTable()) {
                    float f[5];
                    QX::getFloatFields(L, -1, f[0], f[1], f[2], f[3], f[4]);
                    script.getRect("r", rect);
                    script.closeTable();
                }
                lua_pop(L, 1);
            }
            if (walked > 64) lua_pop(L, 2);  // left the walk early: key and value
            script.closeTable();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        QXFuzz::installThrowingAsserts();
        QX::setLuaStateHook(sandbox);
        return true;
    }();
    (void)ready;
    if (size > 0 && data[0] == 0x1B) return 0;  // precompiled chunks come only from our own build
    const std::string source(reinterpret_cast<const char*>(data), size);
    gMemory = 0;
    gHookCalls = 0;

    QX::FileSystem fileSystem(QX::FileSystem::Chain::Empty);
    auto reader = std::make_unique<QXFuzz::BytesReader>();
    reader->add("/config.lua", source);
    reader->add("/s.lua", source);
    fileSystem.addReader(std::move(reader));
    fileSystem.registerFile("s", "/s.lua");

    try {
        QX::ConfigManager config;
    } catch (const QXFuzz::AssertionThrown&) {
        // missing mandatory configuration
    }
    gHookCalls = 0;
    try {
        QX::LuaScript script;
        script.loadScript("s", "default");
        readGlobals(script);
    } catch (const QXFuzz::AssertionThrown&) {
    }
    return 0;
}
