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

// Every run of a host (a chunk, a called function, and whatever it calls in the same state) stops with
// a script error once it has executed this many instructions, so content that never ends cannot hang
// a program. Far above what any content does: a UI table or a story function runs a few thousand.
inline constexpr uint64_t kDefaultScriptInstructionBudget = 200'000'000;
// Sets the budget of every run from now on, in every state (0: no bound); counted in steps of 1000.
void setScriptInstructionBudget(uint64_t instructions);
uint64_t scriptInstructionBudget();

// Asked now and then while script code runs (about every 100,000 instructions): true stops the run
// with a script error, and every run after it at once, for as long as it answers true. The program
// sets one that answers whether it was asked to quit. Null: none (the start).
using ScriptStopCheck = bool (*)();
void setScriptStopCheck(ScriptStopCheck check);

}  // namespace QX
