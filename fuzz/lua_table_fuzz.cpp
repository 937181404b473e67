// Description tables from outside: the input is run as "config.lua" and as a table script, then
// read through the configuration and every typed reader. The harness bounds the script itself
// (instructions, memory, no files, no processes, no precompiled code), which is trusted content in
// the program: what is under test is the host's reading of whatever tables a script leaves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <lua.hpp>
#include <string>

#include "files/config_manager.h"
#include "files/file_system.h"
#include "fuzz_support.h"
#include "lua_sandbox_fuzz_support.h"
#include "script/lua_script_2.h"
#include "script/script_table.h"

namespace {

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
        QXFuzz::installLuaSandbox();
        return true;
    }();
    (void)ready;
    if (!QXFuzz::isSourceChunk(data, size)) return 0;
    const std::string source(reinterpret_cast<const char*>(data), size);
    QXFuzz::resetLuaBudget();

    QX::FileSystem fileSystem(QX::FileSystem::Chain::Empty);
    auto* reader = new QXFuzz::BytesReader();
    fileSystem.addReader(reader);
    reader->add("/config.lua", source);
    reader->add("/s.lua", source);
    fileSystem.registerFile("s", "/s.lua");

    try {
        QX::ConfigManager config;
    } catch (const QXFuzz::AssertionThrown&) {
        // missing mandatory configuration
    }
    QXFuzz::resetLuaBudget();
    try {
        QX::LuaScript script;
        script.loadScript("s", "default");
        readGlobals(script);
    } catch (const QXFuzz::AssertionThrown&) {
    }
    return 0;
}
