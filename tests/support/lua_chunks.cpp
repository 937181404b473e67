// string.dump into a string, through the host.
#include "support/lua_chunks.h"

#include "script/lua_script_2.h"

namespace QXTest {

std::string compileLuaChunk(const std::string& source) {
    // Every byte as a decimal escape, so any source fits in a Lua string literal.
    std::string literal;
    for (const char c : source) literal += "\\" + std::to_string(static_cast<unsigned char>(c));
    QX::LuaScript script;
    if (!script.runText("local f = loadstring('" + literal + "', 'chunk') chunk = f and string.dump(f) or ''",
                        "=compile")) {
        return "";
    }
    std::string chunk;
    script.readBytes("chunk", chunk);
    return chunk;
}

}  // namespace QXTest
