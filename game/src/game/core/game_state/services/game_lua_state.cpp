// The game's script state over the engine's Lua host.
#include "game/core/game_state/services/game_lua_state.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "base/assertion.h"
#include "base/log_system.h"
#include "base/main_thread.h"
#include "files/file_contents.h"
#include "files/file_system.h"
#include "script/lua_script_2.h"

namespace HOG {
namespace {

// Formats in two passes, first measuring and then writing. For example, kViewOnActivate with view
// 7 measures 25 characters, so a string of 25 is made and filled. A format error or an empty
// result gives an empty string.
template <class... Values>
std::string formatName(const char* format, Values... values) {
    const int length = std::snprintf(nullptr, 0, format, values...);
    if (length <= 0) return {};
    std::string out(static_cast<size_t>(length), '\0');
    // The extra byte lets snprintf put its terminating zero where the string keeps its own;
    // without it the last character would be cut off.
    std::snprintf(out.data(), out.size() + 1, format, values...);
    return out;
}

void assertMainThread() { QX_ASSERT(QX::isMainThread(), "GameLuaState used outside the main thread"); }

}  // namespace

namespace ScriptNames {
std::string forView(const char* format, int32_t viewId) { return formatName(format, viewId); }
std::string forTrigger(const char* format, int32_t viewId, int32_t triggerId) {
    return formatName(format, viewId, triggerId);
}
std::string forExtension(const char* format, uint32_t viewId) { return formatName(format, viewId); }
}  // namespace ScriptNames

GameLuaState::GameLuaState() = default;

// Defined here, where LuaScript is a complete type; the header only declares it, and the
// unique_ptr must be able to delete it.
GameLuaState::~GameLuaState() = default;

void GameLuaState::init() {
    assertMainThread();
    // Destroys the old state before the new one is built. The assignment alone would keep both
    // alive while the new one is being constructed.
    mScript.reset();
    mScript = std::make_unique<QX::LuaScript>();
    QX::log("GameLuaState initialized");
}

void GameLuaState::close() {
    assertMainThread();
    mScript.reset();
}

int GameLuaState::runScriptFile(const std::string& name) {
    assertMainThread();
    // A closed state also returns 0, so a caller that must tell this from a script that ran has to
    // ask isOpen().
    if (!mScript) return 0;
    std::unique_ptr<QX::File> file = QX::FileSystem::instance().openFile(name, "default");
    if (!file) {
        QX::log("ERROR: Failed to open script %s", name.c_str());
        return 1;
    }
    std::vector<char> buffer;
    const uint32_t size = QX::readFileContents(*file, buffer);
    file->close();
    // Lua reads a chunk name starting with @ as a file name, so its error messages show the
    // script's name and line. The view covers only the bytes reported as read.
    if (!mScript->runChunk(std::string_view(buffer.data(), size), "@" + name)) {
        QX::log("[*** LUA ERROR***]: Failed to compile script %s", name.c_str());
        return 1;
    }
    return 0;
}

void GameLuaState::callFunction(const std::string& name) {
    assertMainThread();
    if (mScript) mScript->callFunction(name);
}

int32_t GameLuaState::callIntFunction(const std::string& name) {
    assertMainThread();
    // Preset, so a closed state gives 0 as its answer.
    int32_t result = 0;
    if (mScript) mScript->callIntFunction(name, result);
    return result;
}

std::string GameLuaState::callTextFunction(const std::string& name) {
    assertMainThread();
    std::string result;
    if (mScript) mScript->callTextFunction(name, result);
    return result;
}

int32_t GameLuaState::callIntFunctionWithNumber(const std::string& name, uint32_t argument) {
    assertMainThread();
    int32_t result = 0;
    if (mScript) mScript->callIntFunctionWithNumber(name, argument, result);
    return result;
}

int32_t GameLuaState::callIntFunctionWithText(const std::string& name, const std::string& argument) {
    assertMainThread();
    int32_t result = 0;
    if (mScript) mScript->callIntFunctionWithText(name, argument, result);
    return result;
}

}  // namespace HOG
