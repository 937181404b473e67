// The standard set-up of a Lua state: the random functions over the program's generator, loaders
// that take source text only, the harness limits, and the script error report.
#include "script/lua_libraries.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>
#include <mutex>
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

const char* textOr(const char* text) { return text ? text : "<unknown>"; }

// ---- text-only loading ----
// Lua 5.1 hands any chunk whose first byte is the signature's to its undumper, which trusts the
// bytes; so the check happens here, before lua_load sees the chunk.

bool isPrecompiled(const char* data, size_t size) { return size > 0 && data[0] == LUA_SIGNATURE[0]; }

void pushRefusal(lua_State* L, const char* chunkName) {
    const char* shown = chunkName && (*chunkName == '@' || *chunkName == '=') ? chunkName + 1 : chunkName;
    lua_pushfstring(L, "%s: precompiled chunks are not loaded", shown ? shown : "?");
}

// Passes the pieces of another reader through, ending the chunk at once when its first byte is the
// binary signature's.
struct GuardedReader {
    lua_Reader inner;
    void* innerData;
    bool started;
    bool refused;
};

const char* readGuarded(lua_State* L, void* data, size_t* size) {
    auto* guard = static_cast<GuardedReader*>(data);
    *size = 0;
    if (guard->refused) return nullptr;
    const char* piece = guard->inner(L, guard->innerData, size);
    if (!guard->started && piece && *size > 0) {
        guard->started = true;
        if (isPrecompiled(piece, *size)) {
            guard->refused = true;
            *size = 0;
            return nullptr;
        }
    }
    return piece;
}

int loadGuarded(lua_State* L, lua_Reader reader, void* data, const char* chunkName) {
    GuardedReader guard{reader, data, false, false};
    const int status = lua_load(L, readGuarded, &guard, chunkName);
    if (!guard.refused) return status;
    lua_pop(L, 1);  // the empty chunk (or its error)
    pushRefusal(L, chunkName);
    return LUA_ERRSYNTAX;
}

// The pieces a script's reader function returns, as "load" takes them (slot 3 keeps the last one).
const char* readFromFunction(lua_State* L, void*, size_t* size) {
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
        *size = 0;
        return nullptr;
    }
    if (lua_isstring(L, -1)) {
        lua_replace(L, 3);
        return lua_tolstring(L, 3, size);
    }
    luaL_error(L, "reader function must return a string");
    return nullptr;
}

struct FileReading {
    std::FILE* file;
    bool extraLine;
    char buffer[LUAL_BUFFERSIZE];
};

const char* readFromFile(lua_State*, void* data, size_t* size) {
    auto* reading = static_cast<FileReading*>(data);
    if (reading->extraLine) {
        reading->extraLine = false;
        *size = 1;
        return "\n";
    }
    if (std::feof(reading->file)) {
        *size = 0;
        return nullptr;
    }
    *size = std::fread(reading->buffer, 1, sizeof reading->buffer, reading->file);
    return *size > 0 ? reading->buffer : nullptr;
}

int fileError(lua_State* L, const char* what, int nameIndex) {
    const char* name = lua_tostring(L, nameIndex) + 1;
    lua_pushfstring(L, "cannot %s %s: %s", what, name, std::strerror(errno));
    lua_remove(L, nameIndex);
    return LUA_ERRFILE;
}

// luaL_loadfile for text only: a first line starting with '#' is skipped (its line kept for the
// line numbers), and a precompiled chunk after it is refused. A null name reads standard input.
int loadTextFile(lua_State* L, const char* fileName) {
    const int nameIndex = lua_gettop(L) + 1;
    if (fileName) {
        lua_pushfstring(L, "@%s", fileName);
    } else {
        lua_pushliteral(L, "=stdin");
    }
    FileReading reading;
    reading.extraLine = false;
    reading.file = fileName ? std::fopen(fileName, "r") : stdin;
    if (!reading.file) return fileError(L, "open", nameIndex);
    int c = std::getc(reading.file);
    if (c == '#') {
        reading.extraLine = true;
        while ((c = std::getc(reading.file)) != EOF && c != '\n') {
        }
        if (c == '\n') c = std::getc(reading.file);
    }
    int status;
    if (c == static_cast<unsigned char>(LUA_SIGNATURE[0])) {
        if (fileName) std::fclose(reading.file);
        pushRefusal(L, lua_tostring(L, nameIndex));
        status = LUA_ERRSYNTAX;
    } else {
        std::ungetc(c, reading.file);
        status = loadGuarded(L, readFromFile, &reading, lua_tostring(L, nameIndex));
        const bool readError = std::ferror(reading.file) != 0;
        if (fileName) std::fclose(reading.file);
        if (readError) {
            lua_settop(L, nameIndex);
            return fileError(L, "read", nameIndex);
        }
    }
    lua_remove(L, nameIndex);
    return status;
}

int loadResult(lua_State* L, int status) {
    if (status == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int textLoadString(lua_State* L) {
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const char* name = luaL_optstring(L, 2, text);
    return loadResult(L, loadTextChunk(L, text, size, name));
}

int textLoad(lua_State* L) {
    const char* name = luaL_optstring(L, 2, "=(load)");
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_settop(L, 3);  // the function, its name and a slot for the last piece
    return loadResult(L, loadGuarded(L, readFromFunction, nullptr, name));
}

int textLoadFile(lua_State* L) {
    const char* name = luaL_optstring(L, 1, nullptr);
    return loadResult(L, loadTextFile(L, name));
}

int textDoFile(lua_State* L) {
    const char* name = luaL_optstring(L, 1, nullptr);
    const int top = lua_gettop(L);
    if (loadTextFile(L, name) != 0) lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - top;
}

// The next template of a ';'-separated path, pushed; null when there is none.
const char* pushNextTemplate(lua_State* L, const char* path) {
    while (*path == *LUA_PATHSEP) ++path;
    if (*path == '\0') return nullptr;
    const char* end = std::strchr(path, *LUA_PATHSEP);
    if (!end) end = path + std::strlen(path);
    lua_pushlstring(L, path, static_cast<size_t>(end - path));
    return end;
}

bool readable(const char* fileName) {
    std::FILE* file = std::fopen(fileName, "r");
    if (!file) return false;
    std::fclose(file);
    return true;
}

// The searcher of "require" for Lua files along package.path (upvalue 1 is the package table).
int textSearcher(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    lua_getfield(L, lua_upvalueindex(1), "path");
    const char* path = lua_tostring(L, -1);
    if (!path) luaL_error(L, "'package.path' must be a string");
    lua_pushliteral(L, "");
    name = luaL_gsub(L, name, ".", LUA_DIRSEP);
    while ((path = pushNextTemplate(L, path)) != nullptr) {
        const char* fileName = luaL_gsub(L, lua_tostring(L, -1), LUA_PATH_MARK, name);
        lua_remove(L, -2);  // the template
        if (readable(fileName)) {
            if (loadTextFile(L, fileName) != 0) {
                luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", lua_tostring(L, 1), fileName,
                           lua_tostring(L, -1));
            }
            return 1;
        }
        lua_pushfstring(L, "\n\tno file '%s'", fileName);
        lua_remove(L, -2);  // the file name
        lua_concat(L, 2);   // onto the list of places tried
    }
    return 1;
}

void replaceLoaders(lua_State* L) {
    const luaL_Reg loaders[] = {
        {"load", textLoad}, {"loadstring", textLoadString}, {"loadfile", textLoadFile}, {"dofile", textDoFile}};
    for (const luaL_Reg& loader : loaders) {
        lua_pushcfunction(L, loader.func);
        lua_setglobal(L, loader.name);
    }
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "loaders");
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, -2);
            lua_pushcclosure(L, textSearcher, 1);
            lua_rawseti(L, -2, 2);  // the Lua-file searcher; the preload and native ones stay
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

// ---- limits ----

std::mutex gLimitsLock;
LuaLimits gLimits;

struct StateBudget {
    size_t memoryBytes;
    size_t largestBlock;
    uint64_t instructions;
    int64_t used;  // signed: what the state frees is counted down even if it was never counted up
    uint64_t executed;
};

constexpr int kHookStep = 1000;

void* allocateWithin(void* data, void* block, size_t oldSize, size_t newSize) {
    auto* budget = static_cast<StateBudget*>(data);
    if (newSize == 0) {
        std::free(block);
        if (block) budget->used -= static_cast<int64_t>(oldSize);
        return nullptr;
    }
    if (budget->largestBlock && newSize > budget->largestBlock && newSize > oldSize) return nullptr;
    void* grown = std::realloc(block, newSize);
    if (grown) budget->used += static_cast<int64_t>(newSize) - static_cast<int64_t>(block ? oldSize : 0);
    return grown;
}

// Runs only inside script code, which the host always runs in protected mode.
void checkBudget(lua_State* L, lua_Debug*) {
    void* data = nullptr;
    lua_getallocf(L, &data);
    auto* budget = static_cast<StateBudget*>(data);
    budget->executed += kHookStep;
    if ((budget->instructions && budget->executed > budget->instructions) ||
        (budget->memoryBytes && budget->used > static_cast<int64_t>(budget->memoryBytes))) {
        luaL_error(L, "script budget spent");
    }
}

int reportPanic(lua_State* L) {
    const char* message = lua_tostring(L, -1);
    log("PANIC: unprotected error in call to Lua API (%s)", message ? message : "");
    return 0;
}

}  // namespace

int loadTextChunk(lua_State* L, const char* data, size_t size, const char* chunkName) {
    if (isPrecompiled(data, size)) {
        pushRefusal(L, chunkName);
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, data, size, chunkName);
}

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
    replaceLoaders(L);
}

void setLuaLimits(const LuaLimits& limits) {
    std::lock_guard<std::mutex> lock(gLimitsLock);
    gLimits = limits;
}

lua_State* newLuaState() {
    LuaLimits limits;
    {
        std::lock_guard<std::mutex> lock(gLimitsLock);
        limits = gLimits;
    }
    lua_State* L = nullptr;
    if (limits.memoryBytes || limits.largestBlock || limits.instructions) {
        auto* budget = new StateBudget{limits.memoryBytes, limits.largestBlock, limits.instructions, 0, 0};
        L = lua_newstate(allocateWithin, budget);
        if (!L) {
            delete budget;
            return nullptr;
        }
        lua_atpanic(L, reportPanic);
        lua_sethook(L, checkBudget, LUA_MASKCOUNT, kHookStep);
    } else {
        L = luaL_newstate();
        if (!L) return nullptr;
    }
    openLuaLibraries(L);
    for (const std::string& name : limits.removedGlobals) {
        lua_pushnil(L);
        lua_setglobal(L, name.c_str());
    }
    return L;
}

void closeLuaState(lua_State* L) {
    if (!L) return;
    void* data = nullptr;
    const lua_Alloc allocator = lua_getallocf(L, &data);
    lua_close(L);
    if (allocator == allocateWithin) delete static_cast<StateBudget*>(data);
}

void reportLuaError(lua_State* L) {
    const char* message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    log("[***LUA ERROR***]: %s", message ? message : "");
    log("[*** LUA CALLSTACK BEGIN***]");
    lua_Debug ar;
    for (int level = 0; lua_getstack(L, level, &ar); ++level) {
        lua_getinfo(L, "Sln", &ar);
        const char* kind = textOr(ar.namewhat && *ar.namewhat ? ar.namewhat : nullptr);
        // A script's frame says where it stood, so that the line can be found.
        if (ar.currentline > 0) {
            log("%i: %s | %s (%s:%i)", level, kind, textOr(ar.name), ar.short_src, ar.currentline);
        } else {
            log("%i: %s | %s", level, kind, textOr(ar.name));
        }
    }
    log("[*** LUA CALLSTACK END***]\n");
}

int luaErrorHandler(lua_State* L) {
    reportLuaError(L);
    return 1;
}

}  // namespace QX
