// Calling global script functions by name with one optional argument and one optional result.
// Everything that touches the stack runs inside a protected call, so no Lua error escapes.
#include <algorithm>
#include <lua.hpp>
#include <new>

#include "base/log_system.h"
#include "base/number_conversion.h"
#include "script/lua_libraries.h"
#include "script/lua_script_2.h"
#include "script/lua_stack.h"

namespace QX {

struct LuaScript::CallRequest {
    enum class Argument { None, Number, Text };
    enum class Result { None, Int, Text };

    explicit CallRequest(const std::string& functionName) : name(functionName) {}

    const std::string& name;
    Argument argument = Argument::None;
    Result result = Result::None;
    double number = 0;
    const std::string* text = nullptr;

    bool called = false;     // the function ran to its end
    bool popFailed = false;  // ...but its result was of the wrong kind
    int32_t intResult = 0;
    std::string textResult;
};

namespace {

bool isCallable(lua_State* L, int index) {
    if (lua_isfunction(L, index)) return true;
    if (!luaL_getmetafield(L, index, "__call")) return false;
    lua_pop(L, 1);
    return true;
}

}  // namespace

int LuaScript::callByName(lua_State* L) {
    auto& request = *static_cast<LuaScript::CallRequest*>(lua_touserdata(L, 1));
    using Request = LuaScript::CallRequest;
    lua_pushcfunction(L, luaErrorHandler);
    const int handler = lua_gettop(L);
    pushTableField(L, LUA_GLOBALSINDEX, request.name.c_str());
    // The interpreter's own message would not say which function was missing: the host called it.
    if (!isCallable(L, lua_gettop(L))) {
        lua_pushfstring(L, "attempt to call a %s value (global '%s')", luaL_typename(L, -1), request.name.c_str());
        reportLuaError(L);
        return 0;
    }
    int arguments = 0;
    if (request.argument == Request::Argument::Number) {
        lua_pushnumber(L, request.number);
        arguments = 1;
    } else if (request.argument == Request::Argument::Text) {
        lua_pushlstring(L, request.text->data(), request.text->size());
        arguments = 1;
    }
    const int results = request.result == Request::Result::None ? 0 : 1;
    // The handler reports the failure while the failing frames still exist.
    if (lua_pcall(L, arguments, results, handler) != 0) return 0;
    request.called = true;
    if (request.result == Request::Result::Int) {
        if (lua_isnumber(L, -1)) {
            request.intResult = truncateToInt32(lua_tonumber(L, -1));
        } else {
            request.popFailed = true;
        }
    } else if (request.result == Request::Result::Text) {
        // No C++ exception may cross Lua's frames: running out of memory fails the call.
        try {
            if (!toText(L, -1, request.textResult)) request.popFailed = true;
        } catch (const std::bad_alloc&) {
            request.called = false;
            request.textResult.clear();
            lua_pushliteral(L, "not enough memory for the result");
            reportLuaError(L);
        }
    }
    return 0;
}

bool LuaScript::call(CallRequest& request) {
    if (!L) return false;
    const int top = lua_gettop(L);
    // Only a failure outside the script itself (memory) comes back here; the rest was reported.
    if (lua_cpcall(L, callByName, &request) != 0) {
        reportLuaError(L);
        request.called = false;
    }
    lua_settop(L, top);
    if (!request.called) {
        request.intResult = 0;
        request.textResult.clear();
        return false;
    }
    if (request.popFailed) {
        log("%s", request.result == CallRequest::Result::Int
                      ? "[***LUA ERROR***]: Failed to pop number value from stack."
                      : "[***LUA ERROR***]: Failed to pop string value from stack.");
    }
    return true;
}

bool LuaScript::callFunction(const std::string& name) {
    CallRequest request(name);
    return call(request);
}

bool LuaScript::callIntFunction(const std::string& name, int32_t& result) {
    CallRequest request(name);
    request.result = CallRequest::Result::Int;
    const bool ok = call(request);
    result = request.intResult;
    return ok;
}

bool LuaScript::callTextFunction(const std::string& name, std::string& result) {
    CallRequest request(name);
    request.result = CallRequest::Result::Text;
    const bool ok = call(request);
    result = std::move(request.textResult);
    return ok;
}

bool LuaScript::callIntFunctionWithNumber(const std::string& name, uint32_t argument, int32_t& result) {
    CallRequest request(name);
    request.argument = CallRequest::Argument::Number;
    request.number = static_cast<double>(argument);
    request.result = CallRequest::Result::Int;
    const bool ok = call(request);
    result = request.intResult;
    return ok;
}

bool LuaScript::callIntFunctionWithText(const std::string& name, const std::string& argument, int32_t& result) {
    CallRequest request(name);
    request.argument = CallRequest::Argument::Text;
    request.text = &argument;
    request.result = CallRequest::Result::Int;
    const bool ok = call(request);
    result = request.intResult;
    return ok;
}

bool LuaScript::runChunk(std::string_view data, const std::string& chunkName) {
    if (!L) return false;
    // A precompiled chunk goes whole to the loader, which refuses it under the chunk name.
    if (!data.empty() && data[0] == LUA_SIGNATURE[0]) return run(data.data(), data.size(), chunkName.c_str());
    return run(data.data(), std::min(data.find('\0'), data.size()), chunkName.c_str());
}

}  // namespace QX
