// The configuration holder. Reading "config.lua" comes with the Lua host.
#include "config_manager.h"

#include "assertion.h"

namespace QX {

// Keeps a list of platforms and the current one by name and by pointer. The platform is added
// before it is selected, because selecting searches the list.
ConfigManager::ConfigManager(const Platform& platform, const std::string& language) : currentLanguage(language) {
    platforms.push_back(platform);
    setCurrentPlatform(platform.name);
}

void ConfigManager::setCurrentPlatform(const std::string& name) {
    currentPlatformName = name;
    for (Platform& p : platforms) {
        if (p.name == name) {
            // Points into the vector, so adding platforms later can invalidate it until a platform
            // is selected again.
            currentPlatform = &p;
            return;
        }
    }
    assertFailed("QX", "Failed to find platform with specified name", __FILE__, __LINE__);
}

const std::vector<std::string>* ConfigManager::getCurrentDirectories() const {
    for (const Platform& p : platforms) {
        if (p.name == currentPlatformName) return &p.directories;
    }
    return nullptr;
}

}  // namespace QX
