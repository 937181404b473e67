// Precompiled Lua chunks made by our own library, for tests of the binary-chunk path.
#pragma once

#include <string>

namespace QXTest {

// The chunk of the source as lua_dump writes it (first byte 0x1B); empty when it does not compile.
std::string compileLuaChunk(const std::string& source);

}  // namespace QXTest
