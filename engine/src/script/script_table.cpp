// The UI kit's element and vector readers, over LuaScript.
#include "script/script_table.h"

#include "script/lua_script_2.h"

namespace QX {

bool ScriptTable::readFloatField(int index, float& out) const {
    float value = 0.0f;
    if (!mScript.readFloatAt(index, value)) return false;
    out = value;
    return true;
}

bool ScriptTable::readVector2(LuaScript& script, const std::string& name, Vector2f& out) {
    return script.readVector2(name, out);
}

}  // namespace QX
