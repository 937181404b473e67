// The configuration read once from "config.lua": the platforms (content directories, virtual screen
// resolution, full-screen fit), the platform in use and the language in use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/singleton.h"
#include "base/vector2.h"

namespace QX {

class LuaScript;

class ConfigManager : public Singleton<ConfigManager> {
public:
    struct Platform {
        std::string name;
        std::vector<std::string> directories;
        Vector2i resolution;  // the virtual screen, in pixels
        uint32_t fullscreenFitType = 0;
        float fullscreenMinimalAspect = 1.33f;
    };

    // Reads "config" from package "default" at once; missing mandatory data fails an assertion.
    ConfigManager();
    // A configuration given directly, without a script (tools and tests).
    ConfigManager(const Platform& platform, const std::string& language);
    ~ConfigManager() override = default;

    void load();
    void setCurrentPlatform(const std::string& name);
    const std::vector<std::string>* getCurrentDirectories() const;

    uint32_t vertexFormat = 21;  // position, colour and one texture coordinate
    std::vector<Platform> platforms;
    std::string currentPlatformName;
    Platform* currentPlatform = nullptr;
    std::string currentLanguage;
    // The instruction budget of every script run ("scriptInstructionBudget"; 0: no bound).
    uint64_t scriptInstructionBudget = 0;

private:
    void loadPlatform(LuaScript& script);
};

}  // namespace QX
