// Font files are Lua scripts: any chunk, run in a bounded state, must give both font readers a glyph
// table or a failed assertion, and never a crash or an out-of-bounds access.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <lua.hpp>
#include <string>

#include "sprite/font.h"
#include "fuzz_assert.h"
#include "script/lua_libraries.h"
#include "text/ui_font.h"

namespace {

struct Budget {
    size_t used = 0;
    static constexpr size_t kLimit = 64u << 20;
};

void* boundedAlloc(void* ud, void* ptr, size_t oldSize, size_t newSize) {
    Budget& budget = *static_cast<Budget*>(ud);
    if (newSize == 0) {
        std::free(ptr);
        budget.used -= oldSize;
        return nullptr;
    }
    if (newSize > oldSize && budget.used + (newSize - oldSize) > Budget::kLimit) return nullptr;
    void* grown = std::realloc(ptr, newSize);
    if (grown) budget.used = budget.used - oldSize + newSize;
    return grown;
}

// A chunk that runs too long is stopped with an error.
void stopRunaway(lua_State* L, lua_Debug*) { luaL_error(L, "instruction budget spent"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    installFuzzAssertHandler();
    Budget budget;
    lua_State* L = lua_newstate(boundedAlloc, &budget);
    if (!L) return 0;
    QX::openLuaLibraries(L);
    // Nothing a chunk runs may reach files or processes.
    for (const char* name : {"os", "io", "package", "require", "dofile", "loadfile", "module", "debug"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_sethook(L, stopRunaway, LUA_MASKCOUNT, 1000000);
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(data), size, "font") == 0) lua_pcall(L, 0, 0, 0);
    lua_settop(L, 0);
    try {
        QX::UIFont font;
        font.readCharList(L);
        (void)font.placeText(u"Fuzz text\nwith two lines", {0, 0}, true, 1, 1, 1, 1, true, {64, 64});
    } catch (const FuzzAssertion&) {
    }
    lua_settop(L, 0);
    try {
        QX::Font font;
        font.readCharList(L);
        (void)font.placeText({0, 0}, "FPS 60.0 Loading...", 2.0f);
    } catch (const FuzzAssertion&) {
    }
    lua_close(L);
    return 0;
}
