// The configuration holder and its reading of "config.lua".
#include "files/config_manager.h"

#include <lua.hpp>

#include "base/assertion.h"
#include "base/log_system.h"
#include "script/lua_script_2.h"

namespace QX {

ConfigManager::ConfigManager() { load(); }

void ConfigManager::load() {
    LuaScript script;
    if (!script.loadScript("config", "default")) QX_FAIL("Failed to load config file");
    if (!script.openTable("config")) QX_FAIL("Failed to open table");
    if (!script.openTable("platforms")) QX_FAIL("");
    lua_State* L = script.L;
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        if (!script.enterTable()) QX_FAIL("");
        loadPlatform(script);
        script.closeTable();
        lua_pop(L, 1);
    }
    script.closeTable();

    std::string platform;
    if (!script.getString("currentPlatform", platform)) QX_FAIL("");
    setCurrentPlatform(platform);
    log("Current platform: %s", currentPlatformName.c_str());

    if (!script.getString("currentLanguage", currentLanguage)) currentLanguage = "en";
    log("Current language: %s", currentLanguage.c_str());
    script.closeTable();
    script.close();
}

void ConfigManager::loadPlatform(LuaScript& script) {
    Platform platform;
    lua_State* L = script.L;
    if (!script.getString("name", platform.name)) QX_FAIL("");

    if (!script.openTable("directories")) QX_FAIL("");
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        std::string directory;
        if (toText(L, -1, directory)) platform.directories.push_back(directory);
        lua_pop(L, 1);
    }
    script.closeTable();

    if (!script.openTable("resolution")) QX_FAIL("");
    int32_t width = 0, height = 0;
    if (!getIntAt(L, 1, width) || !getIntAt(L, 2, height)) QX_FAIL("");
    script.closeTable();
    // The window fit divides by the virtual size.
    if (width <= 0 || height <= 0) QX_FAIL("");
    platform.resolution = Vector2i(width, height);

    script.pushField("fullscreenFitType");
    if (!script.readTopUnsigned(platform.fullscreenFitType)) platform.fullscreenFitType = 0;
    lua_pop(L, 1);
    script.pushField("fullscreenMinimalAspect");
    if (!script.readTopFloat(platform.fullscreenMinimalAspect)) platform.fullscreenMinimalAspect = 1.33f;
    lua_pop(L, 1);

    platforms.push_back(platform);
}

ConfigManager::ConfigManager(const Platform& platform, const std::string& language) : currentLanguage(language) {
    platforms.push_back(platform);
    setCurrentPlatform(platform.name);
}

void ConfigManager::setCurrentPlatform(const std::string& name) {
    currentPlatformName = name;
    for (Platform& p : platforms) {
        if (p.name == name) {
            currentPlatform = &p;
            return;
        }
    }
    QX_FAIL("Failed to find platform with specified name");
}

const std::vector<std::string>* ConfigManager::getCurrentDirectories() const {
    for (const Platform& p : platforms) {
        if (p.name == currentPlatformName) return &p.directories;
    }
    return nullptr;
}

}  // namespace QX
