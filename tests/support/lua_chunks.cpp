// lua_dump into a string.
#include "support/lua_chunks.h"

#include <lua.hpp>

namespace QXTest {
namespace {

int appendChunk(lua_State*, const void* data, size_t size, void* out) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
    return 0;
}

}  // namespace

std::string compileLuaChunk(const std::string& source) {
    lua_State* L = luaL_newstate();
    std::string chunk;
    if (luaL_loadbuffer(L, source.data(), source.size(), "chunk") == 0) lua_dump(L, appendChunk, &chunk);
    lua_close(L);
    return chunk;
}

}  // namespace QXTest
