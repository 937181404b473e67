// Bounds on what a chunk may do, for harnesses that run scripts from outside (the fuzz targets):
// set once, applied to every Lua state made afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace QX {

struct LuaLimits {
    // Running script code stops with a script error once the state holds more than this (0: no bound).
    size_t memoryBytes = 0;
    // A single allocation larger than this fails (0: no bound).
    size_t largestBlock = 0;
    // Running script code stops with a script error after this many instructions (0: no bound);
    // counted in steps of 1000.
    uint64_t instructions = 0;
    // Globals set to nil in every new state ("io", "os", ...).
    std::vector<std::string> removedGlobals;
};

// Replaces the limits every new state gets; LuaLimits{} removes them.
void setLuaLimits(const LuaLimits& limits);

}  // namespace QX
