// The configuration holder and its reading of "config.lua".
#include "files/config_manager.h"

#include "base/assertion.h"
#include "base/log_system.h"
#include "script/lua_limits.h"
#include "script/lua_script_2.h"

namespace QX {

ConfigManager::ConfigManager() { load(); }

// Mandatory entries end in QX_FAIL, while the language and the budget have defaults. Nested tables
// are closed in the reverse order of opening, since each read looks in the table opened last.
void ConfigManager::load() {
    LuaScript script;
    if (!script.loadScript("config", "default")) QX_FAIL("Failed to load config file");
    if (!script.openTable("config")) QX_FAIL("Failed to open table");
    if (!script.openTable("platforms")) QX_FAIL("");
    script.forEachEntry([&] {
        if (!script.enterTable()) QX_FAIL("");
        loadPlatform(script);
        script.closeTable();
        return true;
    });
    script.closeTable();

    std::string platform;
    if (!script.readString("currentPlatform", platform)) QX_FAIL("");
    // Comes after the whole platform list is read: the pointer taken here goes into the vector,
    // and a later push_back could move its elements.
    setCurrentPlatform(platform);
    log("Current platform: %s", currentPlatformName.c_str());

    if (!script.readString("currentLanguage", currentLanguage)) currentLanguage = "en";
    log("Current language: %s", currentLanguage.c_str());

    // How many instructions one script run may take before it is stopped (0: no bound).
    scriptInstructionBudget = kDefaultScriptInstructionBudget;
    double budget = 0;
    if (script.readNumber("scriptInstructionBudget", budget)) {
        // The upper bound fits in 64 bits, so the cast is defined. 2.5e6 becomes 2500000 and 0 is
        // accepted; -1 or a NaN fails the test and keeps the default.
        if (budget >= 0 && budget <= 1e18) {
            scriptInstructionBudget = static_cast<uint64_t>(budget);
        } else {
            log("ERROR: config.scriptInstructionBudget %g is out of range; keeping %llu", budget,
                static_cast<unsigned long long>(scriptInstructionBudget));
        }
    }
    setScriptInstructionBudget(scriptInstructionBudget);
    script.closeTable();
    script.close();
}

// Expects the platform's own table to be open and leaves it open for load to close.
void ConfigManager::loadPlatform(LuaScript& script) {
    Platform platform;
    if (!script.readString("name", platform.name)) QX_FAIL("");

    if (!script.openTable("directories")) QX_FAIL("");
    script.forEachEntry([&] {
        std::string directory;
        // An entry that cannot be read as a string is skipped, and the order of the rest is kept.
        if (script.readTopString(directory)) platform.directories.push_back(directory);
        return true;
    });
    script.closeTable();

    if (!script.openTable("resolution")) QX_FAIL("");
    int32_t width = 0, height = 0;
    if (!script.readIntAt(1, width) || !script.readIntAt(2, height)) QX_FAIL("");
    script.closeTable();
    // The window fit divides by the virtual size.
    if (width <= 0 || height <= 0) QX_FAIL("");
    platform.resolution = Vector2i(width, height);

    if (!script.readUnsigned("fullscreenFitType", platform.fullscreenFitType)) platform.fullscreenFitType = 0;
    if (!script.readFloat("fullscreenMinimalAspect", platform.fullscreenMinimalAspect))
        platform.fullscreenMinimalAspect = 1.33f;

    platforms.push_back(platform);
}

// The platform is copied into the vector first, so currentPlatform points at this object's copy
// and not at the caller's argument. The script budget keeps its initial 0 here and is not passed
// to the script layer.
ConfigManager::ConfigManager(const Platform& platform, const std::string& language) : currentLanguage(language) {
    platforms.push_back(platform);
    setCurrentPlatform(platform.name);
}

void ConfigManager::setCurrentPlatform(const std::string& name) {
    currentPlatformName = name;
    // With duplicate names the first platform wins, here and in getCurrentDirectories.
    for (Platform& p : platforms) {
        if (p.name == name) {
            currentPlatform = &p;
            return;
        }
    }
    QX_FAIL("Failed to find platform with specified name");
}

// Searches by name instead of using currentPlatform, and gives null when no name matches. The
// result points into platforms, so it holds only while that vector is unchanged.
const std::vector<std::string>* ConfigManager::getCurrentDirectories() const {
    for (const Platform& p : platforms) {
        if (p.name == currentPlatformName) return &p.directories;
    }
    return nullptr;
}

}  // namespace QX
