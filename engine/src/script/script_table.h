// Lua table helpers of the UI kit that the engine's readers share: a float element by index and a
// two-number vector field.
#pragma once

#include <string>

#include "base/vector2.h"

struct lua_State;

namespace QX {

class LuaScript;

class ScriptTable {
public:
    explicit ScriptTable(lua_State* state) : L(state) {}

    // Element `index` (raw) of the table on top of the stack: a number or numeric text is stored
    // as a float and gives true; otherwise nothing is stored. The element is popped either way.
    bool readFloatField(int index, float& out) const;

    // Field `name` of the script's current table (a global at depth 0): a table whose elements 1
    // and 2 are numeric gives (x, y) and true, anything else (0, 0) and false. The stack is always
    // left as it was.
    static bool readVector2(LuaScript& script, const std::string& name, Vector2f& out);

private:
    lua_State* L;
};

}  // namespace QX
