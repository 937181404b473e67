// Font files are Lua scripts: any chunk, run in a bounded state, must give both font readers a glyph
// table or a failed assertion, and never a crash or an out-of-bounds access; a precompiled chunk is
// refused before Lua sees it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_assert.h"
#include "script/lua_limits.h"
#include "script/lua_script_2.h"
#include "sprite/font.h"
#include "text/ui_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        QX::LuaLimits limits;
        limits.memoryBytes = 64u << 20;
        limits.largestBlock = 64u << 20;
        limits.instructions = 1000000;
        // Nothing a chunk runs may reach files or processes.
        limits.removedGlobals = {"os", "io", "package", "require", "dofile", "loadfile", "module", "debug"};
        QX::setLuaLimits(limits);
        return true;
    }();
    (void)ready;
    installFuzzAssertHandler();
    QX::LuaScript script;
    script.runText(std::string(reinterpret_cast<const char*>(data), size), "font");
    try {
        QX::UIFont font;
        font.readCharList(script);
        (void)font.placeText(u"Fuzz text\nwith two lines", {0, 0}, true, 1, 1, 1, 1, true, {64, 64});
    } catch (const FuzzAssertion&) {
    }
    try {
        QX::Font font;
        font.readCharList(script);
        (void)font.placeText({0, 0}, "FPS 60.0 Loading...", 2.0f);
    } catch (const FuzzAssertion&) {
    }
    return 0;
}
