// The description-table host: loading chunks from packages, the table cursor and the typed readers.
#include "script/lua_script_2.h"

#include <cstring>
#include <lua.hpp>
#include <memory>
#include <vector>

#include "base/assertion.h"
#include "files/file_contents.h"
#include "files/file_system.h"
#include "script/lua_libraries.h"
#include "base/number_conversion.h"
#include "script/script_table.h"

namespace QX {
namespace {

bool isNumeric(lua_State* L, int position) { return lua_isnumber(L, position) != 0; }

// Runs the chunk on top of the stack with no arguments; the error (if any) is reported and popped.
bool protectedRun(lua_State* L) {
    const int chunk = lua_gettop(L);
    lua_pushcfunction(L, luaErrorHandler);
    lua_insert(L, chunk);
    const int status = lua_pcall(L, 0, 0, chunk);
    if (status != 0) lua_pop(L, 1);
    lua_remove(L, chunk);
    return status == 0;
}

// Loads a buffer with the host's rule (precompiled whole, else text to the first zero) and runs it.
bool loadAndRun(lua_State* L, const std::vector<char>& buffer, uint32_t size, const std::string& name,
                bool allowBinary) {
    const int top = lua_gettop(L);
    int status;
    if (allowBinary && size > 0 && static_cast<unsigned char>(buffer[0]) == 0x1B) {
        status = luaL_loadbuffer(L, buffer.data(), size, name.c_str());
    } else {
        // The text is its own chunk name, so messages cite the chunk by its first line.
        status = luaL_loadbuffer(L, buffer.data(), std::strlen(buffer.data()), buffer.data());
    }
    if (status != 0) {
        reportLuaError(L);
        lua_settop(L, top);
        return false;
    }
    const bool ran = protectedRun(L);
    lua_settop(L, top);
    return ran;
}

int protectedGetTable(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

}  // namespace

void pushTableField(lua_State* L, int position, const char* name) {
    // Only a runaway chain of open tables gets here (the stack holds thousands of slots).
    if (!lua_checkstack(L, 4)) QX_FAIL("Lua stack overflow");
    if (position < 0 && position > LUA_REGISTRYINDEX) position = lua_gettop(L) + position + 1;
    if (!lua_istable(L, position)) {
        lua_pushnil(L);
        return;
    }
    if (!lua_getmetatable(L, position)) {
        lua_pushstring(L, name);
        lua_rawget(L, position);
        return;
    }
    lua_pop(L, 1);
    const int top = lua_gettop(L);
    lua_pushcfunction(L, protectedGetTable);
    lua_pushvalue(L, position);
    lua_pushstring(L, name);
    if (lua_pcall(L, 2, 1, 0) != 0) {
        lua_settop(L, top);
        lua_pushnil(L);
    }
}

bool toText(lua_State* L, int position, std::string& out) {
    const int type = lua_type(L, position);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        out.clear();
        return false;
    }
    // A number is converted in a copy: converting in place would disturb a traversal key.
    lua_pushvalue(L, position);
    const char* text = lua_tostring(L, -1);
    out = text ? text : "";
    lua_pop(L, 1);
    return true;
}

LuaScript::LuaScript() : L(newLuaState()) {}

LuaScript::~LuaScript() { close(); }

void LuaScript::close() {
    if (L) {
        lua_close(L);
        L = nullptr;
    }
    depth = 0;
}

bool LuaScript::loadScript(const std::string& name, const std::string& package) {
    if (!L) return false;
    std::unique_ptr<File> file(FileSystem::instance().openFile(name, package));
    if (!file) return false;
    std::vector<char> buffer;
    const uint32_t size = readFileContents(*file, buffer);
    file->close();
    return loadAndRun(L, buffer, size, name, true);
}

bool LuaScript::runFile(LuaState& holder, const std::string& name) {
    if (!holder.L) return false;
    std::unique_ptr<File> file(FileSystem::instance().openFile(name, "default"));
    if (!file) return false;
    std::vector<char> buffer;
    const uint32_t size = readFileContents(*file, buffer);
    file->close();
    return loadAndRun(holder.L, buffer, size, name, false);
}

void LuaScript::pushField(const std::string& name) {
    pushTableField(L, depth == 0 ? LUA_GLOBALSINDEX : -1, name.c_str());
}

bool LuaScript::openTable(const std::string& name) {
    pushField(name);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    ++depth;
    return true;
}

bool LuaScript::enterTable() {
    if (depth == 0) QX_FAIL("Невозможно читать текущую таблицу из глобального пространства.");
    if (!lua_istable(L, -1)) return false;
    lua_pushvalue(L, -1);
    ++depth;
    return true;
}

void LuaScript::closeTable() {
    if (depth - 1 < 0) QX_FAIL("LuaScript::closeTable() вызван излишнее кол-во раз");
    --depth;
    lua_pop(L, 1);
}

bool LuaScript::getString(const std::string& name, std::string& out) {
    pushField(name);
    const bool ok = toText(L, -1, out);
    lua_pop(L, 1);
    return ok;
}

bool LuaScript::getBool(const std::string& name, bool& out) {
    pushField(name);
    int32_t value = 0;
    const bool ok = readTopInt(value);
    lua_pop(L, 1);
    out = value != 0;
    return ok;
}

bool LuaScript::getColor(const std::string& name, Color& out) {
    pushField(name);
    out = Color(0);
    bool ok = false;
    if (lua_istable(L, -1)) {
        uint8_t channel[4] = {};
        ok = true;
        for (int i = 0; i < 4 && ok; ++i) ok = getByteAt(L, i + 1, channel[i]);
        if (ok) out = Color::fromBytes(channel[0], channel[1], channel[2], channel[3]);
    }
    lua_pop(L, 1);
    return ok;
}

bool LuaScript::getRect(const std::string& name, Rect& out) {
    pushField(name);
    out = Rect();
    bool ok = false;
    if (lua_istable(L, -1)) {
        ScriptTable table(L);
        float side[4] = {};
        bool numbers = true;
        for (int i = 0; i < 4 && numbers; ++i) numbers = table.readFloatField(i + 1, side[i]);
        if (numbers) {
            out = Rect(side[0], side[1], side[2], side[3]);
            ok = true;
        } else {
            std::string script, global, package;
            if (getStringAt(L, 1, script) && getStringAt(L, 2, global) && getStringAt(L, 3, package)) {
                // The reference's own result does not matter: its rectangle or zeros.
                loadRectFrom(out, script, global, package, mRectReferenceDepth + 1);
                ok = true;
            }
        }
    }
    lua_pop(L, 1);
    return ok;
}

bool LuaScript::loadRectFrom(Rect& out, const std::string& script, const std::string& global,
                             const std::string& package) {
    return loadRectFrom(out, script, global, package, 1);
}

bool LuaScript::loadRectFrom(Rect& out, const std::string& script, const std::string& global,
                             const std::string& package, int referenceDepth) {
    out = Rect();
    // A chain of references (a cycle, say) ends here instead of overflowing the stack.
    if (referenceDepth > kMaxRectReferenceDepth) return false;
    LuaScript host;
    host.mRectReferenceDepth = referenceDepth;
    host.loadScript(script, package);
    const bool ok = host.getRect(global, out);
    host.close();
    return ok;
}

bool LuaScript::readTopFloat(float& out) {
    out = 0.0f;
    if (!isNumeric(L, -1)) return false;
    out = static_cast<float>(lua_tonumber(L, -1));
    return true;
}

bool LuaScript::readTopInt(int32_t& out) {
    out = 0;
    if (!isNumeric(L, -1)) return false;
    out = truncateToInt32(lua_tonumber(L, -1));
    return true;
}

bool LuaScript::readTopUnsigned(uint32_t& out) {
    out = 0;
    if (!isNumeric(L, -1)) return false;
    out = truncateToUInt32(lua_tonumber(L, -1));
    return true;
}

bool LuaScript::readTopString(std::string& out) { return toText(L, -1, out); }

bool getIntAt(lua_State* L, int index, int32_t& out) {
    out = 0;
    if (!lua_istable(L, -1)) return false;
    lua_rawgeti(L, -1, index);
    const bool ok = lua_isnumber(L, -1) != 0;
    out = ok ? truncateToInt32(lua_tonumber(L, -1)) : 0;
    lua_pop(L, 1);
    return ok;
}

bool getStringAt(lua_State* L, int index, std::string& out) {
    if (!lua_istable(L, -1)) {
        out.clear();
        return false;
    }
    lua_rawgeti(L, -1, index);
    const bool ok = toText(L, -1, out);
    lua_pop(L, 1);
    return ok;
}

bool getByteAt(lua_State* L, int index, uint8_t& out) {
    out = 0;
    if (!lua_istable(L, -1)) return false;
    lua_rawgeti(L, -1, index);
    const bool ok = lua_isnumber(L, -1) != 0;
    out = ok ? truncateToByte(lua_tonumber(L, -1)) : 0;
    lua_pop(L, 1);
    return ok;
}

bool getFloatFields(lua_State* L, int position, float& a, float& b, float& c, float& d, float& e) {
    const int top = lua_gettop(L);
    if (position < 0 && position > LUA_REGISTRYINDEX) position = top + position + 1;
    if (!lua_istable(L, position)) return false;
    float* outs[5] = {&a, &b, &c, &d, &e};
    float values[5] = {};
    bool ok = true;
    for (int i = 0; i < 5; ++i) {
        lua_rawgeti(L, position, i + 1);
        if (!lua_isnumber(L, -1)) {
            ok = false;
            break;
        }
        values[i] = static_cast<float>(lua_tonumber(L, -1));
    }
    lua_settop(L, top);
    if (ok) {
        for (int i = 0; i < 5; ++i) *outs[i] = values[i];
    }
    return ok;
}

}  // namespace QX
