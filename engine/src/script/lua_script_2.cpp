// The description-table host: loading chunks from packages, the table cursor, the typed readers and
// the walk over a table's entries.
#include "script/lua_script_2.h"

#include <algorithm>
#include <cstring>
#include <lua.hpp>
#include <memory>

#include "base/assertion.h"
#include "base/number_conversion.h"
#include "files/file_contents.h"
#include "files/file_system.h"
#include "script/lua_libraries.h"
#include "script/lua_stack.h"

namespace QX {
namespace {

// Turns a relative position into an absolute one, so it still names the same slot after something
// is pushed: with five values on the stack, -1 becomes 5. Pseudo-indices such as LUA_GLOBALSINDEX
// lie at or below LUA_REGISTRYINDEX and come back unchanged, since they do not depend on the
// stack's height.
int absolute(lua_State* L, int position) {
    return position < 0 && position > LUA_REGISTRYINDEX ? lua_gettop(L) + position + 1 : position;
}

// Runs the chunk on top of the stack with no arguments; the error (if any) is reported and popped.
bool protectedRun(lua_State* L) {
    const int chunk = lua_gettop(L);
    lua_pushcfunction(L, luaErrorHandler);
    // The handler has to sit below the function that lua_pcall consumes. With the chunk in slot 3,
    // the handler is pushed to 4 and then moved to 3, the chunk shifts up to 4, and slot 3 is what
    // lua_pcall gets as its message handler.
    lua_insert(L, chunk);
    const int status = lua_pcall(L, 0, 0, chunk);
    if (status != 0) lua_pop(L, 1);
    // lua_pcall takes away only the chunk, so the handler still holds its slot and is removed on
    // success and failure alike.
    lua_remove(L, chunk);
    return status == 0;
}

// Body of the protected lookup in pushTableField: the table arrives as argument 1 and the key as
// argument 2, which lua_gettable pops and replaces with the value. An __index metamethod may run
// here and raise an error, which the surrounding lua_pcall catches.
int protectedGetTable(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

// Element `index` (raw) of the table at the position as a number; false when it is not numeric.
bool numberAt(lua_State* L, int table, int index, double& out) {
    out = 0;
    if (!lua_istable(L, table)) return false;
    // A raw read runs no metamethod, so no script code can raise an error from here. A missing
    // element comes back as nil and fails the number test.
    lua_rawgeti(L, table, index);
    const bool ok = lua_isnumber(L, -1) != 0;
    if (ok) out = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return ok;
}

}  // namespace

// Drops the mark Lua puts before a chunk name that is a file ('@') or a literal name ('='):
// "@menu.lua" shows as "menu.lua", while a name without a mark is kept whole.
std::string shownName(const std::string& chunkName) {
    return !chunkName.empty() && (chunkName[0] == '@' || chunkName[0] == '=') ? chunkName.substr(1) : chunkName;
}

void pushTableField(lua_State* L, int position, const char* name) {
    // Only a runaway chain of open tables gets here (the stack holds thousands of slots).
    if (!lua_checkstack(L, 4)) QX_FAIL("Lua stack overflow");
    // Fixed before anything is pushed, because the position is used again below with other values
    // already on top of it.
    position = absolute(L, position);
    if (!lua_istable(L, position)) {
        lua_pushnil(L);
        return;
    }
    // Without a metatable no __index can run, so a raw read gives the same answer and spares the
    // protected call.
    if (!lua_getmetatable(L, position)) {
        lua_pushstring(L, name);
        lua_rawget(L, position);
        return;
    }
    lua_pop(L, 1);
    const int top = lua_gettop(L);
    lua_pushcfunction(L, protectedGetTable);
    lua_pushvalue(L, position);
    lua_pushstring(L, name);
    // No message handler is given, so an error in __index is not logged here: the field simply
    // reads as nil. Resetting to the saved top first keeps the rule callers rely on, that exactly
    // one value is added whichever path is taken.
    if (lua_pcall(L, 2, 1, 0) != 0) {
        lua_settop(L, top);
        lua_pushnil(L);
    }
}

bool toText(lua_State* L, int position, std::string& out) {
    const int type = lua_type(L, position);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        out.clear();
        return false;
    }
    // A number is converted in a copy: converting in place would disturb a traversal key.
    lua_pushvalue(L, position);
    const char* text = lua_tostring(L, -1);
    // Assigned as a C string, so the text ends at its first zero byte: "ab\0cd" gives "ab". The
    // copy is made before the pop, while the stack still keeps the Lua string alive.
    out = text ? text : "";
    lua_pop(L, 1);
    return true;
}

LuaScript::LuaScript() : L(newLuaState()) {}

LuaScript::~LuaScript() { close(); }

void LuaScript::close() {
    if (L) {
        closeLuaState(L);
        // Cleared so that a second close, such as the destructor's after an explicit one, does
        // nothing to the state. The cursor's positions go too, as they meant slots of the state
        // just closed.
        L = nullptr;
    }
    mTables.clear();
}

bool LuaScript::run(const char* data, size_t size, const char* chunkName, const std::string& scriptName) {
    mScriptName = scriptName;
    // Lives for the whole call, covering both loading and running, and must still exist when its
    // stop reason is read at the end.
    ScriptRun scriptRun(L);
    const int top = lua_gettop(L);
    if (loadTextChunk(L, data, size, chunkName) != 0) {
        // A chunk that does not compile never reaches protectedRun, so its message is reported
        // here. An error while running is reported by luaErrorHandler instead and must not be
        // logged twice.
        reportLuaError(L);
        lua_settop(L, top);
        return false;
    }
    const bool ran = protectedRun(L);
    lua_settop(L, top);
    if (!ran) reportScriptStop(scriptRun.stop(), scriptName);
    return ran;
}

bool LuaScript::loadScript(const std::string& name, const std::string& package) {
    if (!L) return false;
    std::unique_ptr<File> file(FileSystem::instance().openFile(name, package));
    if (!file) return false;
    // The text's length is measured with strlen below, so the buffer has to hold a zero byte after
    // the contents, even for an empty file.
    std::vector<char> buffer;
    const uint32_t size = readFileContents(*file, buffer);
    file->close();
    // A precompiled chunk is refused under the file's name, not its bytes.
    if (size > 0 && buffer[0] == LUA_SIGNATURE[0]) return run(buffer.data(), size, name.c_str(), name);
    // The text is its own chunk name, so messages cite the chunk by its first line.
    return run(buffer.data(), std::strlen(buffer.data()), buffer.data(), name);
}

bool LuaScript::runText(const std::string& text, const std::string& chunkName) {
    if (!L) return false;
    return run(text.data(), text.size(), chunkName.c_str(), shownName(chunkName));
}

bool LuaScript::registerFunctions(const std::string& table, std::span<const LuaFunctionEntry> entries) {
    if (!L) return false;
    return registerLuaFunctions(L, table.c_str(), entries.data(), entries.size());
}

// Open tables are kept as absolute positions, so the result stays right while fields are pushed
// above them. At depth 0 the globals pseudo-index serves as the table.
int LuaScript::current() const { return mTables.empty() ? LUA_GLOBALSINDEX : mTables.back(); }

int LuaScript::stackSize() const { return L ? lua_gettop(L) : 0; }

void LuaScript::pushField(const std::string& name) { pushTableField(L, current(), name.c_str()); }

void LuaScript::pop() {
    // Never a table of the cursor, nor the key and value of a walk in progress.
    const int floor = std::max(mTables.empty() ? 0 : mTables.back(), mWalkTop);
    // For example, a walk over a table in slot 3 keeps its key in 4 and its value in 5, so the
    // floor is 5 and only slot 6 and above can be popped.
    if (lua_gettop(L) > floor) lua_pop(L, 1);
}

bool LuaScript::openTable(const std::string& name) {
    pushField(name);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    // The field's value stays on the stack as the cursor's new current table; closeTable takes it
    // off.
    mTables.push_back(lua_gettop(L));
    return true;
}

bool LuaScript::enterTable() {
    if (mTables.empty()) QX_FAIL("Невозможно читать текущую таблицу из глобального пространства.");
    if (!lua_istable(L, -1)) return false;
    if (!lua_checkstack(L, 2)) QX_FAIL("Lua stack overflow");
    // A copy is entered, not the value itself, so closeTable can drop it and leave the original in
    // place. With a walk's value in slot 5 the copy takes slot 6, and closing returns the top to
    // 5.
    lua_pushvalue(L, -1);
    mTables.push_back(lua_gettop(L));
    return true;
}

void LuaScript::closeTable() {
    // A visit of a walk may close what it opened, not the table being walked.
    if (mTables.size() <= mWalkedTables) QX_FAIL("LuaScript::closeTable() вызван излишнее кол-во раз");
    // Cuts the stack to just below the table, which also discards whatever was pushed above it and
    // not popped.
    lua_settop(L, mTables.back() - 1);
    mTables.pop_back();
}

// Walks can nest: each saves the outer walk's limits and puts them back after every visit, so
// closeTable and pop guard the innermost walk. An empty table returns true without a visit.
bool LuaScript::forEachEntry(const std::function<bool()>& visit) {
    if (!L) return false;
    const int table = current();
    if (!lua_istable(L, table)) return false;
    if (!lua_checkstack(L, 4)) QX_FAIL("Lua stack overflow");
    const int top = lua_gettop(L);
    const size_t open = mTables.size();
    const size_t outerWalkedTables = mWalkedTables;
    const int outerWalkTop = mWalkTop;
    auto restore = [&](int to) {
        mTables.resize(open);
        mWalkedTables = outerWalkedTables;
        mWalkTop = outerWalkTop;
        lua_settop(L, to);
    };
    // A nil key asks lua_next for the first entry. Each step then pops the old key and pushes the
    // next key and value; at the end it pops the key and pushes nothing, so the stack is already
    // back at its starting height.
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        // Set anew for each entry, because restore puts the outer walk's values back after every
        // visit.
        mWalkedTables = open;
        mWalkTop = top + 2;
        bool more = false;
        try {
            more = visit();
        } catch (...) {
            // An exception from the visit would otherwise leave the key, the value and opened
            // tables behind, with the walk's limits still in force.
            restore(top);
            throw;
        }
        restore(top + 1);  // the key stays for the next step
        if (!more) {
            lua_settop(L, top);
            return false;
        }
    }
    return true;
}

bool LuaScript::hasField(const std::string& name) {
    pushField(name);
    const bool present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return present;
}

bool LuaScript::readString(const std::string& name, std::string& out) {
    pushField(name);
    const bool ok = toText(L, -1, out);
    lua_pop(L, 1);
    return ok;
}

bool LuaScript::readBytes(const std::string& name, std::string& out) {
    pushField(name);
    size_t size = 0;
    // Tests the type itself, so a number is refused here although readString would convert it.
    const char* bytes = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &size) : nullptr;
    out.assign(bytes ? bytes : "", bytes ? size : 0);
    lua_pop(L, 1);
    return bytes != nullptr;
}

bool LuaScript::readNumber(const std::string& name, double& out) {
    pushField(name);
    const bool ok = readTopNumber(out);
    lua_pop(L, 1);
    return ok;
}

bool LuaScript::readFloat(const std::string& name, float& out) {
    pushField(name);
    const bool ok = readTopFloat(out);
    lua_pop(L, 1);
    return ok;
}

bool LuaScript::readInt(const std::string& name, int32_t& out) {
    pushField(name);
    const bool ok = readTopInt(out);
    lua_pop(L, 1);
    return ok;
}

bool LuaScript::readUnsigned(const std::string& name, uint32_t& out) {
    pushField(name);
    const bool ok = readTopUnsigned(out);
    lua_pop(L, 1);
    return ok;
}

bool LuaScript::readBool(const std::string& name, bool& out) {
    int32_t value = 0;
    const bool ok = readInt(name, value);
    // A failed read leaves the value 0, so the output is then false.
    out = value != 0;
    return ok;
}

bool LuaScript::readColor(const std::string& name, Color& out) {
    pushField(name);
    out = Color(0);
    bool ok = false;
    if (lua_istable(L, -1)) {
        const int table = lua_gettop(L);
        uint8_t channel[4] = {};
        ok = true;
        // Stops at the first element that is not numeric, and the colour is set only when all four
        // are: {255, 128, 0} fails at the missing fourth element and leaves Color(0).
        for (int i = 0; i < 4 && ok; ++i) {
            double value = 0;
            ok = numberAt(L, table, i + 1, value);
            channel[i] = ok ? truncateToByte(value) : 0;
        }
        if (ok) out = Color::fromBytes(channel[0], channel[1], channel[2], channel[3]);
    }
    lua_pop(L, 1);
    return ok;
}

bool LuaScript::readRect(const std::string& name, Rect& out) {
    pushField(name);
    out = Rect();
    bool ok = false;
    if (lua_istable(L, -1)) {
        const int table = lua_gettop(L);
        float side[4] = {};
        bool numbers = true;
        for (int i = 0; i < 4 && numbers; ++i) {
            double value = 0;
            numbers = numberAt(L, table, i + 1, value);
            side[i] = static_cast<float>(value);
        }
        if (numbers) {
            out = Rect(side[0], side[1], side[2], side[3]);
            ok = true;
        } else {
            // Reached when one of the four elements is not numeric. {"ui", "box", "main"} fails
            // the number test at its first element and is then read as three texts: global "box"
            // of script "ui" in package "main".
            std::string part[3];  // script, global, package
            bool names = true;
            for (int i = 0; i < 3 && names; ++i) {
                lua_rawgeti(L, table, i + 1);
                names = toText(L, -1, part[i]);
                lua_pop(L, 1);
            }
            if (names) {
                // The reference's own result does not matter: its rectangle or zeros.
                loadRectFrom(out, part[0], part[1], part[2], mRectReferenceDepth + 1);
                ok = true;
            }
        }
    }
    lua_pop(L, 1);
    return ok;
}

bool LuaScript::readVector2(const std::string& name, Vector2f& out) {
    pushField(name);
    double x = 0, y = 0;
    const int table = lua_gettop(L);
    // No table check is needed first, as numberAt refuses anything else. Both elements must be
    // numeric; with only one, the result is (0, 0), not a half-filled vector.
    const bool ok = numberAt(L, table, 1, x) && numberAt(L, table, 2, y);
    out = ok ? Vector2f(static_cast<float>(x), static_cast<float>(y)) : Vector2f();
    // Popped at every depth: a value left behind at depth 0 would eat the stack's free slots.
    lua_pop(L, 1);
    return ok;
}

bool LuaScript::loadRectFrom(Rect& out, const std::string& script, const std::string& global,
                             const std::string& package) {
    // A direct call counts as the first reference, the same depth readRect passes from a host that
    // no reference led to.
    return loadRectFrom(out, script, global, package, 1);
}

bool LuaScript::loadRectFrom(Rect& out, const std::string& script, const std::string& global,
                             const std::string& package, int referenceDepth) {
    out = Rect();
    // A chain of references (a cycle, say) ends here instead of overflowing the stack.
    if (referenceDepth > kMaxRectReferenceDepth) return false;
    LuaScript host;
    // Handed on so that a reference found by this host goes one deeper. Two scripts that refer to
    // each other make hosts at depths 1 to 8; the ninth step is refused and the rectangle stays
    // zero.
    host.mRectReferenceDepth = referenceDepth;
    // The result is not checked: if the file is missing, the global is nil in the new state, and
    // readRect then fails with a zero rectangle.
    host.loadScript(script, package);
    const bool ok = host.readRect(global, out);
    host.close();
    return ok;
}

bool LuaScript::readIntAt(int index, int32_t& out) {
    double value = 0;
    const bool ok = numberAt(L, current(), index, value);
    out = ok ? truncateToInt32(value) : 0;
    return ok;
}

bool LuaScript::readByteAt(int index, uint8_t& out) {
    double value = 0;
    const bool ok = numberAt(L, current(), index, value);
    out = ok ? truncateToByte(value) : 0;
    return ok;
}

bool LuaScript::readFloatAt(int index, float& out) {
    double value = 0;
    const bool ok = numberAt(L, current(), index, value);
    // Needs no test of ok, since numberAt sets the value to 0 before it looks at the table.
    out = static_cast<float>(value);
    return ok;
}

bool LuaScript::readStringAt(int index, std::string& out) {
    const int table = current();
    if (!lua_istable(L, table)) {
        out.clear();
        return false;
    }
    lua_rawgeti(L, table, index);
    const bool ok = toText(L, -1, out);
    lua_pop(L, 1);
    return ok;
}

bool LuaScript::readTopNumber(double& out) {
    out = 0;
    // On an empty stack -1 names no slot, so the height is tested first. lua_isnumber also accepts
    // text that converts to a number, so "12" reads as 12.
    if (lua_gettop(L) == 0 || !lua_isnumber(L, -1)) return false;
    out = lua_tonumber(L, -1);
    return true;
}

bool LuaScript::readTopFloat(float& out) {
    double value = 0;
    const bool ok = readTopNumber(value);
    out = static_cast<float>(value);
    return ok;
}

bool LuaScript::readTopInt(int32_t& out) {
    double value = 0;
    const bool ok = readTopNumber(value);
    // After a failed read the value is 0, so the narrowed output is neutral without a separate
    // branch.
    out = truncateToInt32(value);
    return ok;
}

bool LuaScript::readTopUnsigned(uint32_t& out) {
    double value = 0;
    const bool ok = readTopNumber(value);
    out = truncateToUInt32(value);
    return ok;
}

bool LuaScript::readTopString(std::string& out) {
    if (lua_gettop(L) == 0) {
        out.clear();
        return false;
    }
    // toText converts a copy, so the value on top, perhaps one a walk still holds, keeps its type
    // and place.
    return toText(L, -1, out);
}

}  // namespace QX
