// Description tables from outside: the input is run as "config.lua" and as a table script, then
// read through the configuration and every typed reader. The harness bounds the script itself
// (instructions, memory, no files, no processes), which is trusted content in the program: what is
// under test is the host's reading of whatever tables a script leaves, and its refusal of
// precompiled chunks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "files/config_manager.h"
#include "files/file_system.h"
#include "fuzz_support.h"
#include "lua_sandbox_fuzz_support.h"
#include "script/lua_script_2.h"

namespace {

void readGlobals(QX::LuaScript& script) {
    std::string text;
    bool flag;
    QX::Color color;
    QX::Rect rect;
    QX::Vector2f vector;
    double number;
    for (const char* name : {"a", "b", "c", "r", "rect", "color", "v", "config", "t"}) {
        script.readString(name, text);
        script.readBytes(name, text);
        script.readBool(name, flag);
        script.readNumber(name, number);
        script.readColor(name, color);
        script.readRect(name, rect);
        script.readVector2(name, vector);
        if (script.openTable(name)) {
            int walked = 0;
            script.forEachEntry([&] {
                if (script.enterTable()) {
                    float f = 0;
                    for (int i = 1; i <= 5; ++i) script.readFloatAt(i, f);
                    script.readStringAt(1, text);
                    script.readRect("r", rect);
                    script.closeTable();
                } else {
                    script.readTopString(text);
                }
                return ++walked < 64;
            });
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
    const std::string source(reinterpret_cast<const char*>(data), size);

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
    try {
        QX::LuaScript script;
        script.loadScript("s", "default");
        readGlobals(script);
        script.runText(source, "=input");
    } catch (const QXFuzz::AssertionThrown&) {
    }
    return 0;
}
