// The standard set-up of a Lua state, the random functions over the program's generator, and the
// script error report.
#include "script/lua_libraries.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <lua.hpp>
#include <string>

#include "base/log_system.h"
#include "base/number_conversion.h"
#include "base/random.h"

namespace QX {
namespace {

// luaL_checkint without its undefined double-to-int cast.
int checkInt(lua_State* L, int arg) { return truncateToInt32(luaL_checknumber(L, arg)); }

int mathRandom(lua_State* L) {
    const lua_Number r = static_cast<lua_Number>(QX::rand() % kRandMax) / static_cast<lua_Number>(kRandMax);
    switch (lua_gettop(L)) {
        case 0:
            lua_pushnumber(L, r);
            break;
        case 1: {
            const int u = checkInt(L, 1);
            luaL_argcheck(L, 1 <= u, 1, "interval is empty");
            lua_pushnumber(L, std::floor(r * u) + 1);
            break;
        }
        case 2: {
            const int l = checkInt(L, 1);
            const int u = checkInt(L, 2);
            luaL_argcheck(L, l <= u, 2, "interval is empty");
            // In doubles: u - l + 1 may not fit an int.
            lua_pushnumber(L, std::floor(r * (static_cast<lua_Number>(u) - l + 1)) + l);
            break;
        }
        default:
            return luaL_error(L, "wrong number of arguments");
    }
    return 1;
}

int mathRandomSeed(lua_State* L) {
    QX::srand(static_cast<uint32_t>(checkInt(L, 1)));
    return 0;
}

// The environment's path when set, its ";;" standing for our default, as the library does it.
void setPath(lua_State* L, const char* field, const char* environment, const char* fallback) {
    std::string path = fallback;
    if (const char* env = std::getenv(environment)) {
        path = env;
        const std::string::size_type at = path.find(";;");
        if (at != std::string::npos) path.replace(at, 2, std::string(";") + fallback + ";");
    }
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_pushstring(L, path.c_str());
        lua_setfield(L, -2, field);
    }
    lua_pop(L, 1);
}

std::atomic<LuaStateHook> gStateHook{nullptr};

const char* textOr(const char* text) { return text ? text : "<unknown>"; }

}  // namespace

void openLuaLibraries(lua_State* L) {
    luaL_openlibs(L);
    setPath(L, "path", "LUA_PATH", kLuaModulePath);
    setPath(L, "cpath", "LUA_CPATH", kLuaNativeModulePath);
    lua_getglobal(L, "math");
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, mathRandom);
        lua_setfield(L, -2, "random");
        lua_pushcfunction(L, mathRandomSeed);
        lua_setfield(L, -2, "randomseed");
    }
    lua_pop(L, 1);
}

lua_State* newLuaState() {
    lua_State* L = luaL_newstate();
    if (!L) return nullptr;
    openLuaLibraries(L);
    if (LuaStateHook hook = gStateHook.load()) hook(L);
    return L;
}

LuaStateHook setLuaStateHook(LuaStateHook hook) { return gStateHook.exchange(hook); }

void reportLuaError(lua_State* L) {
    const char* message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    log("[***LUA ERROR***]: %s", message ? message : "");
    log("[*** LUA CALLSTACK BEGIN***]");
    lua_Debug ar;
    for (int level = 0; lua_getstack(L, level, &ar); ++level) {
        lua_getinfo(L, "Sln", &ar);
        log("%i: %s | %s", level, textOr(ar.namewhat && *ar.namewhat ? ar.namewhat : nullptr), textOr(ar.name));
    }
    log("[*** LUA CALLSTACK END***]\n");
}

int luaErrorHandler(lua_State* L) {
    reportLuaError(L);
    return 1;
}

LuaState::LuaState() : L(newLuaState()), mOwned(true) {}

LuaState::~LuaState() {
    if (mOwned && L) lua_close(L);
}

}  // namespace QX
