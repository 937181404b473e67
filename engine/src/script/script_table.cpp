// Element and vector readers over the Lua stack, used by the rectangle and animation readers.
#include "script/script_table.h"

#include <lua.hpp>

#include "script/lua_script_2.h"

namespace QX {

bool ScriptTable::readFloatField(int index, float& out) const {
    if (!lua_istable(L, -1)) return false;
    lua_rawgeti(L, -1, index);
    const bool ok = lua_isnumber(L, -1) != 0;
    if (ok) out = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return ok;
}

bool ScriptTable::readVector2(LuaScript& script, const std::string& name, Vector2f& out) {
    lua_State* L = script.L;
    script.pushField(name);
    float x = 0.0f, y = 0.0f;
    const ScriptTable table(L);
    const bool ok = lua_istable(L, -1) && table.readFloatField(1, x) && table.readFloatField(2, y);
    out = ok ? Vector2f(x, y) : Vector2f();
    // Popped at every depth: a value left behind at depth 0 would eat the stack's free slots.
    lua_pop(L, 1);
    return ok;
}

}  // namespace QX
