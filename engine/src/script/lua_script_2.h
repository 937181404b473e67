// The Lua host that reads description tables: loads a chunk by logical name and package, walks
// nested tables with a small cursor and reads typed fields; a few free readers serve position reads.
#pragma once

#include <cstdint>
#include <string>

#include "base/color.h"
#include "base/rect.h"

struct lua_State;

namespace QX {

class LuaState;

class LuaScript {
public:
    // A new state with every standard library; depth 0 (names refer to globals).
    LuaScript();
    ~LuaScript();
    LuaScript(const LuaScript&) = delete;
    LuaScript& operator=(const LuaScript&) = delete;

    void close();

    // Opens the file through the file system and runs it in a protected call; a precompiled chunk
    // (first byte 0x1B) is loaded whole, text up to its first zero byte. False when the file is
    // missing or the chunk fails to load or run (the error is reported to the log).
    bool loadScript(const std::string& name, const std::string& package);

    // The table cursor. The current table is the globals at depth 0, else the top of the stack.
    bool openTable(const std::string& name);
    bool enterTable();  // the table on top of the stack (a traversal value) becomes current
    void closeTable();
    void pushField(const std::string& name);  // left on the stack for the top-of-stack readers

    // Typed fields of the current table; each pops what it pushed.
    bool getString(const std::string& name, std::string& out);
    bool getBool(const std::string& name, bool& out);  // a number; Lua's true and false read false
    bool getColor(const std::string& name, Color& out);
    bool getRect(const std::string& name, Rect& out);

    // The value on top of the stack, left there; 0 (or empty) and false when it is not of the kind.
    bool readTopFloat(float& out);
    bool readTopInt(int32_t& out);
    bool readTopUnsigned(uint32_t& out);
    bool readTopString(std::string& out);

    // Reads a rectangle global of another script in a fresh host.
    static bool loadRectFrom(Rect& out, const std::string& script, const std::string& global,
                             const std::string& package);

    // Runs a text file of package "default" in the holder's state; true when it loaded and ran.
    static bool runFile(LuaState& holder, const std::string& name);

    // Rectangle references nest at most this deep; a deeper one reads as zeros.
    static constexpr int kMaxRectReferenceDepth = 8;

    lua_State* L = nullptr;
    int32_t depth = 0;

private:
    static bool loadRectFrom(Rect& out, const std::string& script, const std::string& global,
                             const std::string& package, int referenceDepth);
    int mRectReferenceDepth = 0;  // how many references led to this host
};

// Readers by index of the table on top of the stack: the element is pushed raw, read and popped.
bool getIntAt(lua_State* L, int index, int32_t& out);
bool getStringAt(lua_State* L, int index, std::string& out);
bool getByteAt(lua_State* L, int index, uint8_t& out);
// Elements 1 to 5 of the table at the stack position; true when all five are numeric.
bool getFloatFields(lua_State* L, int position, float& a, float& b, float& c, float& d, float& e);

// Pushes table[name] of the table at the stack position. Metamethods run in protected mode: one
// that fails pushes nil instead of ending the program.
void pushTableField(lua_State* L, int position, const char* name);

// Text of a string or number value at the stack position, up to its first zero byte.
bool toText(lua_State* L, int position, std::string& out);

}  // namespace QX
