// Precompiled Lua chunks made by our own library (string.dump), for tests of their refusal.
#pragma once

#include <string>

namespace QXTest {

// The chunk of the source as string.dump writes it (first byte 0x1B); empty when it does not compile.
std::string compileLuaChunk(const std::string& source);

}  // namespace QXTest
