// The Lua host that reads description tables: loads a chunk (source text only) by logical name and
// package, walks nested tables with a small cursor and reads typed fields, elements and entries,
// and binds tables of C++ functions for scripts. Engine code outside script/ reaches Lua only
// through this class; the Lua stack never shows.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/color.h"
#include "base/rect.h"
#include "base/vector2.h"
#include "script/lua_binding.h"

struct lua_State;

namespace QX {

class LuaScript {
public:
    // A new state with every standard library (see lua_libraries.h); the current table is the globals.
    LuaScript();
    ~LuaScript();
    LuaScript(const LuaScript&) = delete;
    LuaScript& operator=(const LuaScript&) = delete;

    void close();

    // Opens the file through the file system and runs it in a protected call, as text up to its
    // first zero byte. False when the file is missing, or the chunk is precompiled (first byte 0x1B),
    // or fails to load or run; the error and the script call stack go to the log.
    bool loadScript(const std::string& name, const std::string& package);
    // Runs source text the same way (all of it), under the given chunk name.
    bool runText(const std::string& text, const std::string& chunkName);
    // Runs a file's contents the way loadScript does: text up to its first zero byte, a precompiled
    // chunk refused (reported under the chunk name).
    bool runChunk(std::string_view data, const std::string& chunkName);

    // ---- calling global functions by name ----
    // The global (of any value, nil included) is called in a protected call with the argument
    // given. A failure (a missing global, a value that is not a function, an error while it runs)
    // is reported with the script call stack at the error, and a result then reads 0 or no text.
    // A result of the wrong kind reads 0 or no text with "Failed to pop ..." in the log. The stack
    // is as it was after every call, however it ended. False when the call failed.
    bool callFunction(const std::string& name);
    bool callIntFunction(const std::string& name, int32_t& result);
    bool callTextFunction(const std::string& name, std::string& result);
    bool callIntFunctionWithNumber(const std::string& name, uint32_t argument, int32_t& result);
    bool callIntFunctionWithText(const std::string& name, const std::string& argument, int32_t& result);

    // Binds C++ functions as fields of a global table (made when missing) so scripts can call
    // table.name(...). Each function reads its arguments through a checked LuaArguments; a wrong
    // argument or a C++ exception is a script error with the caller's position, reported with the
    // call stack by whatever run called it. False when the global is not a table.
    bool registerFunctions(const std::string& table, std::span<const LuaFunctionEntry> entries);

    // ---- the table cursor ----
    // The current table is the globals at depth 0, else the table last opened or entered.
    bool openTable(const std::string& name);  // field `name` of the current table, when a table
    bool enterTable();                        // the value on top (an entry of a walk), when a table
    void closeTable();                        // back to the table before
    int32_t depth() const { return static_cast<int32_t>(mTables.size()); }

    // Walks the entries of the current table in Lua's order (an array in index order). While
    // `visit` runs, the entry's value is on top: the readTop* readers read it and enterTable makes
    // it current. `visit` returns false to stop. Whatever the visit leaves open is closed after it.
    // True when every entry was visited.
    bool forEachEntry(const std::function<bool()>& visit);

    // ---- fields of the current table ----
    // Each pops what it pushed. On a value of the wrong kind the result is false and the output
    // is neutral: 0, empty text, zero rectangle or colour, (0, 0).
    bool hasField(const std::string& name);                      // any value but nil, booleans and tables included
    bool readString(const std::string& name, std::string& out);  // a text or number, to its first zero
    bool readBytes(const std::string& name, std::string& out);   // a text whole, zero bytes kept
    bool readNumber(const std::string& name, double& out);
    bool readFloat(const std::string& name, float& out);
    bool readInt(const std::string& name, int32_t& out);  // numbers narrowed as 32-bit readers do
    bool readUnsigned(const std::string& name, uint32_t& out);
    bool readBool(const std::string& name, bool& out);    // a number; Lua's true and false read false
    bool readColor(const std::string& name, Color& out);  // {r, g, b, a}, the low eight bits of each
    // {x, y, w, h}, or a reference {script, global, package} to a rectangle global of another script.
    bool readRect(const std::string& name, Rect& out);
    bool readVector2(const std::string& name, Vector2f& out);  // {x, y}

    // ---- elements of the current table, by index (raw) ----
    bool readIntAt(int index, int32_t& out);
    bool readByteAt(int index, uint8_t& out);
    bool readFloatAt(int index, float& out);
    bool readStringAt(int index, std::string& out);

    // ---- the value on top (an entry of a walk, or a pushed field), left there ----
    // 0 (or empty) and false when it is not of the kind.
    bool readTopNumber(double& out);
    bool readTopFloat(float& out);
    bool readTopInt(int32_t& out);
    bool readTopUnsigned(uint32_t& out);
    bool readTopString(std::string& out);
    // Pushes field `name` of the current table for the readTop* readers; pop() takes it off.
    void pushField(const std::string& name);
    void pop();
    // How many values the host holds on its stack (for checks that nothing is left behind).
    int stackSize() const;

    // Reads a rectangle global of another script in a fresh host.
    static bool loadRectFrom(Rect& out, const std::string& script, const std::string& global,
                             const std::string& package);

    // Rectangle references nest at most this deep; a deeper one reads as zeros.
    static constexpr int kMaxRectReferenceDepth = 8;

private:
    static bool loadRectFrom(Rect& out, const std::string& script, const std::string& global,
                             const std::string& package, int referenceDepth);
    int current() const;  // the stack position of the current table
    // `scriptName` names the script in the log when the budget or a quit request stops it.
    bool run(const char* data, size_t size, const char* chunkName, const std::string& scriptName);
    struct CallRequest;
    bool call(CallRequest& request);
    static int callByName(lua_State* L);  // the protected body of call

    lua_State* L = nullptr;
    std::vector<int> mTables;     // stack positions of the open tables
    size_t mWalkedTables = 0;     // open tables a walk in progress stands on: closeTable keeps them
    int mWalkTop = 0;             // the walk's key and value slots, which pop() keeps
    int mRectReferenceDepth = 0;  // how many references led to this host
    std::string mScriptName;      // the chunk run last, named when a call into it is stopped
};

}  // namespace QX
