// Lua table helpers of the UI kit, over the host's readers: a float element by index that leaves
// its output alone when the element is not numeric, and a two-number vector field.
#pragma once

#include <string>

#include "base/vector2.h"

namespace QX {

class LuaScript;

class ScriptTable {
public:
    explicit ScriptTable(LuaScript& script) : mScript(script) {}

    // Element `index` (raw) of the script's current table: a number or numeric text is stored as
    // a float and gives true; otherwise nothing is stored.
    bool readFloatField(int index, float& out) const;

    // Field `name` of the script's current table (a global at depth 0): a table whose elements 1
    // and 2 are numeric gives (x, y) and true, anything else (0, 0) and false.
    static bool readVector2(LuaScript& script, const std::string& name, Vector2f& out);

private:
    LuaScript& mScript;
};

}  // namespace QX
